// Plain doubles for the hot loops of the bodies. The numeric routines are written once, as
// templates over the number type: with Val they run on runtime values; with Real, when every
// input is a Float, they run the same operations in the same order on doubles, which give the
// runtime's Float results bit for bit.
//
// A Real operation counts the step the runtime's operator would count, and where the runtime
// would fail (a division by zero, a power out of range) it declines instead. run_real() then
// either charges the counted steps at once (take_steps stops at the same step past the limit as
// the operations one by one would) or, after a decline, charges nothing, so that the caller can
// run the runtime values' way from the start and meet the failure where Python meets it.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/runtime/budget.hpp"
#include "engine/runtime/errors.hpp"
#include "engine/runtime/float_pow.hpp"
#include "engine/runtime/value.hpp"

namespace cmb {

// The tally of the Real operations of one run_real() on this thread.
struct RealTally {
  std::uint64_t steps = 0;
  bool declined = false;
};
inline constinit thread_local RealTally t_real_tally;

class Real {
 public:
  constexpr Real(double v) : v_(v) {}
  // Small integers (counters, the literal 0 of a comparison) are exact in a double.
  constexpr Real(int i) : v_(i) {}
  // Where a shared routine would fail (a refusal, a conversion), the plain path declines.
  Real(const py::Fail&) : v_(std::nan("")) { decline(); }

  constexpr double value() const { return v_; }

  static void count() { ++t_real_tally.steps; }
  static void decline() { t_real_tally.declined = true; }

  friend Real operator+(Real a, Real b) {
    count();
    return a.v_ + b.v_;
  }
  friend Real operator-(Real a, Real b) {
    count();
    return a.v_ - b.v_;
  }
  friend Real operator*(Real a, Real b) {
    count();
    return a.v_ * b.v_;
  }
  friend Real operator/(Real a, Real b) {
    count();
    if (b.v_ == 0.0) [[unlikely]] decline();
    return a.v_ / b.v_;
  }
  friend Real operator-(Real a) { return -a.v_; }  // negation counts no step
  Real& operator+=(Real b) { return *this = *this + b; }
  Real& operator-=(Real b) { return *this = *this - b; }
  Real& operator*=(Real b) { return *this = *this * b; }
  Real& operator/=(Real b) { return *this = *this / b; }

  // Comparisons count one step and answer at once.
  friend bool operator<(Real a, Real b) {
    count();
    return a.v_ < b.v_;
  }
  friend bool operator<=(Real a, Real b) {
    count();
    return a.v_ <= b.v_;
  }
  friend bool operator>(Real a, Real b) { return b < a; }
  friend bool operator>=(Real a, Real b) { return b <= a; }

 private:
  double v_;
};

// x ** y with the runtime's Float rules (no step). Kept inline: the fits square inside their
// innermost loops, and a call there spills the running sums.
[[gnu::always_inline]] inline Real power(Real x, Real y) {
  double r = 0.0;
  if (py::float_power_value(x.value(), y.value(), r) != py::FloatPower::Value) Real::decline();
  return r;
}

// math.exp(x).
inline Real math_exp(Real x) {
  const double r = std::exp(x.value());
  if (std::isfinite(x.value()) && !std::isfinite(r)) Real::decline();
  return r;
}

// What the shared routines ask of a number, for both kinds.
inline bool failed(Real) { return false; }
inline bool is_zero(Real x) { return x.value() == 0.0; }
inline bool same_number(Real a, Real b) { return a.value() == b.value(); }
inline py::Expected<bool> truth(bool b) { return b; }

// The elements of a List or Tuple of Floats, read by position as Reals.
class RealSeq {
 public:
  explicit RealSeq(std::vector<double> xs) : xs_(std::move(xs)) {}
  Real operator[](std::int64_t i) const { return xs_[static_cast<std::size_t>(i)]; }
  std::int64_t size() const { return static_cast<std::int64_t>(xs_.size()); }
  std::span<const double> values() const { return xs_; }

 private:
  std::vector<double> xs_;
};

// The doubles of a List or Tuple whose every element is a Float; nothing otherwise.
std::optional<RealSeq> real_items(const py::PyValue& seq);

// f() on plain doubles: its value as a Float after charging the counted steps (a spent budget
// fails with "work limit"), or nothing after a decline, with no step charged. Not nested.
template <class F>
std::optional<py::PyResult> run_real(F&& f) {
  t_real_tally = {};
  const Real r = f();
  const RealTally tally = t_real_tally;
  t_real_tally = {};
  if (tally.declined) return std::nullopt;
  if (!py::take_steps(tally.steps)) return py::PyResult(py::work_limit());
  return py::PyResult(py::PyValue::from_float(r.value()));
}

}  // namespace cmb
