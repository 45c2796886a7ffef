// Value and label texts of the figures and the result rows.
#include "engine/figures/text_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"

namespace figures {
namespace {

// Six significant digits for answer values, four for figure labels.
constexpr unsigned kValueDigits = 6;
constexpr unsigned kLabelDigits = 4;
// Counted in code points: a 48-character string passes short_value_text and a 49-character one is
// absent.
constexpr std::size_t kShortTextLimit = 48;
// output_value_text writes a list only when it holds 1 to kListLimit finite numbers, and it shows
// at most the first kListShown of them.
constexpr std::size_t kListLimit = 400;
constexpr std::size_t kListShown = 4;

// Absent for non-numbers and for infinite or NaN values, so callers can format the result with no
// special cases.
std::optional<double> finite_number(const json::Value& v) {
  auto x = json_number_value(v);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// The byte length of the first code point of a non-empty text.
std::size_t first_code_point_bytes(std::string_view text) {
  // next_code_point moves pos past one code point, so pos ends as that code point's byte length.
  std::size_t pos = 0;
  uni::next_code_point(text, pos);
  return pos;
}

bool is_expression_start(char c) {
  return c == '(' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

// An empty unit or "1" adds nothing; any other unit follows after one space.
std::string unit_suffix(const std::string& unit) {
  if (unit.empty() || unit == "1") return {};
  return " " + unit;
}

std::optional<std::string> complex_object_text(const json::Object& o) {
  const json::Value* re = o.find("re");
  const json::Value* im = o.find("im");
  if (!re || !im) return std::nullopt;
  auto r = json_number_value(*re);
  auto i = json_number_value(*im);
  if (!r || !i) return std::nullopt;
  // The sign is read with signbit as well, so an imaginary part of -0 is written with " - ".
  const bool negative = *i < 0 || (*i == 0 && std::signbit(*i));
  return num::format_significant(*r, kValueDigits) + (negative ? " - " : " + ") +
         num::format_significant(std::fabs(*i), kValueDigits) + "i";
}

}  // namespace

std::optional<double> json_number_value(const json::Value& v) {
  if (!v.is_number()) return std::nullopt;
  return v.as_double();
}

std::optional<std::string> value_text(const json::Value& v) {
  switch (v.type()) {
    case json::Type::Null:
      return std::nullopt;
    case json::Type::Bool:
      return std::string(v.as_bool() ? "yes" : "no");
    case json::Type::Number: {
      const std::string& t = v.number_text();
      // Numbers written with a fraction or an exponent are reformatted to kValueDigits significant
      // digits, while plain integers keep their exact text, so 12345678901 is not rounded.
      if (t.find_first_of(".eE") != std::string::npos) {
        return num::format_significant(*json_number_value(v), kValueDigits);
      }
      // Only the exact text "-0" is normalised; "-0.0" takes the branch above.
      return t == "-0" ? std::string("0") : t;
    }
    case json::Type::String:
      return v.as_string();
    case json::Type::Array: {
      std::string out = "[";
      bool first = true;
      for (const json::Value& item : v.as_array()) {
        auto t = value_text(item);
        // A single item without a text, such as a null, makes the whole list absent rather than
        // leaving a gap.
        if (!t) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += *t;
      }
      return out + "]";
    }
    case json::Type::Object: {
      const json::Object& o = v.as_object();
      // Only an object with exactly the two members re and im counts as complex; with a third
      // member it is written as a plain object.
      if (o.size() == 2 && o.find("re") && o.find("im")) return complex_object_text(o);
      std::string out = "{";
      bool first = true;
      // Members appear in the order members() yields them, with keys unquoted.
      for (const auto& [key, item] : o.members()) {
        auto t = value_text(item);
        if (!t) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        out += *t;
      }
      return out + "}";
    }
  }
  return std::nullopt;
}

std::optional<std::string> short_value_text(const json::Value& v) {
  if (v.is_bool()) return std::string(v.as_bool() ? "yes" : "no");
  if (!v.is_string()) return std::nullopt;
  // The limit counts code points, not bytes, so accented or Greek text is not cut short by its
  // byte length.
  const std::size_t n = uni::code_point_count(v.as_string());
  if (n == 0 || n > kShortTextLimit) return std::nullopt;
  return v.as_string();
}

std::optional<std::string> scalar_text(const engine::InputValue& v) {
  using Kind = engine::InputValue::Kind;
  switch (v.kind()) {
    case Kind::Text:
      return v.as_text();
    case Kind::Int:
      return num::int_to_text(v.as_int());
    case Kind::Float:
      return num::float_repr(v.as_float());
    case Kind::Json: {
      const json::Value& j = v.as_json();
      // Unlike value_text, booleans read "true" and "false" here.
      if (j.is_bool()) return std::string(j.as_bool() ? "true" : "false");
      if (j.is_string()) return j.as_string();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<double>> finite_numbers(const json::Array& items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const json::Value& item : items) {
    auto x = finite_number(item);
    // All or nothing: one non-finite or non-number item makes the whole result absent.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<std::pair<double, std::string>> leading_number(std::string_view text) {
  std::string t(uni::trim_white_space(text));
  static constexpr std::string_view kMinus = "\u2212";
  // Each Unicode minus sign becomes an ASCII '-' so the parser reads it as a sign; the search
  // resumes one byte after each replacement.
  for (std::size_t at = t.find(kMinus); at != std::string::npos; at = t.find(kMinus, at + 1)) {
    t.replace(at, kMinus.size(), "-");
  }
  if (t.empty()) return std::nullopt;
  // The result is the byte length of the number at the front; 0 means the text does not start with
  // one.
  const std::size_t end = num::leading_number_length(t);
  if (end == 0) return std::nullopt;
  auto value = num::parse_float_text(std::string_view(t).substr(0, end));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  std::string unit(uni::trim_white_space(std::string_view(t).substr(end)));
  // A rest that starts with an operator or '(' marks an expression, so "2 * x" and "3 (a+b)" are
  // rejected rather than read as a number with a unit.
  if (!unit.empty() && is_expression_start(unit[0])) return std::nullopt;
  return std::pair{*value, std::move(unit)};
}

std::optional<std::pair<double, double>> complex_value(const json::Value& v) {
  // A plain number is taken as a real value with a zero imaginary part; an object needs both re
  // and im and may carry other members.
  if (v.is_number()) {
    auto x = finite_number(v);
    if (!x) return std::nullopt;
    return std::pair{*x, 0.0};
  }
  if (!v.is_object()) return std::nullopt;
  const json::Value* re = v.as_object().find("re");
  const json::Value* im = v.as_object().find("im");
  if (!re || !im) return std::nullopt;
  auto r = finite_number(*re);
  auto i = finite_number(*im);
  if (!r || !i) return std::nullopt;
  return std::pair{*r, *i};
}

std::string complex_text(double re, double im) {
  std::string out = num::format_significant(re, kLabelDigits);
  // A zero imaginary part, -0 included, leaves only the real part, so (2, 0) reads "2".
  if (im == 0) return out;
  out += im < 0 ? " - " : " + ";
  out += num::format_significant(std::fabs(im), kLabelDigits);
  return out + "i";
}

std::optional<std::string> output_value_text(const OutputEntry& e) {
  const std::string suffix = unit_suffix(e.unit);
  // The order matters: a finite number is tried first, then a complex value, then a list, then a
  // short text, and the first that fits gives the text.
  if (auto x = finite_number(e.value)) {
    return e.symbol + " = " + num::format_significant(*x, kLabelDigits) + suffix;
  }
  // Complex values get no unit suffix.
  if (auto c = complex_value(e.value)) return e.symbol + " = " + complex_text(c->first, c->second);
  if (e.value.is_array() && !e.value.as_array().empty() && e.value.as_array().size() <= kListLimit) {
    if (auto xs = finite_numbers(e.value.as_array())) {
      std::string out = e.symbol + " = [";
      // With six items the text is "x = [a, b, c, d, ...]" followed by the unit: the first four
      // items, then dots.
      for (std::size_t i = 0; i < xs->size() && i < kListShown; ++i) {
        if (i > 0) out += ", ";
        out += num::format_significant((*xs)[i], kLabelDigits);
      }
      if (xs->size() > kListShown) out += ", ...";
      return out + "]" + suffix;
    }
  }
  // Short texts and booleans get no unit either.
  if (auto s = short_value_text(e.value)) return e.symbol + " = " + *s;
  return std::nullopt;
}

std::string ellipsize(std::string_view text, std::size_t n) {
  if (uni::code_point_count(text) <= n) return std::string(text);
  // Keeps the first n - 3 code points so the three dots bring the total to at most n; for "abcdef
  // ghijkl" with n = 10, the head "abcdef " is trimmed to "abcdef", giving "abcdef...".
  std::string_view head = text.substr(0, uni::byte_offset_of(text, n - 3));
  // Trailing white space before the cut would read as a gap before the dots.
  std::string out(head);
  while (!out.empty()) {
    // Each pass finds where the last code point starts by stepping back over UTF-8 continuation
    // bytes (10xxxxxx), and drops that code point only if it is white space.
    std::size_t last = out.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(out[last]) & 0xC0) == 0x80) --last;
    std::size_t pos = last;
    if (!uni::is_white_space(uni::next_code_point(out, pos))) break;
    out.resize(last);
  }
  return out + "...";
}

std::string ellipsize_front(std::string_view text, std::size_t n) {
  const std::size_t count = uni::code_point_count(text);
  if (count <= n) return std::string(text);
  // Keeps the last n - 2 code points so the two dots bring the total to n; for a 12-character text
  // and n = 8, the last 6 remain.
  std::string_view tail = text.substr(uni::byte_offset_of(text, count - (n - 2)));
  // White space just after the dots would read as a gap after them.
  for (std::size_t pos = 0; pos < tail.size();) {
    const std::size_t at = pos;
    if (!uni::is_white_space(uni::next_code_point(tail, pos))) {
      // at is the byte offset of the first code point that is not white space; everything before
      // it is dropped.
      tail.remove_prefix(at);
      break;
    }
  }
  return ".." + std::string(tail);
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t first = first_code_point_bytes(text);
  // A first word holding a capital after its first letter is a symbol (dsDNA, mRNA, pH),
  // written as it must be read.
  for (std::size_t pos = first; pos < text.size();) {
    // The scan starts after the first code point and stops at the first white space; a capital
    // inside the first word returns the text unchanged, so "pH of the buffer" stays as it is while
    // "melting point" becomes "Melting point".
    const char32_t c = uni::next_code_point(text, pos);
    if (uni::is_white_space(c)) break;
    if (uni::is_uppercase(c)) return std::string(text);
  }
  // Only the first code point goes through to_upper; the rest is copied byte for byte.
  return uni::to_upper(text.substr(0, first)) + std::string(text.substr(first));
}

std::string lowercase_first(std::string_view text) {
  std::size_t pos = 0;
  std::size_t word_start = std::string_view::npos;
  // Finds the byte offset of the first code point that is not white space; text that is empty or
  // all white space comes back unchanged.
  while (pos < text.size()) {
    std::size_t at = pos;
    if (!uni::is_white_space(uni::next_code_point(text, pos))) {
      word_start = at;
      break;
    }
  }
  if (word_start == std::string_view::npos) return std::string(text);
  pos = word_start;
  const char32_t head = uni::next_code_point(text, pos);
  // The word must start with a capital and go on with lower-case letters only, up to white space:
  // "Temperature" qualifies, "DNA" fails on the N and "Michaelis-Menten" fails on the hyphen.
  if (!uni::is_uppercase(head)) return std::string(text);
  std::size_t length = 1;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    if (uni::is_white_space(c)) break;
    if (!uni::is_lowercase(c)) return std::string(text);
    ++length;
  }
  // A lone capital such as "A" is left as it is.
  if (length < 2) return std::string(text);
  // The first word may follow white space; the first character of the text is what changes.
  const std::size_t first = first_code_point_bytes(text);
  std::size_t p = 0;
  std::string out;
  uni::append_lower_case(out, uni::next_code_point(text, p));
  return out + std::string(text.substr(first));
}

std::string cut_at_paren(std::string_view text) {
  const std::size_t at = text.rfind(" (");
  // The cut is made at the last " (" and only when the text ends in ')'; any other text stays
  // whole.
  if (at == std::string_view::npos || !text.ends_with(')')) return std::string(text);
  return std::string(text.substr(0, at));
}

std::string computed_phrase(std::string_view name) {
  const std::string s = ellipsize(name, 70);
  // The check ignores case, so "The mass" and "the mass" both take the ", as computed" form; other
  // names follow "The computed", with the first letter lowered where lowercase_first allows.
  if (uni::to_lower(s).starts_with("the ")) return capitalize_first(s) + ", as computed";
  return "The computed " + lowercase_first(s);
}

std::string entry_label(const std::vector<OutputEntry>& outputs, const OutputRef& ref) {
  const OutputEntry* found = nullptr;
  // The first output whose symbol matches byte for byte is used; without a match the label falls
  // back to the bare symbol and gets no unit.
  for (const OutputEntry& e : outputs) {
    if (e.symbol == ref.symbol) {
      found = &e;
      break;
    }
  }
  const std::string& base = found && !found->meaning.empty() ? found->meaning : ref.symbol;
  std::string out = ellipsize(capitalize_first(base), 48);
  // entry is 0-based but shown 1-based, so entry 2 reads ", entry 3".
  if (ref.entry) out += ", entry " + num::int_to_text(static_cast<std::int64_t>(*ref.entry + 1));
  // The unit is added after the 48-character cut, so it is never ellipsized.
  if (found && !found->unit.empty() && found->unit != "1") out += " (" + found->unit + ")";
  return out;
}

std::string output_meaning(const std::vector<OutputEntry>& outputs, std::string_view symbol) {
  for (const OutputEntry& e : outputs) {
    // Gives the meaning of the first matching output, or the symbol itself when that meaning is
    // empty or no output matches.
    if (e.symbol == symbol) return e.meaning.empty() ? std::string(symbol) : e.meaning;
  }
  return std::string(symbol);
}

std::optional<std::string> output_short_text(const std::vector<OutputEntry>& outputs,
                                             const std::optional<std::string>& symbol) {
  if (!symbol) return std::nullopt;
  for (const OutputEntry& e : outputs) {
    // Only the first output with that symbol is consulted.
    if (e.symbol == *symbol) return short_value_text(e.value);
  }
  return std::nullopt;
}

std::vector<std::string> label_value_texts(const std::vector<std::string>& labels,
                                           const std::vector<std::optional<double>>& values) {
  std::vector<std::string> out;
  // Pairs beyond the shorter of the two lists are dropped.
  const std::size_t n = std::min(labels.size(), values.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(labels[i] + ": " +
                  (values[i] ? num::format_significant(*values[i], kLabelDigits) : "no answer"));
  }
  return out;
}

engine::RequestInputs inputs_with_value(const engine::RequestInputs& inputs, std::string_view name,
                                        std::string_view text) {
  engine::RequestInputs out;
  out.reserve(inputs.size());
  for (const auto& [n, v] : inputs) {
    // Every input with that name is replaced where it stands, keeping the order; when none
    // matches, the copy equals the input and nothing is added.
    if (n == name) {
      out.emplace_back(n, engine::InputValue::text(std::string(text)));
    } else {
      out.emplace_back(n, v);
    }
  }
  return out;
}

}  // namespace figures
