// Python's float ** float on doubles, as an outcome the callers turn into a value or an error:
// the runtime's ** and the model's plain-double paths share it.
#pragma once

#include <cmath>

namespace py {

enum class FloatPower { Value, ZeroDivision, Overflow, Complex };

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
  // The C library's pow is correctly rounded for a square, which is the one rounding of x * x
  // (power_test.cpp holds the two together on hard cases); the product saves the call.
  r = y == 2.0 ? x * x : std::pow(x, y);
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return FloatPower::Overflow;
  return FloatPower::Value;
}

}  // namespace py
