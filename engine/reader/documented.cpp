/*
 * Matches a question, token by token, against a documented example question and reads the input
 * values from the slot positions. Both sides are first cut by trim_request_words, which drops
 * leading request phrases and trailing end marks. match_documented_question requires equal token
 * counts and requires every non-slot token to agree: exact text for unit-flagged or symbol-like
 * tokens, lower-case text otherwise, and white space ignored for groups. At each slot it visits
 * the slot kind with SlotReader to turn the question's token into an InputValue, while fixed
 * bindings pass through unchanged. Any mismatch or unreadable slot yields no values at all.
 */
#include "engine/reader/documented.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/core/units.hpp"
#include "engine/reader/values.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

struct RequestPhrase {
  std::string_view first;
  std::string_view second;  // empty for a one-word phrase
};

// After any phrase is stripped, the search starts again from the top of this table. For "what is
// the osmotic pressure ?" the first pass strips "what is" and the second strips "the". The pass
// after that stops at "osmotic", and trimming the "?" at the end leaves "osmotic pressure".
constexpr std::array<RequestPhrase, 19> kRequestPhrases = {{
    {"please", ""},  {"can", "you"}, {"could", "you"}, {"what", "is"}, {"what", "are"}, {"what's", ""},
    {"whats", ""},   {"find", ""},   {"compute", ""},  {"calculate", ""}, {"determine", ""},
    {"evaluate", ""}, {"give", ""},  {"get", ""},      {"obtain", ""}, {"tell", "me"}, {"work", "out"},
    {"me", ""},      {"the", ""},
}};

bool is_word(const Token& t, std::string_view lower) { return t.kind == TokenKind::Word && t.lower == lower; }

bool is_end_mark(const Token& t) {
  return t.kind == TokenKind::Mark && (t.text == "." || t.text == "?" || t.text == "!");
}

// Values read for integer slots stay exact as 64-bit integers.
constexpr double kIntegralLimit = 9e15;

std::optional<std::int64_t> whole_number(double x) {
  // Rejects non-finite or fractional values and any magnitude above the limit. For example, 3
  // gives 3, while 2.5 and 1e16 give nothing.
  if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) > kIntegralLimit) return std::nullopt;
  return static_cast<std::int64_t>(x);
}

// A text without its first and last code point.
std::string without_ends(std::string_view text) {
  if (text.empty()) return {};
  std::size_t first = 0;
  // Steps past the first code point, whatever its length in bytes.
  uni::next_code_point(text, first);
  // Walks back over UTF-8 continuation bytes to the start of the final code point. "[1, 2]" gives
  // "1, 2", and a text of one code point gives an empty string.
  std::size_t last = text.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0u) == 0x80u) --last;
  return last > first ? std::string(text.substr(first, last - first)) : std::string();
}

// Whether the list slots standing at one position agree with the question's list there.
bool list_elements_agree(const Token& d, const Token& q, const std::vector<std::size_t>& indexes) {
  // Both lists must parse and have the same length, and every question item must be a number.
  // Items at the slotted indexes may differ, but all other items must be close. With a slot at
  // index 1, documented [1,2,3] agrees with [1,5,3] but not with [1,5,4].
  const auto dl = parse_list_text(d.text);
  const auto ql = parse_list_text(q.text);
  if (!dl || !ql) return false;
  const json::Array& da = dl->as_array();
  const json::Array& qa = ql->as_array();
  if (da.size() != qa.size()) return false;
  for (std::size_t j = 0; j < qa.size(); ++j) {
    if (!qa[j].is_number()) return false;
    if (std::find(indexes.begin(), indexes.end(), j) != indexes.end()) continue;
    if (!lists_close(da[j], qa[j])) return false;
  }
  return true;
}

// Visitor over SlotKind that reads the question token q found at a slot. d and t are used only to
// compare the list depth with the documented token at the same position.
struct SlotReader {
  const DocumentedQuestion& d;
  const Token& q;
  std::size_t t;

  std::optional<engine::InputValue> operator()(const PlainNumber& s) const {
    if (!s.integer) {
      if (!std::isfinite(q.number)) return std::nullopt;
      return engine::InputValue::real(q.number);
    }
    // An integer slot takes only whole numbers: 4 reads as integer 4, and 4.5 fails the match.
    const auto whole = whole_number(q.number);
    if (!whole) return std::nullopt;
    return engine::InputValue::integer(*whole);
  }
  std::optional<engine::InputValue> operator()(const Percent&) const {
    // A written 25 reads as 0.25.
    return engine::InputValue::real(q.number / 100);
  }
  std::optional<engine::InputValue> operator()(const UnitText& s) const {
    std::string text = q.text;
    // For a negated slot, leading plus signs are dropped and a minus is prepended. The loop below
    // then removes each "--" pair, so a written "-5" becomes "--5" and then "5"; with unit "K" the
    // result is "5 K".
    if (s.negated) {
      std::size_t plus = 0;
      while (plus < text.size() && text[plus] == '+') ++plus;
      text = "-" + text.substr(plus);
    }
    std::string cleaned;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '-' && i + 1 < text.size() && text[i + 1] == '-') {
        ++i;
        continue;
      }
      cleaned += text[i];
    }
    if (!s.unit.empty()) cleaned += " " + s.unit;
    return engine::InputValue::text(std::move(cleaned));
  }
  std::optional<engine::InputValue> operator()(const ScaledUnit& s) const {
    const auto unit = engine::parse_unit(s.unit);
    if (!unit) return std::nullopt;
    // Converts to the SI value with the unit's factor and offset. For example, a unit with factor
    // 0.001 and offset 0 turns 150 into 0.15.
    return engine::InputValue::real(q.number * unit->factor + unit->offset);
  }
  std::optional<engine::InputValue> operator()(const ListElement& s) const {
    const auto list = parse_list_text(q.text);
    // The item must exist, be a finite number and, for an integer slot, be whole, which is the
    // same rule as for plain numbers.
    if (!list || s.index >= list->as_array().size()) return std::nullopt;
    const json::Value& item = list->as_array()[s.index];
    if (!item.is_number()) return std::nullopt;
    const double y = finite_number(item);
    if (!std::isfinite(y)) return std::nullopt;
    if (!s.integer) return engine::InputValue::real(y);
    const auto whole = whole_number(y);
    if (!whole) return std::nullopt;
    return engine::InputValue::integer(*whole);
  }
  // The list written at the slot, when it has the depth of the documented one.
  std::optional<json::Value> same_depth_list() const {
    // Fails unless the documented token at this position is a group and both lists have the same
    // depth.
    auto list = parse_list_text(q.text);
    const Token& dt = d.tokens[t];
    if (!list || dt.kind != TokenKind::Group) return std::nullopt;
    const auto documented = parse_list_text(dt.text);
    if (!documented || list_depth(*documented) != list_depth(*list)) return std::nullopt;
    return list;
  }
  std::optional<engine::InputValue> operator()(const WholeList&) const {
    auto list = same_depth_list();
    if (!list) return std::nullopt;
    return engine::InputValue::json(std::move(*list));
  }
  std::optional<engine::InputValue> operator()(const ListText& s) const {
    if (!same_depth_list()) return std::nullopt;
    // The trimmed group text with its first and last code point removed. It is bracketed again
    // only when the documented value was bracketed, so "[1, 2]" gives "1, 2" or "[1, 2]".
    std::string u = without_ends(uni::trim_white_space(q.text));
    return engine::InputValue::text(s.bracketed ? "[" + u + "]" : std::move(u));
  }
};

}  // namespace

std::pair<std::size_t, std::size_t> trim_request_words(const Tokens& tokens) {
  const std::size_t n = tokens.size();
  std::size_t start = 0;
  bool again = true;
  // A phrase is stripped only if at least one token remains after it, so request words alone are
  // never trimmed down to nothing.
  while (again) {
    again = false;
    for (const RequestPhrase& p : kRequestPhrases) {
      const std::size_t k = p.second.empty() ? 1 : 2;
      if (k >= n - start) continue;
      if (!is_word(tokens[start], p.first)) continue;
      if (k == 2 && !is_word(tokens[start + 1], p.second)) continue;
      start += k;
      again = true;
      break;
    }
  }
  // Several end marks in a row, such as "?!", are all cut.
  std::size_t end = n;
  while (end > start && is_end_mark(tokens[end - 1])) --end;
  return {start, end};
}

Tokens trimmed_tokens(const Tokens& tokens) {
  const auto [start, end] = trim_request_words(tokens);
  return Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

bool lists_close(const json::Value& a, const json::Value& b) {
  // Numbers are compared with close, and arrays are compared item by item to any depth. Mixed
  // number and array, or any other kind such as strings, compare as different.
  if (a.is_number() && b.is_number()) return close(finite_number(a), finite_number(b));
  if (a.is_array() && b.is_array()) {
    const json::Array& x = a.as_array();
    const json::Array& y = b.as_array();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!lists_close(x[i], y[i])) return false;
    }
    return true;
  }
  return false;
}

bool is_symbol_like(const Token& token) {
  // True for a non-stop word that is shorter than three code points or has an uppercase letter
  // after its first code point. "pH", "Km" and "NaCl" are symbol-like, while "Enzyme" is not. Such
  // tokens are compared with case kept.
  if (token.kind != TokenKind::Word || is_stop_word(token.lower)) return false;
  const std::string_view text = token.text;
  std::size_t pos = 0;
  std::size_t count = 0;
  bool upper_inside = false;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    if (count > 0 && uni::is_uppercase(c)) upper_inside = true;
    ++count;
  }
  return count < 3 || upper_inside;
}

// Removes every white-space code point and copies the others byte for byte, so "[1, 2]" and
// "[1,2]" compare equal.
std::string strip_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t from = pos;
    const char32_t c = uni::next_code_point(text, pos);
    if (!uni::is_white_space(c)) out.append(text.substr(from, pos - from));
  }
  return out;
}

json::Value input_value_json(const engine::InputValue& value) {
  switch (value.kind()) {
    case engine::InputValue::Kind::Text: return json::Value(value.as_text());
    case engine::InputValue::Kind::Int: return json::Value::from_int(value.as_int());
    case engine::InputValue::Kind::Float: return json::Value::from_double(value.as_float());
    case engine::InputValue::Kind::Json: return value.as_json();
  }
  return {};
}

std::optional<NamedValues> match_documented_question(const DocumentedQuestion& d, const Tokens& question) {
  const std::size_t n = d.tokens.size();
  if (question.size() != n) return std::nullopt;
  // Slot positions, with the list items the list slots there read.
  std::vector<std::uint8_t> slotted(n, 0);
  std::vector<std::vector<std::size_t>> list_items(n);
  // Marks 1 for a slot and 2 for a list-element slot, which also records the item indexes it
  // reads. Slots past the end are skipped here but fail the match below.
  for (const FormBinding& b : d.bindings) {
    const Slot* s = b.slot();
    if (s == nullptr || s->position >= n) continue;
    slotted[s->position] = 1;
    if (const auto* e = std::get_if<ListElement>(&s->kind)) {
      slotted[s->position] = 2;
      list_items[s->position].push_back(e->index);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Token& dt = d.tokens[i];
    const Token& qt = question[i];
    // At a slot only the token kinds must agree. List-element slots also require the items they do
    // not read to agree.
    if (slotted[i] != 0) {
      if (dt.kind != qt.kind) return std::nullopt;
      if (slotted[i] == 2 && !list_elements_agree(dt, qt, list_items[i])) return std::nullopt;
      continue;
    }
    bool same = false;
    // Unit-flagged and symbol-like tokens, on either side, compare by exact text, so "mM" and "MM"
    // differ. Other tokens compare by kind and lower-case text.
    if ((i < d.unit_flags.size() && d.unit_flags[i]) || is_symbol_like(dt) || is_symbol_like(qt)) {
      same = dt.text == qt.text;
    } else {
      same = dt.kind == qt.kind && dt.lower == qt.lower;
    }
    // Two groups that differ only in spacing still match.
    if (!same && dt.kind == TokenKind::Group && qt.kind == TokenKind::Group) {
      same = strip_white_space(dt.lower) == strip_white_space(qt.lower);
    }
    if (!same) return std::nullopt;
  }
  NamedValues values;
  values.reserve(d.bindings.size());
  for (const FormBinding& b : d.bindings) {
    const Slot* s = b.slot();
    if (s == nullptr) {
      // A null slot means the binding holds a fixed JSON value, so std::get is valid here.
      values.emplace_back(b.name, engine::json_to_input(std::get<json::Value>(b.value)));
      continue;
    }
    if (s->position >= n) return std::nullopt;
    auto value = std::visit(SlotReader{d, question[s->position], s->position}, s->kind);
    if (!value) return std::nullopt;
    values.emplace_back(b.name, std::move(*value));
  }
  return values;
}

}  // namespace reader
