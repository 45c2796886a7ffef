// The enzyme-kinetics topic's least-squares fit of the Michaelis-Menten curve: the sums that give
// the best Vmax for a trial Km, and the sign of the residual's slope in Km that brackets the best
// Km. Templates over the number type, as the shared routines in numeric.hpp are.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/runtime/value.hpp"
#include "model/core/numeric.hpp"

namespace cmb {

// For a trial Km: A = sum v_i x_i and B = sum x_i^2, x_i = S_i / (Km + S_i), over n points.
template <class Num, class Seq>
std::pair<Num, Num> mm_fit_sums(const Seq& S, const Seq& v, const Num& Km, std::int64_t n) {
  Num A = 0.0;
  Num B = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    const Num x = S[i] / (Km + S[i]);
    if (failed(x)) return {x, x};
    A += v[i] * x;
    B += x * x;
    if (failed(A)) return {A, A};
    if (failed(B)) return {B, B};
  }
  return {A, B};
}

// For a trial Km, the numerator of d(rss)/dKm at the best Vmax, so its sign is the slope's:
// -A (2 C B - A D), with C = sum v_i x_i' and D = sum 2 x_i x_i', x_i' = -S_i / (Km + S_i)^2.
template <class Num, class Seq>
Num rss_slope_numerator(const Seq& S, const Seq& v, const Num& Km, std::int64_t n) {
  Num A = 0.0;
  Num B = 0.0;
  Num C = 0.0;
  Num D = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    const Num x = S[i] / (Km + S[i]);
    if (failed(x)) return x;
    const Num dx = (-S[i]) / power(Km + S[i], 2);
    if (failed(dx)) return dx;
    A += v[i] * x;
    B += x * x;
    C += v[i] * dx;
    D += (2.0 * x) * dx;
    for (const Num* sum : {&A, &B, &C, &D}) {
      if (failed(*sum)) return *sum;
    }
  }
  return (-A) * ((2.0 * C) * B - A * D);
}

// The entry points on runtime values: S, v (v at least as long as S) and a trial Km.
[[nodiscard]] py::PyResult mm_fit_sums(const py::PyValue& S, const py::PyValue& v, const py::PyValue& Km);
// mm_fit_objective is rss_slope_numerator.
[[nodiscard]] py::PyResult mm_fit_objective(const py::PyValue& S, const py::PyValue& v, const py::PyValue& Km);
// A Function value holding S and v whose call is mm_fit_objective(S, v, Km).
py::PyValue mm_objective_closure(const py::PyValue& S, const py::PyValue& v);

}  // namespace cmb
