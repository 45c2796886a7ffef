// Procedures of the topic enzyme kinetics: the bodies and the table of their rows.
// Michaelis-Menten rates, the two fits of Km and Vmax, inhibition, temperature dependence and
// assay activity. Concentrations arrive in mol/m^3 (numerically mM), rates in mol/(m^3*s); the
// fits take plain numbers in any one unit and answer in those units.
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/core/topics.hpp"
#include "model/procedures/michaelis_menten_fit.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

PyValue text(std::string_view s) { return py::make_str(s); }

// min(x) == max(x): every element equal (the caller has checked that each is a number).
py::Expected<bool> all_equal(const PyValue& x) {
  Val same = eq(min_of(x), max_of(x));
  return truth(same);
}

// For each element x in order: is_finite_number(x) and 0 < x, else the sentence.
PyResult require_each_positive(const PyValue& values, std::string_view sentence) {
  OV_LET(n, count_of(values));
  for (std::int64_t i = 0; i < n; ++i) {
    OV_LET(x, item(values, i));
    OV_LET(finite, is_finite_number(x));
    Val ok = py::truthy(finite) ? (Val(0) < x) : Val(finite);
    OV_TRY(require(ok, sentence));
  }
  return PyValue::none();
}

// The data tests of both fits: len(S) == len(v) and 3 <= len(S), then all of S, then all of v.
PyResult check_rate_data(const PyValue& S, const PyValue& v) {
  Val lengths_equal = eq(len_(S), len_(v));
  OV_LET(equal, truth(lengths_equal));
  Val enough = equal ? (Val(3) <= len_(S)) : lengths_equal;
  OV_TRY(require(enough, "give at least 3 substrate concentrations with one rate each"));
  OV_TRY(require_each_positive(S, "substrate concentrations must be positive"));
  OV_TRY(require_each_positive(v, "rates must be positive"));
  return PyValue::none();
}

// ---------------------------------------------------------------- Michaelis-Menten

PyResult cmb_michaelis_menten_rate_body(PyValue Vmax, PyValue Km, PyValue S) {
  OV_TRY(check_positive("Vmax and Km", {Vmax, Km}));
  OV_TRY(check_nonnegative("the substrate concentration S", {S}));
  const Val v = Vmax * S / (Km + S);
  return round_outputs(dict_of({
      {"v", v},
      {"v_uM_min", v * 1000.0 * const_seconds_per_minute()},
      {"fraction", S / (Km + S)},
  }));
}

PyResult cmb_substrate_for_fraction_of_vmax_body(PyValue Km, PyValue f) {
  OV_TRY(check_positive("Km", {Km}));
  OV_TRY(check_fraction("the fraction of Vmax f", f, true, true));
  OV_LET(S, (Val(Km) * f) / (1.0 - Val(f)));
  return round_outputs(dict_of({
      {"S", S},
      {"S_uM", Val(S) * 1000.0},
      {"S_over_Km", Val(f) / (1.0 - Val(f))},
  }));
}

PyResult cmb_kcat_catalytic_efficiency_body(PyValue Vmax, PyValue Et, PyValue Km) {
  OV_TRY(check_positive("Vmax, Et and Km", {Vmax, Et, Km}));
  OV_LET(kcat, Val(Vmax) / Et);
  OV_LET(efficiency, Val(kcat) / Km);
  return round_outputs(dict_of({
      {"kcat", kcat},
      {"kcat_per_s", kcat},  // the SI unit of kcat already is 1/s
      {"efficiency", efficiency},
      {"efficiency_per_M_s", Val(efficiency) * 1000.0},
      {"turnover_time", 1.0 / Val(kcat)},
  }));
}

// ---------------------------------------------------------------- fits of Km and Vmax

// Vmax is profiled out: for a trial Km the best Vmax is A/B, so the fit is a search in Km
// alone. A log-spaced scan finds where the slope of the profiled residual turns from negative
// to not negative; bisection refines each such bracket and the lowest residual wins. Written
// once for runtime values and for plain doubles; `found` tells whether any bracket was seen.
// The slope at each trial value is computed once and, where the scan reads it a second time
// (as the start of the next pair), charged again.
// ratio ** (i / 400) for i = 0..400 on doubles, the runtime's Float power of each: a pure
// function of ratio, kept for the last ratio of this thread (the self-check's re-run asks for
// the same one). None where a power would fail.
const std::array<double, 401>* grid_powers(double ratio) {
  struct Kept {
    std::uint64_t ratio_bits = 0;
    bool valid = false;
    std::array<double, 401> powers{};
  };
  thread_local Kept kept;
  const auto bits = std::bit_cast<std::uint64_t>(ratio);
  if (kept.valid && kept.ratio_bits == bits) return &kept.powers;
  kept.valid = false;
  for (int i = 0; i <= 400; ++i) {
    if (py::float_power_value(ratio, static_cast<double>(i) / 400.0, kept.powers[static_cast<std::size_t>(i)]) !=
        py::FloatPower::Value) {
      return nullptr;
    }
  }
  kept.ratio_bits = bits;
  kept.valid = true;
  return &kept.powers;
}

// lo * (hi / lo) ** (i / 400), each operation counted as written.
Val trial_value(const Val& lo, const Val& hi, int i) { return lo * power(hi / lo, Val(i) / 400.0); }
Real trial_value(Real lo, Real hi, int i) {
  const Real ratio = hi / lo;
  const Real exponent = Real(i) / 400.0;
  if (const std::array<double, 401>* powers = grid_powers(ratio.value())) {
    return lo * Real((*powers)[static_cast<std::size_t>(i)]);
  }
  return lo * power(ratio, exponent);
}

template <class Num, class Seq>
Num least_squares_km(const Seq& S, const Seq& v, std::int64_t n, const Num& lo, const Num& hi, bool& found) {
  const auto slope_at = [&](const Num& Km) { return rss_slope_numerator(S, v, Km, n); };
  std::vector<Num> trial;
  trial.reserve(401);
  for (int i = 0; i <= 400; ++i) {
    trial.push_back(trial_value(lo, hi, i));
    if (failed(trial.back())) return trial.back();
  }
  Num best_Km = 0.0;
  Num best_score = 0.0;
  found = false;
  Num f_b = 0.0;
  std::uint64_t f_b_steps = 0;
  for (std::size_t i = 0; i < 400; ++i) {
    const Num f_a = i == 0 ? slope_at(trial[0]) : charged_again(f_b, f_b_steps);
    if (failed(f_a)) return f_a;
    const std::uint64_t before = steps_so_far<Num>();
    f_b = slope_at(trial[i + 1]);
    f_b_steps = steps_so_far<Num>() - before;
    if (failed(f_b)) return f_b;
    OV_LET(falling, truth(f_a < 0));
    if (!falling) continue;
    OV_LET(rising, truth(0 <= f_b));
    if (!rising) continue;
    const Num K = bisect(slope_at, trial[i], trial[i + 1], PyValue::from_int(400));
    if (failed(K)) return K;
    const auto [A, B] = mm_fit_sums(S, v, K, n);
    const Num score = -A * A / B;
    if (failed(score)) return score;
    bool better = !found;
    if (!better) {
      OV_LET(lower, truth(score < best_score));
      better = lower;
    }
    if (better) {
      best_Km = K;
      best_score = score;
      found = true;
    }
  }
  return best_Km;
}

// The Km of least squares, on plain doubles when every number is a Float.
Val least_squares_km(const PyValue& S, const PyValue& v, const Val& lo, const Val& hi, bool& found) {
  OV_LET(n, count_of(S));
  if (lo.ok() && hi.ok() && lo.value().is_float() && hi.value().is_float()) {
    auto s = real_items(S);
    auto w = real_items(v);
    if (s && w && w->size() >= n) {
      const Real a = lo.value().float_value();
      const Real b = hi.value().float_value();
      if (auto r = run_real([&] { return least_squares_km(*s, *w, n, a, b, found); })) return std::move(*r);
    }
  }
  return least_squares_km(ValSeq{S}, ValSeq{v}, n, lo, hi, found);
}

PyResult cmb_michaelis_menten_nonlinear_fit_body(PyValue S_in, PyValue v_in) {
  OV_TRY(check_rate_data(S_in, v_in));
  // With one concentration the residual does not depend on Km, and a scan would only find
  // brackets made by rounding noise.
  OV_LET(flat_S, all_equal(S_in));
  OV_TRY(require(!flat_S, "the substrate concentrations must not all be equal"));

  bool found = false;
  OV_LET(Km, least_squares_km(S_in, v_in, min_of(S_in) * 0.0001, max_of(S_in) * 10000.0, found));
  OV_TRY(require(found, "the data do not define a Michaelis-Menten curve (no interior least-squares minimum)"));

  const ValSeq S{S_in};
  const ValSeq v{v_in};
  OV_LET(n, count_of(S_in));
  OV_LET(sums, mm_fit_sums(S_in, v_in, Km));
  const Val Vmax = Val(sums)[0] / Val(sums)[1];
  const Val vbar = mean_of(v_in);
  Val rss = 0.0;
  Val sst = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    const Val residual = v[i] - Vmax * S[i] / (Km + S[i]);
    rss += residual * residual;
    sst += power(v[i] - vbar, 2);
    if (failed(rss) || failed(sst)) return (failed(rss) ? rss : sst).result();
  }
  return round_outputs(dict_of({
      {"Km", Km},
      {"Vmax", Vmax},
      {"rss", rss},
      {"r2", 1.0 - rss / sst},
  }));
}

// 1 / x for each element of xs, in order.
PyResult reciprocals(const PyValue& xs) {
  OV_LET(n, count_of(xs));
  std::vector<PyValue> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    OV_LET(r, 1.0 / Val(xs)[i]);
    out.push_back(std::move(r));
  }
  return py::make_list(std::move(out));
}

PyResult cmb_lineweaver_burk_fit_body(PyValue S, PyValue v) {
  OV_TRY(check_rate_data(S, v));
  OV_LET(x, reciprocals(S));
  OV_LET(y, reciprocals(v));
  // Reciprocals that are all equal have no spread, but their computed mean may differ from
  // them in the last bit; the line through them would then be rounding noise.
  OV_LET(flat_x, all_equal(x));
  OV_TRY(require(!flat_x, "the x values must not all be equal"));
  // Equal rates make the line flat: its slope is 0 however its last bits would come out.
  OV_LET(flat_y, all_equal(y));
  OV_TRY(require(!flat_y, "the double-reciprocal line must have a positive slope and intercept"));
  OV_LET(line, fit_line(x, y));
  const Val slope = Val(line)[0];
  const Val intercept = Val(line)[1];
  OV_LET(intercept_positive, truth(0 < intercept));
  const Val signs_ok = intercept_positive ? 0 < slope : Val(PyValue::boolean(false));
  OV_TRY(require(signs_ok, "the double-reciprocal line must have a positive slope and intercept"));
  return round_outputs(dict_of({
      {"Km", slope / intercept},
      {"Vmax", 1.0 / intercept},
      {"slope", slope},
      {"intercept", intercept},
      {"r2", Val(line)[2]},
  }));
}

// ---------------------------------------------------------------- inhibition

PyResult cmb_competitive_inhibition_body(PyValue Vmax, PyValue Km, PyValue S, PyValue I, PyValue Ki) {
  return inhibited_rate(Vmax, Km, S, I, Ki, text("competitive"));
}

PyResult cmb_uncompetitive_inhibition_body(PyValue Vmax, PyValue Km, PyValue S, PyValue I, PyValue Ki) {
  return inhibited_rate(Vmax, Km, S, I, Ki, text("uncompetitive"));
}

PyResult cmb_noncompetitive_inhibition_body(PyValue Vmax, PyValue Km, PyValue S, PyValue I, PyValue Ki) {
  return inhibited_rate(Vmax, Km, S, I, Ki, text("noncompetitive"));
}

PyResult cmb_mixed_inhibition_body(PyValue Vmax, PyValue Km, PyValue S, PyValue I, PyValue Ki,
                                   PyValue Kii) {
  OV_TRY(check_positive("Vmax, Km, Ki and Kii", {Vmax, Km, Ki, Kii}));
  OV_TRY(check_nonnegative("S and I", {S, I}));
  const Val a = 1.0 + I / Ki;
  const Val b = 1.0 + I / Kii;
  return round_outputs(dict_of({
      {"v", Vmax * S / (Km * a + S * b)},
      {"Km_app", Km * a / b},
      {"Vmax_app", Vmax / b},
      {"alpha", Kii / Ki},
  }));
}

PyResult cmb_ic50_to_ki_body(PyValue mode, PyValue IC50, PyValue S, PyValue Km) {
  OV_LET(modes, const_inhibition_modes());
  OV_TRY(require(in(mode, modes), "mode: competitive, uncompetitive or noncompetitive"));
  OV_TRY(check_positive("IC50, S and Km", {IC50, S, Km}));
  Val Ki = IC50;
  if (equals_text(mode, "competitive")) {
    Ki = Val(IC50) / (1.0 + Val(S) / Km);
  } else if (equals_text(mode, "uncompetitive")) {
    Ki = Val(IC50) / (1.0 + Val(Km) / S);
  }
  return round_outputs(dict_of({
      {"Ki", Ki},
      {"Ki_uM", Ki * 1000.0},
  }));
}

// ---------------------------------------------------------------- temperature

PyResult cmb_q10_temperature_body(PyValue k1, PyValue T1, PyValue T2, PyValue Q10) {
  OV_TRY(check_positive("k1, T1, T2 and Q10", {k1, T1, T2, Q10}));
  OV_TRY(require(ne(T1, T2), "the two temperatures must differ"));
  OV_LET(exponent, (T2 - T1) / 10.0);
  OV_LET(k2, k1 * power(Q10, exponent));
  // Ea = R ln(k2/k1) / (1/T1 - 1/T2), with ln(k2/k1) = exponent ln Q10 and 1/T1 - 1/T2 =
  // ((T2 - T1)/T1)/T2: for near-equal temperatures the logarithm of a ratio near 1 and the
  // difference of reciprocals would lose the digits. A k2 that underflowed to 0.0 still fails
  // at the logarithm of k2/k1, as before.
  if (py::value_eq(k2, PyValue::from_float(0.0))) OV_TRY(math("log", Val(k2) / k1));
  const Val Ea = const_gas_constant() * (exponent * math("log", Q10)) / (((T2 - T1) / T1) / T2);
  return round_outputs(dict_of({
      {"k2", k2},
      {"ratio", k2 / k1},
      {"Ea", Ea},
      {"Ea_kJ_mol", Ea / 1000.0},
  }));
}

// ---------------------------------------------------------------- assays

PyResult cmb_enzyme_assay_activity_body(PyValue dA, PyValue dt, PyValue eps, PyValue l, PyValue V_assay,
                                        PyValue V_enzyme, PyValue protein) {
  OV_TRY(check_positive("dt, eps, l and the volumes", {dt, eps, l, V_assay, V_enzyme}));
  OV_TRY(check_all_finite({dA}));
  OV_TRY(require(not_(eq(dA, 0)), "the absorbance change must not be zero"));
  OV_TRY(require(Val(V_enzyme) <= V_assay, "the enzyme volume cannot exceed the assay volume"));
  // |dA|: a falling absorbance (substrate used) and a rising one (product made) count alike.
  OV_LET(rate, (abs_(dA) / dt) / (Val(eps) * l));
  OV_LET(units, ((Val(rate) * V_assay) * 1000000.0) * const_seconds_per_minute());
  OV_LET(units_per_mL, Val(units) / (Val(V_enzyme) * 1000000.0));
  OV_LET(outputs, dict_of({
      {"rate", rate},
      {"units", units},
      {"units_per_mL", units_per_mL},
  }));
  if (!py::op_is(protein, PyValue::none())) {
    OV_TRY(check_positive("the protein concentration", {protein}));
    OV_TRY(set_output(outputs, "specific_activity", Val(units_per_mL) / protein));
  }
  return round_outputs(std::move(outputs));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_competitive_inhibition_body>("cmb_competitive_inhibition", "Vmax", "Km", "S", "I", "Ki"),
    proc<&cmb_enzyme_assay_activity_body>("cmb_enzyme_assay_activity", "dA", "dt", "eps", "l", "V_assay",
                                          "V_enzyme", optional("protein")),
    proc<&cmb_ic50_to_ki_body>("cmb_ic50_to_ki", "mode", "IC50", "S", "Km"),
    proc<&cmb_kcat_catalytic_efficiency_body>("cmb_kcat_catalytic_efficiency", "Vmax", "Et", "Km"),
    proc<&cmb_lineweaver_burk_fit_body>("cmb_lineweaver_burk_fit", "S", "v"),
    proc<&cmb_michaelis_menten_nonlinear_fit_body>("cmb_michaelis_menten_nonlinear_fit", "S", "v"),
    proc<&cmb_michaelis_menten_rate_body>("cmb_michaelis_menten_rate", "Vmax", "Km", "S"),
    proc<&cmb_mixed_inhibition_body>("cmb_mixed_inhibition", "Vmax", "Km", "S", "I", "Ki", "Kii"),
    proc<&cmb_noncompetitive_inhibition_body>("cmb_noncompetitive_inhibition", "Vmax", "Km", "S", "I", "Ki"),
    proc<&cmb_q10_temperature_body>("cmb_q10_temperature", "k1", "T1", "T2", "Q10"),
    proc<&cmb_substrate_for_fraction_of_vmax_body>("cmb_substrate_for_fraction_of_vmax", "Km", "f"),
    proc<&cmb_uncompetitive_inhibition_body>("cmb_uncompetitive_inhibition", "Vmax", "Km", "S", "I", "Ki"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_enzyme_kinetics{kRows};

}  // namespace cmb
