// The runtime services the model core reaches by name: math.isfinite, math.exp and
// format(x, ".12g"), kept in one place so the helpers read like the formulas.
#pragma once

#include "engine/runtime/value.hpp"

namespace cmb::svc {

// math.isfinite(x): x converted by to_float (its errors pass out), then a Bool.
[[nodiscard]] py::PyResult math_isfinite(const py::PyValue& x);
// math.exp(x): a Float; Overflow when the result is too large.
[[nodiscard]] py::PyResult math_exp(const py::PyValue& x);
// format(x, ".12g").
[[nodiscard]] py::PyResult format_12g(const py::PyValue& x);

}  // namespace cmb::svc
