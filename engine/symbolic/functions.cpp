// Elementary functions: exact values, symmetry rules and inverse cancellation.
#include "engine/symbolic/functions.hpp"

#include "engine/symbolic/canonical.hpp"

namespace sym {
namespace {

using F = FunctionId;

// Exact comparison with the rational num/den; an expression that is not a rational never matches.
bool is_value(const Expr& x, long num, long den = 1) {
  return x.is_rational() && x.q() == mpq_class(num, den);
}

// r with x = r*pi, known for pi, c*pi and 0.
std::optional<mpq_class> pi_coefficient(const Expr& x) {
  if (x.is(Kind::Pi)) return mpq_class(1);
  if (x.is_zero()) return mpq_class(0);
  // Only the two-part product of a rational and pi is read, so 3/4*pi gives 3/4, while pi/2 + 1 or
  // a product with a third factor gives nothing.
  if (x.is(Kind::Mul) && x.parts().size() == 2 && x.parts()[0].is_rational() && x.parts()[1].is(Kind::Pi)) {
    return x.parts()[0].q();
  }
  return std::nullopt;
}

Expr half_root_over_two(long n) {
  // sqrt(n)/2 as the product n**(1/2) * 2**(-1); n = 2 gives sin(pi/4) and n = 3 gives sin(pi/3).
  return make_product({make_power(Expr::integer(n), Expr::fraction(1, 2)), make_power(Expr::integer(2), Expr::integer(-1))});
}

// Functions listed here have f(-y) = -f(y); every other id reaching negation_rule (Cos, Sec, Csc's
// partner Cosh, Abs) is treated as even.
bool is_odd(F id) {
  switch (id) {
    case F::Sin:
    case F::Tan:
    case F::Csc:
    case F::Cot:
    case F::Asin:
    case F::Atan:
    case F::Sinh:
    case F::Tanh: return true;
    default: return false;
  }
}

// The symmetry rule: f(-y) as -f(y) (odd) or f(y) (even); nothing when x does not look negative.
std::optional<Expr> negation_rule(F id, const Expr& x) {
  auto y = negated_if_negative(x);
  if (!y) return std::nullopt;
  // Built through make_function, so f(y) itself gets its exact values and rules before the sign is
  // applied.
  Expr inner = make_function(id, std::move(*y));
  return is_odd(id) ? expr_neg(std::move(inner)) : inner;
}

std::optional<Expr> trig_value(F id, const Expr& x) {
  // Both sin and cos of the angle are needed, since cos(r*pi) = sin((r + 1/2)*pi); an angle such
  // as pi/5 has neither, so nothing is returned.
  auto r = pi_coefficient(x);
  if (!r) return std::nullopt;
  auto s = sin_pi_multiple(*r);
  auto c = sin_pi_multiple(*r + mpq_class(1, 2));
  if (!s || !c) return std::nullopt;
  switch (id) {
    case F::Sin: return *s;
    case F::Cos: return *c;
    // A zero denominator is a pole and gives complex infinity, e.g. tan(pi/2) with s = 1, c = 0.
    case F::Tan: return c->is_zero() ? Expr::zoo() : expr_div(*s, *c);
    case F::Sec: return c->is_zero() ? Expr::zoo() : expr_div(Expr::integer(1), *c);
    case F::Csc: return s->is_zero() ? Expr::zoo() : expr_div(Expr::integer(1), *s);
    // Cot, the only remaining trig id that reaches here.
    default: return s->is_zero() ? Expr::zoo() : expr_div(*c, *s);
  }
}

}  // namespace

std::optional<Expr> sin_pi_multiple(const mpq_class& r) {
  // m = r mod 2 in [0, 2).
  mpq_class m = r / 2;
  mpz_class whole;
  // Floor division, so a negative r still lands in [0, 2): r = -1/6 gives whole = -1 and m = 11/6.
  mpz_fdiv_q(whole.get_mpz_t(), m.get_num_mpz_t(), m.get_den_mpz_t());
  m = r - mpq_class(whole * 2);
  long sign = 1;
  // sin(t + pi) = -sin(t): 11/6 becomes 5/6 with sign -1.
  if (m >= 1) {
    sign = -1;
    m -= 1;
  }
  // sin(pi - t) = sin(t) folds m into [0, 1/2]: 5/6 becomes 1/6, so sin(-pi/6) comes out as -1/2.
  if (m > mpq_class(1, 2)) m = 1 - m;
  Expr value = Expr::integer(0);
  if (m == 0) return Expr::integer(0);
  if (m == mpq_class(1, 6)) {
    value = Expr::fraction(1, 2);
  } else if (m == mpq_class(1, 4)) {
    value = half_root_over_two(2);
  } else if (m == mpq_class(1, 3)) {
    value = half_root_over_two(3);
  } else if (m == mpq_class(1, 2)) {
    value = Expr::integer(1);
  } else {
    // Any other reduced angle has no exact value here.
    return std::nullopt;
  }
  return make_product({Expr::integer(sign), std::move(value)});
}

std::optional<Expr> negated_if_negative(const Expr& x) {
  if (!looks_negative(x)) return std::nullopt;
  Expr y = make_product({Expr::integer(-1), x});
  // When -x looks negative too, only the form sorting after the other is rewritten, so
  // make_function on -x in negation_rule does not flip it back to x.
  if (looks_negative(y) && expr_cmp(y, x) > 0) return std::nullopt;
  return y;
}

static Expr function_of(FunctionId id, Expr x) {
  if (x.is(Kind::ComplexInfinity)) {
    // An argument at complex infinity gives complex infinity for Log and Abs and NaN for every
    // other function.
    return (id == F::Log || id == F::Abs) ? Expr::zoo() : Expr::nan();
  }
  if (x.is(Kind::NaN)) return Expr::nan();
  switch (id) {
    case F::Sin:
    case F::Cos:
    case F::Tan:
    case F::Sec:
    case F::Csc:
    case F::Cot:
      // Exact values at multiples of pi are tried before the sign rule.
      if (auto v = trig_value(id, x)) return std::move(*v);
      if (auto v = negation_rule(id, x)) return std::move(*v);
      break;
    case F::Asin:
    case F::Atan:
    case F::Sinh:
    case F::Tanh:
      if (x.is_zero()) return Expr::integer(0);
      if (id == F::Asin && is_value(x, 1)) return expr_div(Expr::pi(), Expr::integer(2));
      if (id == F::Asin && is_value(x, -1)) return expr_neg(expr_div(Expr::pi(), Expr::integer(2)));
      if (id == F::Atan && is_value(x, 1)) return expr_div(Expr::pi(), Expr::integer(4));
      if (id == F::Atan && is_value(x, -1)) return expr_neg(expr_div(Expr::pi(), Expr::integer(4)));
      if (auto v = negation_rule(id, x)) return std::move(*v);
      break;
    // Acos has no symmetry rule here; only its three exact values are known.
    case F::Acos:
      if (x.is_zero()) return expr_div(Expr::pi(), Expr::integer(2));
      if (is_value(x, 1)) return Expr::integer(0);
      if (is_value(x, -1)) return Expr::pi();
      break;
    case F::Cosh:
      if (x.is_zero()) return Expr::integer(1);
      if (auto v = negation_rule(id, x)) return std::move(*v);
      break;
    case F::Exp:
      if (x.is_zero()) return Expr::integer(1);
      if (x.is_one()) return Expr::e();
      // exp(log(y)) cancels to y, and log(exp(y)) below to y.
      if (x.is_function(F::Log)) return x.arg();
      break;
    case F::Log:
      if (x.is_one()) return Expr::integer(0);
      if (x.is_zero()) return Expr::zoo();
      if (x.is(Kind::E)) return Expr::integer(1);
      if (x.is_function(F::Exp)) return x.arg();
      break;
    case F::Abs:
      if (x.is_rational()) return Expr::rational(abs(x.q()));
      if (auto v = negation_rule(id, x)) return std::move(*v);
      // An even integer power is returned as it is, e.g. abs(y**2) stays y**2.
      if (x.is(Kind::Pow) && x.exponent().is_integer() && mpz_even_p(x.exponent().q().get_num_mpz_t())) {
        return x;
      }
      if (x.is_function(F::Abs)) return x;
      break;
  }
  // No rule applied: the application stays unevaluated.
  return Expr::raw_function(id, std::move(x));
}

Expr make_function(FunctionId id, Expr arg) {
  Expr e = function_of(id, std::move(arg));
  // A result nested past kMaxExprDepth becomes NaN instead of a deeper tree.
  return e.depth() > kMaxExprDepth ? Expr::nan() : e;
}

}  // namespace sym
