// Symbolic values in the runtime: the Sym and Poly payloads, the conversions between runtime
// values and expressions, the operators' symbolic hook, the sympy module's functions and the
// methods of Sym and Poly receivers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/runtime/ext.hpp"
#include "engine/runtime/poly_value.hpp"
#include "engine/runtime/sym_value.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/symbolic/poly.hpp"

namespace py {

struct SymPayload final : ExtBox {
  sym::Expr expr;
  explicit SymPayload(sym::Expr e) : expr(std::move(e)) {}

  std::string repr() const override;
  bool truthy() const override;
  Expected<double> to_float() const override;
  PyResult negate() const override;
  PyResult to_int() const override;
  HookResult binary_op(const PyValue& a, const PyValue& b, std::string_view op) const override;
  bool equals(const PyValue& self, const PyValue& other) const override;
  json::Value to_json() const override;
};

struct PolyPayload final : ExtBox {
  sym::Poly poly;
  explicit PolyPayload(sym::Poly p) : poly(std::move(p)) {}

  std::string repr() const override;
  bool truthy() const override;
  PyResult negate() const override;
  HookResult binary_op(const PyValue& a, const PyValue& b, std::string_view op) const override;
  bool equals(const PyValue& self, const PyValue& other) const override;
  json::Value to_json() const override;
};

}  // namespace py

namespace sym {

py::PyValue sym_value(Expr e);
py::PyValue poly_value(Poly p);
inline const Expr& expr_of(const py::PyValue& v) { return py::payload_of<py::SymPayload>(v).expr; }
inline const Poly& poly_of(const py::PyValue& v) { return py::payload_of<py::PolyPayload>(v).poly; }

// The exact value of a numeric operand: Bool, Int, BigInt, Fraction, a finite Float, a Sym.
std::optional<Expr> exact_ratio(const py::PyValue& v);
// exact_ratio, a Poly's expression, or Type "cannot use {} as an expression".
py::Expected<Expr> value_to_expr(const py::PyValue& v);
// A polynomial in g with rational coefficients; a Poly operand as it is.
std::optional<Poly> value_to_poly(const py::PyValue& v, const std::string& g);

// The symbolic hook of + - * / **: NotMine unless an operand is a Sym or a Poly.
py::HookResult symbolic_binary_op(const py::PyValue& a, const py::PyValue& b, std::string_view op);

// sympy.<name>(args...).
py::PyResult sympy_function(std::string_view name, std::span<const py::PyValue> args);
py::PyResult sympy_poly(std::span<const py::PyValue> args);

// Derivative, expansion and simultaneous substitution.
Expr diff_expr(const Expr& e, std::string_view variable);
Expr expand_expr(const Expr& e);
// Term products one step of expansion may multiply out; a power of a sum whose last step would
// pass it stays unexpanded, decided before any multiplication.
inline constexpr std::uint64_t kMaxExpandProducts = 20000;
// The products the last step of expanding a sum of `terms` terms to the n-th multiplies out
// when no two products meet: the multisets of n - 1 terms, C(n + terms - 2, terms - 1), times
// `terms`; any value above `cap` once the count passes it.
std::uint64_t power_expansion_products(std::uint64_t terms, std::uint64_t n, std::uint64_t cap);
using SubstitutionList = std::vector<std::pair<std::string, Expr>>;
Expr expr_subs(const Expr& e, const SubstitutionList& pairs);

// Methods of Sym and Poly receivers (installed into the method dispatch with the first value).
py::PyResult sym_method(const py::PyValue& self, std::string_view name, std::span<const py::PyValue> args);
py::PyResult poly_method(const py::PyValue& self, std::string_view name, std::span<const py::PyValue> args);

}  // namespace sym
