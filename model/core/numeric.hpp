// Numeric routines the bodies share: bisection over a callable value, the FRAP half-time
// equation, the least-squares line, the mean, and the Michaelis-Menten fit helpers. Every
// operation goes through the runtime's operators in the order of the formulas, so results are
// fixed to the last bit and draw on the thread's step budget.
#pragma once

#include "engine/runtime/value.hpp"

namespace cmb {

// A root of f between lo and hi (opposite signs), at most n halvings: lo or hi themselves when
// f is zero there, a midpoint where f is zero, or the midpoint of the last bracket.
// "no root in the interval" when the signs agree.
[[nodiscard]] py::PyResult bisect_root(const py::PyValue& f, const py::PyValue& lo,
                                       const py::PyValue& hi, const py::PyValue& n);
// e^(-z) (I0(z) + I1(z)) - 0.5, the Bessel functions summed as series.
[[nodiscard]] py::PyResult frap_half_time_equation(const py::PyValue& z);
// A Function value whose call runs frap_half_time_equation on its first argument (None if none).
py::PyValue frap_closure();
// (slope, intercept, r2) of the least-squares line through (x[i], y[i]).
[[nodiscard]] py::PyResult fit_line(const py::PyValue& x, const py::PyValue& y);
// The arithmetic mean as a Float; ZeroDivision when empty.
[[nodiscard]] py::PyResult mean_of(const py::PyValue& values);

// For a trial Km: (A, B) with A = sum v_i x_i, B = sum x_i^2, x_i = S_i / (Km + S_i).
[[nodiscard]] py::PyResult mm_fit_sums(const py::PyValue& S, const py::PyValue& v, const py::PyValue& Km);
// A value with the sign of d(rss)/dKm at the best Vmax: -A (2 C B - A D).
[[nodiscard]] py::PyResult mm_fit_objective(const py::PyValue& S, const py::PyValue& v, const py::PyValue& Km);
// A Function value holding S and v whose call is mm_fit_objective(S, v, Km).
py::PyValue mm_objective_closure(const py::PyValue& S, const py::PyValue& v);

}  // namespace cmb
