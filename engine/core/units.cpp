/*
 * Parses unit text such as "kJ/(mol*K)" or "m^(1/2)" into a dimension of exact rational exponents
 * over eight bases, a scale factor and an offset. parse_unit first rewrites special characters,
 * turns "**" into "^", trims the text and limits its length. It then cuts the text into tokens and
 * hands them to UnitParser, a recursive-descent parser over products, quotients, parentheses and
 * single powers. Symbols resolve through a fixed table, then the degree, turn and Celsius
 * spellings, then one prefix letter in front of a prefixable row. Any structural failure is
 * reported as "not a unit", quoting the caller's original text.
 */
#include "engine/core/units.hpp"

#include <cmath>
#include <vector>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"

namespace engine {

namespace {

// Pairs a symbol spelling with its integer exponents, its factor to coherent SI and whether a
// prefix letter may precede it.
struct UnitRow {
  std::string_view symbol;
  UnitDef def;
};

// Exponent order: kg, m, s, A, K, mol, cd, rad. Every factor is written once, here.
constexpr UnitRow kUnitTable[] = {
    {"%", {{0, 0, 0, 0, 0, 0, 0, 0}, 0.01, false}},
    {"A", {{0, 0, 0, 1, 0, 0, 0, 0}, 1.0, true}},
    {"C", {{0, 0, 1, 1, 0, 0, 0, 0}, 1.0, true}},
    {"s", {{0, 0, 1, 0, 0, 0, 0, 0}, 1.0, true}},
    {"F", {{-1, -2, 4, 2, 0, 0, 0, 0}, 1.0, true}},
    {"H", {{1, 2, -2, -2, 0, 0, 0, 0}, 1.0, true}},
    {"J", {{1, 2, -2, 0, 0, 0, 0, 0}, 1.0, true}},
    {"K", {{0, 0, 0, 0, 1, 0, 0, 0}, 1.0, true}},
    {"L", {{0, 3, 0, 0, 0, 0, 0, 0}, 0.001, true}},
    {"N", {{1, 1, -2, 0, 0, 0, 0, 0}, 1.0, true}},
    {"S", {{-1, -2, 3, 2, 0, 0, 0, 0}, 1.0, true}},
    {"T", {{1, 0, -2, -1, 0, 0, 0, 0}, 1.0, true}},
    {"V", {{1, 2, -3, -1, 0, 0, 0, 0}, 1.0, true}},
    {"W", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"g", {{1, 0, 0, 0, 0, 0, 0, 0}, 0.001, true}},
    {"h", {{0, 0, 1, 0, 0, 0, 0, 0}, 3600.0, false}},
    {"m", {{0, 1, 0, 0, 0, 0, 0, 0}, 1.0, true}},
    {"t", {{1, 0, 0, 0, 0, 0, 0, 0}, 1000.0, false}},
    {"kg", {{1, 0, 0, 0, 0, 0, 0, 0}, 1.0, false}},
    {"cd", {{0, 0, 0, 0, 0, 0, 1, 0}, 1.0, false}},
    {"hr", {{0, 0, 1, 0, 0, 0, 0, 0}, 3600.0, false}},
    {"Pa", {{1, -1, -2, 0, 0, 0, 0, 0}, 1.0, true}},
    {"Hz", {{0, 0, -1, 0, 0, 0, 0, 0}, 1.0, true}},
    {"\u03A9", {{1, 2, -3, -2, 0, 0, 0, 0}, 1.0, true}},
    {"Wb", {{1, 2, -2, -1, 0, 0, 0, 0}, 1.0, true}},
    {"eV", {{1, 2, -2, 0, 0, 0, 0, 0}, 1.602176634e-19, true}},
    {"Wh", {{1, 2, -2, 0, 0, 0, 0, 0}, 3600.0, true}},
    {"Nm", {{1, 2, -2, 0, 0, 0, 0, 0}, 1.0, false}},
    {"ft", {{0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false}},
    {"mi", {{0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false}},
    {"yd", {{0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false}},
    {"hp", {{1, 2, -3, 0, 0, 0, 0, 0}, 745.6998715822702, false}},
    {"yr", {{0, 0, 1, 0, 0, 0, 0, 0}, 31557600.0, false}},
    {"VA", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"mol", {{0, 0, 0, 0, 0, 1, 0, 0}, 1.0, true}},
    {"rad", {{0, 0, 0, 0, 0, 0, 0, 1}, 1.0, true}},
    {"min", {{0, 0, 1, 0, 0, 0, 0, 0}, 60.0, false}},
    {"day", {{0, 0, 1, 0, 0, 0, 0, 0}, 86400.0, false}},
    {"atm", {{1, -1, -2, 0, 0, 0, 0, 0}, 101325.0, false}},
    {"bar", {{1, -1, -2, 0, 0, 0, 0, 0}, 100000.0, true}},
    {"ohm", {{1, 2, -3, -2, 0, 0, 0, 0}, 1.0, true}},
    {"mph", {{0, 1, -1, 0, 0, 0, 0, 0}, 0.44704, false}},
    {"cal", {{1, 2, -2, 0, 0, 0, 0, 0}, 4.184, true}},
    {"Cal", {{1, 2, -2, 0, 0, 0, 0, 0}, 4184.0, false}},
    {"rpm", {{0, 0, -1, 0, 0, 0, 0, 1}, 0.10471975511965977, false}},
    {"var", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"VAr", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"mho", {{-1, -2, 3, 2, 0, 0, 0, 0}, 1.0, false}},
    {"mmHg", {{1, -1, -2, 0, 0, 0, 0, 0}, 133.322387415, false}},
};

// Copies the symbols out at compile time in table order, so unit_symbols can return a span over
// static storage.
constexpr std::array<std::string_view, std::size(kUnitTable)> make_symbol_list() {
  std::array<std::string_view, std::size(kUnitTable)> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kUnitTable[i].symbol;
  return out;
}
constexpr auto kSymbolList = make_symbol_list();

// Only one prefix letter is applied, and only in front of a row marked prefixable. Micro has three
// spellings: "u", the micro sign and Greek mu.
struct Prefix {
  char32_t c;
  double factor;
};
constexpr Prefix kPrefixes[] = {
    {U'G', 1e9}, {U'M', 1e6},  {U'k', 1e3},      {U'c', 1e-2},  {U'm', 1e-3},
    {U'u', 1e-6}, {U'\u00B5', 1e-6}, {U'\u03BC', 1e-6}, {U'n', 1e-9}, {U'p', 1e-12},
    {U'f', 1e-15},
};

constexpr double kDegree = 0.017453292519943295;  // pi/180
constexpr double kTurn = 6.283185307179586;       // 2 pi
// Carried as the offset of "°C" and "degC"; any nonzero offset blocks combining and powers in the
// parser.
constexpr double kCelsiusOffset = 273.15;

// Power tokens keep their whole text from "^" onward; the exponent value is read later by
// power_of.
enum class Tok { LParen, RParen, Star, Slash, One, Percent, Power, Symbol };

struct Token {
  Tok type;
  std::string text;
};

// Letters plus °, µ, Ω and μ. Digits are excluded, so a symbol run never swallows a number.
bool is_symbol_char(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'\u00B0' || c == U'\u00B5' ||
         c == U'\u03A9' || c == U'\u03BC';
}

// Cuts the normalised text into tokens; false when a character cannot start a token.
bool tokenise(std::string_view s, std::vector<Token>& out) {
  // pos is a byte offset into UTF-8 text; each step decodes one code point and advances next past
  // it.
  std::size_t pos = 0;
  // Returns 0 past the end, so the caller's checks see no letter or digit there.
  auto peek = [&](std::size_t at) -> char32_t {
    if (at >= s.size()) return 0;
    std::size_t p = at;
    return uni::next_code_point(s, p);
  };
  auto skip_digits = [&](std::size_t& p) {
    std::size_t start = p;
    while (p < s.size() && ascii::is_digit(static_cast<unsigned char>(s[p]))) ++p;
    return p > start;
  };
  auto skip_space = [&](std::size_t& p) {
    while (p < s.size()) {
      std::size_t q = p;
      if (!uni::is_white_space(uni::next_code_point(s, q))) break;
      p = q;
    }
  };
  while (pos < s.size()) {
    std::size_t next = pos;
    char32_t c = uni::next_code_point(s, next);
    if (uni::is_white_space(c)) {
      pos = next;
      continue;
    }
    switch (c) {
      case U'(': out.push_back({Tok::LParen, "("}); pos = next; continue;
      case U')': out.push_back({Tok::RParen, ")"}); pos = next; continue;
      case U'*': out.push_back({Tok::Star, "*"}); pos = next; continue;
      case U'/': out.push_back({Tok::Slash, "/"}); pos = next; continue;
      case U'%': out.push_back({Tok::Percent, "%"}); pos = next; continue;
      default: break;
    }
    // "1" is the only digit that can start a token and it must stand alone. "10/s", "1a", "1.5"
    // and "1_m" are refused here. Any other digit falls through to the final false.
    if (c == U'1') {
      if (next < s.size()) {
        char32_t after = peek(next);
        if (uni::is_alphabetic(after) || uni::is_numeric(after) || after == U'.' || after == U'_') return false;
      }
      out.push_back({Tok::One, "1"});
      pos = next;
      continue;
    }
    // Only the shape is checked here. It is either "(", an optional "-", digits, an optional "/"
    // with digits, and ")", with spaces allowed inside; or an optional "-" and digits with an
    // optional decimal part. "m^+2", "m^ 2" and "m^(1.5)" fail at this step.
    if (c == U'^') {
      std::size_t p = next;
      if (p < s.size() && s[p] == '(') {
        ++p;
        skip_space(p);
        if (p < s.size() && s[p] == '-') ++p;
        if (!skip_digits(p)) return false;
        skip_space(p);
        if (p < s.size() && s[p] == '/') {
          ++p;
          skip_space(p);
          if (!skip_digits(p)) return false;
          skip_space(p);
        }
        if (p >= s.size() || s[p] != ')') return false;
        ++p;
      } else {
        if (p < s.size() && s[p] == '-') ++p;
        if (!skip_digits(p)) return false;
        // The dot is taken only when a digit follows it, so in "2." the dot is left to fail as a
        // token of its own.
        if (p + 1 < s.size() && s[p] == '.' && ascii::is_digit(static_cast<unsigned char>(s[p + 1]))) {
          ++p;
          skip_digits(p);
        }
      }
      out.push_back({Tok::Power, std::string(s.substr(pos, p - pos))});
      pos = p;
      continue;
    }
    // Symbols are maximal runs, so "kNm" is one token and cannot split into "k", "N" and "m".
    if (is_symbol_char(c)) {
      std::size_t p = next;
      while (p < s.size()) {
        std::size_t q = p;
        if (!is_symbol_char(uni::next_code_point(s, q))) break;
        p = q;
      }
      out.push_back({Tok::Symbol, std::string(s.substr(pos, p - pos))});
      pos = p;
      continue;
    }
    return false;
  }
  return true;
}

using UnitResult = std::expected<ParsedUnit, std::string>;

// Follows expression := product (("*" | "/") product)* and product := atom [power], where an atom
// is "1", a parenthesised expression, "%" or a symbol. It consumes a shared token vector from pos_
// forward.
class UnitParser {
 public:
  // Keeps a reference to the token vector, which parse_unit fills after construction, and a view
  // of the original text for messages. Both must outlive the parser.
  UnitParser(const std::vector<Token>& tokens, std::string_view original)
      : tokens_(tokens), original_(original) {}

  // Left-associative: "J/mol/K" is (J/mol)/K, so mol and K both end up with exponent -1.
  UnitResult expression() {
    UnitResult left = product();
    if (!left) return left;
    while (pos_ < tokens_.size() && (tokens_[pos_].type == Tok::Star || tokens_[pos_].type == Tok::Slash)) {
      bool divide = tokens_[pos_].type == Tok::Slash;
      ++pos_;
      UnitResult right = product();
      if (!right) return right;
      // Checked before any arithmetic, so "°C/s" and "(°C)*1" are refused even though the other
      // side is harmless.
      if (left->offset != 0.0 || right->offset != 0.0) {
        return std::unexpected(std::string("an offset unit cannot be combined with another unit"));
      }
      for (std::size_t i = 0; i < kBaseCount; ++i) {
        auto e = divide ? exponent_sub(left->dims.exps[i], right->dims.exps[i])
                        : exponent_add(left->dims.exps[i], right->dims.exps[i]);
        // An exponent sum or difference that overflows int64 is reported as "not a unit".
        if (!e) return not_a_unit();
        left->dims.exps[i] = *e;
      }
      left->factor = divide ? left->factor / right->factor : left->factor * right->factor;
      left->offset = 0.0;
    }
    return left;
  }

  // Needed because expression stops at the first token it cannot use: "m s", "m)" and "m^2^3"
  // leave tokens behind.
  bool at_end() const { return pos_ == tokens_.size(); }

  UnitResult not_a_unit() const { return std::unexpected("not a unit: " + std::string(original_)); }

 private:
  // Takes one token as the atom. A closing parenthesis, operator or power in atom position is a
  // structural error, as in "/s" or "^2".
  UnitResult product() {
    if (pos_ >= tokens_.size()) return not_a_unit();
    const Token& tok = tokens_[pos_++];
    UnitResult atom;
    switch (tok.type) {
      case Tok::One:
        // A bare "1" is dimensionless; the tests expect factor 1 and offset 0 from it.
        atom = ParsedUnit{};
        break;
      case Tok::LParen:
        atom = expression();
        if (!atom) return atom;
        // Reached only after the inner expression stops, so "(m" and "((m)" report an unbalanced
        // parenthesis rather than "not a unit".
        if (pos_ >= tokens_.size() || tokens_[pos_].type != Tok::RParen) {
          return std::unexpected(std::string("unbalanced parenthesis"));
        }
        ++pos_;
        break;
      case Tok::RParen:
      case Tok::Star:
      case Tok::Slash:
      case Tok::Power:
        return not_a_unit();
      case Tok::Percent:
      case Tok::Symbol:
        atom = symbol(tok.text);
        if (!atom) return atom;
        break;
    }
    // At most one power per atom. A second power stays unconsumed and at_end later rejects it.
    if (pos_ < tokens_.size() && tokens_[pos_].type == Tok::Power) {
      std::optional<Exponent> p = power_of(tokens_[pos_++].text);
      if (!p) return not_a_unit();
      // Tested after the exponent parses, so "(degC)^1" still reports the power error.
      if (atom->offset != 0.0) {
        return std::unexpected(std::string("an offset unit cannot be raised to a power"));
      }
      std::optional<Dimension> raised = unit_power(atom->dims, *p);
      if (!raised) return not_a_unit();
      atom->dims = *raised;
      // The factor is raised to the same rational power: "km^2" is pow(1000, 2) = 1e6, and "L^333"
      // underflows to 0, which parse_unit refuses.
      atom->factor = std::pow(atom->factor, static_cast<double>(p->num) / static_cast<double>(p->den));
    }
    return atom;
  }

  // Strips "^", then spaces and parentheses at both ends, then inner spaces: "^( -1 / 2 )" becomes
  // "-1/2", which is -1/2. The exponent must satisfy parse_exponent, so "(1/0)" fails here.
  static std::optional<Exponent> power_of(std::string_view token) {
    std::string_view body = token.substr(1);  // after "^"
    auto strip = [](char32_t c) { return uni::is_white_space(c) || c == U'(' || c == U')'; };
    std::size_t start = 0;
    while (start < body.size()) {
      std::size_t q = start;
      if (!strip(uni::next_code_point(body, q))) break;
      start = q;
    }
    std::size_t end = body.size();
    while (end > start) {
      std::size_t back = end - 1;
      while (back > start && (static_cast<unsigned char>(body[back]) & 0xC0) == 0x80) --back;
      std::size_t q = back;
      if (!strip(uni::next_code_point(body, q))) break;
      end = back;
    }
    std::string compact;
    std::string_view inner = body.substr(start, end - start);
    for (std::size_t p = 0; p < inner.size();) {
      std::size_t from = p;
      char32_t c = uni::next_code_point(inner, p);
      if (!uni::is_white_space(c)) compact.append(inner.substr(from, p - from));
    }
    return parse_exponent(compact);
  }

  // Tries an exact table row first, so "min", "mol" and "mmHg" are never read as prefix plus unit.
  // Next come the degree, turn and Celsius spellings, and last one prefix letter.
  static UnitResult symbol(const std::string& tok) {
    if (auto row = unit_symbol(tok)) return ParsedUnit{Dimension::of(row->exps), row->factor, 0.0};
    Dimension angle;
    angle[Base::Angle] = Exponent{1, 1};
    Dimension temperature;
    temperature[Base::Temperature] = Exponent{1, 1};
    if (tok == "\u00B0" || tok == "deg") return ParsedUnit{angle, kDegree, 0.0};
    if (tok == "rev") return ParsedUnit{angle, kTurn, 0.0};
    if (tok == "\u00B0C" || tok == "degC") return ParsedUnit{temperature, 1.0, kCelsiusOffset};
    std::size_t rest = 0;
    char32_t first = uni::next_code_point(tok, rest);
    // A lone letter has nothing after it, so "k" and "M" are unknown rather than bare prefixes.
    if (rest < tok.size()) {
      for (const Prefix& prefix : kPrefixes) {
        if (prefix.c != first) continue;
        auto row = unit_symbol(std::string_view(tok).substr(rest));
        if (row && row->prefixable) {
          return ParsedUnit{Dimension::of(row->exps), prefix.factor * row->factor, 0.0};
        }
        // Prefix letters are distinct, so once the first letter matches, a missing or
        // non-prefixable rest ends the search: "mmin", "mkg" and "dm" are unknown.
        break;
      }
    }
    return std::unexpected("unknown unit: " + tok);
  }

  const std::vector<Token>& tokens_;
  std::string_view original_;
  std::size_t pos_ = 0;
};

}  // namespace

// Linear, case-sensitive search for an exact spelling: "M" and "mg" are absent.
std::optional<UnitDef> unit_symbol(std::string_view symbol) {
  for (const UnitRow& row : kUnitTable) {
    if (row.symbol == symbol) return row.def;
  }
  return std::nullopt;
}

std::span<const std::string_view> unit_symbols() { return kSymbolList; }

// Superscript two and three become "^2" and "^3", both dot operators become "*", and the minus
// sign becomes "-". Every other code point is re-encoded unchanged.
std::string normalise_unit_char(char32_t c) {
  switch (c) {
    case U'\u00B2': return "^2";
    case U'\u00B3': return "^3";
    case U'\u00B7':
    case U'\u22C5': return "*";
    case U'\u2212': return "-";
    default: {
      std::string out;
      uni::append_utf8(out, c);
      return out;
    }
  }
}

// Multiplies each base exponent by p; any overflow makes the whole power fail.
std::optional<Dimension> unit_power(const Dimension& dims, Exponent p) {
  Dimension out;
  for (std::size_t i = 0; i < kBaseCount; ++i) {
    auto e = exponent_mul(dims.exps[i], p);
    if (!e) return std::nullopt;
    out.exps[i] = *e;
  }
  return out;
}

// The stages run in order: normalise characters, join "**", trim and check the length in code
// points, tokenise, parse, require every token to be used, and require a finite positive factor.
std::expected<ParsedUnit, std::string> parse_unit(std::string_view text) {
  std::string normal;
  normal.reserve(text.size());
  for (std::size_t p = 0; p < text.size();) normal += normalise_unit_char(uni::next_code_point(text, p));
  std::string joined;
  joined.reserve(normal.size());
  for (std::size_t i = 0; i < normal.size(); ++i) {
    // Joined after normalising, so "m**2" and "m²" both reach the tokeniser as "m^2".
    if (normal[i] == '*' && i + 1 < normal.size() && normal[i + 1] == '*') {
      joined += '^';
      ++i;
    } else {
      joined += normal[i];
    }
  }
  // The length is counted after normalising, so a superscript counts as the two characters it
  // becomes.
  std::string_view trimmed = uni::trim_white_space(joined);
  if (trimmed.empty() || uni::code_point_count(trimmed) > kMaxUnitChars) {
    return std::unexpected(std::string("empty or oversized unit"));
  }
  std::vector<Token> tokens;
  // Built before tokenising so that its not_a_unit message, which quotes the untrimmed input, is
  // available for tokeniser failures too.
  UnitParser parser(tokens, text);
  if (!tokenise(trimmed, tokens)) return parser.not_a_unit();
  UnitResult result = parser.expression();
  if (!result) return result;
  if (!parser.at_end()) return parser.not_a_unit();
  // A power can take the factor past the double range (L^333 is 1e-999 m^999): not a unit.
  if (!std::isfinite(result->factor) || !(result->factor > 0.0)) return parser.not_a_unit();
  return result;
}

}  // namespace engine
