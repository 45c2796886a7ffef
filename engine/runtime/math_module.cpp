// The math module. Big integers beyond the float range keep working in the log family (through
// their bit length) and floor, ceil and trunc are exact on integers and fractions; everything
// else is the C library's function on the converted double, behind Python's domain tests.
#include "engine/runtime/math_module.hpp"

#include <array>
#include <cmath>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods_impl.hpp"

namespace py {
namespace {

constexpr double kPi = 3.141592653589793238462643383279502884197;
constexpr double kLogPi = 1.1447298858494002;
constexpr double kLog10Of2 = 0.3010299956639812;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// --- gamma and lgamma (Lanczos, g = 6.024680040776729583740234375, 13 terms) -------------------

constexpr double kLanczosG = 6.024680040776729583740234375;
constexpr double kLanczosGMinusHalf = 5.524680040776729583740234375;
constexpr std::array<double, 13> kLanczosNum = {
    23531376880.41076,  42919803642.6491,   35711959237.35567, 17921034426.03721, 6039542586.352028,
    1439720407.3117216, 248874557.86205417, 31426415.585400194, 2876370.6289353725, 186056.26539522348,
    8071.672002365816,  210.82427775157936, 2.5066282746310002,
};
constexpr std::array<double, 13> kLanczosDen = {
    0.0,       39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0, 357423.0,   32670.0,     1925.0,      66.0,        1.0,
};
constexpr std::array<double, 23> kGammaIntegral = {
    1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0, 39916800.0,
    479001600.0, 6227020800.0, 87178291200.0, 1307674368000.0, 20922789888000.0,
    355687428096000.0, 6402373705728000.0, 121645100408832000.0, 2432902008176640000.0,
    51090942171709440000.0, 1124000727777607680000.0,
};

// Evaluates the ratio of two degree-12 polynomials, where coefficient i multiplies x^i. Below 5
// the loop runs Horner's rule from the top coefficient. From 5 up it works in powers of 1/x, which
// divides both sums by x^12 and leaves the ratio unchanged while keeping them from overflowing.
double lanczos_sum(double x) {
  double num = 0.0;
  double den = 0.0;
  if (x < 5.0) {
    for (int i = 12; i >= 0; --i) {
      num = num * x + kLanczosNum[static_cast<std::size_t>(i)];
      den = den * x + kLanczosDen[static_cast<std::size_t>(i)];
    }
  } else {
    for (std::size_t i = 0; i < 13; ++i) {
      num = num / x + kLanczosNum[i];
      den = den / x + kLanczosDen[i];
    }
  }
  return num / den;
}

// sin(pi * x), exact at the integers and half-integers.
double sin_pi(double x) {
  // Reduces |x| modulo 2, and n = round(2y) from 0 to 4 picks a branch that shifts the argument
  // near zero. For x = 1, n = 2 and sin(0) gives an exact 0. For x = -1.5, n = 3 gives -cos(0) =
  // -1, and the odd-function sign flip makes it 1.
  const double y = std::fmod(std::fabs(x), 2.0);
  const int n = static_cast<int>(std::round(2.0 * y));
  double r = 0.0;
  switch (n) {
    case 0: r = std::sin(kPi * y); break;
    case 1: r = std::cos(kPi * (y - 0.5)); break;
    case 2: r = std::sin(kPi * (1.0 - y)); break;
    case 3: r = -std::cos(kPi * (y - 1.5)); break;
    default: r = std::sin(kPi * (y - 2.0)); break;
  }
  return std::copysign(1.0, x) * r;
}

GammaResult value(double v) { return {GammaOutcome::Value, v}; }
// An infinite result becomes a Range failure and keeps the infinity.
GammaResult finite_or_range(double r) {
  return std::isinf(r) ? GammaResult{GammaOutcome::Range, r} : value(r);
}
constexpr GammaResult kDomain{GammaOutcome::Domain, 0.0};

// --- Argument handling ------------------------------------------------------------------------

using Fn = MathFn;

bool is_log_family(Fn f) { return f == Fn::Log || f == Fn::Log2 || f == Fn::Log10; }
bool is_rounding(Fn f) { return f == Fn::Floor || f == Fn::Ceil || f == Fn::Trunc; }

double log_by_name(Fn f, double x) {
  if (f == Fn::Log10) return std::log10(x);
  if (f == Fn::Log) return std::log(x);
  return std::log2(x);
}

// exp, expm1, sinh, cosh: a NaN from a finite argument is a domain error, an infinity an overflow.
PyResult check_math_result(bool input_finite, double y) {
  // A NaN from a NaN input passes through; only a NaN made from a finite input is a domain error.
  if (std::isnan(y)) {
    if (input_finite) return math_domain_error();
    return PyValue::from_float(y);
  }
  // exp(1000) is infinite from a finite input and so is an overflow, while exp(inf) stays
  // infinite.
  if (std::isinf(y) && input_finite) return overflow_error();
  return PyValue::from_float(y);
}

// log, log2 or log10 of a positive integer too large for a double: v = m * 2^k, 0.5 <= m < 1.
PyResult big_log(Fn f, const mpz_class& v) {
  if (sgn(v) < 0) return math_domain_error();
  // ratio = v / 2^k lies in [0.5, 1) before rounding to a double.
  std::size_t k = bit_length(v);
  mpq_class ratio(v);
  mpz_class two_k;
  mpz_ui_pow_ui(two_k.get_mpz_t(), 2, k);
  ratio /= mpq_class(two_k);
  double m = nearest_double(ratio);
  // Rounding can reach 1.0 when v lies just below a power of two. For v = 2^60 - 1, k = 60 and m
  // rounds to 1.0, so it becomes 0.5 * 2^61, the same value.
  if (m == 1.0) {
    m = 0.5;
    ++k;
  }
  // log(v) = log(m) + k * c, where c is the log of 2 in the chosen base: 1 for log2.
  const double c = f == Fn::Log ? std::log(2.0) : (f == Fn::Log2 ? 1.0 : kLog10Of2);
  return PyValue::from_float(log_by_name(f, m) + static_cast<double>(k) * c);
}

PyResult exact_rounding(Fn f, const mpq_class& q) {
  mpz_class r;
  switch (f) {
    // These are floor, ceiling and truncating division of numerator by denominator. For -7/2 they
    // give -4, -3 and -3.
    case Fn::Floor: mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
    case Fn::Ceil: mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
    default: mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
  }
  return normalize_int(std::move(r));
}

PyResult float_rounding(Fn f, const PyValue& arg, double x) {
  // An Int argument is already integral and comes back unchanged; NaN and the infinities cannot
  // become an integer.
  if (arg.is_int()) return arg;
  if (std::isnan(x)) return nan_to_integer();
  if (std::isinf(x)) return overflow_error();
  const double r = f == Fn::Floor ? std::floor(x) : (f == Fn::Ceil ? std::ceil(x) : std::trunc(x));
  return integral_float_to_int(r);
}

PyResult from_gamma(GammaResult g) {
  switch (g.outcome) {
    case GammaOutcome::Domain: return math_domain_error();
    case GammaOutcome::Range: return overflow_error();
    case GammaOutcome::Value: break;
  }
  return PyValue::from_float(g.value);
}

PyResult flt(double y) { return PyValue::from_float(y); }

PyResult apply(Fn f, const PyValue& arg, double x) {
  const bool finite = std::isfinite(x);
  const bool infinite = std::isinf(x);
  switch (f) {
    case Fn::Exp: return check_math_result(finite, std::exp(x));
    case Fn::Expm1: return check_math_result(finite, std::expm1(x));
    case Fn::Sinh: return check_math_result(finite, std::sinh(x));
    case Fn::Cosh: return check_math_result(finite, std::cosh(x));
    case Fn::Log:
    case Fn::Log2:
    case Fn::Log10:
      // A NaN argument passes this test, because comparisons with NaN are false, and yields NaN.
      if (x <= 0.0) return math_domain_error();
      return flt(log_by_name(f, x));
    case Fn::Log1p:
      if (x <= -1.0) return math_domain_error();
      return flt(std::log1p(x));
    case Fn::Sqrt:
      if (x < 0.0) return math_domain_error();
      return flt(std::sqrt(x));
    case Fn::Sin:
    case Fn::Cos:
    case Fn::Tan:
      // Only the infinities are rejected; a NaN passes through to the C function.
      if (infinite) return math_domain_error();
      return flt(f == Fn::Sin ? std::sin(x) : (f == Fn::Cos ? std::cos(x) : std::tan(x)));
    case Fn::Asin:
    case Fn::Acos:
      // Written as a negated test so that a NaN also fails and becomes a domain error.
      if (!(std::fabs(x) <= 1.0)) return math_domain_error();
      return flt(f == Fn::Asin ? std::asin(x) : std::acos(x));
    case Fn::Atan: return flt(std::atan(x));
    case Fn::Tanh: return flt(std::tanh(x));
    case Fn::Asinh: return flt(std::asinh(x));
    case Fn::Acosh:
      if (x < 1.0) return math_domain_error();
      return flt(std::acosh(x));
    case Fn::Atanh:
      // The bound is inclusive: atanh(1) and atanh(-1) are domain errors.
      if (std::fabs(x) >= 1.0) return math_domain_error();
      return flt(std::atanh(x));
    case Fn::Erf: return flt(std::erf(x));
    case Fn::Erfc: return flt(std::erfc(x));
    case Fn::Gamma: return from_gamma(math_gamma(x));
    case Fn::Lgamma: return from_gamma(math_lgamma(x));
    case Fn::Fabs: return flt(std::fabs(x));
    case Fn::Radians: return flt(x * kDegToRad);
    case Fn::Degrees: return flt(x * kRadToDeg);
    case Fn::Isnan: return PyValue::boolean(std::isnan(x));
    case Fn::Isinf: return PyValue::boolean(infinite);
    case Fn::Isfinite: return PyValue::boolean(finite);
    case Fn::Floor:
    case Fn::Ceil:
    case Fn::Trunc: return float_rounding(f, arg, x);
  }
  // Reached only for a value outside the enumerators.
  return flt(x);
}

}  // namespace

GammaResult math_gamma(double x) {
  if (!std::isfinite(x)) {
    // NaN and +inf return as themselves; -inf is a domain error.
    if (std::isnan(x) || x > 0.0) return value(x);
    return kDomain;
  }
  if (x == 0.0) return kDomain;
  if (std::trunc(x) == x) {
    // Negative integers are poles. For 1..23 the table entry at x - 1 is returned directly; larger
    // integers take the approximation below.
    if (x < 0.0) return kDomain;
    if (x <= 23.0) return value(kGammaIntegral[static_cast<std::size_t>(x) - 1]);
  }
  const double a = std::fabs(x);
  // Near zero gamma(x) is taken as 1/x, which can overflow for subnormal x and then reports Range.
  if (a < 1e-20) return finite_or_range(1.0 / x);
  if (a > 200.0) {
    // For large negative x the result is a zero whose sign follows sin_pi(x); large positive x
    // overflows.
    if (x < 0.0) return value(0.0 / sin_pi(x));
    return {GammaOutcome::Range, HUGE_VAL};
  }
  const double y = a + kLanczosGMinusHalf;
  double z = 0.0;
  // z recovers the rounding error of the sum y by subtracting the larger addend first. It is then
  // scaled and used to correct r.
  if (a > kLanczosGMinusHalf) {
    const double q = y - a;
    z = q - kLanczosGMinusHalf;
  } else {
    const double q = y - kLanczosGMinusHalf;
    z = q - a;
  }
  z = z * kLanczosG / y;
  double r = 0.0;
  // Negative x uses the reflection gamma(x) = -pi / (sin(pi a) * a * gamma(a)) with a = -x.
  if (x < 0.0) {
    r = -kPi / sin_pi(a) / a * std::exp(y) / lanczos_sum(a);
    r -= z * r;
    // From 140 up, y^(a - 0.5) alone can overflow a double, so r is scaled twice by its square
    // root. For a = 170, y^169.5 exceeds the double range but y^84.75 does not.
    if (a < 140.0) {
      r /= std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, a / 2.0 - 0.25);
      r /= s;
      r /= s;
    }
  } else {
    r = lanczos_sum(a) / std::exp(y);
    r += z * r;
    if (a < 140.0) {
      r *= std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, a / 2.0 - 0.25);
      r *= s;
      r *= s;
    }
  }
  return finite_or_range(r);
}

GammaResult math_lgamma(double x) {
  if (std::isnan(x)) return value(x);
  if (std::isinf(x)) return value(HUGE_VAL);
  // Integers up to 2 are exact: 1 and 2 give 0, and 0 or below is a pole.
  if (std::trunc(x) == x && x <= 2.0) {
    if (x <= 0.0) return kDomain;
    return value(0.0);
  }
  const double a = std::fabs(x);
  // Near zero lgamma is -log|x|.
  if (a < 1e-20) return value(-std::log(a));
  double r = std::log(lanczos_sum(a)) - kLanczosG;
  r += (a - 0.5) * (std::log(a + kLanczosG - 0.5) - 1.0);
  // This is the reflection formula in log form. The absolute value of sin_pi drops the sign of
  // gamma.
  if (x < 0.0) r = kLogPi - std::log(std::fabs(sin_pi(a))) - std::log(a) - r;
  return finite_or_range(r);
}

PyResult math_call(std::string_view name, const PyValue& x) {
  // For an unknown name the argument is still converted first, so a conversion error is reported
  // ahead of the unknown-function error.
  if (const auto f = math_fn(name)) return math_call(*f, x);
  auto d = to_float(x);
  if (!d) return Fail(d.error());
  return unknown_math_function(name);
}

PyResult math_call(MathFn f, const PyValue& x) {
  if (x.is_float()) return apply(f, x, x.float_value());
  // An integer too large for a double stays exact under floor, ceil and trunc. In the log family
  // it goes through big_log when bigint_to_double yields nothing.
  if (x.is(Tag::BigInt)) {
    if (is_rounding(f)) return x;
    if (is_log_family(f) && !bigint_to_double(bigint_of(x))) return big_log(f, bigint_of(x));
  }
  if (x.is(Tag::Fraction) && is_rounding(f)) return exact_rounding(f, fraction_of(x));
  auto d = to_float(x);
  if (!d) return Fail(d.error());
  // The original argument goes along so that float_rounding can return an Int unchanged.
  return apply(f, x, *d);
}

}  // namespace py
