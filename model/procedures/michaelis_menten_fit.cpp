/*
 * Computes the Michaelis-Menten fit sums and slope numerator on runtime values. When Km is a float
 * and S and v read as reals with v at least n long, it takes a fast real path, and otherwise the
 * generic value path.
 */
#include "model/procedures/michaelis_menten_fit.hpp"

#include <span>

namespace cmb {

using py::PyResult;
using py::PyValue;

PyResult mm_fit_sums(const PyValue& S, const PyValue& v, const PyValue& Km) {
  OV_LET(n, count_of(S));
  if (Km.is_float()) {
    if (auto s = real_items(S), w = real_items(v); s && w && w->size() >= n) {
      std::pair<Real, Real> sums{0.0, 0.0};
      auto A = run_real([&] {
        // run_real's lambda returns only A, so B leaves through the captured sums pair.
        sums = mm_fit_sums(*s, *w, Real(Km.float_value()), n);
        return sums.first;
      });
      if (A) {
        if (!*A) return std::move(*A);  // the budget ran out
        return py::make_tuple({PyValue::from_float(sums.first.value()), PyValue::from_float(sums.second.value())});
      }
    }
  }
  // Reached also when run_real gives no result.
  const auto [A, B] = mm_fit_sums(ValSeq{S}, ValSeq{v}, Val(Km), n);
  return tuple_of({A, B}).result();
}

PyResult mm_fit_objective(const PyValue& S, const PyValue& v, const PyValue& Km) {
  OV_LET(n, count_of(S));
  if (Km.is_float()) {
    if (auto s = real_items(S), w = real_items(v); s && w && w->size() >= n) {
      if (auto r = run_real([&] { return rss_slope_numerator(*s, *w, Real(Km.float_value()), n); })) return std::move(*r);
    }
  }
  return rss_slope_numerator(ValSeq{S}, ValSeq{v}, Val(Km), n).result();
}

PyValue mm_objective_closure(const PyValue& S, const PyValue& v) {
  return py::make_function([S, v](std::span<const PyValue> args) {
    // A call with no argument passes None as Km, which takes the generic path.
    return mm_fit_objective(S, v, args.empty() ? PyValue::none() : args[0]);
  });
}

}  // namespace cmb
