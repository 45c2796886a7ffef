/*
 * Forwards each service to the engine's math or format call; math_isfinite answers a Float or
 * small-int argument itself, so only other kinds reach the general conversion.
 */
#include "model/core/services.hpp"

#include <cmath>

#include "engine/runtime/format.hpp"
#include "engine/runtime/math_module.hpp"

namespace cmb::svc {

py::PyResult math_isfinite(const py::PyValue& x) {
  if (x.is_float()) return py::PyValue::boolean(std::isfinite(x.float_value()));
  if (x.is_small_int()) return py::PyValue::boolean(true);
  return py::math_call(py::MathFn::Isfinite, x);
}
py::PyResult math_exp(const py::PyValue& x) { return py::math_call(py::MathFn::Exp, x); }
py::PyResult format_12g(const py::PyValue& x) { return py::builtin_format(x, ".12g"); }

}  // namespace cmb::svc
