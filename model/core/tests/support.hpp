// Small helpers of the model core's tests.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/runtime.hpp"

namespace cmb::test {

inline py::PyValue F(double x) { return py::PyValue::from_float(x); }
inline py::PyValue I(std::int64_t x) { return py::PyValue::from_int(x); }
inline py::PyValue S(const char* s) { return py::make_str(std::string_view(s)); }
inline py::PyValue B(bool b) { return py::PyValue::boolean(b); }
inline py::PyValue L(std::vector<py::PyValue> items) { return py::make_list(std::move(items)); }
inline py::PyValue T(std::vector<py::PyValue> items) { return py::make_tuple(std::move(items)); }
// Builds a list of floats from plain doubles, the usual input form for the list-taking routines.
inline py::PyValue Fs(std::vector<double> xs) { return py::make_float_list(xs); }

// Folds success and failure into one string, so errors such as the work-limit stop can be compared
// with EXPECT_EQ like values.
inline std::string repr(const py::PyResult& r) {
  return r ? py::value_repr(*r) : "error " + r.error().debug_text();
}
inline std::string refusal(const py::PyResult& r) {
  if (r) return "no refusal: " + py::value_repr(*r);
  // Only a Value error counts as a refusal. Anything else comes back prefixed, so it cannot match
  // an expected sentence and the failure shows what happened instead.
  if (r.error().kind != py::PyErrorKind::Value) return "not a refusal: " + r.error().debug_text();
  return r.error().message;
}

}  // namespace cmb::test
