// Canonical sums, products and powers.
#include "engine/symbolic/canonical.hpp"

#include <algorithm>
#include <map>

#include "engine/symbolic/functions.hpp"
#include "engine/symbolic/rational.hpp"

namespace sym {
namespace {

// Stable sort by ExprLess, so parts that compare equal keep their input order and every caller
// gets the same sorted sequence for the same multiset of parts.
void sort_parts(std::vector<Expr>& parts) {
  std::stable_sort(parts.begin(), parts.end(), ExprLess{});
}

// True when a Symbol appears anywhere below e. The walk goes through Add, Mul, Pow and Function
// parts. Rationals, pi, E, zoo and nan give false.
bool contains_symbol(const Expr& e) {
  switch (e.kind()) {
    case Kind::Symbol: return true;
    case Kind::Add:
    case Kind::Mul:
    case Kind::Pow:
    case Kind::Function:
      for (const Expr& p : e.parts()) {
        if (contains_symbol(p)) return true;
      }
      return false;
    default: return false;
  }
}

// Denominator 1 and even numerator: 4, -2 and 0 pass, while 3 and 3/2 fail.
bool is_even_integer(const mpq_class& q) {
  return q.get_den() == 1 && mpz_even_p(q.get_num().get_mpz_t()) != 0;
}

}  // namespace

// Zero gives 0 whatever e is, e equal to 1 gives the bare rational, and c equal to 1 gives e
// unchanged. A sum is distributed through make_product so each term's coefficient merges, e.g. 3
// and 2*x + y give 6*x + 3*y.
Expr scale_expr(const mpq_class& c, Expr e) {
  if (sgn(c) == 0) return Expr::integer(0);
  if (e.is_one()) return Expr::rational(c);
  if (c == 1) return e;
  if (e.is(Kind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(e.parts().size());
    for (const Expr& t : e.parts()) terms.push_back(make_product({Expr::rational(c), t}));
    return make_sum(std::move(terms));
  }
  // Other shapes get c in front of e's factors through raw_mul, with no re-sorting or collecting,
  // so the result is canonical only when e's factors already are.
  std::vector<Expr> factors;
  factors.push_back(Expr::rational(c));
  if (e.is(Kind::Mul)) {
    factors.insert(factors.end(), e.parts().begin(), e.parts().end());
  } else {
    factors.push_back(std::move(e));
  }
  return Expr::raw_mul(std::move(factors));
}

// Whether split_coefficient(term) has the rest `rest`, without building that rest.
static bool has_rest(const Expr& term, const Expr& rest) {
  // Rational terms are merged by the constant branch of sum_with_term, so they never match a rest
  // here.
  if (term.is_rational()) return false;
  // A term without a leading rational has coefficient 1 and is its own rest.
  if (!term.is(Kind::Mul) || !term.parts().front().is_rational()) return expr_eq(term, rest);
  const auto& f = term.parts();
  // With two factors the rest is the lone factor f[1], not a Mul.
  if (f.size() == 2) return expr_eq(f[1], rest);
  // Longer products have a Mul rest of f[1..], compared factor by factor: 3*x*y against x*y
  // compares x, then y.
  if (!rest.is(Kind::Mul) || rest.parts().size() != f.size() - 1) return false;
  for (std::size_t i = 1; i < f.size(); ++i) {
    if (!expr_eq(f[i], rest.parts()[i - 1])) return false;
  }
  return true;
}

// A canonical sum plus one further term: the term is merged into the sorted terms in place of
// rebuilding the whole sum, so a sum grown term by term costs linear time per step. The result
// is the one the general path builds (distinct terms have one sorted order).
static Expr sum_with_term(const Expr& sum, const Expr& term) {
  std::vector<Expr> out;
  out.reserve(sum.parts().size() + 1);
  bool matched = false;
  // A rational term can merge only with a constant, and only the first part is checked for one.
  // For example, (2 + x) + 3 gives 5 + x, and (-3 + x) + 3 drops the zero constant and returns x
  // alone.
  if (term.is_rational()) {
    const auto& first = sum.parts().front();
    mpq_class constant = term.q();
    if (first.is_rational()) {
      constant += first.q();
      matched = true;
    }
    if (sgn(constant) != 0) out.push_back(Expr::rational(std::move(constant)));
    out.insert(out.end(), sum.parts().begin() + (matched ? 1 : 0), sum.parts().end());
  } else {
    // Here 5*x*y splits into 5 and x*y. The first part with the same rest is folded into c and
    // left out of out, so the old term is replaced rather than duplicated.
    auto [c, rest] = split_coefficient(term);
    for (const Expr& t : sum.parts()) {
      if (!matched && has_rest(t, rest)) {
        matched = true;
        c += split_coefficient(t).first;
        continue;
      }
      out.push_back(t);
    }
    // The merged term goes back at its lower_bound position, which keeps out sorted for raw_add.
    // If it cancels, as in (x + 2*y) - 2*y, it simply disappears.
    if (sgn(c) != 0) {
      Expr scaled = scale_expr(c, rest);
      auto at = std::lower_bound(out.begin(), out.end(), scaled, ExprLess{});
      out.insert(at, std::move(scaled));
    }
  }
  // Full cancellation gives 0, and a single survivor is returned bare rather than as a one-term
  // Add.
  if (out.empty()) return Expr::integer(0);
  if (out.size() == 1) return std::move(out[0]);
  return Expr::raw_add(std::move(out));
}

// The fast path is refused for a nested sum, which needs flattening, and for NaN or zoo, which
// make the whole sum undefined.
static bool plain_term(const Expr& e) {
  return !e.is(Kind::Add) && !e.is(Kind::NaN) && !e.is(Kind::ComplexInfinity);
}

// The items with each one of the given kind spread into its parts (one level).
static std::vector<Expr> flattened(std::vector<Expr> items, Kind kind) {
  std::vector<Expr> flat;
  flat.reserve(items.size());
  for (Expr& item : items) {
    if (item.is(kind)) {
      flat.insert(flat.end(), item.parts().begin(), item.parts().end());
    } else {
      flat.push_back(std::move(item));
    }
  }
  return flat;
}

static Expr sum_of(std::vector<Expr> terms) {
  // Two operands where one is a sum (the acc = acc + term pattern) go to the incremental merge
  // instead of a full rebuild.
  if (terms.size() == 2) {
    if (terms[0].is(Kind::Add) && plain_term(terms[1])) return sum_with_term(terms[0], terms[1]);
    if (terms[1].is(Kind::Add) && plain_term(terms[0])) return sum_with_term(terms[1], terms[0]);
  }
  std::vector<Expr> flat = flattened(std::move(terms), Kind::Add);
  std::size_t infinities = 0;
  // Any NaN makes the result NaN. Two or more zoo give NaN, and exactly one gives zoo, whatever
  // the finite terms are.
  for (const Expr& t : flat) {
    if (t.is(Kind::NaN)) return Expr::nan();
    if (t.is(Kind::ComplexInfinity)) ++infinities;
  }
  if (infinities >= 2) return Expr::nan();
  if (infinities == 1) return Expr::zoo();
  mpq_class constant = 0;
  // Coefficients are summed per rest, e.g. {2*x, 3, x, -1, y} gives constant 2, x with 3 and y
  // with 1.
  std::map<Expr, mpq_class, ExprLess> collected;
  for (const Expr& t : flat) {
    if (t.is_rational()) {
      constant += t.q();
      continue;
    }
    auto [c, rest] = split_coefficient(t);
    auto it = collected.find(rest);
    if (it == collected.end()) {
      collected.emplace(std::move(rest), std::move(c));
    } else {
      it->second += c;
    }
  }
  std::vector<Expr> out;
  if (sgn(constant) != 0) out.push_back(Expr::rational(constant));
  for (auto& [rest, c] : collected) {
    if (sgn(c) == 0) continue;
    out.push_back(scale_expr(c, rest));
  }
  if (out.empty()) return Expr::integer(0);
  if (out.size() == 1) return std::move(out[0]);
  // Sorted again because the order that counts is that of the scaled terms, not of their rests.
  sort_parts(out);
  return Expr::raw_add(std::move(out));
}

static Expr product_of(std::vector<Expr> factors) {
  std::vector<Expr> flat = flattened(std::move(factors), Kind::Mul);
  // NaN anywhere gives NaN. zoo times 0 gives NaN, zoo otherwise gives zoo, and any 0 without zoo
  // gives 0.
  bool infinity = false;
  bool zero = false;
  for (const Expr& f : flat) {
    if (f.is(Kind::NaN)) return Expr::nan();
    if (f.is(Kind::ComplexInfinity)) infinity = true;
    if (f.is_zero()) zero = true;
  }
  if (infinity) return zero ? Expr::nan() : Expr::zoo();
  if (zero) return Expr::integer(0);
  mpq_class coefficient = 1;
  std::map<Expr, std::vector<Expr>, ExprLess> bases;
  auto add_base = [&](const Expr& base, const Expr& exponent) {
    auto it = bases.find(base);
    if (it == bases.end()) {
      bases.emplace(base, std::vector<Expr>{exponent});
    } else {
      it->second.push_back(exponent);
    }
  };
  // Rationals multiply into the coefficient. exp(a) is taken as base E with exponent a, so
  // exp(x)*E becomes E**(x + 1), which power_of turns back into exp(x + 1). Non-powers get
  // exponent 1.
  for (const Expr& f : flat) {
    if (f.is_rational()) {
      coefficient *= f.q();
    } else if (f.is_function(FunctionId::Exp)) {
      add_base(Expr::e(), f.arg());
    } else if (f.is(Kind::Pow)) {
      add_base(f.base(), f.exponent());
    } else {
      add_base(f, Expr::integer(1));
    }
  }
  std::vector<Expr> out;
  // Each base is raised to the sum of its exponents: x*x**2 gives x**3, and x*x**-1 gives 1, which
  // is folded into the coefficient. Rational factors of a Mul result are folded too, and zoo ends
  // the product at once.
  for (auto& [base, exponents] : bases) {
    Expr p = make_power(base, make_sum(std::move(exponents)));
    if (p.is_rational()) {
      coefficient *= p.q();
    } else if (p.is(Kind::Mul)) {
      for (const Expr& g : p.parts()) {
        if (g.is_rational()) {
          coefficient *= g.q();
        } else {
          out.push_back(g);
        }
      }
    } else if (p.is(Kind::ComplexInfinity)) {
      return p;
    } else {
      out.push_back(std::move(p));
    }
  }
  if (sgn(coefficient) == 0) return Expr::integer(0);
  if (out.empty()) return Expr::rational(std::move(coefficient));
  if (out.size() == 1) {
    if (coefficient == 1) return std::move(out[0]);
    // A lone sum with a coefficient is distributed, so 2*(x + 1) gives 2*x + 2 instead of a Mul
    // around an Add.
    if (out[0].is(Kind::Add)) {
      std::vector<Expr> terms;
      for (const Expr& t : out[0].parts()) terms.push_back(make_product({Expr::rational(coefficient), t}));
      return make_sum(std::move(terms));
    }
    return Expr::raw_mul({Expr::rational(std::move(coefficient)), std::move(out[0])});
  }
  sort_parts(out);
  // The coefficient goes in front after sorting, where split_coefficient and has_rest look for it.
  if (coefficient != 1) out.insert(out.begin(), Expr::rational(std::move(coefficient)));
  return Expr::raw_mul(std::move(out));
}

static Expr power_of(Expr b, Expr x) {
  if (b.is(Kind::NaN) || x.is(Kind::NaN)) return Expr::nan();
  // Rules are tried in order and the first match wins. This one comes before any base test, so
  // 0**0 and zoo**0 give 1.
  if (x.is_zero()) return Expr::integer(1);
  if (x.is_one()) return b;
  if (b.is_one()) return Expr::integer(1);
  if (b.is(Kind::E)) return make_function(FunctionId::Exp, std::move(x));
  // zoo to a negative rational gives 0 and to any other rational gives zoo. Any other exponent
  // gives NaN.
  if (b.is(Kind::ComplexInfinity)) {
    if (!x.is_rational()) return Expr::nan();
    return sgn(x.q()) < 0 ? Expr::integer(0) : Expr::zoo();
  }
  // For example, Abs(x)**2 gives x**2.
  if (x.is_rational() && b.is_function(FunctionId::Abs) && is_even_integer(x.q())) {
    return make_power(b.arg(), std::move(x));
  }
  // The square root of b**(2k) with a symbolic b becomes Abs(b)**k. Thus sqrt(x**2) gives Abs(x),
  // and sqrt(x**4) gives Abs(x)**2, which the rule above turns into x**2.
  if (x.is_rational() && x.q() == mpq_class(1, 2) && b.is(Kind::Pow) && b.exponent().is_rational() &&
      sgn(b.exponent().q()) > 0 && is_even_integer(b.exponent().q()) && contains_symbol(b.base())) {
    mpq_class half = b.exponent().q() / 2;
    return make_power(make_function(FunctionId::Abs, b.base()), Expr::rational(std::move(half)));
  }
  // Takes rational_pow's exact value when there is one. Otherwise a zero base resolves by the
  // exponent's sign, and any other base stays as a raw power.
  if (b.is_rational() && x.is_rational()) {
    if (auto r = rational_pow(b.q(), x.q())) return std::move(*r);
    if (b.is_zero()) return sgn(x.q()) > 0 ? Expr::integer(0) : Expr::zoo();
    return Expr::raw_pow(std::move(b), std::move(x));
  }
  // Only integer exponents distribute: exp(a)**n gives exp(n*a), (b**p)**n gives b**(p*n), and
  // (a*b)**n gives a**n*b**n. With fractional exponents these identities can fail, since
  // ((-1)**2)**(1/2) is 1 but (-1)**1 is -1.
  if (x.is_integer()) {
    if (b.is_function(FunctionId::Exp)) return make_function(FunctionId::Exp, expr_mul(b.arg(), x));
    if (b.is(Kind::Pow)) return make_power(b.base(), expr_mul(b.exponent(), x));
    if (b.is(Kind::Mul)) {
      std::vector<Expr> factors;
      factors.reserve(b.parts().size());
      for (const Expr& f : b.parts()) factors.push_back(make_power(f, x));
      return make_product(std::move(factors));
    }
  }
  return Expr::raw_pow(std::move(b), std::move(x));
}

// Results nested past kMaxExprDepth are NaN (see expr.hpp).
static Expr bounded(Expr e) { return e.depth() > kMaxExprDepth ? Expr::nan() : e; }

// Each public constructor goes through bounded, so any result nested past kMaxExprDepth becomes
// NaN.
Expr make_sum(std::vector<Expr> terms) { return bounded(sum_of(std::move(terms))); }
Expr make_product(std::vector<Expr> factors) { return bounded(product_of(std::move(factors))); }
Expr make_power(Expr base, Expr exponent) { return bounded(power_of(std::move(base), std::move(exponent))); }

Expr expr_mul(Expr a, Expr b) { return make_product({std::move(a), std::move(b)}); }
// Division is multiplication by b**-1, so a/a collects to exponent 0 and folds to 1.
Expr expr_div(Expr a, Expr b) {
  return make_product({std::move(a), make_power(std::move(b), Expr::integer(-1))});
}
Expr expr_neg(Expr a) { return make_product({Expr::integer(-1), std::move(a)}); }
Expr expr_add(Expr a, Expr b) { return make_sum({std::move(a), std::move(b)}); }
Expr expr_sub(Expr a, Expr b) { return make_sum({std::move(a), expr_neg(std::move(b))}); }

// First the overall coefficient: -2*x*y is negative. A sum has coefficient 1, so it is judged by
// its first non-rational term, e.g. 1 - x by -x. A sum of rationals only gives false.
bool looks_negative(const Expr& e) {
  if (sgn(split_coefficient(e).first) < 0) return true;
  if (!e.is(Kind::Add)) return false;
  for (const Expr& t : e.parts()) {
    if (!t.is_rational()) return sgn(split_coefficient(t).first) < 0;
  }
  return false;
}

}  // namespace sym
