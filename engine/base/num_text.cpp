#include "engine/base/num_text.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"

namespace num {

namespace {

// ---------------------------------------------------------------- reading

bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii::to_lower(a[i]) != lower[i]) return false;
  }
  return true;
}

// Digits, an optional fraction, an optional signed exponent; at least one mantissa digit.
// Also estimates where the first significant digit lies, which decides +-inf against +-0
// when the value does not fit a double.
struct LiteralShape {
  bool valid = false;
  bool all_zero = true;
  long long magnitude = 0;  // decimal exponent of the first nonzero digit, plus one (saturated)
};

LiteralShape check_literal(std::string_view s) {
  LiteralShape shape;
  std::size_t i = 0;
  const std::size_t n = s.size();
  long long int_digits = 0;       // significant integer digits (after leading zeros)
  long long lead_frac_zeros = 0;  // zeros after the point before the first nonzero digit
  bool seen_nonzero = false;
  std::size_t mantissa_digits = 0;
  while (i < n && ascii::is_digit(s[i])) {
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++int_digits;
    ++mantissa_digits;
    ++i;
  }
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && ascii::is_digit(s[i])) {
      if (s[i] != '0') {
        seen_nonzero = true;
      } else if (!seen_nonzero) {
        ++lead_frac_zeros;
      }
      ++mantissa_digits;
      ++i;
    }
  }
  if (mantissa_digits == 0) return shape;
  long long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      negative = s[i] == '-';
      ++i;
    }
    if (i == n || !ascii::is_digit(s[i])) return shape;
    while (i < n && ascii::is_digit(s[i])) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (negative) exponent = -exponent;
  }
  if (i != n) return shape;
  shape.valid = true;
  shape.all_zero = !seen_nonzero;
  shape.magnitude = exponent + (int_digits > 0 ? int_digits : -lead_frac_zeros);
  return shape;
}

// ---------------------------------------------------------------- writing

constexpr char kDigitPairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

// Writes the decimal digits of v ending just before `end`; returns the first digit's position.
char* write_unsigned_backwards(char* end, std::uint64_t v) {
  char* p = end;
  while (v >= 100) {
    const auto pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    p -= 2;
    p[0] = kDigitPairs[pair];
    p[1] = kDigitPairs[pair + 1];
  }
  if (v >= 10) {
    const auto pair = static_cast<unsigned>(v) * 2;
    p -= 2;
    p[0] = kDigitPairs[pair];
    p[1] = kDigitPairs[pair + 1];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// Splits the output of to_chars(..., scientific[, precision]) for a positive finite value:
// "d[.ddd]e[+-]XX" into its digits (copied to `digits`) and the decimal exponent.
// Returns the digit count.
int split_scientific(const char* first, const char* last, char* digits, int& exponent) {
  int len = 0;
  const char* p = first;
  digits[len++] = *p++;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p != 'e') digits[len++] = *p++;
  }
  ++p;  // 'e'
  const bool negative = *p == '-';
  ++p;
  int e = 0;
  while (p != last) e = e * 10 + (*p++ - '0');
  exponent = negative ? -e : e;
  return len;
}

// Appends "e", the exponent's sign and at least two digits (Python's and printf's style).
char* write_exponent_padded(char* p, int e) {
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  const unsigned a = static_cast<unsigned>(e < 0 ? -e : e);
  if (a >= 100) *p++ = static_cast<char>('0' + a / 100);
  *p++ = static_cast<char>('0' + a / 10 % 10);
  *p++ = static_cast<char>('0' + a % 10);
  return p;
}

char* fill(char* p, char c, int count) {
  for (int i = 0; i < count; ++i) *p++ = c;
  return p;
}

char* copy(char* p, const char* src, int count) {
  std::memcpy(p, src, static_cast<std::size_t>(count));
  return p + count;
}

char* copy_text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Above this many significant digits every double's expansion is exact (at most 767 digits) and
// its decimal exponent is below the count, so a larger count prints the same text.
constexpr unsigned kMaxUsefulDigits = 800;

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view s = uni::trim_white_space(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  if (equals_ignoring_ascii_case(s, "inf") || equals_ignoring_ascii_case(s, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_ascii_case(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (s[0] == 'e' || s[0] == 'E' || s[0] == '+' || s[0] == '-') return std::nullopt;

  // Drop the underscores that stand between two digits; any other underscore refuses the text.
  std::string cleaned;
  std::string_view literal = s;
  if (s.find('_') != std::string_view::npos) {
    cleaned.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '_') {
        if (i == 0 || i + 1 == s.size() || !ascii::is_digit(s[i - 1]) || !ascii::is_digit(s[i + 1])) {
          return std::nullopt;
        }
        continue;
      }
      cleaned.push_back(s[i]);
    }
    literal = cleaned;
  }
  const LiteralShape shape = check_literal(literal);
  if (!shape.valid) return std::nullopt;

  if (const auto quick = read_short_decimal(literal)) return negative ? -*quick : *quick;
  double value = 0.0;
  const auto [ptr, ec] =
      std::from_chars(literal.data(), literal.data() + literal.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; the literal's magnitude tells overflow from underflow.
    value = (!shape.all_zero && shape.magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != literal.data() + literal.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double exact_power_of_ten(int k) {
  assert(k >= 0 && k <= 22);
  return kPowersOfTen[k];
}

std::optional<ScaledDigits> scale_to_digits(double x, int digits) {
  assert(digits >= 1 && digits <= 22);
  const double a = std::fabs(x);
  const double low = kPowersOfTen[digits - 1];
  const double high = kPowersOfTen[digits];
  const int binary_exponent = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
  // floor(binary_exponent * log10(2)), or one less: the decimal exponent of a, or one below.
  const int decimal_exponent = (binary_exponent * 1233) >> 12;
  int k = std::clamp(digits - 1 - decimal_exponent, 0, 22);
  double y = a * kPowersOfTen[k];
  if (y >= high && k > 0) {
    y = a * kPowersOfTen[--k];
  } else if (y < low && k < 22) {
    y = a * kPowersOfTen[++k];
  }
  if (!(y >= low && y < high)) return std::nullopt;
  return ScaledDigits{k, y};
}

namespace {

// Most numbers a model meets are short decimals (0.05, 298.15, 1e-06): 15 significant digits or
// fewer. Scaled by 10^k into [10^14, 10^15), such a number rounds to an integer m, and
// m / 10^k == a confirms it: both are exact doubles and the division rounds correctly. At that
// grid (a spacing of over four ulps) no other integer rounds to a, and any shorter decimal that
// reads as a lies on the grid too, so m without its trailing zeros is the shortest digits.
// Anything else is left to to_chars.
bool short_decimal_digits(double a, ShortestDigits& sd) {
  constexpr double kRound = 4503599627370496.0;  // 2^52: adding and taking it away rounds to an integer
  const auto scaled = scale_to_digits(a, 15);
  if (!scaled) return false;
  const int k = scaled->k;
  const double y = scaled->y;
  const double m = (y + kRound) - kRound;
  if (m / kPowersOfTen[k] != a) return false;
  auto v = static_cast<std::uint64_t>(m);
  // Its trailing zeros (at most 15) come off 8, 4, 2 and 1 at a time.
  int zeros = 0;
  constexpr std::uint64_t kSteps[] = {100000000, 10000, 100, 10};
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t power = kSteps[i];
    const int step = 8 >> i;
    if (v % power == 0) {
      v /= power;
      zeros += step;
    }
  }
  // Written backwards to end mid-buffer, so a copy of the whole digit array stays inside it.
  char buf[2 * sizeof sd.digits];
  char* const end = buf + sizeof sd.digits;
  const char* first = write_unsigned_backwards(end, v);
  sd.length = static_cast<int>(end - first);
  std::memcpy(sd.digits, first, sizeof sd.digits);
  sd.exponent = sd.length + zeros - 1 - k;
  return true;
}

}  // namespace

std::optional<double> read_short_decimal(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::uint64_t m = 0;
  int digits = 0;       // significant digits taken into m
  int exponent = 0;     // of the last digit taken
  bool any = false;
  const auto take = [&](char c) {
    any = true;
    if (m == 0 && c == '0') return true;
    if (++digits > 15) return false;
    m = m * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
  };
  while (i < s.size() && ascii::is_digit(s[i])) {
    if (!take(s[i++])) return std::nullopt;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && ascii::is_digit(s[i])) {
      if (!take(s[i++])) return std::nullopt;
      --exponent;
    }
  }
  if (!any) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative_exponent = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative_exponent = s[i++] == '-';
    int e = 0;
    const std::size_t first = i;
    while (i < s.size() && ascii::is_digit(s[i])) {
      if (i - first >= 4) return std::nullopt;
      e = e * 10 + (s[i++] - '0');
    }
    if (i == first) return std::nullopt;
    exponent += negative_exponent ? -e : e;
  }
  if (i != s.size()) return std::nullopt;
  if (m == 0) return negative ? -0.0 : 0.0;
  if (exponent < -22 || exponent > 22) return std::nullopt;
  // Both operands are exact doubles and one operation rounds correctly.
  const double x = exponent >= 0 ? static_cast<double>(m) * kPowersOfTen[exponent]
                                 : static_cast<double>(m) / kPowersOfTen[-exponent];
  return negative ? -x : x;
}

std::optional<ShortestDigits> short_decimal(double x) {
  ShortestDigits sd{};
  if (short_decimal_digits(std::fabs(x), sd)) return sd;
  return std::nullopt;
}

ShortestDigits shortest_digits(double x) {
  ShortestDigits sd{};
  if (short_decimal_digits(std::fabs(x), sd)) return sd;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  sd.length = split_scientific(buf, r.ptr, sd.digits, sd.exponent);
  return sd;
}

void append_float_repr(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
    return;
  }
  if (x == 0.0) {
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // to_chars' scientific form already is Python's exponent form ("-1.5e-07", "1e+16"), so only
  // the positional range needs a new layout. Working in place keeps repr near to_chars' speed.
  char sci[40];
  char* const end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
  char* p = end - 1;
  int e = 0;
  int scale = 1;
  while (*p >= '0' && *p <= '9') {
    e += (*p - '0') * scale;
    scale *= 10;
    --p;
  }
  if (*p == '-') e = -e;
  if (e < -4 || e > 15) {
    out.append(sci, end);
    return;
  }
  char* const e_pos = p - 1;  // the 'e'
  const char* mant = sci;
  char text[40];
  char* q = text;
  if (*mant == '-') *q++ = *mant++;
  char digits[24];
  int n = 0;
  digits[n++] = mant[0];
  if (mant[1] == '.') {
    n += static_cast<int>(e_pos - (mant + 2));
    std::memcpy(digits + 1, mant + 2, static_cast<std::size_t>(n - 1));
  }
  if (e < 0) {
    *q++ = '0';
    *q++ = '.';
    q = fill(q, '0', -e - 1);
    q = copy(q, digits, n);
  } else if (e + 1 < n) {
    q = copy(q, digits, e + 1);
    *q++ = '.';
    q = copy(q, digits + e + 1, n - e - 1);
  } else {
    q = copy(q, digits, n);
    q = fill(q, '0', e + 1 - n);
    *q++ = '.';
    *q++ = '0';
  }
  out.append(text, q);
}

std::string float_repr(double x) {
  std::string out;
  append_float_repr(out, x);
  return out;
}

std::string format_significant(double x, unsigned n) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  const bool negative = std::signbit(x);
  if (x == 0.0) return negative ? "-0" : "0";
  if (n == 0) n = 1;
  if (n > kMaxUsefulDigits) n = kMaxUsefulDigits;
  const int p = static_cast<int>(n);

  // to_chars with a precision rounds the exact binary value, ties to even.
  char sci[kMaxUsefulDigits + 16];
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, p - 1);
  char digits[kMaxUsefulDigits + 1];
  int e = 0;
  int len = split_scientific(sci, r.ptr, digits, e);
  while (len > 1 && digits[len - 1] == '0') --len;  // trailing zeros never print

  char text[kMaxUsefulDigits + 32];
  char* q = text;
  if (negative) *q++ = '-';
  if (e < -4 || e >= p) {
    *q++ = digits[0];
    if (len > 1) {
      *q++ = '.';
      q = copy(q, digits + 1, len - 1);
    }
    q = write_exponent_padded(q, e);
  } else if (e < 0) {
    *q++ = '0';
    *q++ = '.';
    q = fill(q, '0', -e - 1);
    q = copy(q, digits, len);
  } else if (len > e + 1) {
    q = copy(q, digits, e + 1);
    *q++ = '.';
    q = copy(q, digits + e + 1, len - e - 1);
  } else {
    q = copy(q, digits, len);
    q = fill(q, '0', e + 1 - len);
  }
  return std::string(text, q);
}

char* write_json_number(char* buf, double x) {
  if (!std::isfinite(x)) {
    // JSON has no spelling for these; write what Python's json module writes rather than junk.
    return copy_text(buf, std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity"));
  }
  if (x == 0.0) {
    return copy_text(buf, std::signbit(x) ? "-0.0" : "0.0");
  }
  // A whole number below 10^15 (the commonest kind of input) is its integer's digits and ".0".
  if (const double a = std::fabs(x); a < 1e15 && static_cast<double>(static_cast<std::uint64_t>(a)) == a) {
    // Written backwards to end mid-buffer, so a copy of a fixed 24 chars stays inside it.
    char digits[48];
    char* const end = digits + 24;
    const char* first = write_unsigned_backwards(end, static_cast<std::uint64_t>(a));
    char* p = buf;
    if (x < 0) *p++ = '-';
    std::memcpy(p, first, 24);
    p += end - first;
    *p++ = '.';
    *p++ = '0';
    return p;
  }
  const ShortestDigits sd = shortest_digits(x);
  const int len = sd.length;       // at most 17
  const int kk = sd.exponent + 1;  // the point goes after kk digits
  const int k = kk - len;          // value = digits * 10^k
  // Pieces are copied in fixed 24-char blocks, which the layouts below leave room for in buf
  // (and in digits, padded), and the end moved back to what counts.
  char digits[2 * sizeof sd.digits];
  std::memcpy(digits, sd.digits, sizeof sd.digits);
  const auto put = [](char* p, const char* from, int count) {
    std::memcpy(p, from, sizeof sd.digits);
    return p + count;
  };
  char* p = buf;
  if (x < 0) *p++ = '-';
  if (k >= 0 && kk <= 16) {
    p = put(p, digits, len);
    std::memset(p, '0', 16);
    p += k;
    *p++ = '.';
    *p++ = '0';
  } else if (kk > 0 && kk <= 16) {
    p = put(p, digits, kk);
    *p++ = '.';
    p = put(p, digits + kk, len - kk);
  } else if (kk > -5 && kk <= 0) {
    std::memcpy(p, "0.0000", 6);
    p = put(p + 2 - kk, digits, len);
  } else {
    *p++ = digits[0];
    if (len > 1) {
      *p++ = '.';
      p = put(p, digits + 1, len - 1);
    }
    *p++ = 'e';
    const auto r = std::to_chars(p, buf + kJsonNumberMax, kk - 1);
    p = r.ptr;
  }
  return p;
}

void append_json_number(std::string& out, double x) {
  char buf[kJsonNumberMax];
  out.append(buf, write_json_number(buf, x));
}

void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  char* end = buf + sizeof buf;
  // The magnitude as unsigned, so the most negative value needs no special case.
  const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char* p = write_unsigned_backwards(end, mag);
  if (v < 0) *--p = '-';
  out.append(p, end);
}

std::string int_to_text(std::int64_t v) {
  std::string out;
  append_int(out, v);
  return out;
}

std::size_t leading_number_length(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digit = false;
  for (; i < s.size() && (ascii::is_digit(s[i]) || s[i] == '.'); ++i) digit = digit || ascii::is_digit(s[i]);
  if (!digit) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && ascii::is_digit(s[j])) {
      while (j < s.size() && ascii::is_digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace num
