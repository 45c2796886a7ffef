/*
 * Provides exact rational arithmetic on dimension exponents. Every result passes through
 * make_exponent, which moves the sign to the numerator and reduces by the gcd, so equal fractions
 * compare equal under the defaulted ==. Add, subtract and multiply use checked 64-bit products and
 * sums, and give none on overflow instead of a wrapped value. parse_exponent reads whole, slash
 * and decimal texts into the same normalized form, and exponent_text writes that form back.
 */
#include "engine/core/dimension.hpp"

#include <numeric>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/number_read.hpp"

namespace engine {

namespace {

std::int64_t gcd_abs(std::int64_t a, std::int64_t b) {
  // std::gcd of INT64_MIN is undefined; callers keep values away from it.
  return std::gcd(a, b);
}

}  // namespace

std::optional<Exponent> make_exponent(std::int64_t n, std::int64_t d) {
  if (d == 0) return std::nullopt;
  // Both values are refused because negating them, or taking their gcd, would leave the 64-bit
  // range.
  if (n == INT64_MIN || d == INT64_MIN) return std::nullopt;
  // For example, 6/-4 becomes -6/4 here and -3/2 after reduction.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // Every zero becomes 0/1, so zeros compare equal field by field.
  if (n == 0) return Exponent{0, 1};
  std::int64_t g = gcd_abs(n, d);
  return Exponent{n / g, d / g};
}

std::optional<Exponent> exponent_add(Exponent a, Exponent b) {
  // Scaling by the gcd of the denominators keeps intermediates small. For 1/6 + 1/4, g = 2, left =
  // 1*2 = 2 and right = 1*3 = 3, so num = 5 and den = 3*4 = 12, giving 5/12.
  std::int64_t g = gcd_abs(a.den, b.den);
  std::int64_t left = 0, right = 0, num = 0, den = 0;
  if (__builtin_mul_overflow(a.num, b.den / g, &left) ||
      __builtin_mul_overflow(b.num, a.den / g, &right) ||
      __builtin_add_overflow(left, right, &num) ||
      __builtin_mul_overflow(a.den / g, b.den, &den)) {
    return std::nullopt;
  }
  return make_exponent(num, den);
}

std::optional<Exponent> exponent_sub(Exponent a, Exponent b) {
  // Negating INT64_MIN would overflow, so that subtrahend is refused.
  if (b.num == INT64_MIN) return std::nullopt;
  return exponent_add(a, Exponent{-b.num, b.den});
}

std::optional<Exponent> exponent_mul(Exponent a, Exponent b) {
  // Cross-cancel first so that only a result outside the range overflows.
  std::int64_t g1 = a.num == 0 ? 1 : gcd_abs(a.num, b.den);
  std::int64_t g2 = b.num == 0 ? 1 : gcd_abs(b.num, a.den);
  std::int64_t num = 0, den = 0;
  // For (2/3)*(3/4), g1 = gcd(2,4) = 2 and g2 = gcd(3,3) = 3, so num = 1*1 and den = 1*2, giving
  // 1/2 without a large intermediate product.
  if (__builtin_mul_overflow(a.num / g1, b.num / g2, &num) ||
      __builtin_mul_overflow(a.den / g2, b.den / g1, &den)) {
    return std::nullopt;
  }
  return make_exponent(num, den);
}

std::string exponent_text(Exponent e) {
  std::string out = num::int_to_text(e.num);
  if (e.den != 1) {
    out += '/';
    num::append_int(out, e.den);
  }
  return out;
}

bool Dimension::is_dimensionless() const {
  for (const Exponent& e : exps) {
    if (!e.is_zero()) return false;
  }
  return true;
}

Dimension Dimension::of(std::array<std::int64_t, kBaseCount> whole) {
  Dimension d;
  for (std::size_t i = 0; i < kBaseCount; ++i) d.exps[i] = Exponent{whole[i], 1};
  return d;
}

std::optional<Exponent> parse_exponent(std::string_view raw) {
  std::string_view text = uni::trim_white_space(raw);
  if (std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    auto n = parse_decimal_int64(uni::trim_white_space(text.substr(0, slash)));
    auto d = parse_decimal_int64(uni::trim_white_space(text.substr(slash + 1)));
    if (!n || !d) return std::nullopt;
    return make_exponent(*n, *d);
  }
  if (std::size_t dot = text.find('.'); dot != std::string_view::npos) {
    // The sign is read before leading signs are stripped from the whole part. "-.5" gives whole ""
    // and joined "5", which is negated to -5 over scale 10 and reduced to -1/2; "2." gives 2/1.
    bool negative = !text.empty() && text.front() == '-';
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = text.substr(dot + 1);
    while (!whole.empty() && (whole.front() == '+' || whole.front() == '-')) whole.remove_prefix(1);
    std::string joined(whole);
    joined += fraction;
    auto digits = parse_decimal_int64(joined);
    // More than 18 fraction digits are refused, which keeps scale, at most 10^18, inside int64.
    if (!digits || fraction.size() > 18) return std::nullopt;
    std::int64_t scale = 1;
    for (std::size_t k = 0; k < fraction.size(); ++k) scale *= 10;
    std::int64_t n = *digits;
    if (negative) {
      if (n == INT64_MIN) return std::nullopt;
      n = -n;
    }
    return make_exponent(n, scale);
  }
  auto n = parse_decimal_int64(text);
  if (!n) return std::nullopt;
  return make_exponent(*n, 1);
}

}  // namespace engine
