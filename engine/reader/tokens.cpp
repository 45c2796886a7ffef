/*
 * Turns question text into Word, Number, Group and Mark tokens. tokenize_question decodes UTF-8
 * leniently up to kMaxQuestionChars, rewrites typographic characters to ASCII and widens the two
 * comparison signs into two characters, then hands the code points to Scanner. Scanner pairs every
 * "[" with its "]" once at construction. run then skips white space and calls next_token, which
 * tries a parenthesised number list, a bracketed group, a number, a word and finally a
 * single-character mark, in that order. decode_lenient is also used by parse_list_text.
 */
#include "engine/reader/tokens.hpp"

#include <cmath>
#include <limits>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/number_read.hpp"

namespace reader {

namespace {

using ascii::is_digit;

// Code points below 0x80 use the ASCII letter test and the rest use the Unicode alphabetic
// property, so accented and Greek letters can start and continue words.
bool is_letter(char32_t c) { return c < 0x80 ? ascii::is_letter(c) : uni::is_alphabetic(c); }

// Unicode general categories Nd, Nl and No ("²", "₂", "½").
bool is_numeric_char(char32_t c) { return c >= 0x80 ? uni::is_numeric(c) : is_digit(c); }

// The typographic characters that read as plain ASCII; 0 when c is kept as it is.
char32_t ascii_form(char32_t c) {
  // Returning 0 tells tokenize_question to leave the character unchanged, so only the listed code
  // points are rewritten.
  switch (c) {
    case 0x00A0: return U' ';
    case 0x00B7:
    case 0x00D7:
    case 0x22C5: return U'*';
    case 0x2212:
    case 0x2013:
    case 0x2014: return U'-';
    case 0x2018:
    case 0x2019: return U'\'';
    case 0x201C:
    case 0x201D: return U'"';
    default: return 0;
  }
}

// A sign directly before a digit belongs to a number only after one of these characters or white
// space. So "(-3" and "x = -3" give the number -3, while "a-3" gives the word "a", the mark "-"
// and then 3.
bool number_ok_before_sign(char32_t c) {
  switch (c) {
    case U'(':
    case U'[':
    case U'{':
    case U',':
    case U'=':
    case U':':
    case U';':
    case U'<':
    case U'>': return true;
    default: return uni::is_white_space(c);
  }
}

// Holds the decoded code points and the bracket pairing; build one per text and call run once.
class Scanner {
 public:
  explicit Scanner(std::u32string chars) : c_(std::move(chars)), n_(c_.size()) { match_brackets(); }

  // Runs until the text ends or kMaxTokens tokens exist. Each token records whether white space or
  // the start of the text comes before it, and read_unit_after_number uses that to end a unit at a
  // gap.
  Tokens run() {
    Tokens out;
    std::size_t i = 0;
    while (i < n_ && out.size() < kMaxTokens) {
      if (uni::is_white_space(c_[i])) {
        ++i;
        continue;
      }
      const bool space_before = i == 0 || uni::is_white_space(c_[i - 1]);
      Token t;
      i = next_token(i, t);
      t.space_before = space_before;
      out.push_back(std::move(t));
    }
    return out;
  }

 private:
  // Reads past the end as 0, which is no digit, letter, sign or point, so lookahead such as at(i +
  // 2) needs no bounds check.
  char32_t at(std::size_t i) const { return i < n_ ? c_[i] : 0; }

  std::string slice(std::size_t from, std::size_t to) const {
    return encode_utf8(std::u32string_view(c_).substr(from, to - from));
  }

  // The closing bracket of every "[" that has one, found once so that a run of unclosed
  // brackets costs one pass, not one walk each.
  void match_brackets() {
    // With no "[" the table stays empty, which next_token checks before indexing it.
    if (c_.find(U'[') == std::u32string::npos) return;
    close_.assign(n_, SIZE_MAX);
    std::vector<std::size_t> open;
    // A stack of open positions: each "]" closes the most recent unclosed "[", a "]" with nothing
    // open is ignored, and an unclosed "[" keeps SIZE_MAX. Example: "[a[b]" sets close_[2] = 4 and
    // leaves position 0 unmatched.
    for (std::size_t j = 0; j < n_; ++j) {
      if (c_[j] == U'[') {
        open.push_back(j);
      } else if (c_[j] == U']' && !open.empty()) {
        close_[open.back()] = j;
        open.pop_back();
      }
    }
  }

  std::size_t next_token(std::size_t i, Token& t) {
    const char32_t ch = c_[i];
    // A 0 return means no number list starts here, so scanning falls through to the other cases.
    if (ch == U'(' && i + 1 < n_) {
      if (const std::size_t end = number_list(i, t); end != 0) return end;
    }
    // A matched "[" takes everything up to its own "]" as one Group, nested brackets included, so
    // "[1, [2]]" is a single token.
    if (ch == U'[' && !close_.empty() && close_[i] != SIZE_MAX) {
      t.kind = TokenKind::Group;
      t.text = slice(i, close_[i] + 1);
      t.lower = uni::to_lower(t.text);
      t.number = std::numeric_limits<double>::quiet_NaN();
      return close_[i] + 1;
    }
    // A "-" or "+" followed by a digit, or by a point and a digit, as in "-.5", starts a number.
    // number() then begins its digit scan after the sign while the token text still starts at the
    // sign.
    const bool signed_number = (ch == U'+' || ch == U'-') &&
                               (is_digit(at(i + 1)) || (at(i + 1) == U'.' && is_digit(at(i + 2)))) &&
                               (i == 0 || number_ok_before_sign(c_[i - 1]));
    if (signed_number || is_digit(ch) || (ch == U'.' && is_digit(at(i + 1)))) return number(i, signed_number ? i + 1 : i, t);
    // An underscore may start a word, so names like "_x" stay whole.
    if (is_letter(ch) || ch == U'_') return word(i, t);
    // Everything else, including an unmatched "[" and a "(" that is no number list, becomes a
    // one-code-point Mark.
    t.kind = TokenKind::Mark;
    t.text = slice(i, i + 1);
    t.lower = uni::to_lower(t.text);
    t.number = std::numeric_limits<double>::quiet_NaN();
    return i + 1;
  }

  // A parenthesised list of at least two plain numbers; 0 when the text holds none here.
  std::size_t number_list(std::size_t i, Token& t) const {
    std::size_t j = i + 1;
    while (j < n_ && c_[j] != U'(' && c_[j] != U')') ++j;
    if (j >= n_ || c_[j] != U')') return 0;
    std::vector<std::string> pieces;
    std::size_t from = i + 1;
    // k goes one past the last piece (k == j), so the piece before ")" is cut like the pieces
    // before each comma.
    for (std::size_t k = i + 1; k <= j; ++k) {
      if (k < j && c_[k] != U',') continue;
      std::size_t a = from;
      std::size_t b = k;
      while (a < b && uni::is_white_space(c_[a])) ++a;
      while (b > a && uni::is_white_space(c_[b - 1])) --b;
      std::string piece;
      for (std::size_t p = a; p < b; ++p) {
        const char32_t d = c_[p];
        if (!is_digit(d) && d != U'+' && d != U'-' && d != U'.' && d != U'e' && d != U'E') return 0;
        piece += static_cast<char>(d);
      }
      // Only digits, signs, points and "e" are here, so no "inf" or "nan" reads as a number.
      if (!engine::parse_decimal_float(piece)) return 0;
      pieces.push_back(std::move(piece));
      from = k + 1;
    }
    // "(5)" holds one number, so it is left to scan as a "(" mark, the number 5 and a ")" mark.
    if (pieces.size() < 2) return 0;
    std::string text(1, '(');
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) text.append(", ", 2);
      text.append(pieces[k]);
    }
    text.push_back(')');
    t.kind = TokenKind::Group;
    t.text = std::move(text);
    t.lower = t.text;
    t.number = std::numeric_limits<double>::quiet_NaN();
    return j + 1;
  }

  // The text starts at i and the digits at p. A fraction is taken only when a digit follows the
  // point. An exponent is taken only when digits follow it and no letter follows those digits. So
  // "2e5" is one number, "2e5x" stops at "2", and "1.e3" stops at "1", leaving "." as a mark.
  std::size_t number(std::size_t i, std::size_t p, Token& t) const {
    while (p < n_ && is_digit(c_[p])) ++p;
    if (at(p) == U'.' && is_digit(at(p + 1))) {
      ++p;
      while (p < n_ && is_digit(c_[p])) ++p;
    }
    if (at(p) == U'e' || at(p) == U'E') {
      std::size_t q = p + 1;
      if (at(q) == U'+' || at(q) == U'-') ++q;
      if (is_digit(at(q))) {
        std::size_t r = q;
        while (r < n_ && is_digit(c_[r])) ++r;
        if (!(r < n_ && is_letter(c_[r]))) p = r;
      }
    }
    t.kind = TokenKind::Number;
    t.text = slice(i, p);
    t.lower = t.text;
    // The exponent letter is the only letter a number text can hold, so this fold is the whole
    // lower-casing.
    for (char& ch : t.lower) {
      if (ch == 'E') ch = 'e';
    }
    const auto value = engine::parse_decimal_float(t.text);
    // A text that does not parse gives NaN rather than failing the scan.
    t.number = value ? *value : std::numeric_limits<double>::quiet_NaN();
    return p;
  }

  // Continues over letters, digits, underscores and Unicode numeric characters such as
  // superscripts. It takes a single "-" or apostrophe only when a letter follows, so "x-ray" and
  // "don't" stay one word while "x-2" and "x--y" split.
  std::size_t word(std::size_t i, Token& t) const {
    std::size_t p = i + 1;
    while (p < n_) {
      const char32_t d = c_[p];
      if (is_letter(d) || is_digit(d) || d == U'_' || is_numeric_char(d)) {
        ++p;
      } else if ((d == U'-' || d == U'\'') && p + 1 < n_ && is_letter(c_[p + 1])) {
        ++p;
      } else {
        break;
      }
    }
    t.kind = TokenKind::Word;
    t.text = slice(i, p);
    t.lower = uni::to_lower(t.text);
    t.number = std::numeric_limits<double>::quiet_NaN();
    return p;
  }

  std::u32string c_;
  std::size_t n_;
  // close_[j] is the index of the "]" matching a "[" at j, or SIZE_MAX; the vector is empty when
  // the text has no "[".
  std::vector<std::size_t> close_;
};

}  // namespace

// Each step moves on by the length the decoder reports, so a bad sequence becomes one U+FFFD and
// decoding resumes after it. The output stops at limit code points even when text remains.
std::u32string decode_lenient(std::string_view text, std::size_t limit) {
  std::u32string out;
  out.reserve(std::min(text.size(), limit));
  std::size_t i = 0;
  while (i < text.size() && out.size() < limit) {
    const uni::Utf8Step step = uni::decode_utf8_step(text, i);
    out.push_back(step.valid ? step.code_point : char32_t{0xFFFD});
    i += step.length;
  }
  return out;
}

// ASCII code points are pushed as single bytes; all others go through the multi-byte UTF-8
// encoder.
std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      uni::append_utf8(out, c);
    }
  }
  return out;
}

// Well-formed input comes back as a copy, with no decode and encode round trip.
std::string sanitize_utf8(std::string_view text) {
  if (uni::is_valid_utf8(text)) return std::string(text);
  return encode_utf8(decode_lenient(text));
}

// The first pass rewrites single characters in place and counts the signs that need two
// characters. The second pass runs only when there are any, so the common case builds no copy.
// Code points below 0xA0 are skipped because none of the rewritten ones lie there. The cap applies
// before widening, so the text may exceed kMaxQuestionChars by the number of widened signs.
Tokens tokenize_question(std::string_view text) {
  std::u32string chars = decode_lenient(text, kMaxQuestionChars);
  std::size_t doubled = 0;
  for (char32_t& c : chars) {
    if (c < 0xA0) continue;
    if (c == 0x2264 || c == 0x2265) {
      ++doubled;
    } else if (const char32_t a = ascii_form(c); a != 0) {
      c = a;
    }
  }
  if (doubled > 0) {
    // "≤" and "≥" become two characters each.
    std::u32string wide;
    wide.reserve(chars.size() + doubled);
    for (const char32_t c : chars) {
      if (c == 0x2264 || c == 0x2265) {
        wide.push_back(c == 0x2264 ? U'<' : U'>');
        wide.push_back(U'=');
      } else {
        wide.push_back(c);
      }
    }
    chars = std::move(wide);
  }
  return Scanner(std::move(chars)).run();
}

}  // namespace reader
