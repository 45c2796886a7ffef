// Numeric routines the bodies share: bisection over a callable, the FRAP half-time equation,
// the least-squares line, the mean, and the Michaelis-Menten fit helpers. Each is written once,
// as a template over the number type, in the order of its formula: with Val every operation is
// the runtime's (results fixed to the last bit, steps drawn from the thread's budget, errors as
// Python raises them); with Real the same operations run on plain doubles (real.hpp). The entry
// points take the Real path when every number is a Float and fall back to runtime values when
// it declines.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/runtime/value.hpp"
#include "model/core/checks.hpp"
#include "model/core/real.hpp"
#include "model/core/value_expr.hpp"

namespace cmb {

// --- The runtime-value side of what the templates ask of a number ----------------------------

inline bool failed(const Val& x) { return !x.ok(); }
bool is_zero(const Val& x);                     // x == 0, with the Int 0 (never fails)
bool same_number(const Val& a, const Val& b);   // a == b (never fails)
Val math_exp(const Val& x);                     // math.exp(x)

// The count of a sequence for a loop: len(x) through the runtime's integer conversion.
py::Expected<std::int64_t> count_of(const py::PyValue& x);

// A value computed before and kept, charged again with the steps its computation took, as if
// it were computed anew (the computation cannot fail the second time but on the budget).
inline Val charged_again(const Val& x, std::uint64_t steps) {
  if (!py::take_steps(steps)) return py::work_limit();
  return x;
}
inline Real charged_again(Real x, std::uint64_t steps) {
  t_real_tally.steps += steps;
  return x;
}
// A value that depends on no input, computed on a thread's first call and kept: every later
// call is charged the steps of the computation, as if it ran again. A failure is not kept.
template <class F>
Val computed_once(F&& compute) {
  thread_local std::optional<std::pair<py::PyValue, std::uint64_t>> kept;
  if (kept) return charged_again(Val(kept->first), kept->second);
  const std::uint64_t before = py::step_budget().steps;
  Val v = compute();
  if (v.ok()) kept.emplace(v.value(), py::step_budget().steps - before);
  return v;
}

// The steps counted so far on the path of the number kind Num.
template <class Num>
std::uint64_t steps_so_far() {
  if constexpr (std::is_same_v<Num, Real>) {
    return t_real_tally.steps;
  } else {
    return py::step_budget().steps;
  }
}

// --- Bisection --------------------------------------------------------------------------------

// The bisection itself, for one number kind; f takes and gives a Num.
template <class Num, class F>
Num bisect(const F& f, Num lo, Num hi, const py::PyValue& n) {
  Num flo = f(lo);
  if (failed(flo)) return flo;
  const Num fhi = f(hi);
  if (failed(fhi)) return fhi;
  if (is_zero(flo)) return lo;
  if (is_zero(fhi)) return hi;
  OV_LET(lo_positive, truth(Num(0) < flo));
  OV_LET(hi_positive, truth(Num(0) < fhi));
  OV_TRY(require(lo_positive != hi_positive, "no root in the interval"));
  OV_LET(count, py::require_int(n));
  for (std::int64_t k = 0; k < count; ++k) {
    Num mid = 0.5 * (lo + hi);
    if (failed(mid)) return mid;
    if (same_number(mid, lo) || same_number(mid, hi)) break;
    Num fm = f(mid);
    if (failed(fm)) return fm;
    if (is_zero(fm)) return mid;
    OV_LET(fm_positive, truth(Num(0) < fm));
    OV_LET(flo_positive, truth(Num(0) < flo));
    if (fm_positive == flo_positive) {
      lo = std::move(mid);
      flo = std::move(fm);
    } else {
      hi = std::move(mid);
    }
  }
  return 0.5 * (lo + hi);
}

// A root of f between lo and hi (opposite signs), at most n halvings: lo or hi themselves when
// f is zero there, a midpoint where f is zero, or the midpoint of the last bracket;
// "no root in the interval" when the signs agree. f is a C++ callable taking and giving a Val,
// and, when it can, a Real too: then Float bounds take the plain path.
template <class F>
Val bisect_root(const F& f, const Val& lo, const Val& hi, const Val& n) {
  if (failed(lo)) return lo;
  if (failed(hi)) return hi;
  if (failed(n)) return n;
  if constexpr (std::is_invocable_r_v<Real, const F&, Real>) {
    if (lo.value().is_float() && hi.value().is_float()) {
      const Real a = lo.value().float_value();
      const Real b = hi.value().float_value();
      if (auto r = run_real([&] { return bisect<Real>(f, a, b, n.value()); })) return std::move(*r);
    }
  }
  return bisect<Val>(f, lo, hi, n.value());
}
// The same over a callable runtime value (a Function; anything else fails at the first call).
[[nodiscard]] py::PyResult bisect_root(const py::PyValue& f, const py::PyValue& lo,
                                       const py::PyValue& hi, const py::PyValue& n);

// --- FRAP -------------------------------------------------------------------------------------

// e^(-z) (I0(z) + I1(z)) - 0.5, the Bessel functions summed as series.
struct FrapHalfTimeEquation {
  template <class Num>
  static Num of(const Num& z) {
    Num t0 = 1.0;
    Num t1 = z / 2.0;
    if (failed(t1)) return t1;
    Num s0 = t0;
    Num s1 = t1;
    Num k = 0;
    while (true) {
      k += 1;
      t0 = t0 * (power(z / 2.0, 2) / (k * k));
      t1 = t1 * (power(z / 2.0, 2) / (k * (k + 1)));
      s0 += t0;
      s1 += t1;
      if (failed(s0)) return s0;
      if (failed(s1)) return s1;
      OV_LET(converged, truth(t0 < 1e-18 * s0));
      if (converged) {
        OV_LET(also_t1, truth(t1 < 1e-18 * s1));
        converged = also_t1;
      }
      if (converged) break;
      OV_LET(too_many, truth(Num(500) < k));
      if (too_many) break;
    }
    return math_exp(-z) * (s0 + s1) - 0.5;
  }
  Real operator()(Real z) const { return of(z); }
  Val operator()(const Val& z) const;
  [[nodiscard]] py::PyResult operator()(const py::PyValue& z) const { return (*this)(Val(z)).result(); }
};
inline constexpr FrapHalfTimeEquation frap_half_time_equation{};

// A Function value whose call runs frap_half_time_equation on its first argument (None if none).
py::PyValue frap_closure();

// --- Means and lines --------------------------------------------------------------------------

// The arithmetic mean as a Float; ZeroDivision when empty.
[[nodiscard]] py::PyResult mean_of(const py::PyValue& values);
// (slope, intercept, r2) of the least-squares line through (x[i], y[i]).
[[nodiscard]] py::PyResult fit_line(const py::PyValue& x, const py::PyValue& y);

// --- Exact sums -------------------------------------------------------------------------------

// x added to a list of non-overlapping partials whose exact sum it keeps (Shewchuk's, as math.fsum).
void add_exactly(std::vector<double>& partials, double x);
// The sum of such partials within a unit in the last place of their exact sum: added from the
// largest down until an addition is inexact. 0.0 for none.
double sum_of_partials(const std::vector<double>& partials);

// A sequence of runtime values read by position, for the templates.
struct ValSeq {
  Val seq;
  Val operator[](std::int64_t i) const { return seq[i]; }
};

}  // namespace cmb
