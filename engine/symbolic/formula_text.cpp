// Formula text: limits, the rewrites into strict Python notation, and tokens.
#include <algorithm>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"
#include "engine/runtime/match.hpp"
#include "engine/symbolic/formula.hpp"

namespace sym {
namespace {

// The limit counts code points of the untrimmed text, so leading and trailing white space uses it
// up too.
constexpr std::size_t kMaxFormulaCodePoints = 300;
constexpr const char* kMissingOrTooLong = "the expression is missing or too long";

// Non-overlapping, left to right, resuming after each match: replacing '^' with '**' cannot
// re-match its own output.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos);
    out += to;
  }
  out.append(s, pos);
  s = std::move(out);
}

// Alternation of every formula function name; 'sin ** 2 (' matches with the name and the digits as
// groups 1 and 2, and the match ends at the opening parenthesis.
std::string function_power_pattern() {
  std::string names;
  for (std::string_view f : kFormulaFunctions) {
    if (!names.empty()) names += '|';
    names += f;
  }
  return "\\b(" + names + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(";
}

// 'sin**2(x)' -> '(sin(x))**2', at most four times.
std::string rewrite_function_powers(std::string text) {
  // A pattern that fails to compile leaves the text unchanged.
  auto pattern = py::re_compile(function_power_pattern());
  if (!pattern) return text;
  for (int round = 0; round < 4; ++round) {
    auto found = py::re_match_op(py::pattern_of(*pattern), "search", py::make_str(text), 0);
    if (!found || !found->is(py::Tag::Match)) return text;
    const py::PyMatch& m = py::match_of(*found);
    const py::ByteSpan whole = *m.spans[0];
    const py::ByteSpan name = *m.spans[1];
    const py::ByteSpan digits = *m.spans[2];
    // The closing parenthesis is found by counting depth from the '(' that ends the match; without
    // one the text is returned as it is.
    const std::size_t open = whole.end - 1;
    std::size_t close = open;
    long depth = 0;
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    if (close == text.size()) return text;
    // 'sin**2(x+1)+1' becomes '(sin(x+1))**2+1'; the rewritten part no longer has the name before
    // '**', so the next round finds the next occurrence.
    std::string rebuilt = text.substr(0, whole.start);
    rebuilt += '(';
    rebuilt.append(text, name.start, name.end - name.start);
    rebuilt.append(text, open, close + 1 - open);
    rebuilt += ")**";
    rebuilt.append(text, digits.start, digits.end - digits.start);
    rebuilt.append(text, close + 1);
    text = std::move(rebuilt);
  }
  return text;
}

// Includes 'e', the constant, so it too splits out of letter runs.
bool is_variable_letter(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 't' || c == 'e'; }

// '2xy(t)' -> '2x*y*(t)': runs of letters split into the variables they spell.
std::string name_pass(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!ascii::is_letter(text[i]) && text[i] != '_') {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (ascii::is_letter(text[end]) || text[end] == '_')) ++end;
    const std::string_view run(text.data() + i, end - i);
    const bool paren = end < text.size() && text[end] == '(';
    const bool function = std::find(kFormulaFunctions.begin(), kFormulaFunctions.end(), run) != kFormulaFunctions.end();
    // Function names are copied as they are, their '(' being a call; a lone variable letter or
    // 'pi' gets '*' before '(', so 'x(1)' becomes 'x*(1)'.
    if (function) {
      out += run;
    } else if (run == "pi" || (run.size() == 1 && is_variable_letter(run[0]))) {
      out += run;
      if (paren) out += '*';
    } else if (std::all_of(run.begin(), run.end(), is_variable_letter)) {
      for (std::size_t k = 0; k < run.size(); ++k) {
        if (k) out += '*';
        out += run[k];
      }
      if (paren) out += '*';
    } else {
      out += run;
    }
    i = end;
  }
  return out;
}

}  // namespace

std::string rewrite_with_pattern(std::string_view pattern, std::string_view replacement, std::string_view text) {
  auto compiled = py::re_compile(pattern);
  if (!compiled) return std::string(text);
  auto result = py::re_sub(py::pattern_of(*compiled), py::make_str(replacement), py::make_str(text));
  if (!result || !result->is_str()) return std::string(text);
  return result->str();
}

std::expected<std::string, std::string> normalize_formula_text(std::string_view text) {
  const std::string_view trimmed = uni::trim_white_space(text);
  if (trimmed.empty() || uni::code_point_count(text) > kMaxFormulaCodePoints) {
    return std::unexpected(kMissingOrTooLong);
  }
  std::string s(trimmed);
  static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"^", "**"},       {"\u2212", "-"},  {"\u00b7", "*"},   {"\u00d7", "*"},
      {"\u03c0", "pi"},  {"\u00b2", "**2"}, {"\u00b3", "**3"}, {"\u03b8", "theta"},
  };
  // Replacements run in table order before the other steps, so '^' and '²' already read as '**'
  // when function powers are rewritten.
  for (const auto& [from, to] : kReplacements) replace_all(s, from, to);
  // Braces and brackets become parentheses, so '[x+1]^2' reads as '(x+1)**2'.
  for (char& c : s) {
    if (c == '{' || c == '[') c = '(';
    if (c == '}' || c == ']') c = ')';
  }
  s = rewrite_function_powers(std::move(s));
  // Letter runs are split before the digit rule, so '2xy' becomes '2x*y' and then '2*x*y'.
  s = name_pass(s);
  // The lookahead keeps exponents inside numbers: '2e5' stays a number while '2e' becomes '2*e'.
  s = rewrite_with_pattern("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", s);
  // A ')' followed by a letter, digit or '(' gets '*': ')(' becomes ')*(' and ')x' becomes ')*x'.
  s = rewrite_with_pattern("\\)\\s*([A-Za-z0-9(])", ")*\\1", s);
  return s;
}

namespace {

// Longest operators are tried first, three characters, then two, then one, so '**' is one token
// and not two '*'.
constexpr std::string_view kOperators3[] = {"**=", "//=", ">>=", "<<=", "..."};
constexpr std::string_view kOperators2[] = {"**", "//", "<<", ">>", "<=", ">=", "==", "!=", "->", ":=",
                                            "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "@="};
constexpr std::string_view kOperators1 = "+-*/%@&|^~<>()[]{},:.;=";

// Non-ASCII letters and digits are accepted by their Unicode properties, as in Python identifiers.
bool is_name_start(char32_t c) { return (c < 0x80 && (ascii::is_letter(c) || c == '_')) || (c >= 0x80 && uni::is_alphabetic(c)); }
bool is_name_part(char32_t c) {
  return is_name_start(c) || ascii::is_digit(c) || (c >= 0x80 && uni::is_numeric(c));
}
// One or two prefix letters such as 'r', 'b' or 'rb', in either case.
bool is_string_prefix(std::string_view s) {
  return s.size() <= 2 && std::all_of(s.begin(), s.end(), [](char c) { return std::string_view("rRbBuUfF").find(c) != std::string_view::npos; });
}

// After a top-level line break only blank lines and comments may follow.
bool only_comments_follow(std::string_view rest) {
  // Checks every line of `rest`, the text from the line break on; each may only be blank or start
  // with '#' after trimming.
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t end = rest.find('\n', pos);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view line = rest.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = uni::trim_white_space(line);
    if (!line.empty() && line[0] != '#') return false;
    pos = end + 1;
  }
  return true;
}

// The end of a quoted string starting at `pos` (the opening quote), or nothing.
std::optional<std::size_t> string_end(std::string_view s, std::size_t pos) {
  // A backslash skips the next character, and a single-quoted string may not cross a line break.
  // The result is the index just past the closing quote.
  const char q = s[pos];
  const bool triple = s.compare(pos, 3, std::string(3, q)) == 0;
  std::size_t i = pos + (triple ? 3 : 1);
  while (i < s.size()) {
    if (s[i] == '\\') {
      i += 2;
      continue;
    }
    if (triple) {
      if (s.compare(i, 3, std::string(3, q)) == 0) return i + 3;
    } else {
      if (s[i] == '\n') return std::nullopt;
      if (s[i] == q) return i + 1;
    }
    ++i;
  }
  return std::nullopt;
}

}  // namespace

// Only '(' and ')' count for depth, and a ')' beyond the open ones fails at once; inside
// parentheses line breaks are ignored, while at top level one ends the input when only comments
// follow.
std::optional<TokenList> tokenize_formula(std::string_view s) {
  TokenList out;
  long depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\f') {
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') {
      if (depth > 0) {
        ++i;
        continue;
      }
      if (!only_comments_follow(s.substr(i))) return std::nullopt;
      break;
    }
    if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    // A backslash is accepted only as a line continuation.
    if (c == '\\') {
      if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n')) {
        i += 2;
        continue;
      }
      return std::nullopt;
    }
    // Number tokens take letters, digits, '.', '_' and a sign right after 'e' or 'E', so '1e-5' is
    // one token; parse_number_literal decides later whether the text is a valid literal.
    if (ascii::is_digit(c) ||
        (c == '.' && i + 1 < s.size() && ascii::is_digit(s[i + 1]))) {
      std::size_t end = i;
      while (end < s.size()) {
        const char d = s[end];
        if (ascii::is_letter(d) || ascii::is_digit(d) || d == '.' || d == '_') {
          ++end;
        } else if ((d == '+' || d == '-') && end > i && (s[end - 1] == 'e' || s[end - 1] == 'E')) {
          ++end;
        } else {
          break;
        }
      }
      out.push_back({TokenKind::Number, std::string(s.substr(i, end - i))});
      i = end;
      continue;
    }
    // String tokens keep no text; the parser only needs to know one was there.
    if (c == '\'' || c == '"') {
      auto end = string_end(s, i);
      if (!end) return std::nullopt;
      out.push_back({TokenKind::String, {}});
      i = *end;
      continue;
    }
    std::size_t probe = i;
    if (is_name_start(uni::next_code_point(s, probe))) {
      std::size_t end = i;
      while (end < s.size()) {
        std::size_t next = end;
        if (!is_name_part(uni::next_code_point(s, next))) break;
        end = next;
      }
      const std::string_view name = s.substr(i, end - i);
      // A short prefix directly before a quote, as in b'x', starts a string rather than a name.
      if (end < s.size() && (s[end] == '\'' || s[end] == '"') && is_string_prefix(name)) {
        auto str_end = string_end(s, end);
        if (!str_end) return std::nullopt;
        out.push_back({TokenKind::String, {}});
        i = *str_end;
        continue;
      }
      out.push_back({TokenKind::Name, std::string(name)});
      i = end;
      continue;
    }
    std::string_view op;
    for (std::string_view o : kOperators3) {
      if (s.compare(i, 3, o) == 0) op = o;
    }
    if (op.empty()) {
      for (std::string_view o : kOperators2) {
        if (s.compare(i, 2, o) == 0) op = o;
      }
    }
    if (op.empty() && kOperators1.find(c) != std::string_view::npos) op = s.substr(i, 1);
    if (op.empty()) return std::nullopt;
    if (op == "(") ++depth;
    if (op == ")" && --depth < 0) return std::nullopt;
    out.push_back({TokenKind::Operator, std::string(op)});
    i += op.size();
  }
  if (depth != 0) return std::nullopt;
  // The closing End token is required: the parser's lookahead clamps onto it.
  out.push_back({TokenKind::End, {}});
  return out;
}

}  // namespace sym
