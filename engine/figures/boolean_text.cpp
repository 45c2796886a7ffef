/*
 * Reads and rewrites boolean values inside user text, and only checks vocabulary; nothing is
 * evaluated. parse_bool_assignment scans "name = value" entries and records the byte span of each
 * value word, so assignment_with_values can later splice new values into those spans while keeping
 * the rest of the text. parse_bool_formula tokenises a formula, counts operators and records every
 * variable occurrence with its byte span; substitute_variables then replaces each span. The values
 * vector is indexed by entry order for assignments, and by position in the sorted distinct
 * variable list for formulas.
 */
#include "engine/figures/boolean_text.hpp"

#include <algorithm>
#include <array>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"

namespace figures {
namespace {

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_name_char(char c) { return ascii::is_letter(c) || ascii::is_digit(c) || c == '_'; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii::to_lower(c);
  return out;
}

// The match ignores case, so "TRUE", "t" and "1" all give true; any other word, including "10" or
// "yes", gives none and makes the caller fail.
std::optional<bool> value_word(std::string_view word) {
  const std::string w = ascii_lower(word);
  if (w == "true" || w == "t" || w == "1") return true;
  if (w == "false" || w == "f" || w == "0") return false;
  return std::nullopt;
}

// The replacement must be lowercase ASCII letters. An all-capital word gives an all-capital
// replacement ("T" gives "F", "TRUE" gives "FALSE"), and a capital first letter gives a
// capitalised one ("True" gives "False"). Any other word leaves the replacement lowercase.
std::string cased_like(std::string_view word, std::string_view replacement) {
  std::string out(replacement);
  if (std::all_of(word.begin(), word.end(), ascii::is_upper)) {
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  } else if (!word.empty() && ascii::is_upper(word.front())) {
    out.front() = static_cast<char>(out.front() - 'a' + 'A');
  }
  return out;
}

// Thirteen code points, found by a linear search; the multi-byte ones are reached only through the
// code-point path of parse_bool_formula.
bool is_symbol_operator(char32_t c) {
  static constexpr std::array<char32_t, 13> ops = {U'!', U'&', U'^', U'|', U'~', 0x00AC, 0x2192,
                                                   0x2194, 0x21D2, 0x21D4, 0x2227, 0x2228, 0x2295};
  return std::find(ops.begin(), ops.end(), c) != ops.end();
}

// Takes the lowercased word, so "AND" and "And" also count as operators.
bool is_word_operator(std::string_view lower) {
  static constexpr std::array<std::string_view, 9> words = {"and", "or", "not", "xor", "nand",
                                                            "nor", "xnor", "implies", "iff"};
  return std::find(words.begin(), words.end(), lower) != words.end();
}

}  // namespace

// Commas, semicolons and whitespace between entries may repeat or be absent, so "a=1,,b:0" and
// "a=1 b=0" both parse. A name starts with a letter or underscore, and its value is the following
// run of letters and digits. So "a=1b" fails, because the value word "1b" is not a value. A
// repeated name (compared case-sensitively) fails, and so does a seventh distinct name, because
// the size is checked before the push.
std::optional<std::vector<BoolAssignment>> parse_bool_assignment(std::string_view text) {
  if (text.empty() || text.size() > kMaxBoolTextBytes) return std::nullopt;
  std::vector<BoolAssignment> list;
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && (is_ascii_space(text[i]) || text[i] == ',' || text[i] == ';')) ++i;
    if (i == n) break;
    if (!ascii::is_letter(text[i]) && text[i] != '_') return std::nullopt;
    const std::size_t name_start = i;
    while (i < n && is_name_char(text[i])) ++i;
    std::string name(text.substr(name_start, i - name_start));
    while (i < n && is_ascii_space(text[i])) ++i;
    if (i == n || (text[i] != '=' && text[i] != ':')) return std::nullopt;
    ++i;
    while (i < n && is_ascii_space(text[i])) ++i;
    const std::size_t value_start = i;
    while (i < n && (ascii::is_letter(text[i]) || ascii::is_digit(text[i]))) ++i;
    if (i == value_start || !value_word(text.substr(value_start, i - value_start))) return std::nullopt;
    for (const BoolAssignment& a : list) {
      if (a.name == name) return std::nullopt;
    }
    if (list.size() >= kMaxBoolNames) return std::nullopt;
    list.push_back(BoolAssignment{std::move(name), value_start, i});
  }
  // A text of nothing but separators reaches here with no entries and is refused.
  if (list.empty()) return std::nullopt;
  return list;
}

// Example: "(a and not b) -> c" counts three operators (and, not, ->) and gives the variables a,
// b, c. Parentheses are skipped without any balance check. A lone "-" or "=", or a "<" not
// followed by "->" or "=>", rejects the text.
std::optional<BoolFormula> parse_bool_formula(std::string_view text) {
  // An empty text passes this check and is refused at the end, because it has no operator.
  if (text.size() > kMaxBoolTextBytes) return std::nullopt;
  std::size_t operators = 0;
  BoolFormula formula;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto next_is = [&](std::size_t at, char c) { return at < n && text[at] == c; };
  while (i < n) {
    const char c = text[i];
    if (c == '(' || c == ')') {
      ++i;
      continue;
    }
    if (c == '-' || c == '=') {
      if (!next_is(i + 1, '>')) return std::nullopt;
      ++operators;
      i += 2;
      continue;
    }
    if (c == '<') {
      if (!((next_is(i + 1, '-') || next_is(i + 1, '=')) && next_is(i + 2, '>'))) return std::nullopt;
      ++operators;
      i += 3;
      continue;
    }
    if (c == '0' || c == '1') {
      // A 0 or 1 is a constant only when it stands alone: "10", "1.5" and "1a" reject the whole
      // text.
      if (i + 1 < n && (text[i + 1] == '.' || ascii::is_letter(text[i + 1]) || ascii::is_digit(text[i + 1]))) return std::nullopt;
      ++i;
      continue;
    }
    if (ascii::is_letter(c) || c == '_') {
      const std::size_t start = i;
      while (i < n && is_name_char(text[i])) ++i;
      const std::string_view word = text.substr(start, i - start);
      const std::string lower = ascii_lower(word);
      if (is_word_operator(lower)) {
        ++operators;
      } else if (lower != "true" && lower != "false") {
        formula.occurrences.push_back(VariableOccurrence{start, i, std::string(word)});
      }
      continue;
    }
    // Every byte not handled above starts a UTF-8 code point; next_code_point moves next past it.
    // Whitespace and the symbol operators are skipped; anything else refuses the text.
    std::size_t next = i;
    const char32_t cp = uni::next_code_point(text, next);
    if (uni::is_white_space(cp)) {
      i = next;
      continue;
    }
    if (is_symbol_operator(cp)) {
      ++operators;
      i = next;
      continue;
    }
    return std::nullopt;
  }
  // The sort and unique make the list distinct and ascending by bytes; substitute_variables looks
  // up value indices in this order.
  for (const VariableOccurrence& o : formula.occurrences) formula.variables.push_back(o.name);
  std::sort(formula.variables.begin(), formula.variables.end());
  formula.variables.erase(std::unique(formula.variables.begin(), formula.variables.end()), formula.variables.end());
  // The formula needs at least one operator and one variable, and at most six distinct variables.
  if (operators == 0 || formula.variables.empty() || formula.variables.size() > kMaxBoolNames) return std::nullopt;
  return formula;
}

// Entries must come from parse_bool_assignment on the same text, ascending by value_start, because
// text between spans is copied forward from at. A value missing from a short values vector counts
// as false. Example: "a = True, b: 0" with {false, true} gives "a = False, b: 1".
std::string assignment_with_values(std::string_view text, const std::vector<BoolAssignment>& entries,
                                   const std::vector<bool>& values) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const BoolAssignment& e = entries[k];
    const bool v = k < values.size() && values[k];
    const std::string_view word = text.substr(e.value_start, e.value_end - e.value_start);
    out.append(text.substr(at, e.value_start - at));
    if (word == "0" || word == "1") {
      out += v ? "1" : "0";
    } else if (word.size() == 1) {
      out += cased_like(word, v ? "t" : "f");
    } else {
      out += cased_like(word, v ? "true" : "false");
    }
    at = e.value_end;
  }
  out.append(text.substr(at));
  return out;
}

// Each occurrence's value index is its variable's position in the sorted list. Example: with
// variables {a, b} and values {true, false}, "b or a" becomes "F or T" when the words are "T" and
// "F". An index past the values vector gives the false word.
std::string substitute_variables(std::string_view text, const BoolFormula& formula, const std::vector<bool>& values,
                                 std::string_view true_word, std::string_view false_word) {
  std::string out;
  std::size_t at = 0;
  for (const VariableOccurrence& o : formula.occurrences) {
    const auto it = std::find(formula.variables.begin(), formula.variables.end(), o.name);
    const std::size_t k = static_cast<std::size_t>(it - formula.variables.begin());
    const bool v = it != formula.variables.end() && k < values.size() && values[k];
    out.append(text.substr(at, o.start - at));
    out += v ? true_word : false_word;
    at = o.end;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace figures
