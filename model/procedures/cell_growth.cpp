// Procedures of the topic cell growth: the bodies and the table of their rows.
//
// Inputs arrive in SI units (volumes in m^3, masses in kg, times in s, rates in 1/s); the bodies
// make their laboratory units (mL, micrograms, hours, fL, nM) themselves. Every step is one
// runtime operation in the order of the formula, so last bits and the error that wins are those
// of the formulas as written.
#include "model/core/topics.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/subscript.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

// is_finite_number(x) and, only when it holds, the further test.
template <class Test>
Val finite_and(const PyValue& x, Test&& rest) {
  Val finite = is_finite_number(x);
  if (!finite.ok() || !py::truthy(finite.value())) return finite;
  return rest();
}

// A Bool, Int or big integer: a count written as a Float is not one, even when whole.
bool is_integer_value(const PyValue& x) {
  return x.is_bool() || x.is_int() || x.is(py::Tag::BigInt);
}

// log10 of a count-like quantity, 0.0 when it is not above zero: no logarithm of zero is taken.
Val log10_or_zero(const Val& x) {
  OV_LET(positive, truth(Val(0) < x));
  if (positive) return math("log10", x);
  return 0.0;
}

// The colony count of a plate: a whole number of at least zero.
PyResult check_colonies(const PyValue& colonies) {
  Val whole = PyValue::boolean(is_integer_value(colonies));
  if (py::truthy(whole.value())) whole = Val(0) <= colonies;
  return require(whole, "the colony count must be a whole number");
}

// ---------------------------------------------------------------- cell counting

PyResult cmb_hemocytometer_count_body(PyValue counts, PyValue dilution, PyValue V) {
  OV_TRY(require(Val(1) <= len_(counts), "give the counts of at least one square"));
  OV_LET(walk, py::iter_start(counts));
  while (std::optional<PyValue> count = py::iter_next(walk)) {
    OV_TRY(require(finite_and(*count, [&] { return Val(0) <= *count; }), "counts must be zero or positive"));
  }
  OV_TRY(require(finite_and(dilution, [&] { return Val(1) <= dilution; }),
                 "the dilution factor must be at least 1"));
  Val mean_count = mean_of(counts);
  Val cells_per_mL = (mean_count * dilution) * 10000.0;
  OV_LET(d, dict_of({
                {"mean_count", mean_count},
                {"cells_per_mL", cells_per_mL},
            }));
  // The volume is tested only when given, after the concentration is known.
  if (!V.is_none()) {
    OV_TRY(check_positive("the suspension volume V", {V}));
    OV_TRY(set_output(d, "total_cells", (cells_per_mL * V) * 1000000.0));
  }
  return round_outputs(std::move(d));
}

PyResult cmb_plate_count_body(PyValue colonies, PyValue dilution, PyValue V) {
  OV_TRY(check_colonies(colonies));
  OV_TRY(require(finite_and(dilution, [&] { return Val(1) <= dilution; }),
                 "the dilution factor must be at least 1 (e.g. 1e6 for a 10^-6 dilution)"));
  OV_TRY(check_positive("the plated volume V", {V}));
  Val cfu_per_mL = (Val(colonies) * dilution) / (Val(V) * 1000000.0);
  return round_outputs(dict_of({
      {"cfu_per_mL", cfu_per_mL},
      {"log10_cfu_per_mL", log10_or_zero(cfu_per_mL)},
  }));
}

PyResult cmb_transformation_efficiency_body(PyValue colonies, PyValue m_DNA, PyValue V_plated,
                                            PyValue V_total) {
  OV_TRY(check_colonies(colonies));
  OV_TRY(check_positive("the DNA mass and the volumes", {m_DNA, V_plated, V_total}));
  OV_TRY(require(Val(V_plated) <= V_total, "the plated volume cannot exceed the total volume"));
  Val DNA_plated_ug = ((Val(m_DNA) * 1000000000.0) * V_plated) / V_total;
  Val efficiency = Val(colonies) / DNA_plated_ug;
  return round_outputs(dict_of({
      {"efficiency", efficiency},
      {"log10_efficiency", log10_or_zero(efficiency)},
      {"DNA_plated_ug", DNA_plated_ug},
  }));
}

// ---------------------------------------------------------------- logistic growth

// b < 2 a for the numbers a < b, where b - a is exact and log1p of (b - a) / a keeps the digits
// that log of b / a loses (a plain test: ordinary inputs count the steps they did).
bool within_twice(const PyValue& a, const PyValue& b) {
  const std::optional<double> x = plain_number(a);
  const std::optional<double> y = plain_number(b);
  return x && y && *y < 2.0 * *x;
}

PyResult cmb_logistic_growth_body(PyValue N0, PyValue K, PyValue r, PyValue t) {
  OV_TRY(check_positive("N0, K and r", {N0, K, r}));
  OV_TRY(check_nonnegative("the time t", {t}));
  OV_TRY(require(Val(N0) < K, "the initial population must be below the carrying capacity"));
  Val q = (Val(K) - N0) / N0;                      // room for growth relative to N0
  Val w = q * math("exp", (-Val(r)) * t);          // room left relative to N at time t
  Val N = Val(K) / (1.0 + w);
  Val z = w / (1.0 + w);                           // 1 - N/K without the subtraction
  // log q loses digits where q is near 1 (N0 near K/2); there log1p((K - 2 N0) / N0) keeps them,
  // K - 2 N0 being exact for 1.5 N0 < K < 3 N0. (A plain test, not runtime steps.)
  const std::optional<double> n0 = plain_number(N0);
  const std::optional<double> k = plain_number(K);
  const bool near_half = n0 && k && 1.5 * *n0 < *k && *k < 3.0 * *n0;
  Val log_q = near_half ? math("log1p", (Val(K) - 2.0 * N0) / N0) : math("log", q);
  return round_outputs(dict_of({
      {"N", N},
      {"dNdt", (Val(r) * N) * z},
      {"dNdt_per_h", ((Val(r) * N) * z) * const_seconds_per_hour()},
      {"t_inflection", log_q / r},
      {"t_inflection_h", (log_q / r) / const_seconds_per_hour()},
  }));
}

PyResult cmb_logistic_time_to_reach_body(PyValue N0, PyValue K, PyValue r, PyValue N) {
  OV_TRY(check_positive("N0, K, r and N", {N0, K, r, N}));
  Val between = Val(N0) < N;
  if (between.ok() && py::truthy(between.value())) between = Val(N) < K;
  OV_TRY(require(between, "the target must lie between the initial population and the carrying capacity"));
  Val above = Val(N) * (Val(K) - N0);
  Val below = Val(N0) * (Val(K) - N);
  // A target close to the start makes the ratio close to 1, where log loses digits; its excess
  // over 1 is K (N - N0) / below, from the difference of the inputs. (A plain test.)
  const bool near_start = within_twice(N0, N);
  Val time = (near_start ? math("log1p", (Val(K) * (Val(N) - N0)) / below) : math("log", above / below)) / r;
  return round_outputs(dict_of({
      {"t", time},
      {"t_h", time / const_seconds_per_hour()},
  }));
}

// ---------------------------------------------------------------- Monod kinetics

PyResult cmb_monod_growth_rate_body(PyValue mu_max, PyValue S, PyValue Ks) {
  OV_TRY(check_positive("mu_max and Ks", {mu_max, Ks}));
  OV_TRY(check_nonnegative("the substrate concentration S", {S}));
  Val mu = (Val(mu_max) * S) / (Val(Ks) + S);
  OV_LET(d, dict_of({
                {"mu", mu},
                {"mu_per_h", mu * const_seconds_per_hour()},
                {"fraction", Val(S) / (Val(Ks) + S)},
            }));
  OV_LET(growing, truth(Val(0) < mu));
  if (growing) {
    OV_TRY(set_output(d, "td_h", (Val(const_ln2()) / mu) / const_seconds_per_hour()));
  } else {
    OV_TRY(set_output(d, "td_h", 0.0));
  }
  return round_outputs(std::move(d));
}

// The substrate's room at the target, B - X = Y S0 - (X - X0), with one rounding at the end:
// B itself rounds X0 + Y S0, and near the end of the batch that rounding is most of B - X.
std::optional<double> exact_room(double X0, double S0, double Y, double X) {
  const double yield = Y * S0;
  if (!std::isfinite(yield)) return std::nullopt;
  std::vector<double> partials;
  add_exactly(partials, yield);
  add_exactly(partials, std::fma(Y, S0, -yield));
  add_exactly(partials, X0);
  add_exactly(partials, -X);
  return sum_of_partials(partials);
}

PyResult cmb_monod_batch_time_body(PyValue X0, PyValue S0, PyValue Y, PyValue mu_max, PyValue Ks,
                                   PyValue X) {
  OV_TRY(check_positive("X0, S0, Y, mu_max and Ks", {X0, S0, Y, mu_max, Ks}));
  Val B = Val(X0) + (Val(Y) * S0);  // the biomass when the substrate runs out
  // The sound forms below need every input as the double it is. (Plain tests, not runtime steps.)
  const std::optional<double> x0 = exact_double(X0), s0 = exact_double(S0), y = exact_double(Y),
                              x = exact_double(X);
  const std::optional<double> exact = x0 && s0 && y && x ? exact_room(*x0, *s0, *y, *x) : std::nullopt;
  const bool sound = exact.has_value();
  const double room = exact.value_or(0.0);
  Val between = Val(X0) < X;
  if (between.ok() && py::truthy(between.value())) between = Val(X) < B;
  OV_TRY(require(between, "the target biomass must lie between X0 and X0 + Y S0"));
  // X < B rounded puts X below X0 + Y S0 itself, so the room is positive.
  Val left = sound ? Val(room) : B - X;
  Val S = left / Y;
  // Near the start X / X0 and the substrate's ratio are close to 1, where log loses digits and
  // log1p of their excess keeps them. The substrate's ratio is taken over Y S0, which B - X0
  // only approximates.
  const bool near_start = within_twice(X0, X);
  const bool little_used = sound && *x - *x0 < 0.5 * (*y * *s0);
  auto growth_log = [&] {
    return near_start ? math("log1p", (Val(X) - X0) / X0) : math("log", Val(X) / X0);
  };
  Val growth = growth_log();
  Val weight = (Val(Ks) * Y) / B;
  Val growth_again = growth_log();
  Val substrate = !sound       ? math("log", (B - X) / (B - X0))
                  : little_used ? math("log1p", -((Val(X) - X0) / (Val(Y) * S0)))
                                : math("log", left / (Val(Y) * S0));
  Val time = (growth + weight * (growth_again - substrate)) / mu_max;
  return round_outputs(dict_of({
      {"t", time},
      {"t_h", time / const_seconds_per_hour()},
      {"S", S},
      {"S_g_L", S},
  }));
}

// ---------------------------------------------------------------- growth-curve fit

PyResult cmb_growth_rate_fit_body(PyValue t, PyValue N) {
  Val enough = eq(len_(t), len_(N));
  if (enough.ok() && py::truthy(enough.value())) enough = Val(3) <= len_(t);
  OV_TRY(require(enough, "give at least 3 times and one count per time"));
  {
    OV_LET(walk, py::iter_start(N));
    while (std::optional<PyValue> n = py::iter_next(walk)) {
      OV_TRY(require(finite_and(*n, [&] { return Val(0) < *n; }), "counts must be positive"));
    }
  }
  {
    OV_LET(walk, py::iter_start(t));
    while (std::optional<PyValue> x = py::iter_next(walk)) {
      OV_TRY(check_all_finite({*x}));
    }
  }
  PyValue logs = py::make_list({});
  {
    OV_LET(walk, py::iter_start(N));
    while (std::optional<PyValue> n = py::iter_next(walk)) {
      OV_TRY(append(logs, math("log", *n)));
    }
  }
  Val line = fit_line(t, logs);
  Val mu = item(line, 0);
  Val a = item(line, 1);
  Val r2 = item(line, 2);
  OV_TRY(require(Val(0) < mu, "the counts do not increase: no growth rate can be fitted"));
  return round_outputs(dict_of({
      {"mu_per_h", mu},
      {"td_h", Val(const_ln2()) / mu},
      {"N0_fit", math("exp", a)},
      {"r2", r2},
  }));
}

// ---------------------------------------------------------------- cell content

PyResult cmb_molecules_per_cell_body(PyValue c, PyValue V) {
  OV_TRY(check_positive("the concentration c and the volume V", {c, V}));
  Val N = (Val(c) * V) * const_avogadro();
  Val one_molecule = 1.0 / (Val(V) * const_avogadro());
  return round_outputs(dict_of({
      {"N", N},
      {"one_molecule", one_molecule},
      {"one_molecule_nM", one_molecule * 1000000.0},
  }));
}

// ---------------------------------------------------------------- exponential growth

PyResult cmb_exponential_growth_body(PyValue N0, PyValue td, PyValue t) {
  OV_TRY(check_positive("N0 and the doubling time td", {N0, td}));
  OV_TRY(check_nonnegative("the time t", {t}));
  Val generations = Val(t) / td;
  Val p = power(2.0, generations);
  Val N = Val(N0) * p;
  Val mu = Val(const_ln2()) / td;
  return round_outputs(dict_of({
      {"N", N},
      {"generations", generations},
      {"fold", N / N0},
      {"mu", mu},
      {"mu_per_h", mu * const_seconds_per_hour()},
  }));
}

PyResult cmb_doubling_time_from_counts_body(PyValue N0, PyValue N, PyValue t) {
  OV_TRY(check_positive("N0, N and t", {N0, N, t}));
  OV_TRY(require(Val(N0) < N, "the final count must exceed the initial count"));
  // Counts close together: log2 of their ratio loses digits, log1p of the difference keeps them.
  // (A plain test.)
  const bool close = within_twice(N0, N);
  Val n = close ? math("log1p", (Val(N) - N0) / N0) / const_ln2() : math("log2", Val(N) / N0);
  Val td = Val(t) / n;
  Val mu = Val(const_ln2()) / td;
  return round_outputs(dict_of({
      {"td", td},
      {"td_h", td / const_seconds_per_hour()},
      {"generations", n},
      {"mu", mu},
      {"mu_per_h", mu * const_seconds_per_hour()},
  }));
}

// ---------------------------------------------------------------- cell size

PyResult cmb_cell_geometry_body(PyValue d) {
  constexpr double kPi = 3.141592653589793;
  OV_TRY(check_positive("the diameter d", {d}));
  Val r = Val(d) / 2.0;
  Val V = ((Val(4.0) / 3.0) * kPi) * power(r, 3);
  Val A = ((Val(4.0) * kPi) * r) * r;
  return round_outputs(dict_of({
      {"V", V},
      {"V_fL", V * 1e18},
      {"A", A},
      {"A_um2", A * 1e12},
      {"SA_V_per_um", (A / V) * 1e-06},
  }));
}

// ---------------------------------------------------------------- cell cycle

PyResult cmb_cell_cycle_phase_durations_body(PyValue Tc, PyValue fractions) {
  OV_TRY(check_positive("the cycle time Tc", {Tc}));
  OV_TRY(check_phase_fractions(fractions));
  const Val f = fractions;  // four numbers, checked
  const Val durations[] = {f[0] * Tc, f[1] * Tc, f[2] * Tc, f[3] * Tc};
  const Val hour = const_seconds_per_hour();
  return round_outputs(dict_of({
      {"G1_h", durations[0] / hour},
      {"S_h", durations[1] / hour},
      {"G2_h", durations[2] / hour},
      {"M_h", durations[3] / hour},
  }));
}

// The age at which each phase ends, from the cumulative fractions and the fraction of cells
// younger than a: F(a) = 2 (1 - 2^(-a/Tc)). M ends at Tc itself, whatever the rounding of the
// total.
PyResult cmb_cell_cycle_age_corrected_body(PyValue Tc, PyValue fractions) {
  OV_TRY(check_positive("the cycle time Tc", {Tc}));
  OV_TRY(check_phase_fractions(fractions));
  const Val f = fractions;  // four numbers, checked
  Val ends[4] = {0.0, 0.0, 0.0, Tc};  // M ends at Tc itself
  Val cum = 0.0;
  for (std::int64_t i = 0; i < 4; ++i) {
    cum += f[i];
    if (i < 3) ends[i] = -Val(Tc) * math("log2", 1.0 - cum / 2.0);
  }
  Val durations[] = {ends[0], ends[1] - ends[0], ends[2] - ends[1], ends[3] - ends[2]};
  // Fractions whose total passes 1 within its tolerance can put the end of G2 past Tc: a
  // shortfall within rounding noise of Tc is a zero M phase, a larger one a negative duration.
  // (Plain tests, not runtime steps.)
  const Val& M = durations[3];
  if (M.ok() && M.value().is_float() && Tc.is_float() && M.value().float_value() < 0.0) {
    if (-M.value().float_value() > 1e-12 * Tc.float_value()) {
      return py::value_error(
          "the fractions add up to more than 1 by more than the M fraction, which leaves M a negative duration");
    }
    durations[3] = 0.0;
  }
  const Val hour = const_seconds_per_hour();
  return round_outputs(dict_of({
      {"G1_h", durations[0] / hour},
      {"S_h", durations[1] / hour},
      {"G2_h", durations[2] / hour},
      {"M_h", durations[3] / hour},
  }));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_cell_cycle_age_corrected_body>("cmb_cell_cycle_age_corrected", "Tc", "fractions"),
    proc<&cmb_cell_cycle_phase_durations_body>("cmb_cell_cycle_phase_durations", "Tc", "fractions"),
    proc<&cmb_cell_geometry_body>("cmb_cell_geometry", "d"),
    proc<&cmb_doubling_time_from_counts_body>("cmb_doubling_time_from_counts", "N0", "N", "t"),
    proc<&cmb_exponential_growth_body>("cmb_exponential_growth", "N0", "td", "t"),
    proc<&cmb_growth_rate_fit_body>("cmb_growth_rate_fit", "t", "N"),
    proc<&cmb_hemocytometer_count_body>("cmb_hemocytometer_count", "counts", "dilution", optional("V")),
    proc<&cmb_logistic_growth_body>("cmb_logistic_growth", "N0", "K", "r", "t"),
    proc<&cmb_logistic_time_to_reach_body>("cmb_logistic_time_to_reach", "N0", "K", "r", "N"),
    proc<&cmb_molecules_per_cell_body>("cmb_molecules_per_cell", "c", "V"),
    proc<&cmb_monod_batch_time_body>("cmb_monod_batch_time", "X0", "S0", "Y", "mu_max", "Ks", "X"),
    proc<&cmb_monod_growth_rate_body>("cmb_monod_growth_rate", "mu_max", "S", "Ks"),
    proc<&cmb_plate_count_body>("cmb_plate_count", "colonies", "dilution", "V"),
    proc<&cmb_transformation_efficiency_body>("cmb_transformation_efficiency", "colonies", "m_DNA", "V_plated",
                                              "V_total"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_cell_growth{kRows};

}  // namespace cmb
