/*
 * Reads values written in question text and compares answers loosely. read_unit_after_number joins
 * up to kMaxUnitTokens tokens after a number and keeps the longest joined text engine::parse_unit
 * accepts. parse_list_text tries JSON first, then read_plain_list, and accepts only arrays of
 * numbers or number arrays nested at most two levels below the top. values_agree picks a
 * comparison by operand types: numbers by relative closeness, arrays item by item, and strings as
 * lists when both parse, else token by token. Any other mix falls back to exact json_equal.
 */
#include "engine/reader/values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/number_read.hpp"

namespace reader {

namespace {

// Seven tokens cover, for example, "kg", "*", "m", "^", "2", "/", "s".
constexpr std::size_t kMaxUnitTokens = 7;

// Marks that may appear inside a unit; any other mark ends the unit.
bool is_unit_mark(std::string_view text) {
  return text == "/" || text == "^" || text == "*" || text == "(" || text == ")" || text == "\u00B0" ||
         text == "%" || text == "-";
}

// A unit text ending in one of these waits for another token, so parse_unit is not tried on it
// yet.
bool ends_in_operator(std::string_view text) {
  if (text.empty()) return false;
  const char last = text.back();
  return last == '(' || last == '*' || last == '-' || last == '/' || last == '^';
}

bool is_number_run_char(char32_t c) {
  return ascii::is_digit(c) || c == U'+' || c == U'-' || c == U'.' || c == U'e' || c == U'E';
}

void skip_white_space(std::u32string_view chars, std::size_t& pos) {
  while (pos < chars.size() && uni::is_white_space(chars[pos])) ++pos;
}

// A string read as a list: as written, then inside brackets.
std::optional<json::Value> string_as_list(const std::string& text) {
  if (auto list = parse_list_text(text)) return list;
  // Wrapping lets a bare "1, 2, 3" read as [1, 2, 3].
  return parse_list_text("[" + text + "]");
}

// Needs the same length, with each pair agreeing loosely (never by si); nested lists recurse
// through values_agree.
bool arrays_agree(const json::Array& a, const json::Array& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!values_agree(a[i], b[i], false)) return false;
  }
  return true;
}

// NaN when the member is absent, not a number or not finite, and numbers_close then reports no
// agreement.
double si_member(const json::Value& v) {
  const json::Value* si = v.get("si");
  return si != nullptr && si->is_number() ? finite_number(*si) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// The tolerance is relative to the larger magnitude, with 1e-300 as a floor for values near zero.
// Example: 100 and 100.00005 at 1e-6 differ by 5e-5, which is within 1e-4, so they agree. NaN or
// infinite inputs never agree, not even with themselves.
bool numbers_close(double a, double b, double tolerance) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= tolerance * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

// Parses the number's written text, turning unparsable text and infinities into NaN.
double finite_number(const json::Value& number) {
  const auto v = engine::parse_decimal_float(number.number_text());
  return v && std::isfinite(*v) ? *v : std::numeric_limits<double>::quiet_NaN();
}

// Token k is the number and i counts tokens after it. The first token must be a word, "%" or the
// degree sign, and later ones must touch the previous token without white space. Text ending in an
// operator is not tried, and a failed parse does not stop the loop; the last success wins.
// Example: for "3 m/s" it tries "m", skips "m/", then accepts "m/s" with count 3.
std::optional<UnitReading> read_unit_after_number(const Tokens& tokens, std::size_t k) {
  std::optional<UnitReading> result;
  std::string text;
  for (std::size_t i = 1; i <= kMaxUnitTokens && k + i < tokens.size(); ++i) {
    const Token& t = tokens[k + i];
    if (i >= 2 && t.space_before) break;
    if (t.kind == TokenKind::Group) break;
    if (t.kind == TokenKind::Mark && !is_unit_mark(t.text)) break;
    if (i == 1 && t.kind != TokenKind::Word && t.text != "%" && t.text != "\u00B0") break;
    text += t.text;
    if (ends_in_operator(text)) continue;
    if (auto unit = engine::parse_unit(text)) result = UnitReading{text, i, *unit};
  }
  return result;
}

// Reads "[", then numbers or nested lists separated by commas, then "]", moving pos past what it
// used. A number is the longest run of digits, signs, points and "e", and it must parse to a
// finite value. A trailing comma before "]" is accepted. It fails on any bad piece, on more than
// kMaxListItems items, or on nesting past depth 3, and pos is then left mid-text.
std::optional<json::Value> read_plain_list(std::u32string_view chars, std::size_t& pos, int depth) {
  if (depth > 3 || pos >= chars.size() || chars[pos] != U'[') return std::nullopt;
  ++pos;
  json::Array items;
  while (true) {
    skip_white_space(chars, pos);
    if (pos >= chars.size()) return std::nullopt;
    if (chars[pos] == U']') {
      ++pos;
      return json::Value(std::move(items));
    }
    if (chars[pos] == U'[') {
      auto nested = read_plain_list(chars, pos, depth + 1);
      if (!nested) return std::nullopt;
      items.push_back(std::move(*nested));
    } else {
      std::string run;
      while (pos < chars.size() && is_number_run_char(chars[pos])) run += static_cast<char>(chars[pos++]);
      const auto value = engine::parse_decimal_float(run);
      if (!value || !std::isfinite(*value)) return std::nullopt;
      items.push_back(json::Value::from_double(*value));
    }
    // Checked after each push, so an over-long list fails as soon as it passes the limit.
    if (items.size() > kMaxListItems) return std::nullopt;
    skip_white_space(chars, pos);
    if (pos >= chars.size()) return std::nullopt;
    if (chars[pos] == U',') {
      ++pos;
    } else if (chars[pos] != U']') {
      return std::nullopt;
    }
  }
}

// Follows first items only, so [[1], 2] gives 2, and an empty array counts its own level: [] is 1
// and [[]] is 2.
std::size_t list_depth(const json::Value& v) {
  std::size_t depth = 0;
  const json::Value* at = &v;
  while (at->is_array()) {
    ++depth;
    if (at->as_array().empty()) break;
    at = &at->as_array().front();
  }
  return depth;
}

// Numbers always pass. Arrays pass only at depth 0 or 1 below the top list, and each within
// kMaxListItems, so a top list holds at most two further levels.
bool is_number_list_item(const json::Value& value, int depth) {
  if (value.is_number()) return true;
  if (!value.is_array() || depth + 1 > 2) return false;
  const json::Array& items = value.as_array();
  if (items.size() > kMaxListItems) return false;
  for (const json::Value& item : items) {
    if (!is_number_list_item(item, depth + 1)) return false;
  }
  return true;
}

// Trims the text and turns an outer "( ... )" into "[ ... ]". It then parses the text as JSON, or
// failing that with read_plain_list, which must use up the whole trimmed text. Either way the
// result must be an array within kMaxListItems whose items pass is_number_list_item, so strings,
// objects or a bare number are refused. Example: "(1, 2)" reads as [1, 2].
std::optional<json::Value> parse_list_text(std::string_view text) {
  const std::string_view trimmed = uni::trim_white_space(text);
  std::string to_read;
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')') {
    to_read = "[" + std::string(trimmed.substr(1, trimmed.size() - 2)) + "]";
  } else {
    to_read = std::string(trimmed);
  }
  std::optional<json::Value> value;
  if (auto parsed = json::parse_json_text(to_read)) {
    value = std::move(*parsed);
  } else {
    // Text that is not JSON, such as a list with a trailing comma, gets a second chance with the
    // plain reader.
    const std::u32string chars = decode_lenient(uni::trim_white_space(to_read));
    std::size_t pos = 0;
    value = read_plain_list(chars, pos, 0);
    if (!value || pos != chars.size()) return std::nullopt;
  }
  if (!value->is_array() || value->as_array().size() > kMaxListItems) return std::nullopt;
  for (const json::Value& item : value->as_array()) {
    if (!is_number_list_item(item, 0)) return std::nullopt;
  }
  return value;
}

// Numbers compare by their written text, so 1 and 1.0 differ. Objects need the same member count,
// and every key of a must be found in b with an equal value.
bool json_equal(const json::Value& a, const json::Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::Type::Null: return true;
    case json::Type::Bool: return a.as_bool() == b.as_bool();
    case json::Type::Number: return a.number_text() == b.number_text();
    case json::Type::String: return a.as_string() == b.as_string();
    case json::Type::Array: {
      const json::Array& x = a.as_array();
      const json::Array& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!json_equal(x[i], y[i])) return false;
      }
      return true;
    }
    case json::Type::Object: {
      const json::Object& x = a.as_object();
      const json::Object& y = b.as_object();
      if (x.size() != y.size()) return false;
      for (const auto& [key, value] : x.members()) {
        const json::Value* other = y.find(key);
        if (other == nullptr || !json_equal(value, *other)) return false;
      }
      return true;
    }
  }
  return false;
}

// The order matters. by_si overrides the types, numbers use a 1e-6 relative tolerance, and arrays
// go item by item. A string against an array is read as a list, and two strings compare as lists
// only when both parse, else token by token. Any other mix, such as a number against a string,
// reaches json_equal and disagrees because the types differ.
bool values_agree(const json::Value& a, const json::Value& b, bool by_si) {
  if (by_si) return numbers_close(si_member(a), si_member(b), 1e-6);
  if (a.is_number() && b.is_number()) return numbers_close(finite_number(a), finite_number(b), 1e-6);
  if (a.is_array() && b.is_array()) return arrays_agree(a.as_array(), b.as_array());
  if (a.is_string() && b.is_array()) {
    const auto list = string_as_list(a.as_string());
    return list && arrays_agree(list->as_array(), b.as_array());
  }
  if (a.is_array() && b.is_string()) {
    const auto list = string_as_list(b.as_string());
    return list && arrays_agree(a.as_array(), list->as_array());
  }
  if (a.is_string() && b.is_string()) {
    const auto x = string_as_list(a.as_string());
    // b is parsed only when a parsed.
    const auto y = x ? string_as_list(b.as_string()) : std::nullopt;
    if (x && y) return arrays_agree(x->as_array(), y->as_array());
    return tokens_agree(a.as_string(), b.as_string());
  }
  return json_equal(a, b);
}

// Both texts go through the same tokeniser, so typographic dashes and quotes match their ASCII
// forms and spacing is ignored. Numbers agree within close's 1e-9 and other tokens need exactly
// the same text. So "0.50 m" agrees with "0.5 m", but "M" and "m" differ.
bool tokens_agree(std::string_view a, std::string_view b) {
  const Tokens x = tokenize_question(a);
  const Tokens y = tokenize_question(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].kind == TokenKind::Number && y[i].kind == TokenKind::Number) {
      if (!close(x[i].number, y[i].number)) return false;
    } else if (x[i].text != y[i].text) {
      return false;
    }
  }
  return true;
}

}  // namespace reader
