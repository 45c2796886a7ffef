// Procedures of the topic PCR and gene expression: the bodies and the table of their rows.
#include <cmath>
#include <optional>
#include <vector>

#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

// `isinstance(v, int) and lo <= v [and v <= hi]`, left to right with short-circuit: a value of
// another kind is never compared, and a failed lower bound skips the upper one.
Val whole_within(const PyValue& v, int lo, std::optional<int> hi = std::nullopt) {
  if (!(v.is_bool() || v.is_int() || v.is(py::Tag::BigInt))) return PyValue::boolean(false);
  Val low = Val(lo) <= Val(v);
  auto holds = truth(low);
  if (!holds) return py::fail(std::move(holds.error()));
  if (!*holds || !hi) return low;
  return Val(v) <= Val(*hi);
}

// `0 < ct <= 60`: the upper comparison runs only when the lower one holds.
Val ct_in_range(const PyValue& ct) {
  Val low = Val(0) < ct;
  if (!low.ok() || !py::truthy(low.value())) return low;
  return Val(ct) <= 60;
}

// `is_finite_number(v) and <test of v>`: the test runs only on a finite number.
template <class Test>
Val finite_and(const PyValue& v, Test test) {
  PyResult fin = is_finite_number(v);
  if (!fin || !py::truthy(*fin)) return fin;
  return test(v);
}

Val finite_positive(const PyValue& v) {
  return finite_and(v, [](const PyValue& x) { return Val(0) < Val(x); });
}

Val finite_below_zero(const PyValue& v) {
  return finite_and(v, [](const PyValue& x) { return Val(x) < Val(0); });
}

Val finite_in_ct_range(const PyValue& v) { return finite_and(v, ct_in_range); }

// `len(a) == len(b) and 3 <= len(counted)`: the count is taken again only when they agree.
Val equal_lengths_of_three(const PyValue& a, const PyValue& b, const PyValue& counted) {
  Val same = eq(len_(a), len_(b));
  auto holds = truth(same);
  if (!holds) return py::fail(std::move(holds.error()));
  if (!*holds) return same;
  return Val(3) <= len_(counted);
}

// [math.<fn>(v) for v in values].
PyResult map_math(MathName fn, const PyValue& values) {
  auto items = py::iterate_values(values);
  if (!items) return py::fail(std::move(items.error()));
  std::vector<PyValue> out;
  out.reserve(items->size());
  for (const PyValue& v : *items) {
    OV_LET(y, math(fn, v));
    out.push_back(std::move(y));
  }
  return py::make_list(std::move(out));
}

// a, b, c = t
py::Expected<std::vector<PyValue>> unpack3(const PyValue& t) {
  auto items = py::iterate_values(t);
  if (!items) return py::fail(std::move(items.error()));
  if (items->size() != 3) return py::value_error("unpack");
  return items;
}

// ---------------------------------------------------------------- PCR

// An efficiency whose 1 + E loses its digits, where log1p(E) keeps them (a plain test, not
// runtime steps).
bool small_efficiency(const PyValue& E) {
  const std::optional<double> e = plain_number(E);
  return e && *e < 0.01;
}

PyResult cmb_pcr_amplification_body(PyValue N0, PyValue E, PyValue n) {
  OV_TRY(check_positive("the initial copies N0", {N0}));
  OV_TRY(check_fraction("the efficiency E", E, true, false));
  OV_TRY(require(whole_within(n, 0, 60), "the number of cycles must be a whole number from 0 to 60"));
  OV_LET(fold, power(1.0 + Val(E), n).result());
  return round_outputs(dict_of({
      {"N", Val(N0) * fold},
      {"fold", fold},
      {"log10_fold", Val(n) * (small_efficiency(E) ? math("log1p", E) / math("log", 10.0)
                                                   : math("log10", 1.0 + Val(E)))},
  }));
}

PyResult cmb_pcr_cycles_needed_body(PyValue N0, PyValue N, PyValue E) {
  OV_TRY(check_positive("N0 and N", {N0, N}));
  OV_TRY(require(Val(N0) < N, "the target must exceed the starting copies"));
  OV_TRY(check_fraction("the efficiency E", E, true, false));
  OV_LET(n, (math("log", Val(N) / N0) / (small_efficiency(E) ? math("log1p", E) : math("log", 1.0 + Val(E))))
                .result());
  // A value that misses a whole number by rounding error counts as that number; others round up.
  OV_LET(r, round_(n).result());
  OV_LET(tolerance, (1e-9 * max_(1.0, n)).result());
  OV_LET(within, truth(abs_(Val(n) - r) <= tolerance));
  OV_LET(cycles, (within ? int_(r) : int_(math("ceil", n))).result());
  return round_outputs(dict_of({
      {"cycles_exact", n},
      {"cycles", cycles},
  }));
}

// ---------------------------------------------------------------- qPCR

PyResult cmb_qpcr_standard_curve_body(PyValue quantity, PyValue Ct) {
  OV_TRY(require(equal_lengths_of_three(quantity, Ct, Ct), "give at least 3 standards with one Ct each"));
  OV_LET(quantities, py::iterate_values(quantity));
  for (const PyValue& q : quantities) {
    OV_TRY(require(finite_positive(q), "standard quantities must be positive"));
  }
  OV_LET(x, map_math("log10", quantity));
  OV_LET(fit, fit_line(x, Ct));
  OV_LET(line, unpack3(fit));
  const PyValue& slope = line[0];
  const PyValue& intercept = line[1];
  const PyValue& r2 = line[2];
  // A Ct that is not a number makes the slope NaN, which ends here too.
  OV_TRY(require(Val(slope) < 0, "Ct must fall as the quantity rises (a negative slope)"));
  OV_LET(exponent, ((-Val(1.0)) / slope).result());
  OV_LET(amplification_factor, power(10.0, exponent).result());
  // A factor near 1 (a slope far below -3.3) loses its digits to the subtraction; expm1 keeps
  // them (a plain test).
  const std::optional<double> factor = plain_number(amplification_factor);
  Val efficiency = factor && *factor < 1.01 ? math("expm1", exponent * math("log", 10.0))
                                            : Val(amplification_factor) - 1.0;
  return round_outputs(dict_of({
      {"slope", slope},
      {"intercept", intercept},
      {"r2", r2},
      {"efficiency", efficiency},
      {"amplification_factor", amplification_factor},
  }));
}

PyResult cmb_qpcr_quantify_body(PyValue slope, PyValue intercept, PyValue Ct) {
  // A slope of 0 refuses here, so the division below never divides by zero.
  OV_TRY(require(finite_below_zero(slope), "the slope of a standard curve is negative"));
  OV_TRY(check_all_finite({intercept, Ct}));
  OV_LET(log10_quantity, ((Val(Ct) - intercept) / slope).result());
  Val quantity = power(10.0, log10_quantity);
  return round_outputs(dict_of({
      {"quantity", quantity},
      {"log10_quantity", (Val(Ct) - intercept) / slope},
  }));
}

PyResult cmb_qpcr_delta_delta_ct_body(PyValue Ct_target_treated, PyValue Ct_ref_treated,
                                      PyValue Ct_target_control, PyValue Ct_ref_control) {
  OV_TRY(check_all_finite({Ct_target_treated, Ct_ref_treated, Ct_target_control, Ct_ref_control}));
  for (const PyValue* ct : {&Ct_target_treated, &Ct_ref_treated, &Ct_target_control, &Ct_ref_control}) {
    OV_TRY(require(ct_in_range(*ct), "Ct values lie between 0 and 60 cycles"));
  }
  Val dCt_treated = Val(Ct_target_treated) - Ct_ref_treated;
  Val dCt_control = Val(Ct_target_control) - Ct_ref_control;
  Val ddCt = dCt_treated - dCt_control;
  Val fold_change = power(2.0, -ddCt);
  Val log2_fold_change = -ddCt;
  return round_outputs(dict_of({
      {"dCt_treated", dCt_treated},
      {"dCt_control", dCt_control},
      {"ddCt", ddCt},
      {"fold_change", fold_change},
      {"log2_fold_change", log2_fold_change},
  }));
}

PyResult cmb_qpcr_pfaffl_ratio_body(PyValue E_target, PyValue E_ref, PyValue Ct_target_control,
                                    PyValue Ct_target_sample, PyValue Ct_ref_control, PyValue Ct_ref_sample) {
  OV_TRY(check_fraction("E_target", E_target, true, false));
  OV_TRY(check_fraction("E_ref", E_ref, true, false));
  // No separate finiteness check: a Ct that is not a number gets the range sentence.
  for (const PyValue* ct : {&Ct_target_control, &Ct_target_sample, &Ct_ref_control, &Ct_ref_sample}) {
    OV_TRY(require(finite_in_ct_range(*ct), "Ct values lie between 0 and 60 cycles"));
  }
  Val dCt_target = Val(Ct_target_control) - Ct_target_sample;
  Val dCt_ref = Val(Ct_ref_control) - Ct_ref_sample;
  Val target_power = power(1.0 + Val(E_target), dCt_target);
  Val ref_power = power(1.0 + Val(E_ref), dCt_ref);
  Val ratio = target_power / ref_power;
  // With a small efficiency the ratio's logarithm is mostly the rounding of 1 + E: there it is
  // taken from log1p of each efficiency.
  Val log2_ratio = small_efficiency(E_target) || small_efficiency(E_ref)
                       ? (Val(dCt_target) * math("log1p", E_target) - Val(dCt_ref) * math("log1p", E_ref)) /
                             math("log", 2.0)
                       : math("log2", ratio);
  return round_outputs(dict_of({
      {"ratio", ratio},
      {"log2_ratio", log2_ratio},
      {"dCt_target", dCt_target},
      {"dCt_ref", dCt_ref},
  }));
}

// ---------------------------------------------------------------- transcription and translation

PyResult cmb_transcription_time_body(PyValue n, PyValue rate, PyValue k_init) {
  OV_TRY(require(whole_within(n, 1), "the gene length must be a whole number of nucleotides"));
  OV_TRY(check_positive("the elongation rate", {rate}));
  OV_LET(t, (Val(n) / rate).result());
  OV_LET(d, dict_of({
      {"t", t},
      {"t_min", Val(t) / const_seconds_per_minute()},
  }).result());
  if (!py::op_is(k_init, PyValue::none())) {
    // A refusal here replaces the whole answer, t included.
    OV_TRY(check_positive("the initiation rate", {k_init}));
    OV_TRY(set_output(d, "polymerases", Val(k_init) * t));
    OV_TRY(set_output(d, "spacing_nt", Val(rate) / k_init));
  }
  return round_outputs(std::move(d));
}

PyResult cmb_translation_time_body(PyValue n_aa, PyValue rate, PyValue k_init) {
  OV_TRY(require(whole_within(n_aa, 1), "the protein length must be a whole number of amino acids"));
  OV_TRY(check_positive("the elongation rate", {rate}));
  OV_LET(t, (Val(n_aa) / rate).result());
  OV_LET(d, dict_of({
      {"t", t},
      {"t_min", Val(t) / const_seconds_per_minute()},
      {"coding_nt", Val(3) * (Val(n_aa) + 1)},  // the stop codon counts too
  }).result());
  if (!py::op_is(k_init, PyValue::none())) {
    OV_TRY(check_positive("the initiation rate", {k_init}));
    OV_TRY(set_output(d, "ribosomes", Val(k_init) * t));
    OV_TRY(set_output(d, "spacing_codons", Val(rate) / k_init));
  }
  return round_outputs(std::move(d));
}

// ---------------------------------------------------------------- expression kinetics

PyResult cmb_expression_steady_state_body(PyValue k_tx, PyValue delta_m, PyValue k_tl, PyValue delta_p) {
  OV_TRY(check_positive("all rates", {k_tx, delta_m, k_tl, delta_p}));
  OV_LET(ln2, const_ln2());
  Val m_ss = Val(k_tx) / delta_m;
  Val p_ss = (Val(k_tl) * m_ss) / delta_p;
  Val mRNA_half_life = Val(ln2) / delta_m;
  Val protein_half_life = Val(ln2) / delta_p;
  // The minute and hour values divide the unrounded quotients.
  Val mRNA_half_life_min = (Val(ln2) / delta_m) / const_seconds_per_minute();
  Val protein_half_life_h = (Val(ln2) / delta_p) / const_seconds_per_hour();
  return round_outputs(dict_of({
      {"m_ss", m_ss},
      {"p_ss", p_ss},
      {"mRNA_half_life", mRNA_half_life},
      {"protein_half_life", protein_half_life},
      {"mRNA_half_life_min", mRNA_half_life_min},
      {"protein_half_life_h", protein_half_life_h},
  }));
}

// m(0) = p(0) = 0 under dm/dt = k_tx - delta_m m, dp/dt = k_tl m - delta_p p.

// (1 - e^-z) / z for z >= 0, and its limit 1 at 0: expm1 keeps the digits for a small z.
Val one_minus_exp_over(const Val& z) {
  if (is_zero(z)) return 1.0;
  return (-math("expm1", -z)) / z;
}

// The second divided difference of e^-x at 0, a and b (a, b >= 0); the protein since induction
// is k_tl k_tx t^2 times it at a = delta_m t, b = delta_p t. Each range takes a form that
// subtracts no nearly equal terms: its Taylor series when both are at most 1, where the terms
// are sum(a^i b^(j-i), i = 0..j) (-1)^j / (j + 2)!; otherwise a difference of (1 - e^-z) / z
// at points at least 0.5 apart, or, with both at least 0.5, less e^-lo (1 - e^-h) / h for
// h = hi - lo (at most 0.78 of the first term there).
Val exp_second_difference(const Val& a, const Val& b) {
  const std::optional<double> ra = plain_number(a);
  const std::optional<double> rb = plain_number(b);
  if (!ra || !rb) return !a.ok() ? a : b;
  const bool a_low = *ra <= *rb;
  const Val& low = a_low ? a : b;
  const Val& high = a_low ? b : a;
  const double lo = a_low ? *ra : *rb;
  const double hi = a_low ? *rb : *ra;
  if (hi <= 1.0) {
    Val sum = 0.0;
    Val coefficient = 0.5;  // (-1)^j / (j + 2)!
    Val powers = 1.0;       // sum of a^i b^(j-i)
    Val a_power = 1.0;      // a^j
    for (int j = 1; j <= 40; ++j) {
      const Val term = coefficient * powers;
      sum = sum + term;
      const std::optional<double> rt = plain_number(term);
      const std::optional<double> rs = plain_number(sum);
      if (!rt || !rs || std::abs(*rt) <= 1e-17 * std::abs(*rs)) break;
      a_power = a_power * a;
      powers = b * powers + a_power;
      coefficient = coefficient / static_cast<double>(-(j + 2));
    }
    return sum;
  }
  if (lo >= 0.5) {
    return (one_minus_exp_over(low) - math("exp", -low) * one_minus_exp_over(high - low)) / high;
  }
  return (one_minus_exp_over(low) - one_minus_exp_over(high)) / (high - low);
}

// Whether the closed form's bracket (1 - e^-y) / delta_p - E kept its digits: the rounding errors
// of its terms (an exponential's own, and that of its argument, y e^-y) must stay within 180
// units of roundoff of the bracket. The limit form of E for unequal constants adds its own
// error, about E d t / 2.
bool bracket_holds(const PyValue& delta_m, const PyValue& delta_p, const PyValue& t, const Val& first,
                   const Val& E, const Val& bracket, bool equal) {
  const auto dm = plain_number(delta_m), dp = plain_number(delta_p), time = plain_number(t);
  const auto f = plain_number(first), e = plain_number(E), b = plain_number(bracket);
  if (!dm || !dp || !time || !f || !e || !b) return true;  // an error passes on as it is
  if (*time == 0.0) return true;
  constexpr double unit = 0x1p-52;
  const double x = *dm * *time, y = *dp * *time, d = *dp - *dm;
  const double ex = std::exp(-x), ey = std::exp(-y);
  double bound = (1.0 + y) * ey / *dp + 2.0 * (std::abs(*f) + std::abs(*e));
  bound += equal ? std::abs(*e * d) * *time / (2.0 * unit) : ((1.0 + x) * ex + (1.0 + y) * ey) / std::abs(d);
  return bound <= 180.0 * std::abs(*b);
}

PyResult cmb_induction_dynamics_body(PyValue k_tx, PyValue delta_m, PyValue k_tl, PyValue delta_p,
                                     PyValue t) {
  OV_TRY(check_positive("all rates", {k_tx, delta_m, k_tl, delta_p}));
  OV_TRY(check_nonnegative("the time t", {t}));
  Val m_ss = Val(k_tx) / delta_m;
  // 1 - e^-x keeps its digits within 100 units of roundoff for x >= 0.01; below, -expm1(-x).
  OV_LET(minus_x, ((-Val(delta_m)) * t).result());
  const std::optional<double> rx = plain_number(minus_x);
  OV_LET(m, (m_ss * (rx && *rx > -0.01 ? -math("expm1", minus_x) : 1.0 - math("exp", minus_x))).result());
  OV_LET(d, (Val(delta_p) - delta_m).result());
  // Decay constants within a relative 1e-9 of each other take the limit form.
  OV_LET(equal, truth(abs_(d) <= 1e-9 * max_(delta_p, delta_m)));
  Val E = equal ? Val(t) * math("exp", (-Val(delta_m)) * t)
                : (math("exp", (-Val(delta_m)) * t) - math("exp", (-Val(delta_p)) * t)) / d;
  Val A = (Val(k_tl) * k_tx) / delta_m;
  Val first = (1.0 - math("exp", (-Val(delta_p)) * t)) / delta_p;
  Val bracket = first - E;
  // Close decay constants, short times and a slow protein decay make the two terms cancel;
  // the bracket is then delta_m t^2 times the divided difference, which is never negative.
  // (A plain test: ordinary inputs count the steps they did.)
  if (!bracket_holds(delta_m, delta_p, t, first, E, bracket, equal)) {
    const Val a = Val(delta_m) * t;
    bracket = Val(t) * (a * exp_second_difference(a, Val(delta_p) * t));
  }
  Val p = A * bracket;
  Val p_ss = (Val(k_tl) * k_tx) / (Val(delta_m) * delta_p);
  Val fraction_of_steady_state = p / p_ss;
  return round_outputs(dict_of({
      {"m", m},
      {"p", p},
      {"fraction_of_steady_state", fraction_of_steady_state},
  }));
}

PyResult cmb_mrna_half_life_fit_body(PyValue t, PyValue level) {
  OV_TRY(require(equal_lengths_of_three(t, level, t), "give at least 3 times and one level per time"));
  OV_LET(levels, py::iterate_values(level));
  for (const PyValue& v : levels) {
    OV_TRY(require(finite_positive(v), "levels must be positive"));
  }
  OV_LET(y, map_math("log", level));
  OV_LET(fit, fit_line(t, y));
  OV_LET(line, unpack3(fit));
  const PyValue& slope = line[0];
  const PyValue& intercept = line[1];
  const PyValue& r2 = line[2];
  OV_TRY(require(Val(slope) < 0, "the levels do not decay: no half-life can be fitted"));
  OV_LET(k, (-Val(slope)).result());
  return round_outputs(dict_of({
      {"k_per_min", k},
      {"half_life_min", Val(const_ln2()) / k},
      {"initial_fit", math("exp", intercept)},
      {"r2", r2},
  }));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_expression_steady_state_body>("cmb_expression_steady_state", "k_tx", "delta_m", "k_tl", "delta_p"),
    proc<&cmb_induction_dynamics_body>("cmb_induction_dynamics", "k_tx", "delta_m", "k_tl", "delta_p", "t"),
    proc<&cmb_mrna_half_life_fit_body>("cmb_mrna_half_life_fit", "t", "level"),
    proc<&cmb_pcr_amplification_body>("cmb_pcr_amplification", "N0", "E", "n"),
    proc<&cmb_pcr_cycles_needed_body>("cmb_pcr_cycles_needed", "N0", "N", "E"),
    proc<&cmb_qpcr_delta_delta_ct_body>("cmb_qpcr_delta_delta_ct", "Ct_target_treated", "Ct_ref_treated", "Ct_target_control", "Ct_ref_control"),
    proc<&cmb_qpcr_pfaffl_ratio_body>("cmb_qpcr_pfaffl_ratio", "E_target", "E_ref", "Ct_target_control", "Ct_target_sample", "Ct_ref_control", "Ct_ref_sample"),
    proc<&cmb_qpcr_quantify_body>("cmb_qpcr_quantify", "slope", "intercept", "Ct"),
    proc<&cmb_qpcr_standard_curve_body>("cmb_qpcr_standard_curve", "quantity", "Ct"),
    proc<&cmb_transcription_time_body>("cmb_transcription_time", "n", "rate", optional("k_init")),
    proc<&cmb_translation_time_body>("cmb_translation_time", "n_aa", "rate", optional("k_init")),
};

}  // namespace

constinit const std::span<const ProcRow> topic_pcr_expression{kRows};

}  // namespace cmb
