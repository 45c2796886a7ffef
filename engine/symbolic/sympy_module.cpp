// The sympy module's functions by name, derivative, expansion and substitution, and the methods
// of Sym and Poly receivers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/symbolic/canonical.hpp"
#include "engine/symbolic/evalf.hpp"
#include "engine/symbolic/formula.hpp"
#include "engine/symbolic/functions.hpp"
#include "engine/symbolic/sym_runtime.hpp"

namespace sym {
namespace {

using py::PyResult;
using py::PyValue;
using py::Tag;
using Args = std::span<const PyValue>;

// Derivatives taken by one diff call; a count above it fails with Overflow unless the
// expression reaches 0 first (every later derivative is 0 too).
constexpr std::uint64_t kMaxDiffOrder = 64;
// Nodes a derivative may grow to before diff gives up with Overflow.
constexpr std::size_t kMaxDiffNodes = 50000;

py::Fail make_type_error(std::string message) { return py::type_error(std::move(message)); }

// On success this returns args[0]. Callers pass an error straight back with `if (!first) return
// first`.
PyResult first_argument(Args args, std::string_view name) {
  if (args.empty()) return make_type_error("sympy." + std::string(name) + "() missing an argument");
  return args[0];
}

// A variable is a string or a Sym that is a bare symbol. Any other expression, such as x + 1, is a
// TypeError.
py::Expected<std::string> value_as_variable(const PyValue& v) {
  if (v.is_str()) return v.str();
  if (v.is(Tag::Sym) && expr_of(v).is(Kind::Symbol)) return expr_of(v).name();
  return make_type_error("a variable is expected");
}

// A linear search over the printed function names. Nothing is returned for a name that matches
// none of them.
std::optional<FunctionId> function_id(std::string_view name) {
  for (int i = 0; i < kFunctionCount; ++i) {
    const auto id = static_cast<FunctionId>(i);
    if (name == function_name(id)) return id;
  }
  return std::nullopt;
}

// Int and Float are converted directly, and an error from that conversion is passed on. Other
// values are evaluated numerically. A complex result gives complex(nan, nan), and any other
// failure, such as a free symbol, gives Float NaN.
PyResult sympy_n(const PyValue& x) {
  if (x.is_int() || x.is_float()) {
    auto d = py::to_float(x);
    if (!d) return py::Fail(d.error());
    return PyValue::from_float(*d);
  }
  auto e = value_to_expr(x);
  if (!e) return py::Fail(e.error());
  auto v = evalf_f64(*e, no_symbols());
  if (v) return PyValue::from_float(*v);
  if (v.error() == NumericFailure::Complex) return py::make_complex(NAN, NAN);
  return PyValue::from_float(NAN);
}

// A rational gets its exact sign. Other expressions take the sign of their numeric value, and an
// expression that cannot be evaluated is unsupported. The result is always a Sym: -1, 0 or 1.
PyResult sympy_sign(const PyValue& x) {
  auto e = exact_ratio(x);
  if (!e) return make_type_error("sign() of this value");
  int s = 0;
  if (e->is_rational()) {
    s = sgn(e->q());
  } else {
    auto v = evalf_f64(*e, no_symbols());
    if (!v) return py::unsupported("sign");
    s = *v > 0 ? 1 : (*v < 0 ? -1 : 0);
  }
  return sym_value(Expr::integer(s));
}

// The running product starts at Sym 1, so an empty iterable gives Sym 1, and the first product
// already has a symbolic operand. The first failing op_mul ends the loop with its error.
PyResult sympy_prod(Args args) {
  auto first = first_argument(args, "prod");
  if (!first) return first;
  auto items = py::iterate_values(*first);
  if (!items) return py::Fail(items.error());
  PyValue acc = sym_value(Expr::integer(1));
  for (const PyValue& item : *items) {
    auto next = py::op_mul(acc, item);
    if (!next) return next;
    acc = std::move(*next);
  }
  return acc;
}

// The count after a variable: an Int or a Float, truncated; negative and NaN give 0.
std::uint64_t diff_count(const PyValue& v) {
  auto d = py::to_float(v);
  const double x = d ? std::trunc(*d) : 0.0;
  if (std::isnan(x) || x <= 0) return 0;
  // At or above 2**64 the count saturates. The order limit in sympy_diff then fails it, unless the
  // expression reaches zero first.
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// Arguments are read as an expression followed by groups of a variable and an optional numeric
// count; the count defaults to 1, and 0 takes no derivative. Groups apply left to right to the
// running expression.
PyResult sympy_diff(Args args) {
  auto first = first_argument(args, "diff");
  if (!first) return first;
  auto e = value_to_expr(*first);
  if (!e) return py::Fail(e.error());
  if (args.size() < 2) return make_type_error("diff() needs a variable");
  Expr expr = std::move(*e);
  for (std::size_t i = 1; i < args.size();) {
    auto var = value_as_variable(args[i]);
    if (!var) return py::Fail(var.error());
    ++i;
    std::uint64_t count = 1;
    if (i < args.size() && (args[i].is_int() || args[i].is_float())) count = diff_count(args[i++]);
    for (std::uint64_t k = 0; k < count && !expr.is_zero(); ++k) {
      // The limits are checked before each step. For example, diff(x**2, x, 100) gives 2*x, then
      // 2, then 0, and the loop ends without error. diff(exp(x), x, 65) reaches k = 64 and
      // overflows.
      if (k >= kMaxDiffOrder || expr_size(expr, kMaxDiffNodes) > kMaxDiffNodes) return py::overflow_error();
      expr = diff_expr(expr, *var);
    }
  }
  return sym_value(std::move(expr));
}

Expr fn(FunctionId id, Expr a) { return make_function(id, std::move(a)); }
Expr square(Expr a) { return make_power(std::move(a), Expr::integer(2)); }

// f'(u) as built.
Expr function_derivative(FunctionId f, const Expr& u) {
  using F = FunctionId;
  switch (f) {
    case F::Sin: return fn(F::Cos, u);
    case F::Cos: return expr_neg(fn(F::Sin, u));
    case F::Tan: return expr_add(Expr::integer(1), square(fn(F::Tan, u)));
    case F::Sec: return expr_mul(fn(F::Sec, u), fn(F::Tan, u));
    case F::Csc: return expr_neg(expr_mul(fn(F::Cot, u), fn(F::Csc, u)));
    case F::Cot: return expr_neg(expr_add(Expr::integer(1), square(fn(F::Cot, u))));
    case F::Asin: return make_power(expr_sub(Expr::integer(1), square(u)), Expr::fraction(-1, 2));
    case F::Acos: return expr_neg(make_power(expr_sub(Expr::integer(1), square(u)), Expr::fraction(-1, 2)));
    case F::Atan: return make_power(expr_add(Expr::integer(1), square(u)), Expr::integer(-1));
    case F::Sinh: return fn(F::Cosh, u);
    case F::Cosh: return fn(F::Sinh, u);
    case F::Tanh: return expr_sub(Expr::integer(1), square(fn(F::Tanh, u)));
    case F::Exp: return fn(F::Exp, u);
    case F::Log: return make_power(u, Expr::integer(-1));
    case F::Abs: return expr_mul(u, make_power(fn(F::Abs, u), Expr::integer(-1)));
  }
  return Expr::integer(0);
}

std::vector<Expr> terms_of(const Expr& e) {
  if (e.is(Kind::Add)) return e.parts();
  return {e};
}

std::size_t term_count(const Expr& e) { return e.is(Kind::Add) ? e.parts().size() : 1; }

// Every term of a is multiplied by every term of b, and make_sum collects like terms. For example,
// (x + 1)*(x + 2) makes the four products x**2, 2*x, x and 2, which sum to x**2 + 3*x + 2.
Expr expand_mul_pair(const Expr& a, const Expr& b) {
  const std::vector<Expr> ta = terms_of(a);
  const std::vector<Expr> tb = terms_of(b);
  std::vector<Expr> products;
  products.reserve(ta.size() * tb.size());
  for (const Expr& x : ta) {
    for (const Expr& y : tb) products.push_back(make_product({x, y}));
  }
  return make_sum(std::move(products));
}

// A term whose products with the others are again single terms, whatever the order: a rational
// coefficient times symbols, pi, e and functions, each perhaps to an integer power (no sum
// inside a factor, no radical that could meet another).
bool plain_monomial(const Expr& t) {
  auto plain_factor = [](const Expr& f) {
    if (f.is(Kind::Pow) && !f.exponent().is_integer()) return false;
    const Expr& base = f.is(Kind::Pow) ? f.base() : f;
    return base.is(Kind::Symbol) || base.is(Kind::Pi) || base.is(Kind::E) || base.is(Kind::Function);
  };
  // A term that is not a product is a number or a single plain factor. In a product, each factor
  // must be one of these. So 3*x**2*sin(y) passes, while sqrt(2)*x and y*(x + 1) do not.
  if (!t.is(Kind::Mul)) return t.is_rational() || plain_factor(t);
  for (const Expr& f : t.parts()) {
    if (!f.is_rational() && !plain_factor(f)) return false;
  }
  return true;
}

// The n-th power of a sum of plain monomials written out at once: for each way to share n
// among the terms, the multinomial coefficient times the terms each taken its share of times.
// The same sum as n steps of expand_mul_pair, with one product per term of the result instead
// of one per term of every step.
Expr multinomial_power(const std::vector<Expr>& terms, unsigned long n) {
  std::vector<Expr> out;
  std::vector<Expr> factors;
  // i indexes the term, left is the power not yet shared out, and factors holds the copies chosen
  // for earlier terms. Multiplying the binomials C(left, k) gives the multinomial coefficient, and
  // the last term takes whatever is left. For (x + y)**2: k = 0 gives y*y with coefficient 1, k =
  // 1 gives x*y with 2, and k = 2 gives x*x with 1. After each call, factors is trimmed back,
  // ready for the next k.
  auto share = [&](auto&& self, std::size_t i, unsigned long left, const mpz_class& coefficient) -> void {
    if (i + 1 == terms.size()) {
      std::vector<Expr> product = factors;
      product.insert(product.end(), left, terms[i]);
      product.push_back(Expr::rational(mpq_class(coefficient)));
      out.push_back(make_product(std::move(product)));
      return;
    }
    for (unsigned long k = 0; k <= left; ++k) {
      mpz_class ways;
      mpz_bin_uiui(ways.get_mpz_t(), left, k);
      factors.insert(factors.end(), k, terms[i]);
      self(self, i + 1, left - k, coefficient * ways);
      factors.erase(factors.end() - static_cast<std::ptrdiff_t>(k), factors.end());
    }
  };
  share(share, 0, n, mpz_class(1));
  return make_sum(std::move(out));
}

// Keys must be variables and values expressions, and the first failure ends the loop. The pairs
// keep the dictionary's order, and expr_subs uses the first pair whose name matches.
py::Expected<SubstitutionList> collect_subs_pairs(const std::vector<py::PyPair>& items) {
  SubstitutionList pairs;
  for (const auto& [key, value] : items) {
    auto name = value_as_variable(key);
    if (!name) return py::Fail(name.error());
    auto e = value_to_expr(value);
    if (!e) return py::Fail(e.error());
    pairs.emplace_back(std::move(*name), std::move(*e));
  }
  return pairs;
}

PyResult subs_method(const Expr& e, Args args) {
  if (args.empty()) return make_type_error(".subs() missing an argument");
  SubstitutionList pairs;
  if (args.size() == 1) {
    if (!args[0].is_dict()) return make_type_error("subs() arguments");
    std::vector<py::PyPair> items;
    {
      // The items are copied while the dictionary is borrowed for reading. The conversions run
      // after the borrow ends.
      py::ReadBorrow r(args[0].dict().borrow);
      items = args[0].dict().items;
    }
    auto collected = collect_subs_pairs(items);
    if (!collected) return py::Fail(collected.error());
    pairs = std::move(*collected);
  } else {
    auto name = value_as_variable(args[0]);
    if (!name) return py::Fail(name.error());
    auto value = value_to_expr(args[1]);
    if (!value) return py::Fail(value.error());
    pairs.emplace_back(std::move(*name), std::move(*value));
  }
  // Substitution happens once per symbol, and inserted values are not searched again. So {x: y, y:
  // x} turns x + 2*y into y + 2*x.
  return sym_value(expr_subs(e, pairs));
}

// A rational too large for a double would round to infinity; it becomes NaN instead.
double nearest(const mpq_class& q) {
  const double d = py::nearest_double(q);
  return std::isinf(d) ? NAN : d;
}

PyResult poly_eval_method(const Poly& p, Args args) {
  if (args.empty()) return make_type_error("eval() needs a point");
  auto exact = exact_ratio(args[0]);
  // An exact rational point that was not given as a Float is evaluated exactly. Int 3 or Sym 1/2
  // gives a Sym, while Float 3.0 or pi takes the double path.
  if (exact && exact->is_rational() && !args[0].is_float()) {
    return sym_value(Expr::rational(poly_eval(p.coeffs, exact->q())));
  }
  auto x = py::to_float(args[0]);
  if (!x) return py::Fail(x.error());
  double acc = 0.0;
  // Horner's rule from the highest coefficient down. For coefficients [1, 0, 2] at 1.5: 2, then 3,
  // then 5.5. An empty list gives 0.0.
  for (std::size_t k = p.coeffs.size(); k-- > 0;) acc = acc * *x + nearest(p.coeffs[k]);
  return PyValue::from_float(acc);
}

}  // namespace

// A structural derivative with respect to the symbol named v. zoo and nan give nan.
Expr diff_expr(const Expr& e, std::string_view v) {
  switch (e.kind()) {
    case Kind::Symbol: return Expr::integer(e.name() == v ? 1 : 0);
    case Kind::Rational:
    case Kind::Pi:
    case Kind::E: return Expr::integer(0);
    case Kind::ComplexInfinity:
    case Kind::NaN: return Expr::nan();
    case Kind::Add: {
      std::vector<Expr> terms;
      for (const Expr& t : e.parts()) terms.push_back(diff_expr(t, v));
      return make_sum(std::move(terms));
    }
    // Product rule: each factor with a nonzero derivative contributes the other factors times that
    // derivative. For example, x*sin(x) gives sin(x) + x*cos(x).
    case Kind::Mul: {
      const auto& f = e.parts();
      std::vector<Expr> terms;
      for (std::size_t j = 0; j < f.size(); ++j) {
        Expr d = diff_expr(f[j], v);
        if (d.is_zero()) continue;
        std::vector<Expr> factors;
        for (std::size_t i = 0; i < f.size(); ++i) {
          if (i != j) factors.push_back(f[i]);
        }
        factors.push_back(std::move(d));
        terms.push_back(make_product(std::move(factors)));
      }
      return make_sum(std::move(terms));
    }
    case Kind::Pow: {
      const Expr& b = e.base();
      const Expr& p = e.exponent();
      Expr dp = diff_expr(p, v);
      Expr db = diff_expr(b, v);
      // An exponent that depends on v needs the full form b**p * (p'*log(b) + p*b'/b). Otherwise
      // the power rule gives p*b**(p - 1)*b', so x**3 gives 3*x**2.
      if (!dp.is_zero()) {
        return make_product({make_power(b, p), make_sum({make_product({dp, fn(FunctionId::Log, b)}),
                                                          expr_div(make_product({p, db}), b)})});
      }
      return make_product({p, make_power(b, make_sum({p, Expr::integer(-1)})), db});
    }
    case Kind::Function: {
      Expr du = diff_expr(e.arg(), v);
      // An argument free of v gives 0 without building f'(u). Otherwise the chain rule multiplies
      // f'(u) by du.
      if (du.is_zero()) return Expr::integer(0);
      return make_product({function_derivative(e.fn(), e.arg()), du});
    }
  }
  return Expr::integer(0);
}

// Returns C(terms - 2 + n, n - 1) * terms, capped: the count of monomials of degree n - 1 in that
// many terms, times the terms. Any value above cap is reported as cap + 1. For terms = 3 and n =
// 4, count goes 1, 3, 6, 10 and the result is 30. n = 1 gives terms. Because count stays at or
// below cap / terms, the final product never exceeds cap.
std::uint64_t power_expansion_products(std::uint64_t terms, std::uint64_t n, std::uint64_t cap) {
  if (n == 0) return 0;
  if (terms == 0) return 0;
  // C(terms - 1 + i, i) after step i; each step's division is exact.
  std::uint64_t count = 1;
  const std::uint64_t limit = cap / terms;
  for (std::uint64_t i = 1; i < n; ++i) {
    count = count * (terms - 1 + i) / i;
    if (count > limit) return cap + 1;
  }
  return count * terms;
}

// Sums expand term by term. Products fold their expanded factors left to right. Once a step would
// exceed kMaxExpandProducts, the expanding flag stays false, so later factors are only multiplied,
// not distributed. Functions expand their argument. Other kinds are returned unchanged.
Expr expand_expr(const Expr& e) {
  switch (e.kind()) {
    case Kind::Add: {
      std::vector<Expr> terms;
      for (const Expr& t : e.parts()) terms.push_back(expand_expr(t));
      return make_sum(std::move(terms));
    }
    case Kind::Mul: {
      Expr acc = Expr::integer(1);
      bool expanding = true;
      for (const Expr& f : e.parts()) {
        Expr g = expand_expr(f);
        expanding = expanding && term_count(acc) * term_count(g) <= kMaxExpandProducts;
        acc = expanding ? expand_mul_pair(acc, g) : make_product({acc, g});
      }
      return acc;
    }
    case Kind::Pow: {
      Expr b = expand_expr(e.base());
      const Expr& p = e.exponent();
      // Only a sum raised to an integer 1..64 is written out. Other exponents, such as (x +
      // 1)**(-1) or a symbol, keep the expanded base under the power.
      if (b.is(Kind::Add) && p.is_integer() && p.q() >= 1 && p.q() <= 64) {
        const long n = p.q().get_num().get_si();
        if (power_expansion_products(term_count(b), static_cast<std::uint64_t>(n), kMaxExpandProducts) >
            kMaxExpandProducts) {
          return make_power(std::move(b), p);
        }
        // Sums of plain monomials use the direct multinomial form. Other sums are multiplied out
        // one step at a time, and the unexpanded power is returned if any step would pass the cap.
        if (std::all_of(b.parts().begin(), b.parts().end(), plain_monomial)) {
          return multinomial_power(b.parts(), static_cast<unsigned long>(n));
        }
        Expr acc = Expr::integer(1);
        for (long k = n; k > 0; --k) {
          if (term_count(acc) * term_count(b) > kMaxExpandProducts) return make_power(std::move(b), p);
          acc = expand_mul_pair(acc, b);
        }
        return acc;
      }
      return make_power(std::move(b), p);
    }
    case Kind::Function: return make_function(e.fn(), expand_expr(e.arg()));
    default: return e;
  }
}

// Powers and functions are rebuilt through the canonical constructors, so results simplify. For
// example, sin(x) with x set to 0 becomes 0.
Expr expr_subs(const Expr& e, const SubstitutionList& pairs) {
  switch (e.kind()) {
    case Kind::Symbol:
      for (const auto& [name, value] : pairs) {
        if (name == e.name()) return value;
      }
      return e;
    case Kind::Add:
    case Kind::Mul: {
      std::vector<Expr> parts;
      for (const Expr& p : e.parts()) parts.push_back(expr_subs(p, pairs));
      return e.is(Kind::Add) ? make_sum(std::move(parts)) : make_product(std::move(parts));
    }
    case Kind::Pow: return make_power(expr_subs(e.base(), pairs), expr_subs(e.exponent(), pairs));
    case Kind::Function: return make_function(e.fn(), expr_subs(e.arg(), pairs));
    default: return e;
  }
}

// A Poly argument keeps its coefficients and only takes the new generator, so Poly(Poly(x**2 + 1,
// x), y) stands for y**2 + 1. For an expression, TooLarge coefficients give an overflow error, and
// any other failure gives PolynomialError.
PyResult sympy_poly(Args args) {
  if (args.empty()) return make_type_error("sympy.Poly() missing an argument");
  if (args.size() < 2) return py::unsupported("Poly without a generator");
  auto g = value_as_variable(args[1]);
  if (!g) return py::Fail(g.error());
  if (args[0].is(Tag::Poly)) {
    const Poly& p = poly_of(args[0]);
    Poly copy = make_poly(p.coeffs, *g);
    copy.symbolic = p.symbolic;  // the coefficients keep their positions, whichever list holds them
    return poly_value(std::move(copy));
  }
  auto e = value_to_expr(args[0]);
  if (!e) return py::Fail(e.error());
  auto c = expr_coefficients(*e, *g);
  if (!c) {
    if (c.error() == PolyFailure::TooLarge) return py::overflow_error();
    return py::other_error("PolynomialError");
  }
  // All-rational coefficients go in the rational list. Otherwise trailing zeros are trimmed, and
  // the expressions are held in the shared list with the rational list left empty. For example,
  // pi*x + 1 gives the expression list [1, pi].
  if (std::all_of(c->begin(), c->end(), [](const Expr& x) { return x.is_rational(); })) {
    Coefficients q;
    q.reserve(c->size());
    for (const Expr& x : *c) q.push_back(x.q());
    return poly_value(make_poly(std::move(q), *g));
  }
  std::vector<Expr> coeffs = std::move(*c);
  while (!coeffs.empty() && coeffs.back().is_zero()) coeffs.pop_back();
  return poly_value(Poly{{}, *g, std::make_shared<const std::vector<Expr>>(std::move(coeffs))});
}

// prod, diff and Poly read the whole argument list; the other names read only the first argument.
// S parses a string, returns a Poly unchanged and turns any other value into an expression. sqrt
// builds a power of 1/2. At the last line, function_id(name) holds a value, because every name
// left there passed the known test.
PyResult sympy_function(std::string_view name, Args args) {
  if (name == "prod") return sympy_prod(args);
  if (name == "diff") return sympy_diff(args);
  if (name == "Poly") return sympy_poly(args);
  const bool known = name == "S" || name == "N" || name == "sqrt" || name == "sign" || function_id(name);
  if (!known) return py::unsupported("sympy." + std::string(name));
  auto first = first_argument(args, name);
  if (!first) return first;
  const PyValue& x = *first;
  if (name == "S") {
    if (x.is_str()) {
      auto e = parse_formula(x.str());
      if (!e) return py::value_error(e.error());
      return sym_value(std::move(*e));
    }
    if (x.is(Tag::Poly)) return x;
  }
  if (name == "N") return sympy_n(x);
  if (name == "sign") return sympy_sign(x);
  auto e = value_to_expr(x);
  if (!e) return py::Fail(e.error());
  if (name == "S") return sym_value(std::move(*e));
  if (name == "sqrt") return sym_value(make_power(std::move(*e), Expr::fraction(1, 2)));
  return sym_value(make_function(*function_id(name), std::move(*e)));
}

// has is true if any Sym argument occurs inside self; other arguments are skipped. evalf and diff
// go through the module functions, with self as the first argument.
PyResult sym_method(const PyValue& self, std::string_view name, Args args) {
  const Expr& e = expr_of(self);
  if (name == "has") {
    for (const PyValue& a : args) {
      if (a.is(Tag::Sym) && expr_contains(e, expr_of(a))) return PyValue::boolean(true);
    }
    return PyValue::boolean(false);
  }
  if (name == "subs") return subs_method(e, args);
  if (name == "evalf") return sympy_function("N", std::span<const PyValue>(&self, 1));
  if (name == "expand") return sym_value(expand_expr(e));
  if (name == "as_expr") return sym_value(e);
  if (name == "diff") {
    std::vector<PyValue> all{self};
    all.insert(all.end(), args.begin(), args.end());
    return sympy_function("diff", all);
  }
  return py::unknown_expression_method(name);
}

// degree works for both kinds of coefficient list, and an empty rational list gives -inf. as_expr
// also works for both. monic, diff and eval need rational coefficients; for any other name, a
// polynomial with expression coefficients is an irrational-poly error.
PyResult poly_method(const PyValue& self, std::string_view name, Args args) {
  const Poly& p = poly_of(self);
  if (name == "degree") {
    if (p.symbolic) return PyValue::from_int(static_cast<std::int64_t>(p.symbolic->size()) - 1);
    if (p.coeffs.empty()) return PyValue::from_float(-INFINITY);
    return PyValue::from_int(static_cast<std::int64_t>(p.coeffs.size()) - 1);
  }
  if (name == "as_expr") return sym_value(symbolic_poly_to_expr(p));
  if (p.symbolic) return py::unknown_irrational_poly_method(name);
  if (name == "monic") return poly_value(poly_monic(p));
  if (name == "diff") return poly_value(poly_diff(p));
  if (name == "eval") return poly_eval_method(p, args);
  return py::unknown_poly_method(name);
}

}  // namespace sym
