// Number texts: reading decimal floats, and the printers every layer shares
// (Python's float repr, %g-style significant digits, JSON's shortest form).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace num {

// float() of a text: Unicode White_Space trimmed, optional sign, "inf"/"infinity"/"nan" in any
// ASCII case, "_" only between two ASCII digits; correctly rounded. No value for anything else.
std::optional<double> parse_float_text(std::string_view text);

// The length of the number a text starts with, read loosely as a value written beside its unit:
// optional sign, digits and points (one digit at least, points anywhere), then an exponent when
// digits follow the "e". 0 when the text starts with no number. What the length covers is
// judged by parse_float_text.
std::size_t leading_number_length(std::string_view text);

// 10^k for 0 <= k <= 22, the powers a double holds exactly.
double exact_power_of_ten(int k);

// |x| scaled by an exact power of ten into [10^(digits-1), 10^digits) (digits from 1 to 22):
// k from 0 to 22 and y = |x| * 10^k, rounded once. None when no such k brings it there.
struct ScaledDigits {
  int k;
  double y;
};
std::optional<ScaledDigits> scale_to_digits(double x, int digits);

// A plain decimal text (optional sign, digits with an optional point, optional exponent) of at
// most 15 significant digits whose value is m * 10^e with -22 <= e <= 22: its correctly
// rounded double, read without from_chars. None for any other text.
std::optional<double> read_short_decimal(std::string_view text);

// Python's repr of a float: shortest round-trip digits; exponent form below 1e-4 and from 1e16
// ("1e+16", "1.5e-07"); ".0" on integral values; "nan", "inf", "-inf".
std::string float_repr(double x);
void append_float_repr(std::string& out, double x);

// %g with n significant digits (n = 0 counts as 1), no alternate form; "nan", "inf", "-inf", "-0".
// Any count is safe: past 800 digits every double prints as it does with 800 (its exact value).
std::string format_significant(double x, unsigned n);

// Shortest round-trip text in JSON's spelling: "2.0", "0.001", "1e-7", "1.5e300", "1e16".
// Meant for finite x; a non-finite one writes "NaN", "Infinity" or "-Infinity" (not JSON).
void append_json_number(std::string& out, double x);
// The same text written at buf, which holds kJsonNumberMax chars (all of which it may write
// over); the end of the text.
inline constexpr std::size_t kJsonNumberMax = 48;
char* write_json_number(char* buf, double x);

// Decimal text of a signed 64-bit integer ("-" for negatives, no padding).
std::string int_to_text(std::int64_t v);
void append_int(std::string& out, std::int64_t v);

// The shortest decimal digits of a finite nonzero |x|: digits d (no leading zeros) and the
// exponent e of its first digit, so |x| = 0.d * 10^(e+1). The building block of the printers.
struct ShortestDigits {
  char digits[24];
  int length;
  int exponent;
};
ShortestDigits shortest_digits(double x);
// The same digits, given only when |x| is a short decimal: from 1e-8 to 1e15 and the nearest
// double to a decimal of at most 15 significant digits (found then without to_chars).
std::optional<ShortestDigits> short_decimal(double x);

}  // namespace num
