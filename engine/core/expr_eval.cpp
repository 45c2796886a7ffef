// Numeric evaluation of expression trees in 64-bit floating point.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/expr.hpp"

namespace engine {

namespace {

// kEps is one rounding unit relative to a value; kFuncRounding, twice that, is charged for each
// elementary function call.
constexpr double kEps = 2.220446049250313e-16;        // 2^-52
constexpr double kFuncRounding = 4.440892098500626e-16;  // 2^-51
// kTiny floors divisors in the derivative factors so they stay finite where the derivative is
// unbounded.
constexpr double kTiny = 2.2250738585072014e-308;     // 2^-1022
// kTwoE, twice e, sets the Lambert W cap near its branch point.
constexpr double kTwoE = 5.43656365691809;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kInf = std::numeric_limits<double>::infinity();

bool zero(double x) { return x == 0.0; }
double modulus(Cplx z) { return std::hypot(z.re, z.im); }

// The real shortcut avoids the general formula's zero-times-infinity terms: inf times 2 would
// otherwise get a NaN imaginary part from inf * 0.
Cplx mul(Cplx p, Cplx f) {
  if (zero(p.im) && zero(f.im)) return {p.re * f.re, 0.0};
  return {p.re * f.re - p.im * f.im, f.re * p.im + p.re * f.im};
}

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// Evaluates the single argument with the complex evaluator and applies the function to it; an
// error from the argument passes through unchanged.
ExprResult<Cplx> eval_func(const ExprNode& node, const ValueEnv& env) {
  const ExprNode& arg = node.children.front();
  if (node.func == FuncId::Log && arg.kind == ExprNode::Kind::Pow) {
    // log(B^E) as E log B keeps large powers from overflowing.
    auto base = eval_expr_complex(arg.children[0], env);
    if (!base) return base;
    auto exp = eval_expr_complex(arg.children[1], env);
    if (!exp) return exp;
    // log(10^400) gives 400 * log 10, about 921, whereas 10^400 alone overflows to infinity.
    if (base->re > 0 && zero(base->im) && zero(exp->im)) return Cplx{exp->re * std::log(base->re), 0.0};
    return complex_log(complex_pow(*base, *exp));
  }
  auto zr = eval_expr_complex(arg, env);
  if (!zr) return zr;
  Cplx z = *zr;
  double x = z.re, y = z.im;
  switch (node.func) {
    case FuncId::Sin: return complex_sin(z);
    case FuncId::Cos: return complex_cos(z);
    case FuncId::Tan: {
      Cplx s = complex_sin(z), c = complex_cos(z);
      // Computes s/c as s times the conjugate of c, divided by |c|^2.
      double d = c.re * c.re + c.im * c.im;
      return Cplx{(s.re * c.re + s.im * c.im) / d, (s.im * c.re - s.re * c.im) / d};
    }
    case FuncId::Asin: return complex_asin(z);
    case FuncId::Acos: return complex_acos(z);
    case FuncId::Atan:
      // atan is defined here only for real arguments.
      if (!zero(y)) return fail("complex atan");
      return Cplx{std::atan(x), 0.0};
    case FuncId::Exp: return complex_exp(z);
    case FuncId::Expm1: {
      // On reals, expm1 keeps the precision near zero that exp(x) - 1 would lose.
      if (zero(y)) return Cplx{std::expm1(x), 0.0};
      Cplx e = complex_exp(z);
      return Cplx{e.re - 1.0, e.im};
    }
    case FuncId::Log: return complex_log(z);
    case FuncId::Log1p:
      // Real log1p is used only above -1; otherwise the result is the complex log of 1 + z, so
      // log1p(-2) gives (0, pi).
      if (x > -1.0 && zero(y)) return Cplx{std::log1p(x), 0.0};
      return complex_log(Cplx{1.0 + x, y});
    case FuncId::Abs: return Cplx{std::hypot(x, y), 0.0};
    // The hyperbolic functions read only the real part.
    case FuncId::Sinh: return Cplx{std::sinh(x), 0.0};
    case FuncId::Cosh: return Cplx{std::cosh(x), 0.0};
    case FuncId::Tanh: return Cplx{std::tanh(x), 0.0};
    case FuncId::LambertW:
    case FuncId::LambertWLower: {
      // An imaginary part below 1e-12 of max(|x|, 1) is dropped as rounding; a larger one fails.
      if (std::fabs(y) > std::max(std::fabs(x), 1.0) * 1e-12) return fail("LambertW of a complex number");
      auto w = lambert_w(x, node.func == FuncId::LambertWLower);
      if (!w) return std::unexpected(std::move(w.error()));
      return Cplx{*w, 0.0};
    }
  }
  return fail("unknown expression node");
}

// Derivative factor and cap of a function's bound (the cap is NaN when there is none).
void func_sensitivity(FuncId id, Cplx z, Cplx v, double wz, double& k, double& cap) {
  double x = z.re;
  // k bounds |f'| near z, so k times the argument's bound gives the spread. Where f' is unbounded,
  // the cap bounds the square-root growth instead: asin(1) - asin(1 - d) is about sqrt(2d).
  cap = std::nan("");
  switch (id) {
    case FuncId::Sin:
    case FuncId::Cos:
    case FuncId::Abs:
    case FuncId::Tanh: k = 1.0; break;
    // Uses tan' = 1 + tan^2, taken from the value v.
    case FuncId::Tan: k = modulus(v) * modulus(v) + 1.0; break;
    case FuncId::Asin:
    case FuncId::Acos:
      k = 1.0 / std::max(std::sqrt(std::fabs(1.0 - x * x)), kTiny);
      cap = std::sqrt(2.0 * wz);
      break;
    case FuncId::Atan: k = 1.0 / (x * x + 1.0); break;
    case FuncId::Exp: k = modulus(v); break;
    case FuncId::Expm1: {
      k = modulus(v) + 1.0;
      double ex = std::exp(x);
      // k is at least 1, and becomes e^x when that is larger.
      if (!std::isnan(ex) && ex > k) k = ex;
      break;
    }
    case FuncId::Log: k = 1.0 / std::hypot(z.re, z.im); break;
    case FuncId::Log1p: k = 1.0 / std::max(std::fabs(x + 1.0), kTiny); break;
    case FuncId::Sinh:
    case FuncId::Cosh: k = std::cosh(x); break;
    case FuncId::LambertW:
    case FuncId::LambertWLower:
      // W' = 1 / ((1 + W) e^W), because x = W e^W; near W = -1 the cap sqrt(2e wz) takes over.
      k = 1.0 / std::max(std::fabs((v.re + 1.0) * std::exp(v.re)), kTiny);
      cap = std::sqrt(wz * kTwoE);
      break;
  }
}

}  // namespace

Cplx complex_log(Cplx z) {
  // Positive reals use the real log. Everything else uses the principal branch, with atan2 giving
  // the argument in (-pi, pi].
  if (z.re > 0 && zero(z.im)) return {std::log(z.re), 0.0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Cplx complex_exp(Cplx z) {
  if (zero(z.im)) return {std::exp(z.re), 0.0};
  double m = std::exp(z.re);
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

Cplx complex_sin(Cplx z) {
  if (zero(z.im)) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

Cplx complex_cos(Cplx z) {
  if (zero(z.im)) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * std::cosh(z.im), -(std::sin(z.re) * std::sinh(z.im))};
}

Cplx complex_pow(Cplx z, Cplx c) {
  double a = z.re, p = c.re, q = c.im;
  if (zero(z.im)) {
    // A real base with a real exponent uses std::pow when the base is positive or the exponent is
    // whole, so (-2)^3 = -8 stays real.
    if (zero(q) && (a > 0 || std::trunc(p) == p)) return {std::pow(a, p), 0.0};
    if (zero(q) && zero(a)) return {p > 0 ? 0.0 : kInf, 0.0};
    if (!zero(q) && zero(a)) return {p > 0 ? 0.0 : std::nan(""), 0.0};
  }
  Cplx L = complex_log(z);
  // Otherwise the result is exp(c log z) on the principal branch. For (-8)^(1/3), log is (ln 8,
  // pi) and t = (ln 2, pi/3), giving about 1 + 1.732i rather than -2.
  if (zero(q) && zero(L.im)) return {std::exp(p * L.re), 0.0};
  Cplx t{p * L.re - q * L.im, L.re * q + p * L.im};
  if (zero(t.im)) return {std::exp(t.re), 0.0};
  double m = std::exp(t.re);
  return {m * std::cos(t.im), m * std::sin(t.im)};
}

namespace {

// log(i z + sqrt(1 - z^2)), shared by asin and acos.
Cplx asin_log(Cplx z) {
  // With w = 1 - z^2 and s = sqrt(w), i z + s is (s.re - b, s.im + a).
  double a = z.re, b = z.im;
  Cplx w = zero(b) ? Cplx{1.0 - a * a, 0.0} : Cplx{1.0 - (a * a - b * b), -2.0 * a * b};
  Cplx s = complex_pow(w, Cplx{0.5, 0.0});
  return complex_log(Cplx{s.re - b, s.im + a});
}

}  // namespace

Cplx complex_asin(Cplx z) {
  if (zero(z.im) && std::fabs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
  Cplx L = asin_log(z);
  // Since asin z = -i log(i z + s), the parts swap into (L.im, -L.re).
  return {L.im, -L.re};
}

Cplx complex_acos(Cplx z) {
  if (zero(z.im) && std::fabs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
  Cplx L = asin_log(z);
  // Uses acos z = pi/2 - asin z.
  return {kHalfPi - L.im, L.re};
}

ExprResult<double> lambert_w(double x, bool lower) {
  constexpr double e = 2.718281828459045;
  constexpr double e_lo = 1.4456468917292502e-16;
  if (std::isnan(x)) return fail("LambertW of NaN");
  // e is split into e and e_lo so that e x + 1, the distance to the branch point at x = -1/e,
  // keeps digits that a single double e would lose.
  double p = (e * x + 1.0) + e_lo * x;
  if (p < 0) {
    // A p slightly below zero is treated as rounding at the branch point, where W = -1 on both
    // branches.
    if (p >= -1.7763568394002505e-15) return -1.0;
    return fail("LambertW below -1/e has no real value");
  }
  if (lower && x >= 0) return fail("the lower branch of LambertW is real only for -1/e <= x < 0");
  if (zero(x)) return 0.0;
  if (std::isinf(x)) return kInf;
  double r = std::sqrt(2.0 * p);
  double q = lower ? -r : r;
  // A series in q = ±sqrt(2p) around the branch point, with q positive on the principal branch and
  // negative on the lower one. It is the final answer when r < 0.001 and a starting guess when r <
  // 0.5.
  double series = -1.0 + q - q * q / 3.0 + (11.0 / 72.0) * q * q * q - (43.0 / 540.0) * q * q * q * q;
  if (r < 0.001) return series;
  double w;
  if (r < 0.5) {
    w = series;
  } else if (lower) {
    // Starting guesses away from the branch point: the asymptotic L1 - L2 + L2/L1, using log(-x)
    // on the lower branch and log x for x >= 3, and log(1 + x) for smaller x otherwise.
    double L1 = std::log(-x), L2 = std::log(-L1);
    w = L1 - L2 + L2 / L1;
  } else if (x < 3) {
    w = std::log(1.0 + x);
  } else {
    double L1 = std::log(x), L2 = std::log(L1);
    w = L1 - L2 + L2 / L1;
  }
  for (int i = 0; i < 64; ++i) {
    double ew = std::exp(w);
    double f = w * ew - x;
    // Halley's step for f(w) = w e^w - x; the loop stops once the step is within a few rounding
    // units of w.
    double d = ew * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (zero(d) || !std::isfinite(d)) break;
    double step = f / d;
    w = w - step;
    if ((std::fabs(w) + 1.0) * 8.881784197001252e-16 >= std::fabs(step)) return w;
  }
  // After 64 steps, or after a zero or non-finite denominator, w is still accepted if its residual
  // is within 1e-13 of |x|.
  if (std::isfinite(w) && std::fabs(w * std::exp(w) - x) <= std::max(std::fabs(x), 1e-300) * 1e-13) return w;
  return fail("LambertW did not converge");
}

ExprResult<Cplx> eval_expr_complex(const ExprNode& node, const ValueEnv& env) {
  using K = ExprNode::Kind;
  switch (node.kind) {
    case K::Num: return Cplx{node.a, 0.0};
    case K::Ratio: return Cplx{node.a / node.b, 0.0};
    case K::Complex: return Cplx{node.a, node.b};
    case K::Sym: {
      auto it = env.find(node.name);
      if (it == env.end()) return fail("no value for " + node.name);
      return Cplx{it->second, 0.0};
    }
    case K::Sum: {
      Cplx acc{0.0, 0.0};
      for (const ExprNode& t : node.children) {
        auto v = eval_expr_complex(t, env);
        if (!v) return v;
        acc.re += v->re;
        acc.im += v->im;
      }
      return acc;
    }
    case K::Prod: {
      Cplx acc{1.0, 0.0};
      for (const ExprNode& f : node.children) {
        auto v = eval_expr_complex(f, env);
        if (!v) return v;
        acc = mul(acc, *v);
      }
      return acc;
    }
    case K::Pow: {
      const ExprNode& base = node.children[0];
      const ExprNode& exp = node.children[1];
      // An exponent written exactly as the ratio 1/3 or -1/3 uses cbrt for nonnegative real bases.
      // Other bases fall through to complex_pow and get the principal root, so (-8)^(1/3) is not
      // -2.
      if (exp.kind == K::Ratio && exp.b == 3.0 && (exp.a == 1.0 || exp.a == -1.0)) {
        // Real cube roots of nonnegative reals come from cbrt, exactly where it is exact.
        auto b = eval_expr_complex(base, env);
        if (!b) return b;
        if (b->re >= 0 && zero(b->im)) {
          double r = std::cbrt(b->re);
          return Cplx{exp.a == -1.0 ? 1.0 / r : r, 0.0};
        }
        return complex_pow(*b, Cplx{exp.a / 3.0, 0.0});
      }
      auto b = eval_expr_complex(base, env);
      if (!b) return b;
      auto e = eval_expr_complex(exp, env);
      if (!e) return e;
      return complex_pow(*b, *e);
    }
    case K::Func: return eval_func(node, env);
  }
  return fail("unknown expression node");
}

// Each leaf carries one rounding unit of its own modulus, and the bounds then propagate to first
// order.
ExprResult<BoundedValue> eval_expr_real(const ExprNode& node, const ValueEnv& env) {
  using K = ExprNode::Kind;
  switch (node.kind) {
    case K::Num: return BoundedValue{{node.a, 0.0}, std::fabs(node.a) * kEps};
    case K::Ratio: {
      double q = node.a / node.b;
      return BoundedValue{{q, 0.0}, std::fabs(q) * kEps};
    }
    case K::Complex: return BoundedValue{{node.a, node.b}, std::hypot(node.a, node.b) * kEps};
    case K::Sym: {
      auto it = env.find(node.name);
      if (it == env.end()) return fail("no value for " + node.name);
      return BoundedValue{{it->second, 0.0}, std::fabs(it->second) * kEps};
    }
    case K::Sum: {
      Cplx acc{0.0, 0.0};
      double bounds = 0.0, moduli = 0.0;
      for (const ExprNode& t : node.children) {
        auto v = eval_expr_real(t, env);
        if (!v) return v;
        acc.re += v->v.re;
        acc.im += v->v.im;
        bounds += v->w;
        moduli += modulus(v->v);
      }
      // Term bounds add, plus one rounding per term modulus. 1e16 + 1 + (-1e16) computes 0 with a
      // bound near 8.9, so value_is_determined rejects it.
      return BoundedValue{acc, bounds + moduli * kEps};
    }
    case K::Prod: {
      std::vector<BoundedValue> factors;
      factors.reserve(node.children.size());
      for (const ExprNode& f : node.children) {
        auto v = eval_expr_real(f, env);
        if (!v) return v;
        factors.push_back(*v);
      }
      Cplx product{1.0, 0.0};
      for (const BoundedValue& f : factors) product = mul(product, f.v);
      double relative = 0.0, absolute = 0.0;
      for (std::size_t j = 0; j < factors.size(); ++j) {
        double m = modulus(factors[j].v);
        if (m > 0) {
          // Nonzero factors add their relative bounds, and the product gets one further rounding.
          relative += factors[j].w / m;
        } else {
          // A zero factor: its bound times the size of the rest.
          double others = 1.0;
          for (std::size_t i = 0; i < factors.size(); ++i) {
            if (i != j) others *= modulus(factors[i].v);
          }
          // For example, a factor 0 with bound 1e-20 times 5 adds 5e-20.
          absolute += factors[j].w * others;
        }
      }
      return BoundedValue{product, absolute + (relative + kEps) * modulus(product)};
    }
    case K::Pow: {
      auto b = eval_expr_real(node.children[0], env);
      if (!b) return b;
      auto e = eval_expr_real(node.children[1], env);
      if (!e) return e;
      Cplx v = complex_pow(b->v, e->v);
      double mv = modulus(v);
      double mb = modulus(b->v);
      // A negative exponent on a base whose bound reaches its modulus may mean the base is zero,
      // so the bound is infinite.
      if (e->v.re < 0 && mb <= b->w) return BoundedValue{v, kInf};
      double w;
      if (mb > 0) {
        // To first order, d(b^e) = b^e (log b de + e db / b), so the exponent's bound scales with
        // |log |b|| and the base's bound with |e| / |b|.
        w = mv * kEps + mv * (e->w * std::fabs(std::log(mb)) + modulus(e->v) * b->w / mb);
      } else if (b->w > 0) {
        // A base that is exactly zero but has a nonzero bound takes that bound to the power: base
        // 0 ± 1e-10 squared gives 1e-20.
        w = mv * kEps + std::pow(b->w, std::max(e->v.re, 0.0));
      } else {
        w = mv * kEps;
      }
      return BoundedValue{v, w};
    }
    case K::Func: {
      auto z = eval_expr_real(node.children.front(), env);
      if (!z) return z;
      // The value comes from the complex evaluator and the argument's bound from this one. The
      // spread is k times that bound, capped where a cap exists, plus kFuncRounding of the value.
      auto v = eval_expr_complex(node, env);
      if (!v) return std::unexpected(std::move(v.error()));
      double k = 0.0, cap = 0.0;
      func_sensitivity(node.func, z->v, *v, z->w, k, cap);
      double spread = k * z->w;
      if (!std::isnan(cap) && cap < spread) spread = cap;
      return BoundedValue{*v, spread + modulus(*v) * kFuncRounding};
    }
  }
  return fail("unknown expression node");
}

}  // namespace engine
