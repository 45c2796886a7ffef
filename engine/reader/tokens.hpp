// The one tokeniser of the question reader: typographic characters rewritten to ASCII, then
// words, numbers, groups (number lists, bracketed texts) and single-character marks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, Group = 2, Mark = 3 };

struct Token {
  std::string text;
  std::string lower;
  double number = 0.0;  // NaN unless a Number
  bool space_before = false;
  TokenKind kind = TokenKind::Mark;
};

using Tokens = std::vector<Token>;

// Characters read from a text, and tokens made from it.
inline constexpr std::size_t kMaxQuestionChars = 2000;
inline constexpr std::size_t kMaxTokens = 400;

// Never fails: text past the first 2000 characters is ignored, and scanning stops at 400 tokens.
// Ill-formed UTF-8 is read with U+FFFD in place of each bad sequence.
Tokens tokenize_question(std::string_view text);

// The code points of a text, each ill-formed UTF-8 sequence read as U+FFFD; at most limit.
std::u32string decode_lenient(std::string_view text, std::size_t limit = SIZE_MAX);
// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (itself when well formed).
std::string sanitize_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

}  // namespace reader
