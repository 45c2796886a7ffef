// The entry points of the shared numeric routines on runtime values: each tries the plain
// double path first when its numbers are Floats, and otherwise runs on Val.
#include "model/core/numeric.hpp"

#include <cmath>
#include <vector>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/subscript.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

bool is_zero(const Val& x) { return py::value_eq(x.value(), PyValue::from_int(0)); }
bool same_number(const Val& a, const Val& b) { return py::value_eq(a.value(), b.value()); }
Val math_exp(const Val& x) { return math("exp", x); }

void add_exactly(std::vector<double>& partials, double x) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < partials.size(); ++k) {
    double y = partials[k];
    if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
    const double hi = x + y;
    const double lo = y - (hi - x);
    if (lo != 0.0) partials[kept++] = lo;
    x = hi;
  }
  partials.resize(kept);
  partials.push_back(x);
}

double sum_of_partials(const std::vector<double>& partials) {
  if (partials.empty()) return 0.0;
  // Once an addition is inexact the rest lies below its last bit.
  double total = partials.back();
  for (std::size_t k = partials.size() - 1; k-- > 0;) {
    const double before = total;
    total = before + partials[k];
    if (partials[k] - (total - before) != 0.0) break;
  }
  return total;
}

py::Expected<std::int64_t> count_of(const PyValue& x) {
  PyResult n = py::builtin_len(x);
  if (!n) return py::fail(std::move(n.error()));
  return py::require_int(*n);
}

std::optional<RealSeq> real_items(const PyValue& seq) {
  if (!seq.is_list() && !seq.is_tuple()) return std::nullopt;
  const std::vector<PyValue>& items = seq.is_list() ? seq.list().items : seq.tuple().items;
  std::vector<double> xs;
  xs.reserve(items.size());
  for (const PyValue& x : items) {
    if (!x.is_float()) return std::nullopt;
    xs.push_back(x.float_value());
  }
  return RealSeq(std::move(xs));
}

namespace {

PyValue first_arg(std::span<const PyValue> args) { return args.empty() ? PyValue::none() : args[0]; }

}  // namespace

PyResult bisect_root(const PyValue& f, const PyValue& lo, const PyValue& hi, const PyValue& n) {
  const auto call_f = [&f](const Val& x) { return call(f, x); };
  return bisect_root(call_f, lo, hi, n).result();
}

Val FrapHalfTimeEquation::operator()(const Val& z) const {
  if (z.ok() && z.value().is_float()) {
    const Real x = z.value().float_value();
    if (auto r = run_real([&] { return of(x); })) return std::move(*r);
  }
  return of(z);
}

PyValue frap_closure() {
  return py::make_function([](std::span<const PyValue> args) { return frap_half_time_equation(first_arg(args)); });
}

PyResult mean_of(const PyValue& values) {
  Val total = 0.0;
  if (values.is_list()) {
    // Walked by position over the current elements, each read under a shared borrow.
    py::ListBox& list = values.list();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      PyValue element;
      {
        py::ReadBorrow borrow(list.borrow);
        element = list.items[i];
      }
      total += element;
      if (failed(total)) return total.result();
    }
  } else {
    OV_LET(items, py::iterate_values(values));
    for (const PyValue& element : items) {
      total += element;
      if (failed(total)) return total.result();
    }
  }
  return (total / len_(values)).result();
}

namespace {

// Whether every element of a List or Tuple equals the first (by value, counting no steps).
bool all_items_equal(const PyValue& values) {
  if (!values.is_list() && !values.is_tuple()) return false;
  const auto& items = values.is_list() ? values.list().items : values.tuple().items;
  for (const PyValue& v : items) {
    if (!py::value_eq(v, items.front())) return false;
  }
  return true;
}

// The sums of squares and products about the means of a line fit; a failure stands in xx.
template <class Num>
struct LineSums {
  Num xx = 0.0;
  Num xy = 0.0;
  Num yy = 0.0;
};

template <class Num, class Seq>
LineSums<Num> line_sums(const Seq& x, const Seq& y, std::int64_t n, const Num& mx, const Num& my) {
  LineSums<Num> s;
  for (std::int64_t i = 0; i < n; ++i) {
    const Num dx = x[i] - mx;
    if (failed(dx)) return {dx};
    const Num dy = y[i] - my;
    if (failed(dy)) return {dy};
    s.xx = s.xx + dx * dx;
    s.xy = s.xy + dx * dy;
    s.yy = s.yy + dy * dy;
    for (const Num* sum : {&s.xx, &s.xy, &s.yy}) {
      if (failed(*sum)) return {*sum};
    }
  }
  return s;
}

}  // namespace

PyResult fit_line(const PyValue& x_in, const PyValue& y_in) {
  const Val x = x_in;
  const Val y = y_in;
  OV_LET(n, count_of(x_in));
  const Val mx = mean_of(x_in);
  if (failed(mx)) return mx.result();
  const Val my = mean_of(y_in);
  if (failed(my)) return my.result();
  Val sxx = 0.0;
  Val sxy = 0.0;
  Val syy = 0.0;
  bool summed = false;
  if (mx.value().is_float() && my.value().is_float()) {
    if (auto xs = real_items(x_in), ys = real_items(y_in); xs && ys && xs->size() >= n && ys->size() >= n) {
      LineSums<Real> sums;
      if (auto r = run_real([&] {
            sums = line_sums(*xs, *ys, n, Real(mx.value().float_value()), Real(my.value().float_value()));
            return sums.xx;
          })) {
        if (!*r) return std::move(*r);  // the budget ran out
        sxx = sums.xx.value();
        sxy = sums.xy.value();
        syy = sums.yy.value();
        summed = true;
      }
    }
  }
  if (!summed) {
    const LineSums<Val> sums = line_sums(ValSeq{x}, ValSeq{y}, n, mx, my);
    if (failed(sums.xx)) return sums.xx.result();
    sxx = sums.xx;
    sxy = sums.xy;
    syy = sums.yy;
  }
  OV_LET(spread, truth(0 < sxx));
  // Equal x values whose mean is not exact leave a sum of squares of rounding noise, which
  // would give a slope made of noise instead of this refusal.
  OV_TRY(require(spread && !all_items_equal(x_in), "the x values must not all be equal"));
  const Val slope = sxy / sxx;
  const Val intercept = my - slope * mx;
  const Val r2 = is_zero(syy) ? Val(1.0) : sxy * sxy / (sxx * syy);
  return tuple_of({slope, intercept, r2}).result();
}

}  // namespace cmb
