#include "model/core/services.hpp"

#include <cmath>

#include "engine/base/num_text.hpp"

namespace cmb::svc {

using py::PyResult;
using py::PyValue;

PyResult math_isfinite(const PyValue& x) {
  auto f = py::to_float(x);
  if (!f) return py::fail(std::move(f.error()));
  return PyValue::boolean(std::isfinite(*f));
}

PyResult math_exp(const PyValue& x) {
  auto f = py::to_float(x);
  if (!f) return py::fail(std::move(f.error()));
  const double r = std::exp(*f);
  if (std::isinf(r) && std::isfinite(*f)) return py::overflow_error();
  return PyValue::from_float(r);
}

PyResult format_12g(const PyValue& x) {
  auto f = py::to_float(x);
  if (!f) return py::fail(std::move(f.error()));
  return py::make_str(num::format_significant(*f, 12));
}

}  // namespace cmb::svc
