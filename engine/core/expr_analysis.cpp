// Structural analyses: whether a value is determined by its inputs, its order of magnitude
// and sign where it overflows, and whether a tree is numerically stable.
#include <cmath>
#include <limits>

#include "engine/core/expr.hpp"

namespace engine {

namespace {

constexpr double kLn10 = 2.302585092994046;

// True only for a successful evaluation that is real and finite; the Pow and Exp estimates need
// such an exponent.
bool is_real_finite(const ExprResult<Cplx>& v) { return v && v->im == 0.0 && std::isfinite(v->re); }

// Gives no sign for zero, infinities or NaN.
std::optional<double> sign_of(double x) {
  if (!std::isfinite(x) || x == 0.0) return std::nullopt;
  return x > 0 ? 1.0 : -1.0;
}

}  // namespace

// A value counts as determined when its first-order bound is at most half its modulus: value 10
// passes with bound 4 but not with bound 6. An exact zero with a zero bound also passes.
bool value_is_determined(const ExprNode& node, const ValueEnv& env) {
  auto r = eval_expr_real(node, env);
  if (!r || !std::isfinite(r->v.re) || !std::isfinite(r->v.im) || !std::isfinite(r->w)) return false;
  double m = std::hypot(r->v.re, r->v.im);
  return r->w <= 0.5 * m || (m == 0.0 && r->w == 0.0);
}

// Uses direct evaluation only, so a value that overflows, underflows to zero or is zero gives no
// estimate.
std::optional<double> leaf_magnitude(const ExprNode& node, const ValueEnv& env) {
  auto v = eval_expr_complex(node, env);
  if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return std::nullopt;
  double m = std::hypot(v->re, v->im);
  if (!(m > 0)) return std::nullopt;
  return std::log10(m);
}

std::optional<double> magnitude_estimate(const ExprNode& node, const ValueEnv& env) {
  using K = ExprNode::Kind;
  switch (node.kind) {
    case K::Sum: {
      // A sum that evaluates to a finite nonzero value needs no term analysis; the recursive path
      // is for sums whose terms overflow.
      if (auto whole = leaf_magnitude(node, env)) return whole;
      if (node.children.empty()) return std::nullopt;
      std::vector<double> estimates;
      for (const ExprNode& t : node.children) {
        auto m = magnitude_estimate(t, env);
        if (!m) return std::nullopt;
        estimates.push_back(*m);
      }
      // g is the largest term estimate, s the largest one strictly below it, and count the number
      // of terms that reach g. Estimates {400, 2} give 400, while {400, 400} give none because the
      // two leading terms may cancel.
      double g = -std::numeric_limits<double>::infinity();
      for (double m : estimates) g = std::max(g, m);
      double s = -std::numeric_limits<double>::infinity();
      int count = 0;
      for (double m : estimates) {
        if (m == g) {
          ++count;
        } else if (m < g && m > s) {
          s = m;
        }
      }
      // One term dominates by more than the digits a double carries.
      if (g - s > 17 && count == 1) return g;
      return std::nullopt;
    }
    case K::Prod: {
      // Decimal logarithms of the factors add: 1e200 times 1e300 gives 500, even though the
      // product itself overflows a double.
      double total = -0.0;
      for (const ExprNode& f : node.children) {
        auto m = magnitude_estimate(f, env);
        if (!m) return std::nullopt;
        total += *m;
      }
      return total;
    }
    case K::Pow: {
      auto e = eval_expr_complex(node.children[1], env);
      if (!is_real_finite(e)) return std::nullopt;
      auto base = magnitude_estimate(node.children[0], env);
      if (!base) return std::nullopt;
      // Uses log10 |B^E| = E log10 |B|, so (1e10)^50 gives 500.
      return e->re * *base;
    }
    case K::Func:
      if (node.func == FuncId::Exp) {
        auto x = eval_expr_complex(node.children.front(), env);
        if (!is_real_finite(x)) return std::nullopt;
        // Dividing by ln 10 turns the natural exponent into a decimal one: exp(1000) gives about
        // 434.3.
        return x->re / kLn10;
      }
      return leaf_magnitude(node, env);
    default:
      return leaf_magnitude(node, env);
  }
}

std::optional<double> sign_estimate(const ExprNode& node, const ValueEnv& env) {
  using K = ExprNode::Kind;
  switch (node.kind) {
    case K::Sum: {
      // A direct real, finite, nonzero value settles the sign. Otherwise the sign comes from the
      // first term whose estimate equals the sum's, which is the dominant term that
      // magnitude_estimate found.
      auto v = eval_expr_complex(node, env);
      if (v && v->im == 0.0) {
        if (auto s = sign_of(v->re)) return s;
      }
      auto g = magnitude_estimate(node, env);
      if (!g) return std::nullopt;
      for (const ExprNode& t : node.children) {
        auto m = magnitude_estimate(t, env);
        if (m && *m == *g) return sign_estimate(t, env);
      }
      return std::nullopt;
    }
    case K::Prod: {
      double sign = 1.0;
      for (const ExprNode& f : node.children) {
        auto s = sign_estimate(f, env);
        if (!s) return std::nullopt;
        sign *= *s;
      }
      return sign;
    }
    case K::Pow: {
      auto base = sign_estimate(node.children[0], env);
      if (!base) return std::nullopt;
      // A positive base keeps any power positive. A negative base needs a real whole exponent, odd
      // giving -1 and even +1, so (-x)^3 gives -1 and (-x)^0.5 gives none.
      if (*base == 1.0) return 1.0;
      auto n = eval_expr_complex(node.children[1], env);
      if (!n || n->im != 0.0 || std::trunc(n->re) != n->re) return std::nullopt;
      return std::fmod(n->re, 2.0) == 0.0 ? 1.0 : -1.0;
    }
    case K::Func:
      // exp is taken as positive without evaluating its argument.
      if (node.func == FuncId::Exp) return 1.0;
      [[fallthrough]];
    default: {
      auto v = eval_expr_complex(node, env);
      if (!v || v->im != 0.0) return std::nullopt;
      return sign_of(v->re);
    }
  }
}

// Searches depth-first over the whole tree; the first log1p found ends the search.
bool contains_log1p(const ExprNode& node) {
  if (node.kind == ExprNode::Kind::Func && node.func == FuncId::Log1p) return true;
  for (const ExprNode& child : node.children) {
    if (contains_log1p(child)) return true;
  }
  return false;
}

// A tree counts as stable when every value along it is pinned down by its error bound, or, for
// sums, powers and exp, when its computed order of magnitude is.
bool expr_is_stable(const ExprNode& node, const ValueEnv& env) {
  using K = ExprNode::Kind;
  switch (node.kind) {
    case K::Sum: {
      // A sum whose own bound determines it is stable even if one of its terms is not. Otherwise
      // it needs a magnitude estimate and every term must be stable.
      if (value_is_determined(node, env)) return true;
      if (!magnitude_estimate(node, env)) return false;
      for (const ExprNode& t : node.children) {
        if (!expr_is_stable(t, env)) return false;
      }
      return true;
    }
    case K::Prod:
      for (const ExprNode& f : node.children) {
        if (!expr_is_stable(f, env)) return false;
      }
      return true;
    case K::Pow: {
      auto e = eval_expr_real(node.children[1], env);
      if (!e || e->v.im != 0.0 || !std::isfinite(e->v.re) || !std::isfinite(e->w)) return false;
      if (!expr_is_stable(node.children[0], env)) return false;
      double L = magnitude_estimate(node.children[0], env).value_or(0.0);
      // e->w times |L| bounds the error in log10 of the result, which is accepted within 1e-9 of
      // that logarithm or within half a decade. Exponent 2 with bound 1e-15 and L = 300 gives
      // 3e-13, well inside the limit. A base with no estimate counts as L = 0.
      return e->w * std::fabs(L) <= std::max(1e-9 * std::fabs(e->v.re * L), 0.5);
    }
    case K::Func:
      if (node.func == FuncId::Exp) {
        auto x = eval_expr_real(node.children.front(), env);
        if (!x || x->v.im != 0.0 || !std::isfinite(x->v.re) || !std::isfinite(x->w)) return false;
        // The argument's bound divided by ln 10 is the error in the result's decimal exponent,
        // checked against the same thresholds as Pow.
        return x->w / kLn10 <= std::max(1e-9 * std::fabs(x->v.re / kLn10), 0.5);
      }
      return value_is_determined(node, env);
    default:
      return value_is_determined(node, env);
  }
}

}  // namespace engine
