// Probe encodings and call kinds for symbolic values: {"sym": formula text}, {"poly": [text,
// generator]}, the sympy module's functions and the strict numeric value of an expression.
#include <string>
#include <vector>

#include "engine/runtime/errors.hpp"
#include "engine/symbolic/evalf.hpp"
#include "engine/symbolic/formula.hpp"
#include "engine/symbolic/sym_runtime.hpp"
#include "tools/runtime_probe.hpp"

namespace probe {
namespace {

std::expected<py::PyValue, ProbeError> decode_sym(const json::Value& v) {
  if (!v.is_string()) return std::unexpected("sym needs a formula text");
  auto e = sym::parse_formula(v.as_string());
  if (!e) return std::unexpected("sym: " + e.error());
  return sym::sym_value(std::move(*e));
}

std::expected<py::PyValue, ProbeError> decode_poly(const json::Value& v) {
  if (!v.is_array() || v.as_array().size() != 2 || !v.as_array()[1].is_string()) {
    return std::unexpected("poly needs a formula text and a generator");
  }
  auto e = decode_sym(v.as_array()[0]);
  if (!e) return e;
  std::vector<py::PyValue> args{*e, py::make_str(v.as_array()[1].as_string())};
  auto p = sym::sympy_poly(args);
  if (!p) return std::unexpected("poly: " + p.error().debug_text());
  return *p;
}

Outcome sympy(Call& c) {
  const std::string name = c.text_member("name");
  if (name.empty()) return std::unexpected("sympy needs a \"name\"");
  auto args = c.all_args();
  if (!args) return std::unexpected(args.error());
  return sym::sympy_function(name, *args);
}

// The strict value as a Float; its failure as kind Other named Undefined or Domain.
Outcome evalf(Call& c) {
  if (c.arg_count() != 1) return std::unexpected("evalf takes one argument");
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto e = sym::value_to_expr(*a);
  if (!e) return py::PyResult(py::Fail(e.error()));
  auto v = sym::expr_to_f64(*e, sym::no_symbols());
  if (v) return py::PyResult(py::PyValue::from_float(*v));
  return py::PyResult(py::other_error(v.error() == sym::NumericFailure::Domain ? "Domain" : "Undefined"));
}

[[maybe_unused]] const bool kRegistered = [] {
  register_encoding("sym", decode_sym);
  register_encoding("poly", decode_poly);
  register_call("sympy", sympy);
  register_call("evalf", evalf);
  return true;
}();

}  // namespace
}  // namespace probe
