// The math module: Python's one-argument math functions by name, with Python's domain and
// overflow errors. Floats go through the C maths library, except gamma and lgamma, which use
// the Lanczos approximation here so that every platform gives the same last bit. round() is
// builtin_round (builtins.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace py {

// math.<name>(x) for the 32 names (exp, expm1, log, log2, log10, log1p, sqrt, sin, cos, tan,
// asin, acos, atan, sinh, cosh, tanh, asinh, acosh, atanh, erf, erfc, gamma, lgamma, fabs,
// radians, degrees, isnan, isinf, isfinite, floor, ceil, trunc); another name: Unsupported
// "math.{}" (after the argument converted to a float).
[[nodiscard]] PyResult math_call(std::string_view name, const PyValue& x);

// The functions, in the order of their names below.
enum class MathFn : std::uint8_t {
  Exp, Expm1, Log, Log2, Log10, Log1p, Sqrt, Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh,
  Asinh, Acosh, Atanh, Erf, Erfc, Gamma, Lgamma, Fabs, Radians, Degrees, Isnan, Isinf, Isfinite,
  Floor, Ceil, Trunc,
};
inline constexpr std::array<std::string_view, 32> kMathNames = {
    "exp",   "expm1", "log",    "log2",   "log10",   "log1p",   "sqrt",  "sin",   "cos",
    "tan",   "asin",  "acos",   "atan",   "sinh",    "cosh",    "tanh",  "asinh", "acosh",
    "atanh", "erf",   "erfc",   "gamma",  "lgamma",  "fabs",    "radians", "degrees", "isnan",
    "isinf", "isfinite", "floor", "ceil", "trunc",
};
// The function of a name; nothing for another name.
constexpr std::optional<MathFn> math_fn(std::string_view name) {
  for (std::size_t i = 0; i < kMathNames.size(); ++i) {
    if (kMathNames[i] == name) return static_cast<MathFn>(i);
  }
  return std::nullopt;
}
// math.<f>(x) for a function already found by its name.
[[nodiscard]] PyResult math_call(MathFn f, const PyValue& x);

// How gamma and lgamma end: a value, or a failure to be reported as a domain or range error.
enum class GammaOutcome { Value, Domain, Range };
struct GammaResult {
  GammaOutcome outcome;
  double value;
};
GammaResult math_gamma(double x);
GammaResult math_lgamma(double x);

}  // namespace py
