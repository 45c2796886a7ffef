// The two numeric evaluators share one walk; `strict` selects expr_to_f64's rules.
#include "engine/symbolic/evalf.hpp"

#include <climits>
#include <cmath>

#include "engine/runtime/bigint.hpp"

namespace sym {
namespace {

using Result = std::expected<double, NumericFailure>;
using Fail = std::unexpected<NumericFailure>;

// Nearest doubles to pi and e.
constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// The magnitude is taken in unsigned arithmetic so INT32_MIN negates without overflow. For n = 5:
// r = a; then a = a², with bit 0 so no change; then a = a⁴ and r = a⁵. A negative n inverts the
// result at the end.
double power_by_squaring(double a, std::int32_t n) {
  std::uint32_t m = n < 0 ? 0U - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  double r = (m & 1U) ? a : 1.0;
  while ((m >>= 1U) != 0) {
    a = a * a;
    if (m & 1U) r = r * a;
  }
  return n < 0 ? 1.0 / r : r;
}

class Evaluator {
 public:
  Evaluator(const SymbolLookup& lookup, bool strict) : lookup_(lookup), strict_(strict) {}

  // Strict mode rejects a non-finite result unless this node was an integer or square-root power,
  // which set direct. For example, 10**400 returns infinity even in strict mode. Parts go back
  // through eval, so each one is checked on its own.
  Result eval(const Expr& e) {
    bool direct = false;
    Result r = eval_node(e, direct);
    if (strict_ && r && !direct && !std::isfinite(*r)) return Fail(NumericFailure::Undefined);
    return r;
  }

 private:
  // Failure codes depend on the mode: a missing value is Undefined when strict and NoValue when
  // lax, and an out-of-domain input is Domain when strict and Complex when lax.
  NumericFailure no_value() const { return strict_ ? NumericFailure::Undefined : NumericFailure::NoValue; }
  NumericFailure domain() const { return strict_ ? NumericFailure::Domain : NumericFailure::Complex; }

  Result eval_node(const Expr& e, bool& direct) {
    switch (e.kind()) {
      case Kind::Rational: {
        // A rational too large for a double fails when strict and gives NaN when lax.
        double d = py::nearest_double(e.q());
        if (std::isinf(d)) {
          if (strict_) return Fail(NumericFailure::Undefined);
          return NAN;
        }
        return d;
      }
      case Kind::Pi: return kPi;
      case Kind::E: return kE;
      case Kind::Symbol: {
        auto v = lookup_ ? lookup_(e.name()) : std::nullopt;
        if (!v) return Fail(no_value());
        return *v;
      }
      case Kind::ComplexInfinity:
      case Kind::NaN: return Fail(no_value());
      case Kind::Add:
      case Kind::Mul: {
        const bool add = e.is(Kind::Add);
        const auto& parts = e.parts();
        // Lax mode seeds the fold with the first value, while strict mode starts from 0 or 1. The
        // two differ only in corner cases such as a -0.0 first term, since 0.0 + -0.0 is 0.0.
        double acc = add ? 0.0 : 1.0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
          Result v = eval(parts[i]);
          if (!v) return v;
          if (i == 0 && !strict_) {
            acc = *v;
          } else {
            acc = add ? acc + *v : acc * *v;
          }
        }
        return acc;
      }
      case Kind::Pow: return eval_pow(e, direct);
      case Kind::Function: return eval_function(e);
    }
    return Fail(NumericFailure::Undefined);
  }

  Result eval_pow(const Expr& e, bool& direct) {
    Result b = eval(e.base());
    if (!b) return b;
    const double B = *b;
    const Expr& p = e.exponent();
    if (p.is_integer()) {
      const mpz_class& n = p.q().get_num();
      std::int32_t k;
      // An integer exponent outside int32 fails when strict and is clamped when lax. Zero to a
      // negative integer is Undefined in both modes.
      if (n > INT32_MAX || n < INT32_MIN) {
        if (strict_) return Fail(NumericFailure::Undefined);
        k = sgn(n) > 0 ? INT32_MAX : INT32_MIN;
      } else {
        k = static_cast<std::int32_t>(n.get_si());
      }
      if (B == 0.0 && k < 0) return Fail(NumericFailure::Undefined);
      direct = true;
      return power_by_squaring(B, k);
    }
    // Exactly 1/2 uses sqrt, and a negative base is then a domain failure.
    if (p.is_rational() && p.q() == mpq_class(1, 2)) {
      if (B < 0) return Fail(domain());
      direct = true;
      return std::sqrt(B);
    }
    Result pv = eval(p);
    if (!pv) return pv;
    const double P = *pv;
    // A negative base with a non-integer exponent is a domain failure. Strict mode also rejects a
    // NaN exponent, while lax mode lets infinite exponents reach std::pow.
    if (B < 0) {
      if (strict_ ? (std::isnan(P) || P != std::trunc(P)) : (std::isfinite(P) && P != std::trunc(P))) {
        return Fail(domain());
      }
    }
    if (B == 0.0 && P < 0) return Fail(NumericFailure::Undefined);
    return std::pow(B, P);
  }

  Result eval_function(const Expr& e) {
    Result a = eval(e.arg());
    if (!a) return a;
    const double x = *a;
    switch (e.fn()) {
      case FunctionId::Sin: return std::sin(x);
      case FunctionId::Cos: return std::cos(x);
      case FunctionId::Tan: return std::tan(x);
      case FunctionId::Sec: return 1.0 / std::cos(x);
      case FunctionId::Csc:
      case FunctionId::Cot: {
        const double s = std::sin(x);
        // Lax mode fails on an exact zero sine. Strict mode divides and yields ±infinity, which
        // eval then rejects as non-finite.
        if (!strict_ && s == 0.0) return Fail(NumericFailure::Undefined);
        return e.fn() == FunctionId::Csc ? 1.0 / s : std::cos(x) / s;
      }
      case FunctionId::Asin:
      case FunctionId::Acos:
        if (std::fabs(x) > 1.0) return Fail(domain());
        return e.fn() == FunctionId::Asin ? std::asin(x) : std::acos(x);
      case FunctionId::Atan: return std::atan(x);
      case FunctionId::Sinh: return std::sinh(x);
      case FunctionId::Cosh: return std::cosh(x);
      case FunctionId::Tanh: return std::tanh(x);
      case FunctionId::Exp: return std::exp(x);
      case FunctionId::Log:
        // Negative arguments are a domain failure. Zero is Undefined when strict and -infinity
        // when lax.
        if (x < 0) return Fail(domain());
        if (x == 0.0) {
          if (strict_) return Fail(NumericFailure::Undefined);
          return -INFINITY;
        }
        return std::log(x);
      case FunctionId::Abs: return std::fabs(x);
    }
    return Fail(NumericFailure::Undefined);
  }

  const SymbolLookup& lookup_;
  bool strict_;
};

}  // namespace

SymbolLookup no_symbols() {
  return [](std::string_view) -> std::optional<double> { return std::nullopt; };
}

std::expected<double, NumericFailure> expr_to_f64(const Expr& e, const SymbolLookup& lookup) {
  return Evaluator(lookup, true).eval(e);
}

std::expected<double, NumericFailure> evalf_f64(const Expr& e, const SymbolLookup& lookup) {
  return Evaluator(lookup, false).eval(e);
}

}  // namespace sym
