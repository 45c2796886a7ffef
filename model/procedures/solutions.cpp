// Procedures of the topic solution biochemistry: molarity, dilutions, ionic strength,
// centrifugation and buffers, and the table of their rows.
//
// Concentrations arrive in mol/m^3, which is numerically mM: an "_mM" output is the value
// itself and an "_M" output the value over 1000. Where a formula has two sides that each take
// several operations, the sides are written as separate statements so that the operations run
// in the order of the formula (it decides which error wins and how far the step budget gets).
#include <cmath>
#include <optional>

#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

// Standard gravity.
PyResult standard_gravity() { return PyValue::from_float(kStandardGravity); }

// is_finite_number(v) and, only when it holds, the comparison `test` (a Bool Val).
template <class Test>
py::Expected<bool> finite_and(const PyValue& v, Test test) {
  PyResult fin = is_finite_number(v);
  if (!fin) return py::fail(std::move(fin.error()));
  if (!py::truthy(*fin)) return false;
  return truth(test());
}

// ---------------------------------------------------------------- molarity

PyResult cmb_molarity_from_mass_body(PyValue m, PyValue MW, PyValue V) {
  OV_TRY(check_positive("m, MW and V", {m, MW, V}));
  Val C = Val(m) / MW / V;  // (m / MW) / V, not m / (MW V)
  return round_outputs(dict_of({
      {"C", C},
      {"C_mM", C},
      {"C_M", C / 1000.0},
      {"n", Val(m) / MW},
  }));
}

PyResult cmb_mass_for_molarity_body(PyValue C, PyValue V, PyValue MW) {
  OV_TRY(check_positive("C, V and MW", {C, V, MW}));
  Val m = Val(C) * V * MW;
  return round_outputs(dict_of({
      {"m", m},
      {"m_g", m * 1000.0},
      {"m_mg", m * 1000000.0},
      {"n", Val(C) * V},
  }));
}

PyResult cmb_percent_wv_to_molarity_body(PyValue p, PyValue MW) {
  OV_TRY(check_fraction("the per cent w/v as a fraction", p, true, true));
  OV_TRY(check_positive("MW", {MW}));
  Val g = Val(p) * 1000.0;  // kg/m^3, numerically g/L
  Val C = g / MW;
  return round_outputs(dict_of({
      {"C", C},
      {"C_mM", C},
      {"C_M", C / 1000.0},
      {"mass_concentration", g},
      {"g_per_L", g},
  }));
}

// ---------------------------------------------------------------- dilutions

PyResult cmb_c1v1_dilution_body(PyValue C1, PyValue C2, PyValue V2) {
  OV_TRY(check_positive("C1, C2 and V2", {C1, C2, V2}));
  OV_TRY(require(Val(C2) <= C1, "the final concentration cannot exceed the stock concentration"));
  Val V1 = Val(C2) * V2 / C1;
  // V2 - V1 cancels when C2 is close to C1, where C1 - C2 is exact: a dilution of less than
  // two-fold takes the diluent as (C1 - C2) V2 / C1.
  const std::optional<double> c1 = plain_number(C1);
  const std::optional<double> c2 = plain_number(C2);
  Val V_diluent = c1 && c2 && 2.0 * *c2 > *c1 ? (Val(C1) - C2) * V2 / C1 : Val(V2) - V1;
  return round_outputs(dict_of({
      {"V1", V1},
      {"V1_uL", V1 * 1000000000.0},
      {"V_diluent", V_diluent},
      {"dilution_factor", Val(C1) / C2},
  }));
}

PyResult cmb_serial_dilution_body(PyValue C0, PyValue f, PyValue n, PyValue V) {
  OV_TRY(check_positive("C0", {C0}));
  OV_LET(f_ok, finite_and(f, [&] { return Val(1) < f; }));
  OV_TRY(require(f_ok, "the dilution factor per step must exceed 1"));
  // Only an integer kind counts: a Float n is refused even when it is whole.
  bool n_ok = n.is_bool() || n.is_int() || n.is(py::Tag::BigInt);
  if (n_ok) {
    OV_LET(low, truth(Val(1) <= n));
    n_ok = low;
  }
  if (n_ok) {
    OV_LET(high, truth(Val(n) <= 30));
    n_ok = high;
  }
  OV_TRY(require(n_ok, "the number of steps must be a whole number from 1 to 30"));

  // Each step divides the previous concentration, as the tubes are made.
  OV_LET(steps, py::require_int(n));
  std::vector<PyValue> tubes;
  tubes.reserve(static_cast<std::size_t>(steps));
  Val c = C0;
  for (std::int64_t k = 0; k < steps; ++k) {
    c = c / f;
    OV_TRY(c);
    tubes.push_back(c.value());
  }
  const Val concentrations = py::make_list(std::move(tubes));
  OV_LET(out, dict_of({
                  {"C_final", concentrations[-1]},
                  {"total_dilution", power(f, n)},
                  {"concentrations_mM", concentrations},
              }));
  if (!py::op_is(V, PyValue::none())) {
    OV_TRY(check_positive("the tube volume V", {V}));
    OV_TRY(set_output(out, "transfer", Val(V) / f));
    // For f below 2, f - 1 is exact and V - V / f would lose the digits of a small f - 1.
    // (A plain test, not runtime steps.)
    const std::optional<double> factor = plain_number(f);
    OV_TRY(set_output(out, "diluent", factor && *factor < 2.0 ? (Val(V) * (Val(f) - 1.0)) / f : Val(V) - Val(V) / f));
  }
  return round_outputs(std::move(out));
}

// ---------------------------------------------------------------- ionic strength

PyResult cmb_ionic_strength_body(PyValue c, PyValue z) {
  OV_LET(n, py::builtin_len(c));
  OV_LET(m, py::builtin_len(z));
  bool counts_ok = py::value_eq(n, m);
  if (counts_ok) {
    OV_LET(nonempty, truth(Val(1) <= n));
    counts_ok = nonempty;
  }
  OV_TRY(require(counts_ok, "give one charge per concentration"));

  OV_LET(conc_iter, py::iter_start(c));
  while (std::optional<PyValue> x = py::iter_next(conc_iter)) {
    OV_LET(ok, finite_and(*x, [&] { return Val(0) <= *x; }));
    OV_TRY(require(ok, "concentrations must be zero or positive"));
  }
  OV_LET(charge_iter, py::iter_start(z));
  while (std::optional<PyValue> q = py::iter_next(charge_iter)) {
    // int() truncates, so only a whole charge equals it; int() runs only on a finite charge.
    OV_LET(ok, finite_and(*q, [&] {
             if (q->is_float()) {  // the same tests on the double
               const double x = q->float_value();
               return Val(PyValue::boolean(std::trunc(x) == x && x != 0.0));
             }
             Val whole = eq(*q, int_(*q));
             if (!whole.ok() || !py::truthy(whole.value())) return whole;
             return ne(*q, 0);
           }));
    OV_TRY(require(ok, "charges must be non-zero whole numbers"));
  }

  PyValue total = PyValue::from_float(0.0);
  OV_LET(count, py::require_int(n));
  for (std::int64_t i = 0; i < count; ++i) {
    const Val zi = Val(z)[i];
    OV_LET(term, Val(c)[i] * zi * zi);  // the charge twice, left to right; no power
    OV_LET(sum, py::op_iadd(total, term));
    total = std::move(sum);
  }
  Val I = Val(0.5) * total;
  return round_outputs(dict_of({
      {"I", I},
      {"I_mM", I},
      {"I_M", I / 1000.0},
  }));
}

// ---------------------------------------------------------------- centrifugation

// rpm arrives as an angular speed in rad/s; its name is the one users look for.
PyResult cmb_centrifuge_rcf_body(PyValue rpm, PyValue r) {
  OV_TRY(check_positive("the rotor speed and the radius", {rpm, r}));
  Val w = rpm;
  Val g = standard_gravity();
  Val RCF = w * w * r / g;
  Val rpm_value = w / Val(const_rpm_to_rad_per_s());
  return round_outputs(dict_of({
      {"RCF", RCF},
      {"rpm_value", rpm_value},
  }));
}

PyResult cmb_centrifuge_rpm_body(PyValue RCF, PyValue r) {
  OV_TRY(check_positive("the RCF and the radius", {RCF, r}));
  Val g = standard_gravity();
  Val x = Val(RCF) * g / r;
  Val omega = math("sqrt", x);
  Val rpm_value = omega / Val(const_rpm_to_rad_per_s());
  return round_outputs(dict_of({
      {"omega", omega},
      {"rpm_value", rpm_value},
  }));
}

PyResult cmb_sedimentation_time_body(PyValue s, PyValue rpm, PyValue r_min, PyValue r_max) {
  OV_TRY(check_positive("s, the rotor speed and the radii", {s, rpm, r_min, r_max}));
  OV_TRY(require(Val(r_min) < r_max, "r_max must exceed r_min"));
  Val w = rpm;
  Val s_SI = Val(s) * 1e-13;  // svedbergs to seconds
  // The log of a ratio near 1 keeps only the digits of its rounding: radii within an eighth of
  // each other take log1p of their difference, which is exact there.
  const std::optional<double> outer = plain_number(r_max);
  const std::optional<double> inner = plain_number(r_min);
  Val L = outer && inner && *outer - *inner < 0.125 * *inner ? math("log1p", (Val(r_max) - r_min) / r_min)
                                                             : math("log", Val(r_max) / r_min);
  Val w2 = w * w;
  Val t = L / (w2 * s_SI);
  Val hour = const_seconds_per_hour();
  Val w2_again = w * w;
  Val k = L / w2_again / hour * 1e13;  // hours first, then per svedberg
  return round_outputs(dict_of({
      {"t", t},
      {"t_h", t / hour},
      {"k_factor", k},
  }));
}

// ---------------------------------------------------------------- buffers

PyResult cmb_henderson_hasselbalch_body(PyValue pKa, PyValue A, PyValue HA) {
  OV_TRY(check_all_finite({pKa}));
  OV_TRY(check_positive("the base and acid concentrations", {A, HA}));
  Val pH = Val(pKa) + math("log10", Val(A) / HA);
  Val ratio = Val(A) / HA;
  Val sum = Val(A) + HA;
  Val fraction_base = Val(A) / sum;
  return round_outputs(dict_of({
      {"pH", pH},
      {"ratio", ratio},
      {"fraction_base", fraction_base},
  }));
}

PyResult cmb_buffer_preparation_body(PyValue C, PyValue V, PyValue pH, PyValue pKa, PyValue MW_acid,
                                     PyValue MW_base) {
  OV_TRY(check_positive("C and V", {C, V}));
  OV_TRY(check_all_finite({pH, pKa}));
  Val r = power(10.0, Val(pH) - pKa);
  Val Cr = Val(C) * r;
  Val one_plus_r = Val(1.0) + r;
  Val C_base = Cr / one_plus_r;
  Val C_acid = Val(C) / one_plus_r;  // C - C_base, without its cancellation when pH is well above pKa
  OV_LET(out, dict_of({
                  {"C_base", C_base},
                  {"C_acid", C_acid},
                  {"n_base", C_base * V},
                  {"n_acid", C_acid * V},
                  {"ratio", r},
              }));
  // A molar mass that is given is checked even though the other outputs are ready.
  if (!py::op_is(MW_acid, PyValue::none())) {
    OV_TRY(check_positive("the acid molar mass", {MW_acid}));
    OV_TRY(set_output(out, "m_acid_g", C_acid * V * MW_acid * 1000.0));
  }
  if (!py::op_is(MW_base, PyValue::none())) {
    OV_TRY(check_positive("the base molar mass", {MW_base}));
    OV_TRY(set_output(out, "m_base_g", C_base * V * MW_base * 1000.0));
  }
  return round_outputs(std::move(out));
}

// Worked in mol/L: [H+], Ka and C_M in mol/L, Kw in (mol/L)^2.
PyResult cmb_buffer_capacity_body(PyValue C, PyValue pKa, PyValue pH) {
  OV_TRY(check_positive("C", {C}));
  OV_TRY(check_all_finite({pKa, pH}));
  Val H = power(10.0, -Val(pH));
  Val Ka = power(10.0, -Val(pKa));
  Val Kw = 1e-14;
  Val C_M = Val(C) * 0.001;
  Val L = math("log", 10.0);
  // beta = ln10 ((H + Kw/H) + C_M Ka H / (Ka + H)^2), in the order of the terms
  Val water = H + Kw / H;
  Val buffer_top = C_M * Ka * H;
  Val buffer_bottom = power(Ka + H, 2);
  Val buffer = buffer_top / buffer_bottom;
  Val beta_M = L * (water + buffer);
  Val L_again = math("log", 10.0);
  Val own_top = L_again * C_M * Ka * H;
  Val own_bottom = power(Ka + H, 2);
  Val beta_buffer_M = own_top / own_bottom;
  return round_outputs(dict_of({
      {"beta", beta_M * 1000.0},
      {"beta_mM", beta_M * 1000.0},
      {"beta_buffer_mM", beta_buffer_M * 1000.0},
  }));
}

PyResult cmb_buffer_after_addition_body(PyValue C, PyValue V, PyValue pH0, PyValue pKa, PyValue n_add,
                                        PyValue added) {
  OV_TRY(check_positive("C and V", {C, V}));
  OV_TRY(check_all_finite({pH0, pKa}));
  OV_TRY(check_positive("the amount added", {n_add}));
  OV_TRY(require(equals_text(added, "acid") || equals_text(added, "base"), "added: acid or base (strong)"));
  Val r = power(10.0, Val(pH0) - pKa);
  // The initial amounts of the two forms, split by the initial ratio.
  Val CVr = Val(C) * V * r;
  Val one_plus_r = Val(1.0) + r;
  Val nA0 = CVr / one_plus_r;
  Val nHA0 = Val(C) * V / one_plus_r;  // C V - nA0, without its cancellation when r is large
  const bool base = equals_text(added, "base");
  Val nA = 0.0;
  Val nHA = 0.0;
  if (base) {
    OV_TRY(require(Val(n_add) < nHA0, "the base added exceeds the acid form: the buffer is exhausted"));
    nA = nA0 + n_add;
    nHA = nHA0 - n_add;
  } else {
    OV_TRY(require(Val(n_add) < nA0, "the acid added exceeds the base form: the buffer is exhausted"));
    nA = nA0 - n_add;
    nHA = nHA0 + n_add;
  }
  Val pH = Val(pKa) + math("log10", nA / nHA);
  Val delta_pH = pH - pH0;
  // pH carries a rounding of the pKa's size, which swamps a small change. As nA0 / nHA0 is the
  // initial ratio, the change is the log of the two forms' relative changes, taken by log1p.
  const std::optional<double> change = plain_number(delta_pH);
  const std::optional<double> pH_value = plain_number(pH);
  const std::optional<double> a0 = plain_number(nA0);
  const std::optional<double> ha0 = plain_number(nHA0);
  const std::optional<double> pKa_value = plain_number(pKa);
  if (change && pH_value && a0 && ha0 && pKa_value && *a0 > 0.0 && *ha0 > 0.0 &&
      256.0 * std::fabs(*change) < std::fabs(*pKa_value) + std::fabs(*pH_value)) {
    Val base_change = Val(n_add) / nA0;
    Val acid_change = Val(n_add) / nHA0;
    if (base) {
      acid_change = -acid_change;
    } else {
      base_change = -base_change;
    }
    delta_pH = (math("log1p", base_change) - math("log1p", acid_change)) / math("log", 10.0);
  }
  return round_outputs(dict_of({
      {"pH", pH},
      {"delta_pH", delta_pH},
      {"n_base", nA},
      {"n_acid", nHA},
  }));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_buffer_after_addition_body>("cmb_buffer_after_addition", "C", "V", "pH0", "pKa", "n_add",
                                          "added"),
    proc<&cmb_buffer_capacity_body>("cmb_buffer_capacity", "C", "pKa", "pH"),
    proc<&cmb_buffer_preparation_body>("cmb_buffer_preparation", "C", "V", "pH", "pKa", optional("MW_acid"),
                                       optional("MW_base")),
    proc<&cmb_c1v1_dilution_body>("cmb_c1v1_dilution", "C1", "C2", "V2"),
    proc<&cmb_centrifuge_rcf_body>("cmb_centrifuge_rcf", "rpm", "r"),
    proc<&cmb_centrifuge_rpm_body>("cmb_centrifuge_rpm", "RCF", "r"),
    proc<&cmb_henderson_hasselbalch_body>("cmb_henderson_hasselbalch", "pKa", "A", "HA"),
    proc<&cmb_ionic_strength_body>("cmb_ionic_strength", "c", "z"),
    proc<&cmb_mass_for_molarity_body>("cmb_mass_for_molarity", "C", "V", "MW"),
    proc<&cmb_molarity_from_mass_body>("cmb_molarity_from_mass", "m", "MW", "V"),
    proc<&cmb_percent_wv_to_molarity_body>("cmb_percent_wv_to_molarity", "p", "MW"),
    proc<&cmb_sedimentation_time_body>("cmb_sedimentation_time", "s", "rpm", "r_min", "r_max"),
    proc<&cmb_serial_dilution_body>("cmb_serial_dilution", "C0", "f", "n", optional("V")),
};

}  // namespace

constinit const std::span<const ProcRow> topic_solutions{kRows};

}  // namespace cmb
