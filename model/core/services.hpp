// The few runtime services the model core needs beyond the runtime's public surface, in one
// place: the math functions "isfinite" and "exp" and format(x, ".12g").
#pragma once

#include "engine/runtime/value.hpp"

namespace cmb::svc {

// math.isfinite(x): x converted by to_float (its errors pass out), then a Bool.
[[nodiscard]] py::PyResult math_isfinite(const py::PyValue& x);
// math.exp(x): a Float; Overflow when the result is infinite for a finite argument.
[[nodiscard]] py::PyResult math_exp(const py::PyValue& x);
// format(x, ".12g") for a finite number.
[[nodiscard]] py::PyResult format_12g(const py::PyValue& x);

}  // namespace cmb::svc
