// Procedures of the topic enzyme kinetics and binding: the bodies and the table of their rows.
// Receptor occupancy at equilibrium, binding energy and kinetics, the Scatchard line and
// cooperative binding (Hill and the concerted model). Concentrations arrive in mol/m^3.
#include <cmath>
#include <limits>
#include <optional>

#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

// ---------------------------------------------------------------- equilibrium binding

PyResult cmb_fraction_bound_body(PyValue L, PyValue Kd, PyValue Rt) {
  OV_TRY(check_positive("L and Kd", {L, Kd}));
  OV_LET(theta, Val(L) / (Val(Kd) + L));
  OV_LET(outputs, dict_of({
      {"theta", theta},
      {"theta_percent", 100.0 * Val(theta)},
  }));
  // Rt is checked only when given, after the outputs that need no Rt.
  if (!py::op_is(Rt, PyValue::none())) {
    OV_TRY(check_positive("the receptor concentration Rt", {Rt}));
    OV_TRY(set_output(outputs, "bound", Val(theta) * Rt));
  }
  return round_outputs(std::move(outputs));
}

// Numbers a and b with a > factor * b.
bool number_exceeds(const PyValue& a, double factor, const PyValue& b) {
  const std::optional<double> x = plain_number(a);
  const std::optional<double> y = plain_number(b);
  return x && y && *x > factor * *y;
}

PyResult cmb_ligand_depletion_binding_body(PyValue Rt, PyValue Lt, PyValue Kd) {
  OV_TRY(check_positive("Rt, Lt and Kd", {Rt, Lt, Kd}));
  OV_LET(s, (Val(Rt) + Lt) + Kd);
  OV_LET(numerator, (2.0 * Val(Rt)) * Lt);
  OV_LET(square, Val(s) * s);
  // Exactly, the discriminant s^2 - 4 Rt Lt is (Rt - Lt)^2 + Kd (s + Rt + Lt), a sum of positive
  // parts. The difference keeps its digits unless the complex nears both totals (Rt close to Lt
  // and a tight binder): below s^2 / 16 it has lost them, and it can even fall below 0. Then, and
  // when s^2 leaves the normal double range, the root is s times the root of that sum over s^2.
  // (Plain tests on the values: ordinary inputs count the steps they did.)
  const std::optional<double> square_value = plain_number(square);
  const bool square_in_range =
      !square_value || (std::isfinite(*square_value) && *square_value >= std::numeric_limits<double>::min());
  std::optional<PyValue> discriminant;
  if (square_in_range) {
    OV_LET(difference, Val(square) - ((4.0 * Val(Rt)) * Lt));
    if (!number_exceeds(square, 16.0, difference)) discriminant = difference;
  }
  PyValue root;
  if (discriminant) {
    OV_LET(root_value, math("sqrt", *discriminant));
    root = root_value;
  } else {
    const Val apart = (Val(Rt) - Lt) / s;
    OV_LET(scaled, apart * apart + (Val(Kd) / s) * (1.0 + (Val(Rt) + Lt) / s));
    OV_LET(root_value, Val(s) * math("sqrt", scaled));
    root = root_value;
  }
  // The smaller root as 2 Rt Lt / (s + root): the difference s - root would cancel digits
  // when the complex is much smaller than s. A numerator below the normal range has lost
  // digits: then 2 Rt (Lt / (s + root)), whose quotient is at most 1.
  PyValue RL;
  if (numerator.is_float() && numerator.float_value() < std::numeric_limits<double>::min()) {
    OV_LET(RL_value, (2.0 * Val(Rt)) * (Val(Lt) / (Val(s) + root)));
    RL = RL_value;
  } else {
    OV_LET(RL_value, Val(numerator) / (Val(s) + root));
    RL = RL_value;
  }
  // Lt - RL cancels when the complex holds most of the ligand (receptor in excess, a tight
  // binder). Then the free ligand is Lt (Kd - (Rt - Lt) + root) / (s + root), where for Rt > Lt
  // root - (Rt - Lt) is Kd (s + Rt + Lt) / (root + Rt - Lt): positive parts only.
  PyValue free_ligand;
  if (number_exceeds(RL, 0.5, Lt)) {
    OV_LET(excess, Val(Rt) - Lt);
    const std::optional<double> excess_value = plain_number(excess);
    const bool receptor_in_excess = excess_value && *excess_value > 0.0;
    const Val free_numerator = receptor_in_excess
                                   ? Val(Kd) * ((Val(s) + (Val(Rt) + Lt)) / (Val(root) + excess) + 1.0)
                                   : (Val(Kd) - excess) + root;
    OV_LET(free_value, Val(Lt) * (free_numerator / (Val(s) + root)));
    free_ligand = free_value;
  } else {
    OV_LET(free_value, Val(Lt) - RL);
    free_ligand = free_value;
  }
  return round_outputs(dict_of({
      {"RL", RL},
      {"fraction_receptor_bound", Val(RL) / Rt},
      {"free_ligand", free_ligand},
      {"fraction_ligand_bound", Val(RL) / Lt},
  }));
}

PyResult cmb_competitive_occupancy_body(PyValue L, PyValue Kd, PyValue I, PyValue Ki) {
  OV_TRY(check_positive("Kd and Ki", {Kd, Ki}));
  OV_TRY(check_nonnegative("L and I", {L, I}));
  OV_LET(denominator, (1.0 + Val(L) / Kd) + Val(I) / Ki);
  return round_outputs(dict_of({
      {"occupancy_L", (Val(L) / Kd) / denominator},
      {"occupancy_I", (Val(I) / Ki) / denominator},
      {"free_fraction", 1.0 / Val(denominator)},
      {"Kd_app", Val(Kd) * (1.0 + Val(I) / Ki)},
  }));
}

// ---------------------------------------------------------------- energy and kinetics

PyResult cmb_binding_free_energy_body(PyValue Kd, PyValue T) {
  OV_TRY(check_positive("Kd and T", {Kd, T}));
  OV_LET(R, const_gas_constant());
  OV_LET(RT, Val(R) * T);
  // Kd * 0.001 is Kd in mol/L, over the standard 1 mol/L. Near 1 mol/L the logarithm is near 0
  // and the rounding of that product is most of it: there log1p((Kd - 1000) / 1000), whose
  // difference is exact (a plain test on the value).
  const std::optional<double> kd_value = plain_number(Kd);
  const bool near_standard = kd_value && *kd_value > 500.0 && *kd_value < 2000.0;
  OV_LET(L, near_standard ? math("log1p", (Val(Kd) - 1000.0) / 1000.0) : math("log", Val(Kd) * 0.001));
  OV_LET(dG, Val(RT) * L);
  return round_outputs(dict_of({
      {"dG", dG},
      {"dG_kJ_mol", Val(dG) / 1000.0},
      {"dG_kcal_mol", Val(dG) / 4184.0},
  }));
}

PyResult cmb_kd_from_rates_body(PyValue kon, PyValue koff) {
  OV_TRY(check_positive("kon and koff", {kon, koff}));
  OV_LET(Kd, Val(koff) / kon);
  return round_outputs(dict_of({
      {"Kd", Kd},
      {"Kd_nM", Val(Kd) * 1000000.0},
      {"Ka_per_M", (Val(kon) / koff) * 1000.0},
      {"half_life", Val(const_ln2()) / koff},
      {"residence_time", 1.0 / Val(koff)},
  }));
}

// ---------------------------------------------------------------- Scatchard line

// is_finite_number(x) and (0 < x), the comparison made only for a finite number.
py::Expected<bool> finite_positive(const PyValue& x) {
  OV_LET(finite, is_finite_number(x));
  if (!py::truthy(finite)) return false;
  OV_LET(positive, Val(0) < x);
  return py::truthy(positive);
}

// Every element of values a finite number above 0, else the sentence.
PyResult require_all_positive(const PyValue& values, std::string_view sentence) {
  OV_LET(it, py::iter_start(values));
  while (std::optional<PyValue> x = py::iter_next(it)) {
    OV_LET(ok, finite_positive(*x));
    OV_TRY(require(ok, sentence));
  }
  return PyValue::none();
}

PyResult cmb_scatchard_fit_body(PyValue B, PyValue F) {
  const Val same_length = eq(len_(B), len_(F));
  OV_LET(lengths_agree, truth(same_length));
  OV_TRY(require(lengths_agree ? Val(3) <= len_(B) : same_length, "give at least 3 bound and free concentrations"));
  OV_TRY(require_all_positive(B, "bound concentrations must be positive"));
  OV_TRY(require_all_positive(F, "free concentrations must be positive"));

  PyValue ratios = py::make_list({});
  OV_LET(n, count_of(B));
  for (std::int64_t i = 0; i < n; ++i) OV_TRY(append(ratios, Val(B)[i] / Val(F)[i]));
  OV_LET(line, fit_line(B, ratios));
  const Val m = Val(line)[0];
  const Val a = Val(line)[1];
  OV_TRY(require(m < 0, "the Scatchard line must have a negative slope"));
  return round_outputs(dict_of({
      {"Kd", -Val(1.0) / m},
      {"Bmax", -a / m},
      {"slope", m},
      {"intercept", a},
      {"r2", Val(line)[2]},
  }));
}

// ---------------------------------------------------------------- cooperative binding

PyResult cmb_hill_equation_body(PyValue L, PyValue K, PyValue n) {
  OV_TRY(check_positive("L, K and n", {L, K, n}));
  // (L/K)^n over 1 + (L/K)^n: the powers of L and K are never formed on their own.
  OV_LET(x, power(Val(L) / K, n));
  OV_LET(theta, Val(x) / (1.0 + Val(x)));
  return round_outputs(dict_of({
      {"theta", theta},
      {"theta_percent", 100.0 * Val(theta)},
  }));
}

PyResult cmb_hill_ligand_for_fraction_body(PyValue K, PyValue n, PyValue theta) {
  OV_TRY(check_positive("K and n", {K, n}));
  OV_TRY(check_fraction("the fractional saturation theta", theta, true, true));
  OV_LET(r, Val(theta) / (1.0 - Val(theta)));
  OV_LET(exponent, 1.0 / Val(n));
  OV_LET(L, Val(K) * power(r, exponent));
  return round_outputs(dict_of({
      {"L", L},
      {"L_uM", Val(L) * 1000.0},
  }));
}

PyResult cmb_hill_coefficient_from_ec_body(PyValue EC10, PyValue EC90) {
  OV_TRY(check_positive("EC10 and EC90", {EC10, EC90}));
  OV_TRY(require(Val(EC10) < EC90, "EC90 must exceed EC10"));
  OV_LET(top, math("log", 81.0));
  OV_LET(q, Val(EC90) / EC10);
  // For EC90 within twice EC10 the logarithm is small and the rounding of q is most of it:
  // there log1p((EC90 - EC10) / EC10), whose difference is exact (a plain test on the value).
  const std::optional<double> q_value = plain_number(q);
  const bool close_pair = q_value && *q_value < 2.0;
  OV_LET(bottom, close_pair ? math("log1p", (Val(EC90) - EC10) / EC10) : math("log", q));
  OV_LET(n, Val(top) / bottom);
  return round_outputs(dict_of({
      {"n", n},
      {"EC50", math("sqrt", Val(EC10) * EC90)},
      {"ratio", Val(EC90) / EC10},
  }));
}

// Python's isinstance(n, int) and 1 <= n <= 12, the comparisons made only as far as needed.
py::Expected<bool> whole_sites(const PyValue& n) {
  if (!n.is_small_int() && !n.is(py::Tag::BigInt)) return false;
  OV_LET(low, Val(1) <= n);
  if (!py::truthy(low)) return false;
  OV_LET(high, Val(n) <= 12);
  return py::truthy(high);
}

PyResult cmb_mwc_saturation_body(PyValue S, PyValue KR, PyValue c, PyValue L0, PyValue n) {
  // c is only required to be positive: c >= 1 is accepted.
  OV_TRY(check_positive("S, KR, c and L0", {S, KR, c, L0}));
  OV_LET(sites_ok, whole_sites(n));
  OV_TRY(require(sites_ok, "the number of sites n must be a whole number from 1 to 12"));
  OV_LET(alpha, Val(S) / KR);
  OV_LET(t1, Val(alpha) * power(1.0 + Val(alpha), Val(n) - 1));
  OV_LET(t2, ((Val(L0) * c) * alpha) * power(1.0 + Val(c) * alpha, Val(n) - 1));
  OV_LET(num, Val(t1) + t2);
  OV_LET(den, power(1.0 + Val(alpha), n) + Val(L0) * power(1.0 + Val(c) * alpha, n));
  return round_outputs(dict_of({
      {"Y", Val(num) / den},
      {"R_fraction", power(1.0 + Val(alpha), n) / den},
  }));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_binding_free_energy_body>("cmb_binding_free_energy", "Kd", "T"),
    proc<&cmb_competitive_occupancy_body>("cmb_competitive_occupancy", "L", "Kd", "I", "Ki"),
    proc<&cmb_fraction_bound_body>("cmb_fraction_bound", "L", "Kd", optional("Rt")),
    proc<&cmb_hill_coefficient_from_ec_body>("cmb_hill_coefficient_from_ec", "EC10", "EC90"),
    proc<&cmb_hill_equation_body>("cmb_hill_equation", "L", "K", "n"),
    proc<&cmb_hill_ligand_for_fraction_body>("cmb_hill_ligand_for_fraction", "K", "n", "theta"),
    proc<&cmb_kd_from_rates_body>("cmb_kd_from_rates", "kon", "koff"),
    proc<&cmb_ligand_depletion_binding_body>("cmb_ligand_depletion_binding", "Rt", "Lt", "Kd"),
    proc<&cmb_mwc_saturation_body>("cmb_mwc_saturation", "S", "KR", "c", "L0", "n"),
    proc<&cmb_scatchard_fit_body>("cmb_scatchard_fit", "B", "F"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_binding{kRows};

}  // namespace cmb
