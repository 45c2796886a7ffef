// The reversible-inhibition rate shared by the competitive, uncompetitive and noncompetitive
// bodies. The table of modes is const_inhibition_modes (constants.hpp).
#pragma once

#include "engine/runtime/value.hpp"

namespace cmb {

// {"v", "Km_app", "Vmax_app", "percent_inhibition"} rounded to 12 significant digits; mode is
// "competitive", "uncompetitive", or anything else for the noncompetitive formulas.
[[nodiscard]] py::PyResult inhibited_rate(const py::PyValue& Vmax, const py::PyValue& Km,
                                          const py::PyValue& S, const py::PyValue& I,
                                          const py::PyValue& Ki, const py::PyValue& mode);

}  // namespace cmb
