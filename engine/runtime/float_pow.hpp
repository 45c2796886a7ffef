// Python's float ** float on doubles, as an outcome the callers turn into a value or an error:
// the runtime's ** and the model's plain-double paths share it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace py {

enum class FloatPower { Value, ZeroDivision, Overflow, Complex };

// The C library's pow(x, y), out of line and with y hidden from the optimiser: a compiler
// turns pow(x, 2.0) into x * x, which is not always the library's last bit (nor Python's).
double libm_pow(double x, double y);

// x ** 2 as the C library gives it. Its pow is within 0.54 ulp of the exact power, so where
// the exact square p + e lies within 0.45 ulp of the rounded product p (and p is no power of
// two, whose lower neighbour is nearer), pow can give no other double than p. Near a halfway
// point, and outside the range where e is exact, the library itself answers.
inline double square(double x) {
  const double p = x * x;
  const double ax = std::fabs(x);
  const auto bits = std::bit_cast<std::uint64_t>(p);
  if (!(ax > 0x1p-440 && ax < 0x1p480) || (bits & 0x000fffffffffffffULL) == 0) return libm_pow(x, 2.0);
  // e = x * x - p exactly, by Dekker's product (x split into halves of 26 bits).
  const double c = 134217729.0 * x;
  const double hi = c - (c - x);
  const double lo = x - hi;
  const double e = ((hi * hi - p) + 2.0 * hi * lo) + lo * lo;
  const double ulp = std::bit_cast<double>((bits & 0x7ff0000000000000ULL) - (std::uint64_t{52} << 52));
  if (std::fabs(e) <= 0.45 * ulp) return p;
  return libm_pow(x, 2.0);
}

// x ** y: the value in r, or which failure (Complex: a negative base with a fractional
// exponent, which the runtime answers with a complex power).
inline FloatPower float_power_value(double x, double y, double& r) {
  if (y == 0.0) {
    r = 1.0;
    return FloatPower::Value;
  }
  if (std::isnan(x)) {
    r = x;
    return FloatPower::Value;
  }
  if (std::isnan(y)) {
    r = x == 1.0 ? 1.0 : NAN;
    return FloatPower::Value;
  }
  if (x == 0.0 && y < 0.0 && std::isfinite(y)) return FloatPower::ZeroDivision;
  if (x < 0.0 && std::isfinite(y) && std::trunc(y) != y) return FloatPower::Complex;
  r = y == 2.0 ? square(x) : libm_pow(x, y);
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return FloatPower::Overflow;
  return FloatPower::Value;
}

}  // namespace py
