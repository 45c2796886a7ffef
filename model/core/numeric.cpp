// Bisection, the FRAP equation, line fit, mean and the Michaelis-Menten fit helpers.
#include "model/core/numeric.hpp"

#include <vector>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/subscript.hpp"
#include "model/core/checks.hpp"
#include "model/core/services.hpp"
#include "model/core/value_expr.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

namespace {

PyValue first_arg(std::span<const PyValue> args) { return args.empty() ? PyValue::none() : args[0]; }

bool is_zero(const PyValue& v) { return py::value_eq(v, PyValue::from_int(0)); }

}  // namespace

PyResult bisect_root(const PyValue& f, const PyValue& lo_in, const PyValue& hi_in, const PyValue& n) {
  PyValue lo = lo_in;
  PyValue hi = hi_in;
  OV_LET(flo_v, py::call_function(f, lo));
  OV_LET(fhi, py::call_function(f, hi));
  PyValue flo = std::move(flo_v);
  if (is_zero(flo)) return lo;
  if (is_zero(fhi)) return hi;
  const PyValue zero = PyValue::from_int(0);
  OV_LET(lo_positive, py::op_lt(zero, flo));
  OV_LET(hi_positive, py::op_lt(zero, fhi));
  OV_TRY(require(lo_positive != hi_positive, "no root in the interval"));
  OV_LET(count, py::require_int(n));
  for (std::int64_t k = 0; k < count; ++k) {
    OV_LET(mid, 0.5 * (Val(lo) + hi));
    if (py::value_eq(mid, lo) || py::value_eq(mid, hi)) break;
    OV_LET(fm, py::call_function(f, mid));
    if (is_zero(fm)) return mid;
    OV_LET(fm_positive, py::op_lt(zero, fm));
    OV_LET(flo_positive, py::op_lt(zero, flo));
    if (fm_positive == flo_positive) {
      lo = std::move(mid);
      flo = std::move(fm);
    } else {
      hi = std::move(mid);
    }
  }
  return (0.5 * (Val(lo) + hi)).result();
}

PyResult frap_half_time_equation(const PyValue& z) {
  PyValue t0 = PyValue::from_float(1.0);
  OV_LET(t1_v, Val(z) / 2.0);
  PyValue t1 = std::move(t1_v);
  PyValue s0 = t0;
  PyValue s1 = t1;
  PyValue k = PyValue::from_int(0);
  while (true) {
    OV_LET(k_next, py::op_iadd(k, PyValue::from_int(1)));
    k = std::move(k_next);
    OV_LET(t0_next, t0 * (power(Val(z) / 2.0, 2) / (Val(k) * k)));
    t0 = std::move(t0_next);
    OV_LET(t1_next, t1 * (power(Val(z) / 2.0, 2) / (Val(k) * (Val(k) + 1))));
    t1 = std::move(t1_next);
    OV_LET(s0_next, py::op_iadd(s0, t0));
    s0 = std::move(s0_next);
    OV_LET(s1_next, py::op_iadd(s1, t1));
    s1 = std::move(s1_next);
    // t0 < 1e-18 * s0 and t1 < 1e-18 * s1, or else 500 < k.
    OV_LET(small0, Val(t0) < 1e-18 * Val(s0));
    bool converged = false;
    if (py::truthy(small0)) {
      OV_LET(small1, Val(t1) < 1e-18 * Val(s1));
      converged = py::truthy(small1);
    }
    if (converged) break;
    OV_LET(too_many, Val(500) < k);
    if (py::truthy(too_many)) break;
  }
  OV_LET(neg_z, py::op_neg(z));
  OV_LET(e, svc::math_exp(neg_z));
  return (Val(e) * (Val(s0) + s1) - 0.5).result();
}

PyValue frap_closure() {
  return py::make_function([](std::span<const PyValue> args) {
    return frap_half_time_equation(first_arg(args));
  });
}

PyResult mean_of(const PyValue& values) {
  PyValue total = PyValue::from_float(0.0);
  if (values.is_list()) {
    py::ListBox& list = values.list();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      PyValue element;
      {
        py::ReadBorrow borrow(list.borrow);
        element = list.items[i];
      }
      OV_LET(sum, py::op_iadd(total, element));
      total = std::move(sum);
    }
  } else {
    OV_LET(items, py::iterate_values(values));
    for (const PyValue& element : items) {
      OV_LET(sum, py::op_iadd(total, element));
      total = std::move(sum);
    }
  }
  OV_LET(n, py::builtin_len(values));
  return py::op_truediv(total, n);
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

}  // namespace

PyResult fit_line(const PyValue& x, const PyValue& y) {
  OV_LET(n_value, py::builtin_len(x));
  OV_LET(mx, mean_of(x));
  OV_LET(my, mean_of(y));
  PyValue sxx = PyValue::from_float(0.0);
  PyValue sxy = PyValue::from_float(0.0);
  PyValue syy = PyValue::from_float(0.0);
  OV_LET(n, py::require_int(n_value));
  for (std::int64_t i = 0; i < n; ++i) {
    OV_LET(dx, item(x, i) - mx);
    OV_LET(dy, item(y, i) - my);
    OV_LET(sxx_next, Val(sxx) + Val(dx) * dx);
    sxx = std::move(sxx_next);
    OV_LET(sxy_next, Val(sxy) + Val(dx) * dy);
    sxy = std::move(sxy_next);
    OV_LET(syy_next, Val(syy) + Val(dy) * dy);
    syy = std::move(syy_next);
  }
  OV_LET(spread, py::op_lt(PyValue::from_int(0), sxx));
  // Equal x values whose mean is not exact leave a sum of squares of rounding noise, which
  // would give a slope made of noise instead of this refusal.
  OV_TRY(require(spread && !all_items_equal(x), "the x values must not all be equal"));
  OV_LET(slope, Val(sxy) / sxx);
  OV_LET(intercept, Val(my) - Val(slope) * mx);
  Val r2 = 1.0;
  if (!is_zero(syy)) r2 = (Val(sxy) * sxy) / (Val(sxx) * syy);
  return tuple_of({slope, intercept, r2}).result();
}

namespace {

// x = S[i] / (Km + S[i]), S[i] read once for each use.
Val shape_at(const PyValue& S, std::int64_t i, const PyValue& Km) {
  Val numerator = item(S, i);
  return numerator / (Val(Km) + item(S, i));
}

py::Expected<std::int64_t> count_of(const PyValue& S) {
  PyResult n = py::builtin_len(S);
  if (!n) return py::fail(std::move(n.error()));
  return py::require_int(*n);
}

}  // namespace

PyResult mm_fit_sums(const PyValue& S, const PyValue& v, const PyValue& Km) {
  PyValue A = PyValue::from_float(0.0);
  PyValue B = PyValue::from_float(0.0);
  OV_LET(n, count_of(S));
  for (std::int64_t i = 0; i < n; ++i) {
    OV_LET(x, shape_at(S, i, Km));
    OV_LET(a_next, Val(A) + item(v, i) * x);
    A = std::move(a_next);
    OV_LET(b_next, Val(B) + Val(x) * x);
    B = std::move(b_next);
  }
  return py::make_tuple({A, B});
}

PyResult mm_fit_objective(const PyValue& S, const PyValue& v, const PyValue& Km) {
  PyValue A = PyValue::from_float(0.0);
  PyValue B = PyValue::from_float(0.0);
  PyValue C = PyValue::from_float(0.0);
  PyValue D = PyValue::from_float(0.0);
  OV_LET(n, count_of(S));
  for (std::int64_t i = 0; i < n; ++i) {
    OV_LET(x, shape_at(S, i, Km));
    OV_LET(neg_s, -item(S, i));
    OV_LET(dx, Val(neg_s) / power(Val(Km) + item(S, i), 2));
    OV_LET(a_next, Val(A) + item(v, i) * x);
    A = std::move(a_next);
    OV_LET(b_next, Val(B) + Val(x) * x);
    B = std::move(b_next);
    OV_LET(c_next, Val(C) + item(v, i) * dx);
    C = std::move(c_next);
    OV_LET(d_next, Val(D) + (2.0 * Val(x)) * dx);
    D = std::move(d_next);
  }
  return ((-Val(A)) * ((2.0 * Val(C)) * B - Val(A) * D)).result();
}

PyValue mm_objective_closure(const PyValue& S, const PyValue& v) {
  return py::make_function([S, v](std::span<const PyValue> args) {
    return mm_fit_objective(S, v, first_arg(args));
  });
}

}  // namespace cmb
