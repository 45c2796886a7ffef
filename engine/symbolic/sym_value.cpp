// The Sym and Poly payloads, conversions between runtime values and expressions, and the
// operators' symbolic hook.
#include <cmath>
#include <memory>

#include "engine/base/json.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/boundary.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/symbolic/canonical.hpp"
#include "engine/symbolic/evalf.hpp"
#include "engine/symbolic/sym_runtime.hpp"

namespace sym {
namespace {

// Registers the Sym and Poly method handlers exactly once: the function-local static runs its
// initializer only on the first call. Both value constructors below call this, so any Sym or Poly
// value that exists already has its handler in place.
void install_methods() {
  static const bool installed = [] {
    py::set_ext_method_handler(py::Tag::Sym, &sym_method);
    py::set_ext_method_handler(py::Tag::Poly, &poly_method);
    return true;
  }();
  (void)installed;
}

// The expression a polynomial value stands for (its expression coefficients when it has them).
Expr poly_expr(const Poly& p) { return symbolic_poly_to_expr(p); }

// Only + - * and / are tested by name; any other operator text is built as a power. Subtraction is
// a sum with the negated right operand. Division by an exact zero gives zoo instead of calling
// expr_div.
Expr build(const Expr& x, const Expr& y, std::string_view op) {
  if (op == "+") return make_sum({x, y});
  if (op == "-") return make_sum({x, expr_neg(y)});
  if (op == "*") return make_product({x, y});
  if (op == "/") return y.is_zero() ? Expr::zoo() : expr_div(x, y);
  return make_power(x, y);
}

// A whole number 0..512 from an exact operand.
std::optional<unsigned> small_power(const py::PyValue& v) {
  // The operand must have an exact form that is a whole number. For example, Float 3.0 becomes 3
  // and is accepted, 2.5 is not an integer, and 513 is past the bound, so the last two give
  // nothing.
  auto e = exact_ratio(v);
  if (!e || !e->is_integer() || sgn(e->q()) < 0 || e->q() > 512) return std::nullopt;
  // The value is already known to lie in 0..512, so the numerator fits in an unsigned.
  return static_cast<unsigned>(e->q().get_num().get_ui());
}

// The polynomial path for + - * **, or nothing when the operands are not both polynomials in
// the generator (then the operands meet as expressions).
std::optional<Poly> polynomial_result(const py::PyValue& a, const py::PyValue& b, std::string_view op) {
  // The caller only takes this path when at least one operand is a Poly. P is that operand, and it
  // is a when both are Polys, so its generator is the one both operands are converted into.
  const Poly& P = poly_of(a.is(py::Tag::Poly) ? a : b);
  // Two polynomials in different generators would be combined position by position: they meet
  // as expressions instead.
  if (a.is(py::Tag::Poly) && b.is(py::Tag::Poly) && poly_of(a).generator != poly_of(b).generator) return std::nullopt;
  // Powers need a Poly base with rational coefficients and a small whole exponent. (size - 1) * n
  // is the degree of the result, so the check keeps its coefficient count under kMaxPolyTerms. A
  // constant or empty polynomial skips the check because its degree stays 0.
  if (op == "**") {
    if (!a.is(py::Tag::Poly) || P.symbolic) return std::nullopt;
    auto n = small_power(b);
    if (!n) return std::nullopt;
    if (P.coeffs.size() > 1 && (P.coeffs.size() - 1) * *n >= kMaxPolyTerms) return std::nullopt;
    return poly_pow(P, *n);
  }
  // Division and every other operator are left to the expression path.
  if (op != "+" && op != "-" && op != "*") return std::nullopt;
  // A plain number becomes a constant polynomial, and a Sym becomes one if expr_to_poly can write
  // it in g. A Poly with expression coefficients gives nothing, which sends both operands to the
  // expression path.
  auto pa = value_to_poly(a, P.generator);
  if (!pa) return std::nullopt;
  auto pb = value_to_poly(b, P.generator);
  if (!pb) return std::nullopt;
  if (op == "+") return poly_add(*pa, pb->coeffs);
  // Subtraction is addition of the negated right-hand coefficients.
  if (op == "-") return poly_add(*pa, poly_neg(*pb).coeffs);
  // A product has size(a) + size(b) - 1 coefficients. The bound is checked before multiplying, so
  // a product that is too large falls back to an expression.
  if (pa->coeffs.size() + pb->coeffs.size() > kMaxPolyTerms) return std::nullopt;
  return poly_mul(*pa, pb->coeffs);
}

}  // namespace

// The handlers are installed before the first Sym value is made, so a method call on it never
// arrives before its handler.
py::PyValue sym_value(Expr e) {
  install_methods();
  return py::PyValue::adopt(py::Tag::Sym, new py::SymPayload(std::move(e)));
}

py::PyValue poly_value(Poly p) {
  install_methods();
  return py::PyValue::adopt(py::Tag::Poly, new py::PolyPayload(std::move(p)));
}

// Despite the name, a Sym gives back its own expression, which need not be rational. A finite
// Float becomes the exact rational of its binary value, so 0.5 becomes 1/2. NaN and infinities
// give nothing. Any other value gives nothing when to_ratio fails.
std::optional<Expr> exact_ratio(const py::PyValue& v) {
  switch (v.tag()) {
    case py::Tag::Sym: return expr_of(v);
    case py::Tag::Float: {
      if (!std::isfinite(v.float_value())) return std::nullopt;
      auto q = py::float_to_ratio(v.float_value());
      if (!q) return std::nullopt;
      return Expr::rational(std::move(*q));
    }
    default: {
      auto q = py::to_ratio(v);
      if (!q) return std::nullopt;
      return Expr::rational(std::move(*q));
    }
  }
}

// A Poly stands for its expression. Other values must have an exact form, otherwise a TypeError
// names the value's type.
py::Expected<Expr> value_to_expr(const py::PyValue& v) {
  if (v.is(py::Tag::Poly)) return poly_expr(poly_of(v));
  if (auto e = exact_ratio(v)) return std::move(*e);
  return py::type_error(std::string("cannot use ") + py::type_name(v) + " as an expression");
}

// A rational Poly is returned as it is, whatever its own generator. Any other value is made exact
// first and then read as a polynomial in g.
std::optional<Poly> value_to_poly(const py::PyValue& v, const std::string& g) {
  if (v.is(py::Tag::Poly)) {
    // Expression coefficients are not in the rational list: such a polynomial is no operand here.
    if (poly_of(v).symbolic) return std::nullopt;
    return poly_of(v);
  }
  auto e = exact_ratio(v);
  if (!e) return std::nullopt;
  auto p = expr_to_poly(*e, g);
  if (!p) return std::nullopt;
  return std::move(*p);
}

// When a Poly is involved, the polynomial result is tried first. If there is none, both operands
// become expressions, and a conversion error is returned as a failure. Without a Poly or a Sym,
// not_mine leaves the operation to other handlers. Otherwise both operands need exact forms, so a
// Float meets a Sym as an exact rational. An operand with no exact form gives an
// unsupported-operand error.
py::HookResult symbolic_binary_op(const py::PyValue& a, const py::PyValue& b, std::string_view op) {
  if (a.is(py::Tag::Poly) || b.is(py::Tag::Poly)) {
    if (auto p = polynomial_result(a, b, op)) return py::PyResult(poly_value(std::move(*p)));
    auto x = value_to_expr(a);
    if (!x) return py::PyResult(py::Fail(x.error()));
    auto y = value_to_expr(b);
    if (!y) return py::PyResult(py::Fail(y.error()));
    return py::PyResult(sym_value(build(*x, *y, op)));
  }
  if (!a.is(py::Tag::Sym) && !b.is(py::Tag::Sym)) return py::HookResult::not_mine();
  auto x = exact_ratio(a);
  auto y = exact_ratio(b);
  if (!x || !y) return py::PyResult(py::unsupported_operand(op));
  return py::PyResult(sym_value(build(*x, *y, op)));
}

}  // namespace sym

namespace py {

std::string SymPayload::repr() const { return sym::expr_to_text(expr); }
// Only an expression that is exactly zero is false, so a symbol such as x counts as true.
bool SymPayload::truthy() const { return !expr.is_zero(); }

// No symbol has a value here, so any expression with a free symbol fails with a TypeError.
Expected<double> SymPayload::to_float() const {
  auto v = sym::expr_to_f64(expr, sym::no_symbols());
  if (!v) return type_error("Cannot convert expression to float");
  return *v;
}

PyResult SymPayload::negate() const { return sym::sym_value(sym::expr_neg(expr)); }

// A rational is truncated toward zero by mpz_tdiv_q, so -7/2 gives -3. Anything else goes through
// the float value: NaN and infinity give their errors, and pi truncates to 3.
PyResult SymPayload::to_int() const {
  if (expr.is_rational()) {
    mpz_class t;
    mpz_tdiv_q(t.get_mpz_t(), expr.q().get_num_mpz_t(), expr.q().get_den_mpz_t());
    return normalize_int(std::move(t));
  }
  auto d = to_float();
  if (!d) return Fail(d.error());
  if (std::isnan(*d)) return nan_to_integer();
  if (std::isinf(*d)) return overflow_error();
  return normalize_int(integral_double_to_bigint(std::trunc(*d)));
}

// Both payload types send every operation to the same hook, whichever operand's payload received
// it.
HookResult SymPayload::binary_op(const PyValue& a, const PyValue& b, std::string_view op) const {
  return sym::symbolic_binary_op(a, b, op);
}

// Values are compared by their exact forms, so Float 0.5 equals Sym 1/2. Either side lacking an
// exact form gives false.
bool SymPayload::equals(const PyValue& self, const PyValue& other) const {
  auto x = sym::exact_ratio(self);
  auto y = sym::exact_ratio(other);
  return x && y && sym::expr_eq(*x, *y);
}

// The value is written as a number only when the expression has no symbols and evaluates to a
// double; otherwise it is written as the printed text. For example, sqrt(2) becomes about 1.414,
// and x + 1 becomes the string "x + 1".
json::Value SymPayload::to_json() const {
  sym::SymbolList symbols;
  sym::collect_symbols(expr, symbols);
  auto v = sym::expr_to_f64(expr, sym::no_symbols());
  if (v && symbols.empty()) return value_to_json(PyValue::from_float(*v));
  return json::Value(sym::expr_to_text(expr));
}

// The domain text is fixed, even for a polynomial held with expression coefficients.
std::string PolyPayload::repr() const {
  return "Poly(" + sym::expr_to_text(sym::symbolic_poly_to_expr(poly)) + ", " + poly.generator + ", domain='QQ')";
}

// A polynomial held with expression coefficients is not zero: its rational list is empty by
// construction, not because it has no terms.
bool PolyPayload::truthy() const { return !poly.coeffs.empty() || (poly.symbolic && !poly.symbolic->empty()); }

// Expression coefficients are negated one by one into a new shared list. The rational list stays
// empty, in the same form sympy_poly builds.
PyResult PolyPayload::negate() const {
  if (poly.symbolic) {
    auto negated = std::make_shared<std::vector<sym::Expr>>();
    for (const sym::Expr& c : *poly.symbolic) negated->push_back(sym::expr_neg(c));
    return sym::poly_value(sym::Poly{{}, poly.generator, std::move(negated)});
  }
  return sym::poly_value(sym::poly_neg(poly));
}

HookResult PolyPayload::binary_op(const PyValue& a, const PyValue& b, std::string_view op) const {
  return sym::symbolic_binary_op(a, b, op);
}

// A Poly only equals another Poly, so it never equals a Sym of the same expression. Generators and
// rational lists must match, and both or neither must hold expression coefficients. The same
// shared list is equal without a walk; otherwise the lists are compared term by term with expr_eq.
bool PolyPayload::equals(const PyValue& self, const PyValue& other) const {
  if (!other.is(Tag::Poly)) return false;
  const sym::Poly& p = sym::poly_of(self);
  const sym::Poly& q = sym::poly_of(other);
  if (p.generator != q.generator || p.coeffs != q.coeffs) return false;
  if (!p.symbolic || !q.symbolic) return !p.symbolic && !q.symbolic;
  if (p.symbolic == q.symbolic) return true;
  if (p.symbolic->size() != q.symbolic->size()) return false;
  for (std::size_t i = 0; i < p.symbolic->size(); ++i) {
    if (!sym::expr_eq((*p.symbolic)[i], (*q.symbolic)[i])) return false;
  }
  return true;
}

// A Poly is always written as the text of its expression, never as a number.
json::Value PolyPayload::to_json() const { return json::Value(sym::expr_to_text(sym::symbolic_poly_to_expr(poly))); }

}  // namespace py
