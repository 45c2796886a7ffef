// Enzyme kinetics through the engine's compute entry: worked examples and edge cases to the
// printed digits, refusals with their sentences, and the limits that end in a refusal of the
// wrapper. Bare numbers are SI values; texts with a unit go through the unit reader.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

using test::expect_refused;
using test::expect_solved;
using test::Listed;

// ---------------------------------------------------------------- Michaelis-Menten

TEST(EnzymeKinetics, MichaelisMentenSubstrateAndTurnover) {
  // Bare numbers here are in mol/m^3 (equal to mmol/L) and seconds, as the unit row shows: 100
  // umol/L per min becomes 0.1/60 = 0.0016667 and 50 umol/L becomes 0.05. So v = Vmax S / (Km + S)
  // = 0.0016667 × 0.1 / 0.15 = 0.0011111, which is 1.1111 uM/s or 66.667 uM/min, and fraction = S
  // / (Km + S) = 0.6667. S = 0 gives exact zeros, and S = Km gives 0.5. The kcat row gives 0.001 /
  // 1e-5 = 100 per s, then 100 / 0.025 = 4000, times 1000 for per M s, and a turnover time of 1 /
  // 100 = 0.01 s.
  expect_solved({
      {"cmb_michaelis_menten_rate", R"({"Vmax": 0.0016666666666666668, "Km": 0.05, "S": 0.1})",
       {{"v", "0.00111111111111"}, {"v_uM_min", "66.6666666667"}, {"fraction", "0.666666666667"}}},
      // The same request as a question states it, in laboratory units.
      {"cmb_michaelis_menten_rate", R"({"Vmax": "100 (umol/L)/min", "Km": "50 umol/L", "S": "0.1 mmol/L"})",
       {{"v", "0.00111111111111"}, {"v_uM_min", "66.6666666667"}, {"fraction", "0.666666666667"}}},
      {"cmb_michaelis_menten_rate", R"({"Vmax": 0.0016666666666666668, "Km": 0.05, "S": 0})",
       {{"v", "0.0"}, {"v_uM_min", "0.0"}, {"fraction", "0.0"}}},
      {"cmb_michaelis_menten_rate", R"({"Vmax": 0.0016666666666666668, "Km": 0.05, "S": 0.05})",
       {{"v", "0.000833333333333"}, {"fraction", "0.5"}}},
      // The raw quotients 0.4500000000000002 and 9.000000000000002 print rounded.
      {"cmb_substrate_for_fraction_of_vmax", R"({"Km": 0.05, "f": 0.9})",
       {{"S", "0.45"}, {"S_uM", "450.0"}, {"S_over_Km", "9.0"}}},
      {"cmb_substrate_for_fraction_of_vmax", R"({"Km": 0.05, "f": 0.5})", {{"S", "0.05"}, {"S_over_Km", "1.0"}}},
      {"cmb_substrate_for_fraction_of_vmax", R"({"Km": 0.05, "f": 0.25})",
       {{"S", "0.0166666666667"}, {"S_over_Km", "0.333333333333"}}},
      {"cmb_kcat_catalytic_efficiency", R"({"Vmax": 0.001, "Et": 1e-05, "Km": 0.025})",
       {{"kcat", "100.0"},
        {"kcat_per_s", "100.0"},
        {"efficiency", "4000.0"},
        {"efficiency_per_M_s", "4000000.0"},
        {"turnover_time", "0.01"}}},
  }, Listed::some_outputs);
  // When both Vmax and S are bad (Vmax -1, S -0.1), the reply names Vmax and Km, so the positivity
  // test runs before the substrate test. f must lie strictly inside 0 and 1: S = Km f / (1 - f)
  // has no positive value at f = 0 and divides by zero at f = 1. The kcat underflow works out as
  // 1e-300 / 1e30 = 1e-330, which is below the smallest subnormal double.
  expect_refused({
      {"cmb_michaelis_menten_rate", R"({"Vmax": 0, "Km": 0.05, "S": 0.1})",
       "Michaelis-Menten reaction rate: Vmax and Km must be a positive number."},
      {"cmb_michaelis_menten_rate", R"({"Vmax": 0.001, "Km": 0, "S": 0.1})",
       "Michaelis-Menten reaction rate: Vmax and Km must be a positive number."},
      {"cmb_michaelis_menten_rate", R"({"Vmax": 0.001, "Km": 0.05, "S": -0.1})",
       "Michaelis-Menten reaction rate: the substrate concentration S must be zero or positive."},
      {"cmb_michaelis_menten_rate", R"({"Vmax": -1, "Km": 0.05, "S": -0.1})",
       "Michaelis-Menten reaction rate: Vmax and Km must be a positive number."},
      {"cmb_substrate_for_fraction_of_vmax", R"({"Km": 0, "f": 0.9})",
       "Substrate concentration for a fraction of Vmax: Km must be a positive number."},
      {"cmb_substrate_for_fraction_of_vmax", R"({"Km": 0.05, "f": 0})",
       "Substrate concentration for a fraction of Vmax: the fraction of Vmax f must be a fraction between 0 and 1."},
      {"cmb_substrate_for_fraction_of_vmax", R"({"Km": 0.05, "f": 1})",
       "Substrate concentration for a fraction of Vmax: the fraction of Vmax f must be a fraction between 0 and 1."},
      {"cmb_kcat_catalytic_efficiency", R"({"Vmax": 0.001, "Et": 0, "Km": 0.025})",
       "Turnover number kcat and catalytic efficiency kcat/Km: Vmax, Et and Km must be a positive number."},
      // Vmax / Et underflows to 0.0, so 1.0 / kcat divides by zero.
      {"cmb_kcat_catalytic_efficiency", R"({"Vmax": 1e-300, "Et": 1e30, "Km": 0.025})",
       "Turnover number kcat and catalytic efficiency kcat/Km: these inputs make the numbers too small to compute."},
  });
}

// ---------------------------------------------------------------- nonlinear fit

TEST(EnzymeKinetics, NonlinearFit) {
  // The key is shared by the solved and refused rows below.
  const char* key = "cmb_michaelis_menten_nonlinear_fit";
  // Km always comes back in the units of S and Vmax in the units of v. Multiplying S by 1000 turns
  // Km 5.0793 into 5079.3. Multiplying v by 1000 turns Vmax into 100713.7 and rss by 1000 squared
  // into 5867526. r2 is unchanged in every scaled row. The exact-rate row is v = 10 S / (2 + S),
  // which gives 2, 3.333, 5, 6.667 and 8. The rows with two or three interior minima pin which
  // minimum the scan keeps.
  expect_solved({
      {key, R"({"S": [1, 2, 5, 10, 20, 50], "v": [16, 29.5, 49, 68, 79, 92]})",
       {{"Km", "5.07927661205"}, {"Vmax", "100.713684406"}, {"rss", "5.86752641346"}, {"r2", "0.998641527345"}}},
      {key, R"({"S": [0.5, 1, 2, 4, 8], "v": [2, 3.5, 5, 6.7, 7.9]})",
       {{"Km", "1.85740381716"}, {"Vmax", "9.75371065808"}, {"rss", "0.0172641320742"}, {"r2", "0.999234338652"}}},
      // Exact rates of Vmax = 10, Km = 2: the residual is rounding noise.
      {key, R"({"S": [0.5, 1, 2, 4, 8], "v": [2.0, 3.3333333333333335, 5.0, 6.666666666666667, 8.0]})",
       {{"Km", "2.0"}, {"Vmax", "10.0"}, {"rss", "3.21953856943e-29"}, {"r2", "1.0"}}},
      // Two interior minima: the first has the smaller residual and wins.
      {key, R"({"S": [1, 10, 100, 1000], "v": [7, 7, 7, 17]})",
       {{"Km", "0.805937946578"}, {"Vmax", "10.8995778999"}, {"rss", "62.3148656569"}, {"r2", "0.169135124575"}}},
      // Three: the last wins; a poor fit is reported, not refused.
      {key, R"({"S": [1, 10, 100, 1000], "v": [6, 7, 7, 18]})",
       {{"Km", "119.255069116"}, {"Vmax", "19.6242841611"}, {"rss", "68.1398021797"}, {"r2", "0.29752781258"}}},
      // No unit conversion: Km follows S, Vmax and rss follow v.
      {key, R"({"S": [1000, 2000, 5000, 10000, 20000, 50000], "v": [16, 29.5, 49, 68, 79, 92]})",
       {{"Km", "5079.27661205"}, {"Vmax", "100.713684406"}, {"rss", "5.86752641346"}, {"r2", "0.998641527345"}}},
      {key, R"({"S": [1, 2, 5, 10, 20, 50], "v": [16000, 29500, 49000, 68000, 79000, 92000]})",
       {{"Km", "5.07927661205"}, {"Vmax", "100713.684406"}, {"rss", "5867526.41346"}, {"r2", "0.998641527345"}}},
  }, Listed::some_outputs);
  // Each refusal sentence starts with the procedure's title followed by a colon and a space.
  const std::string name = "Km and Vmax by nonlinear least squares: ";
  // This refusal is for data whose best fit runs off to a bound instead of settling at a finite
  // Km.
  const std::string no_minimum = name + "the data do not define a Michaelis-Menten curve (no interior least-squares minimum).";
  // The count refusal covers fewer than 3 points and also S and v arrays of different lengths.
  const std::string count = name + "give at least 3 substrate concentrations with one rate each.";
  const std::string substrate = name + "substrate concentrations must be positive.";
  const std::string rates = name + "rates must be positive.";
  // Equal concentrations are refused by their own sentence, whatever the rates.
  const std::string one_S = name + "the substrate concentrations must not all be equal.";
  // In the first three refused rows, v = 2S keeps rising linearly with no plateau, the flat rates
  // need no Km, and the falling rates fit no rising hyperbola; none has an interior minimum. In
  // the row [1, 0, 5] with v [9, 0, 5], both S and v contain a zero but the substrate sentence is
  // the one given, so S is checked before v.
  expect_refused({
      {key, R"({"S": [1, 2, 5, 10], "v": [2, 4, 10, 20]})", no_minimum},
      {key, R"({"S": [1, 2, 5, 10], "v": [5, 5, 5, 5]})", no_minimum},
      {key, R"({"S": [1, 2, 5, 10], "v": [9, 7, 5, 3]})", no_minimum},
      {key, R"({"S": [1, 2, 5, 10], "v": [9, 7, 5]})", count},
      {key, R"({"S": [1, 0, 5], "v": [9, 0, 5]})", substrate},
      {key, R"({"S": [1, 2, -5], "v": [9, 7, 5]})", substrate},
      {key, R"({"S": [1, 2, 5], "v": [9, 0, 5]})", rates},
      // One concentration only: without the test the scan reports a Km made by rounding noise
      // (0.00141626693099 here), and with equal rates too it would divide by zero at r2.
      {key, R"({"S": [2, 2, 2, 2], "v": [1, 2, 3, 4]})", one_S},
      {key, R"({"S": [2, 2, 2, 2], "v": [5, 5, 5, 5]})", one_S},
  });
}

// ---------------------------------------------------------------- Lineweaver-Burk

TEST(EnzymeKinetics, LineweaverBurk) {
  // The key is shared by the solved and refused rows below.
  const char* key = "cmb_lineweaver_burk_fit";
  // The fit is a straight line of 1/v against 1/S. Its slope is Km/Vmax and its intercept is
  // 1/Vmax, so Km = slope / intercept and Vmax = 1 / intercept. The exact row gives slope 0.05 and
  // intercept 0.01, hence Km 5 and Vmax 100. Multiplying S by 1000 multiplies slope and Km by 1000
  // and leaves the intercept alone. Multiplying v by 1000 divides both slope and intercept by
  // 1000, so Vmax grows 1000-fold while Km stays the same.
  expect_solved({
      {key, R"({"S": [1, 2, 5, 10, 20, 50], "v": [16.7, 28.6, 50, 66.7, 80, 90.9]})",
       {{"Km", "4.9822689045"},
        {"Vmax", "99.8888410873"},
        {"slope", "0.0498781330354"},
        {"intercept", "0.0100111282613"},
        {"r2", "0.999999664252"}}},
      {key, R"({"S": [0.5, 1, 2, 4], "v": [2.1, 3.4, 5.1, 6.6]})",
       {{"Km", "1.77206114918"},
        {"Vmax", "9.52250922509"},
        {"slope", "0.186091828036"},
        {"intercept", "0.105014337751"},
        {"r2", "0.999774868381"}}},
      {key,
       R"({"S": [1, 2, 5, 10, 20, 50], "v": [16.666666666666668, 28.571428571428573, 50.0, 66.66666666666667, 80.0, 90.9090909090909]})",
       {{"Km", "5.0"}, {"Vmax", "100.0"}, {"slope", "0.05"}, {"intercept", "0.01"}, {"r2", "1.0"}}},
      {key, R"({"S": [1000, 2000, 5000, 10000, 20000, 50000], "v": [16.7, 28.6, 50, 66.7, 80, 90.9]})",
       {{"Km", "4982.2689045"},
        {"Vmax", "99.8888410873"},
        {"slope", "49.8781330354"},
        {"intercept", "0.0100111282613"},
        {"r2", "0.999999664252"}}},
      {key, R"({"S": [1, 2, 5, 10, 20, 50], "v": [16700, 28600, 50000, 66700, 80000, 90900]})",
       {{"Km", "4.9822689045"},
        {"Vmax", "99888.8410873"},
        {"slope", "4.98781330354e-05"},
        {"intercept", "1.00111282613e-05"},
        {"r2", "0.999999664252"}}},
  }, Listed::some_outputs);
  // Each refusal sentence starts with the procedure's title followed by a colon and a space.
  const std::string name = "Km and Vmax from a Lineweaver-Burk plot: ";
  const std::string count = name + "give at least 3 substrate concentrations with one rate each.";
  const std::string substrate = name + "substrate concentrations must be positive.";
  const std::string rates = name + "rates must be positive.";
  // Here "x" means 1/S, the abscissa of the double-reciprocal line.
  const std::string equal_x = name + "the x values must not all be equal.";
  // A slope and intercept that are both positive are needed for Km = slope/intercept and Vmax =
  // 1/intercept to come out positive.
  const std::string signs = name + "the double-reciprocal line must have a positive slope and intercept.";
  // For S [0, 2, 5] with a rate of -7, the substrate sentence is given, so S is checked before the
  // rates. In the negative-intercept row, 1/v goes 1, 0.333, 0.1 at 1/S of 1, 0.5, 0.25. That line
  // is steep enough to cross the 1/v axis below zero.
  expect_refused({
      {key, R"({"S": [1, 2, 5, 10], "v": [9, 7, 5]})", count},
      {key, R"({"S": [0, 2, 5], "v": [9, -7, 5]})", substrate},
      {key, R"({"S": [1, 2, 5], "v": [9, 7, 0]})", rates},
      {key, R"({"S": [1, 1, 1], "v": [1, 2, 3]})", equal_x},
      {key, R"({"S": [2, 2, 2], "v": [1, 2, 3]})", equal_x},
      {key, R"({"S": [1, 2, 4], "v": [5, 4, 3]})", signs},  // falling rates: negative slope
      {key, R"({"S": [1, 2, 4], "v": [1, 3, 10]})", signs},  // negative intercept
      // Equal reciprocals whose computed mean is off in its last bit: the line would be noise
      // (Km = 793.333333333 here).
      {key, R"({"S": [7, 7, 7, 7, 7, 7], "v": [1, 2, 3, 4, 5, 6]})", equal_x},
      // Equal rates: the line is flat, not a noise slope of 5e-33 (Km = 4.87e-32).
      {key, R"({"S": [1, 2, 5, 10, 20, 50], "v": [9.1, 9.1, 9.1, 9.1, 9.1, 9.1]})", signs},
  });
}

// ---------------------------------------------------------------- inhibition

TEST(EnzymeKinetics, InhibitionRates) {
  // This is the shared input. With I/Ki = 2, the factor 1 + I/Ki is 3, and the uninhibited rate is
  // 1e-4 × 0.1 / 0.15 = 6.6667e-5.
  const char* example = R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0.02, "Ki": 0.01})";
  const char* question2 = R"({"Vmax": 2e-06, "Km": 1.0, "S": 0.5, "I": 0.5, "Ki": 0.25})";
  const char* no_inhibitor = R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0, "Ki": 0.01})";
  const char* no_substrate = R"({"Vmax": 0.0001, "Km": 0.05, "S": 0, "I": 0.02, "Ki": 0.01})";
  const char* s_at_km = R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.05, "I": 0.02, "Ki": 0.01})";
  const char* trace = R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 1e-07, "Ki": 0.01})";
  // This is the example input in laboratory units: 6 umol/L per min is 6e-3 / 60 = 1e-4 in SI, so
  // it must match the bare example digit for digit.
  const char* in_units = R"({"Vmax": "6 (umol/L)/min", "Km": "50 umol/L", "S": "100 umol/L", "I": "20 umol/L", "Ki": "10 umol/L"})";
  // Competitive inhibition gives Km_app = 0.05 × 3 = 0.15 and v = 1e-4 × 0.1 / 0.25 = 4e-5, which
  // is 40 percent below 6.6667e-5. Uncompetitive inhibition divides both Km and Vmax by 3, giving
  // v = 2.857e-5. Noncompetitive inhibition divides only Vmax by 3, giving 66.67 percent. With S =
  // 0, every mode reports 0.0 percent inhibition even though both rates are zero. In the mixed
  // rows, alpha = Kii/Ki; for example Km_app = 0.05 × 3 / 1.5 = 0.1 and Vmax_app = 1e-4 / 1.5.
  expect_solved({
      {"cmb_competitive_inhibition", example,
       {{"v", "4e-05"}, {"Km_app", "0.15"}, {"Vmax_app", "0.0001"}, {"percent_inhibition", "40.0"}}},
      {"cmb_competitive_inhibition", in_units,
       {{"v", "4e-05"}, {"Km_app", "0.15"}, {"Vmax_app", "0.0001"}, {"percent_inhibition", "40.0"}}},
      {"cmb_uncompetitive_inhibition", example,
       {{"v", "2.85714285714e-05"},
        {"Km_app", "0.0166666666667"},
        {"Vmax_app", "3.33333333333e-05"},
        {"percent_inhibition", "57.1428571429"}}},
      {"cmb_noncompetitive_inhibition", example,
       {{"v", "2.22222222222e-05"},
        {"Km_app", "0.05"},
        {"Vmax_app", "3.33333333333e-05"},
        {"percent_inhibition", "66.6666666667"}}},
      {"cmb_competitive_inhibition", question2,
       {{"v", "2.85714285714e-07"}, {"Km_app", "3.0"}, {"Vmax_app", "2e-06"}, {"percent_inhibition", "57.1428571429"}}},
      {"cmb_uncompetitive_inhibition", question2,
       {{"v", "4e-07"}, {"Km_app", "0.333333333333"}, {"Vmax_app", "6.66666666667e-07"}, {"percent_inhibition", "40.0"}}},
      {"cmb_noncompetitive_inhibition", question2,
       {{"v", "2.22222222222e-07"},
        {"Km_app", "1.0"},
        {"Vmax_app", "6.66666666667e-07"},
        {"percent_inhibition", "66.6666666667"}}},
      {"cmb_competitive_inhibition", no_inhibitor,
       {{"v", "6.66666666667e-05"}, {"Km_app", "0.05"}, {"Vmax_app", "0.0001"}, {"percent_inhibition", "0.0"}}},
      {"cmb_uncompetitive_inhibition", no_inhibitor, {{"v", "6.66666666667e-05"}, {"percent_inhibition", "0.0"}}},
      {"cmb_noncompetitive_inhibition", no_inhibitor, {{"v", "6.66666666667e-05"}, {"percent_inhibition", "0.0"}}},
      {"cmb_competitive_inhibition", no_substrate,
       {{"v", "0.0"}, {"Km_app", "0.15"}, {"Vmax_app", "0.0001"}, {"percent_inhibition", "0.0"}}},
      {"cmb_uncompetitive_inhibition", no_substrate,
       {{"v", "0.0"}, {"Km_app", "0.0166666666667"}, {"Vmax_app", "3.33333333333e-05"}, {"percent_inhibition", "0.0"}}},
      {"cmb_noncompetitive_inhibition", no_substrate,
       {{"v", "0.0"}, {"Km_app", "0.05"}, {"Vmax_app", "3.33333333333e-05"}, {"percent_inhibition", "0.0"}}},
      {"cmb_competitive_inhibition", s_at_km, {{"v", "2.5e-05"}, {"percent_inhibition", "50.0"}}},
      // A trace of inhibitor, and a competitive one swamped by substrate: v is within a
      // ten-thousandth of the uninhibited rate, and the per cent inhibition still has all its
      // digits (the 60-digit values 0.000333332222225926, 0.000666662222251852,
      // 0.000999990000099999 and 0.00999880014398272).
      {"cmb_competitive_inhibition", trace, {{"percent_inhibition", "0.000333332222226"}}},
      {"cmb_uncompetitive_inhibition", trace, {{"percent_inhibition", "0.000666662222252"}}},
      {"cmb_noncompetitive_inhibition", trace, {{"percent_inhibition", "0.0009999900001"}}},
      {"cmb_competitive_inhibition", R"({"Vmax": 0.0001, "Km": 0.002, "S": 100, "I": 0.05, "Ki": 0.01})",
       {{"percent_inhibition", "0.00999880014398"}}},
      {"cmb_uncompetitive_inhibition", s_at_km, {{"v", "2.5e-05"}, {"percent_inhibition", "50.0"}}},
      {"cmb_noncompetitive_inhibition", s_at_km, {{"v", "1.66666666667e-05"}, {"percent_inhibition", "66.6666666667"}}},
      {"cmb_mixed_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0.02, "Ki": 0.01, "Kii": 0.04})",
       {{"v", "3.33333333333e-05"}, {"Km_app", "0.1"}, {"Vmax_app", "6.66666666667e-05"}, {"alpha", "4.0"},
        {"percent_inhibition", "missing"}}},
      {"cmb_mixed_inhibition", R"({"Vmax": 2e-06, "Km": 1.0, "S": 0.5, "I": 0.5, "Ki": 1.0, "Kii": 0.2})",
       {{"v", "3.07692307692e-07"}, {"Km_app", "0.428571428571"}, {"Vmax_app", "5.71428571429e-07"}, {"alpha", "0.2"}}},
      // Equal constants reduce the mixed inhibitor to the noncompetitive one.
      {"cmb_mixed_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0.02, "Ki": 0.01, "Kii": 0.01})",
       {{"v", "2.22222222222e-05"}, {"Km_app", "0.05"}, {"Vmax_app", "3.33333333333e-05"}, {"alpha", "1.0"}}},
      {"cmb_mixed_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0, "Ki": 0.01, "Kii": 0.04})",
       {{"v", "6.66666666667e-05"}, {"Km_app", "0.05"}, {"Vmax_app", "0.0001"}, {"alpha", "4.0"}}},
      {"cmb_mixed_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0, "I": 0.02, "Ki": 0.01, "Kii": 0.04})",
       {{"v", "0.0"}, {"Km_app", "0.1"}}},
  }, Listed::some_outputs);
  // In the uncompetitive row, both Vmax = 0 and S = -0.1 are bad, but the positive-number sentence
  // is the one given, so that test runs before the sign test on S and I. In the last row, 5e-324 /
  // 101 rounds to 0.0, which leaves Km_app + S equal to zero.
  expect_refused({
      {"cmb_competitive_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0.02, "Ki": 0})",
       "Competitive inhibition rate: Vmax, Km and Ki must be a positive number."},
      {"cmb_uncompetitive_inhibition", R"({"Vmax": 0, "Km": 0.05, "S": -0.1, "I": 0.02, "Ki": 0.01})",
       "Uncompetitive inhibition rate: Vmax, Km and Ki must be a positive number."},
      {"cmb_noncompetitive_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": -0.02, "Ki": 0.01})",
       "Noncompetitive inhibition rate: S and I must be zero or positive."},
      {"cmb_mixed_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": 0.1, "I": 0.02, "Ki": 0.01, "Kii": 0})",
       "Mixed inhibition rate: Vmax, Km, Ki and Kii must be a positive number."},
      {"cmb_mixed_inhibition", R"({"Vmax": 0.0001, "Km": 0.05, "S": -0.1, "I": 0.02, "Ki": 0.01, "Kii": 0.04})",
       "Mixed inhibition rate: S and I must be zero or positive."},
      // Km / factor underflows to 0.0 and S is 0: the rate divides by zero.
      {"cmb_uncompetitive_inhibition", R"({"Vmax": 0.0001, "Km": 5e-324, "S": 0, "I": 1, "Ki": 0.01})",
       "Uncompetitive inhibition rate: these inputs make the numbers too small to compute."},
  });
}

// The Cheng-Prusoff conversions behind these rows are: competitive Ki = IC50 / (1 + S/Km) = 0.01 /
// 3; uncompetitive Ki = IC50 / (1 + Km/S) = 0.01 / 1.5; noncompetitive Ki = IC50. Ki_uM is Ki ×
// 1000, converting mol/m^3 to umol/L.
TEST(EnzymeKinetics, InhibitionConstantFromIc50) {
  const char* key = "cmb_ic50_to_ki";
  // The unit-text row also shows that a mode with surrounding spaces and a capital letter is
  // accepted as competitive.
  expect_solved({
      {key, R"({"mode": "competitive", "IC50": 0.01, "S": 0.1, "Km": 0.05})",
       {{"Ki", "0.00333333333333"}, {"Ki_uM", "3.33333333333"}}},
      {key, R"({"mode": "uncompetitive", "IC50": 0.01, "S": 0.1, "Km": 0.05})",
       {{"Ki", "0.00666666666667"}, {"Ki_uM", "6.66666666667"}}},
      {key, R"({"mode": "noncompetitive", "IC50": 0.01, "S": 0.1, "Km": 0.05})", {{"Ki", "0.01"}, {"Ki_uM", "10.0"}}},
      {key, R"({"mode": "uncompetitive", "IC50": 0.5, "S": 1.0, "Km": 3.0})", {{"Ki", "0.125"}, {"Ki_uM", "125.0"}}},
      {key, R"({"mode": " Competitive ", "IC50": "10 umol/L", "S": "0.1 mmol/L", "Km": "50 umol/L"})",
       {{"Ki", "0.00333333333333"}, {"Ki_uM", "3.33333333333"}}},
  }, Listed::some_outputs);
  // S = 0 is refused even in noncompetitive mode, where the result equals IC50 and does not use S.
  const char* positive = "Inhibition constant from IC50 (Cheng-Prusoff): IC50, S and Km must be a positive number.";
  // The uncompetitive row fails on IC50 = -1 alone, because S and Km there are valid.
  expect_refused({
      {key, R"({"mode": "competitive", "IC50": 0.01, "S": 0, "Km": 0.05})", positive},
      {key, R"({"mode": "noncompetitive", "IC50": 0.01, "S": 0, "Km": 0.05})", positive},
      {key, R"({"mode": "uncompetitive", "IC50": -1, "S": 0.1, "Km": 0.05})", positive},
  });
  // A mode outside the table reaches the body only past the engine's choice coercion.
  EXPECT_EQ(test::dispatch_refusal(key, {{"mode", std::string("mixed")}, {"IC50", 0.0}, {"S", 0.1}, {"Km", 0.05}}),
            "mode: competitive, uncompetitive or noncompetitive");
}

// ---------------------------------------------------------------- temperature

TEST(EnzymeKinetics, Q10) {
  // The key is shared by the solved and refused rows below.
  const char* key = "cmb_q10_temperature";
  // The rate follows k2 = k1 × Q10^((T2 - T1)/10), and Ea = R ln(k2/k1) / (1/T1 - 1/T2). For
  // 298.15 K to 308.15 K with Q10 = 2, ratio = 2 and Ea = 8.3145 × 0.69315 / 1.0884e-4 ≈ 52949
  // J/mol. Degree-Celsius text is converted to kelvin first. Q10 = 1 gives an Ea of exactly zero,
  // and Q10 below 1 gives a negative Ea.
  expect_solved({
      {key, R"({"k1": 10, "T1": 298.15, "T2": 308.15, "Q10": 2})",
       {{"k2", "20.0"}, {"ratio", "2.0"}, {"Ea", "52948.8621657"}, {"Ea_kJ_mol", "52.9488621657"}}},
      {key, R"({"k1": 10, "T1": "25 degC", "T2": "35 degC", "Q10": 2})",
       {{"k2", "20.0"}, {"ratio", "2.0"}, {"Ea", "52948.8621657"}, {"Ea_kJ_mol", "52.9488621657"}}},
      {key, R"({"k1": 4.5, "T1": 310.15, "T2": 293.15, "Q10": 2.5})",
       {{"k2", "0.947795187121"}, {"ratio", "0.210621152693"}, {"Ea", "69267.4440937"}, {"Ea_kJ_mol", "69.2674440937"}}},
      {key, R"({"k1": 20, "T1": 308.15, "T2": 298.15, "Q10": 2})",
       {{"k2", "10.0"}, {"ratio", "0.5"}, {"Ea", "52948.8621657"}}},
      {key, R"({"k1": 10, "T1": 298.15, "T2": 308.15, "Q10": 1})",
       {{"k2", "10.0"}, {"ratio", "1.0"}, {"Ea", "0.0"}, {"Ea_kJ_mol", "0.0"}}},
      // T2 below T1: Ea is 0.0 too.
      {key, R"({"k1": 10, "T1": 308.15, "T2": 298.15, "Q10": 1})", {{"Ea", "0.0"}, {"Ea_kJ_mol", "0.0"}}},
      // Temperatures 0.01 K apart (the 60-digit Ea are 51232.2983719977 and 85152.1046900356).
      {key, R"({"k1": 10, "T1": 298.15, "T2": 298.16, "Q10": 2})",
       {{"Ea", "51232.298372"}, {"Ea_kJ_mol", "51.232298372"}}},
      {key, R"({"k1": 10, "T1": 310.15, "T2": 310.14, "Q10": 2.9})",
       {{"k2", "9.98935855866"}, {"Ea", "85152.10469"}, {"Ea_kJ_mol", "85.15210469"}}},
      {key, R"({"k1": 10, "T1": 298.15, "T2": 308.15, "Q10": 0.5})",
       {{"k2", "5.0"}, {"ratio", "0.5"}, {"Ea", "-52948.8621657"}, {"Ea_kJ_mol", "-52.9488621657"}}},
  }, Listed::some_outputs);
  // The positivity sentence is shared by the zero k1, Q10 and temperature rows.
  const char* positive = "Rate at another temperature from Q10: k1, T1, T2 and Q10 must be a positive number.";
  // Equal temperatures would make both T2 - T1 and 1/T1 - 1/T2 zero. With T1 = T2 = 0 the
  // positivity sentence is given, so that test comes first. In the range rows, a difference of
  // 3000 K makes an exponent of 300, so 1e10 and 1e-10 raised to it give 1e3000 and 1e-3000.
  expect_refused({
      {key, R"({"k1": 10, "T1": 298.15, "T2": 298.15, "Q10": 2})",
       "Rate at another temperature from Q10: the two temperatures must differ."},
      {key, R"({"k1": 0, "T1": 298.15, "T2": 308.15, "Q10": 2})", positive},
      {key, R"({"k1": 10, "T1": 298.15, "T2": 308.15, "Q10": 0})", positive},
      {key, R"({"k1": 10, "T1": 0, "T2": 308.15, "Q10": 2})", positive},
      {key, R"({"k1": 10, "T1": 0, "T2": 0, "Q10": 2})", positive},
      // Q10^300 is beyond the double range.
      {key, R"({"k1": 10, "T1": 300, "T2": 3300, "Q10": 1e10})",
       "Rate at another temperature from Q10: these inputs make the numbers too large to compute."},
      // k2 underflows to 0.0 before its logarithm.
      {key, R"({"k1": 10, "T1": 300, "T2": 3300, "Q10": 1e-10})",
       "Rate at another temperature from Q10: these inputs make the numbers too small to compute."},
  });
}

// ---------------------------------------------------------------- assays

TEST(EnzymeKinetics, AssayActivity) {
  // The key is shared by the solved and refused rows below.
  const char* key = "cmb_enzyme_assay_activity";
  // The rate is |dA| / dt / (eps l) = 0.002 / 6.22 = 3.2154e-4 mol/m^3 per s, where eps 622
  // m^2/mol is 6220 L/(mol cm). Units are rate × V_assay in umol/min: 3.2154e-4 × 1e-6 × 1e6 × 60
  // = 0.019293. Dividing by 0.02 mL of enzyme gives 0.9646 per mL, and dividing by 0.5 mg/mL of
  // protein gives 1.929.
  const test::Outputs worked = {
      {"rate", "0.00032154340836"},
      {"units", "0.0192926045016"},
      {"units_per_mL", "0.96463022508"},
      {"specific_activity", "1.92926045016"},
  };
  // A falling absorbance gives the same positive activity as a rising one. Without protein,
  // specific_activity is listed as "missing". When the enzyme fills the whole 1 mL assay, units
  // and units_per_mL are equal.
  expect_solved({
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08, "protein": 0.5})",
       worked},
      {key,
       R"json({"dA": 0.12, "dt": "1 min", "eps": "6220 L/(mol*cm)", "l": "1 cm", "V_assay": "1 mL", "V_enzyme": "20 uL", "protein": "0.5 mg/mL"})json",
       worked},
      {key, R"({"dA": -0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08, "protein": 0.5})",
       worked},
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08})",
       {{"rate", "0.00032154340836"},
        {"units", "0.0192926045016"},
        {"units_per_mL", "0.96463022508"},
        {"specific_activity", "missing"}}},
      {key, R"({"dA": -0.3, "dt": 120, "eps": 622, "l": 0.01, "V_assay": 3e-06, "V_enzyme": 5e-08})",
       {{"rate", "0.00040192926045"},
        {"units", "0.072347266881"},
        {"units_per_mL", "1.44694533762"},
        {"specific_activity", "missing"}}},
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 1e-06, "protein": 0.5})",
       {{"units", "0.0192926045016"}, {"units_per_mL", "0.0192926045016"}, {"specific_activity", "0.0385852090032"}}},
  }, Listed::some_outputs);
  const std::string name = "Enzyme activity and specific activity from a spectrophotometric assay: ";
  // Any zero dt, eps, l, V_assay or V_enzyme gives the positivity sentence.
  const std::string positive = name + "dt, eps, l and the volumes must be a positive number.";
  // The zero-change sentence is reused for both 0 and -0.0.
  const std::string zero_change = name + "the absorbance change must not be zero.";
  // With dA = 0 and dt = 0 together, the positivity sentence is given, so dt is checked before the
  // zero change. An enzyme volume of exactly the assay volume is accepted, and only a larger one
  // is refused. In the last row, 1e-200 × 1e-200 rounds to 0.0 before the division.
  expect_refused({
      {key, R"({"dA": 0, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08})", zero_change},
      {key, R"({"dA": -0.0, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08})",
       zero_change},
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-06})",
       name + "the enzyme volume cannot exceed the assay volume."},
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08, "protein": 0})",
       name + "the protein concentration must be a positive number."},
      {key, R"({"dA": 0, "dt": 0, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08})", positive},
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0, "V_assay": 1e-06, "V_enzyme": 2e-08})", positive},
      {key, R"({"dA": 0.12, "dt": 60, "eps": 622, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 0})", positive},
      // eps * l underflows to 0.0.
      {key, R"({"dA": 0.12, "dt": 60, "eps": 1e-200, "l": 1e-200, "V_assay": 1e-06, "V_enzyme": 2e-08})",
       name + "these inputs make the numbers too small to compute."},
  });
}

}  // namespace
}  // namespace cmb
