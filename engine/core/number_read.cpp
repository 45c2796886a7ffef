/*
 * Strict parsers for decimal integers and floats. Each walks the text by hand, accepts only ASCII
 * digits plus the allowed sign, point and exponent characters, and returns none for anything else,
 * including empty text and a lone sign. Integers are built with overflow-checked arithmetic, so
 * out-of-range text fails instead of wrapping. Floats are only validated here, and the conversion
 * itself is left to num::parse_float_text.
 */
#include "engine/core/number_read.hpp"

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"

namespace engine {

namespace {

// Folds only ASCII A–Z in text, never in the pattern, so lower must already be all lowercase for a
// match.
bool equals_ascii_nocase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> parse_decimal_int64(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulate negatively so that the most negative value reads too.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!ascii::is_digit(c)) return std::nullopt;
    // Each digit is subtracted, so the value stays zero or negative. Traced:
    // "-9223372036854775808" reaches INT64_MIN exactly, while a positive accumulator would
    // overflow on the last digit.
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value)) {
      return std::nullopt;
    }
  }
  if (negative) return value;
  // Unsigned text with magnitude 2^63 also reaches INT64_MIN, which has no positive negation, so
  // it is out of range.
  if (value == INT64_MIN) return std::nullopt;
  return -value;
}

std::optional<std::uint64_t> parse_decimal_uint64(std::string_view text) {
  std::size_t i = 0;
  // No minus is accepted, not even "-0".
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!ascii::is_digit(c)) return std::nullopt;
    if (__builtin_mul_overflow(value, 10u, &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value)) {
      return std::nullopt;
    }
  }
  return value;
}

std::optional<double> parse_decimal_float(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string_view body = text.substr(i);
  // The special words are matched after the sign, so "-inf" and "+NaN" pass, and the whole text,
  // sign included, goes to the conversion.
  if (equals_ascii_nocase(body, "inf") || equals_ascii_nocase(body, "infinity") ||
      equals_ascii_nocase(body, "nan")) {
    return num::parse_float_text(text);
  }
  std::size_t digits = 0;
  while (i < text.size() && ascii::is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && ascii::is_digit(text[i])) ++i, ++digits;
  }
  // A digit is needed before or after the point: "." and "+" alone fail, while ".5" and "5." pass.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < text.size() && ascii::is_digit(text[i])) ++i, ++exp_digits;
    // An "e" with no digits after it, as in "1e" or "1e+", fails rather than reading as 1.
    if (exp_digits == 0) return std::nullopt;
  }
  // Any trailing text fails, white space included.
  if (i != text.size()) return std::nullopt;
  return num::parse_float_text(text);
}

}  // namespace engine
