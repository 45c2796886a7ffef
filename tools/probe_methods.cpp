// Probe call kinds for methods, the math module and format(): each hands its operands to the
// runtime's own entry point, so the probe shows exactly what a procedure would get.
#include <string>
#include <vector>

#include "engine/runtime/errors.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/methods.hpp"
#include "tools/runtime_probe.hpp"

namespace probe {
namespace {

// format(value) or format(value, spec); a spec that is not a text is a Type error, as in Python.
Outcome format(Call& c) {
  if (c.arg_count() == 0 || c.arg_count() > 2) return std::unexpected("format takes one or two arguments");
  auto value = c.arg(0);
  if (!value) return std::unexpected(value.error());
  if (c.arg_count() == 1) return py::builtin_format(*value, "");
  auto spec = c.arg(1);
  if (!spec) return std::unexpected(spec.error());
  if (!spec->is_str()) return py::PyResult(py::type_error("format() argument 2 must be str"));
  return py::builtin_format(*value, spec->str());
}

// The receiver is the operand itself (not a copy of its payload), so a method that changes it in
// place shows in "observe".
Outcome method(Call& c) {
  const std::string receiver = c.text_member("receiver");
  auto found = c.operands.find(receiver);
  if (found == c.operands.end()) return std::unexpected("unknown receiver operand \"" + receiver + "\"");
  const json::Value* name = c.spec.get("name");
  if (name == nullptr || !name->is_string()) return std::unexpected("method needs a \"name\"");
  auto args = c.all_args();
  if (!args) return std::unexpected(args.error());
  return py::call_method(found->second, name->as_string(), *args);
}

Outcome math(Call& c) {
  const json::Value* name = c.spec.get("name");
  if (name == nullptr || !name->is_string()) return std::unexpected("math needs a \"name\"");
  if (c.arg_count() != 1) return std::unexpected("math takes one argument");
  auto x = c.arg(0);
  if (!x) return std::unexpected(x.error());
  return py::math_call(name->as_string(), *x);
}

[[maybe_unused]] const bool kRegistered = [] {
  register_builtin("format", format);
  register_call("method", method);
  register_call("math", math);
  return true;
}();

}  // namespace
}  // namespace probe
