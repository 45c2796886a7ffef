// The cell-growth capabilities through the engine's compute entry: worked examples and edge
// cases to the printed digit, refusals with their sentences, and the body's own guards of
// inputs that the engine's coercion never lets through.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

// Pairs each capability id used below with its title. Each expect_refused table in the file
// receives it, while expect_solved and the dispatcher guards are called without it.
const test::CapabilityNames kNames = {
    {"cmb_hemocytometer_count", "Cell concentration from a hemocytometer count"},
    {"cmb_plate_count", "Colony-forming units per mL from a plate count"},
    {"cmb_transformation_efficiency", "Transformation efficiency"},
    {"cmb_logistic_growth", "Logistic growth of a population"},
    {"cmb_logistic_time_to_reach", "Time for a logistic population to reach a size"},
    {"cmb_monod_growth_rate", "Monod specific growth rate"},
    {"cmb_monod_batch_time", "Batch culture time under Monod kinetics"},
    {"cmb_growth_rate_fit", "Specific growth rate fitted to growth-curve data"},
    {"cmb_molecules_per_cell", "Number of molecules in a cell from a concentration"},
    {"cmb_exponential_growth", "Exponential growth of a cell population"},
    {"cmb_doubling_time_from_counts", "Doubling time and number of generations from two counts"},
    {"cmb_cell_geometry", "Volume, surface area and surface-to-volume ratio of a spherical cell"},
    {"cmb_cell_cycle_phase_durations", "Cell-cycle phase durations from phase fractions"},
    {"cmb_cell_cycle_age_corrected",
     "Cell-cycle phase durations corrected for the exponential age distribution"},
};

using test::expect_refused;
using test::expect_solved;

// The refusal sentence when an intermediate value underflows to zero, such as 1e-300 × 1e-300 in
// the plated DNA mass or the cube of the radius of a 1e-110 diameter.
constexpr const char* kTooSmall = "these inputs make the numbers too small to compute";
// The refusal sentence when a result overflows, such as 2^1024 in exponential growth or a fitted
// intercept near 1386 handed to exp.
constexpr const char* kTooLarge = "these inputs make the numbers too large to compute";

// Bare numbers are read in SI units. So V 1e-07 (cubic metres) and "100 uL" give the same plate
// count, and V 1e-05 counts as 10 mL in the hemocytometer total.
TEST(CellGrowthCounts, Solved) {
  // Worked: counts 52, 48, 55, 45 average 50, and cells_per_mL = mean × dilution × 10^4 = 50 × 2 ×
  // 10^4 = 1 000 000; dilution 1 halves it. With V 10 mL, total_cells = 11 500 000 × 10. The table
  // marks total_cells as missing when no V is given. Plate count: 150 × 10^6 / 0.1 mL = 1.5e9.
  // Transformation: 1 ng is 0.001 µg, and plating 1e-07 of 1e-06 leaves 0.0001 µg, so 200 / 0.0001
  // = 2e6. Zero colonies print their log10 as 0.0, not as an infinity.
  expect_solved({
      {"cmb_hemocytometer_count", R"({"counts": [52, 48, 55, 45], "dilution": 2})",
       {{"mean_count", "50.0"}, {"cells_per_mL", "1000000.0"}, {"total_cells", "missing"}}},
      {"cmb_hemocytometer_count", R"({"counts": [120, 110], "dilution": 10, "V": "10 mL"})",
       {{"mean_count", "115.0"}, {"cells_per_mL", "11500000.0"}, {"total_cells", "115000000.0"}}},
      {"cmb_hemocytometer_count", R"({"counts": [52, 48, 55, 45], "dilution": 1})",
       {{"mean_count", "50.0"}, {"cells_per_mL", "500000.0"}, {"total_cells", "missing"}}},
      {"cmb_hemocytometer_count", R"({"counts": [52.5, 47.5], "dilution": 2})",
       {{"mean_count", "50.0"}, {"cells_per_mL", "1000000.0"}, {"total_cells", "missing"}}},
      {"cmb_hemocytometer_count", R"({"counts": [0, 0, 0], "dilution": 2, "V": 1e-05})",
       {{"mean_count", "0.0"}, {"cells_per_mL", "0.0"}, {"total_cells", "0.0"}}},
      {"cmb_plate_count", R"({"colonies": 150, "dilution": 1000000, "V": 1e-07})",
       {{"cfu_per_mL", "1500000000.0"}, {"log10_cfu_per_mL", "9.17609125906"}}},
      {"cmb_plate_count", R"({"colonies": 150, "dilution": 1e6, "V": "100 uL"})",
       {{"cfu_per_mL", "1500000000.0"}, {"log10_cfu_per_mL", "9.17609125906"}}},
      {"cmb_plate_count", R"({"colonies": 42, "dilution": 10000, "V": "1 mL"})",
       {{"cfu_per_mL", "420000.0"}, {"log10_cfu_per_mL", "5.6232492904"}}},
      {"cmb_plate_count", R"({"colonies": 0, "dilution": 1, "V": 1e-07})",
       {{"cfu_per_mL", "0.0"}, {"log10_cfu_per_mL", "0.0"}}},
      {"cmb_transformation_efficiency", R"({"colonies": 200, "m_DNA": 1e-12, "V_plated": 1e-07, "V_total": 1e-06})",
       {{"efficiency", "2000000.0"}, {"log10_efficiency", "6.30102999566"}, {"DNA_plated_ug", "0.0001"}}},
      {"cmb_transformation_efficiency",
       R"({"colonies": 85, "m_DNA": "10 ng", "V_plated": "50 uL", "V_total": "1050 uL"})",
       {{"efficiency", "178500.0"}, {"log10_efficiency", "5.25163822045"}, {"DNA_plated_ug", "0.00047619047619"}}},
      {"cmb_transformation_efficiency", R"({"colonies": 200, "m_DNA": 1e-12, "V_plated": 1e-06, "V_total": 1e-06})",
       {{"efficiency", "200000.0"}, {"log10_efficiency", "5.30102999566"}, {"DNA_plated_ug", "0.001"}}},
      {"cmb_transformation_efficiency", R"({"colonies": 0, "m_DNA": 1e-12, "V_plated": 1e-07, "V_total": 1e-06})",
       {{"efficiency", "0.0"}, {"log10_efficiency", "0.0"}, {"DNA_plated_ug", "0.0001"}}},
  });
}

// Refusals for the count capabilities, each with the exact sentence of the first check that fails.
TEST(CellGrowthCounts, Refused) {
  // The dilution must be at least 1, so 0.99 fails. The plate-count sentence carries an example
  // that the hemocytometer sentence lacks, and the tables match each text exactly. Counts may be
  // zero but not negative, and volumes must be positive. For the transformation, every factor can
  // be positive and finite and the plated DNA mass can still underflow to zero.
  expect_refused({
      {"cmb_hemocytometer_count", R"({"counts": [52, 48, 55, 45], "dilution": 0.99})",
       "the dilution factor must be at least 1"},
      {"cmb_hemocytometer_count", R"({"counts": [52, -1, 55], "dilution": 2})", "counts must be zero or positive"},
      // The counts are tested before the volume.
      {"cmb_hemocytometer_count", R"({"counts": [-1], "dilution": 0.5, "V": 0})", "counts must be zero or positive"},
      {"cmb_hemocytometer_count", R"({"counts": [52, 48], "dilution": 2, "V": 0})",
       "the suspension volume V must be a positive number"},
      {"cmb_plate_count", R"({"colonies": 150, "dilution": 0.5, "V": 1e-07})",
       "the dilution factor must be at least 1 (e.g. 1e6 for a 10^-6 dilution)"},
      {"cmb_plate_count", R"({"colonies": 150, "dilution": 10, "V": 0})", "the plated volume V must be a positive number"},
      {"cmb_transformation_efficiency", R"({"colonies": 200, "m_DNA": 1e-12, "V_plated": 2e-06, "V_total": 1e-06})",
       "the plated volume cannot exceed the total volume"},
      {"cmb_transformation_efficiency", R"({"colonies": 200, "m_DNA": 0, "V_plated": 2e-06, "V_total": 1e-06})",
       "the DNA mass and the volumes must be a positive number"},
      {"cmb_transformation_efficiency", R"({"colonies": 200, "m_DNA": 1e-12, "V_plated": 1e-07, "V_total": -1})",
       "the DNA mass and the volumes must be a positive number"},
      // The plated DNA underflows to zero: a refusal that names the underflow.
      {"cmb_transformation_efficiency",
       R"({"colonies": 200, "m_DNA": 1e-200, "V_plated": 1e-200, "V_total": 1e-200})", kTooSmall},
      {"cmb_transformation_efficiency",
       R"({"colonies": 200, "m_DNA": 1e-300, "V_plated": 1e-300, "V_total": 1e300})", kTooSmall},
  }, kNames);
}

// Logistic growth toward the carrying capacity K. Rates are in 1/s and times in s, so "0.72 1/h"
// equals 0.0002 and "600 min" equals 36000.
TEST(CellGrowthLogistic, Solved) {
  // Worked: t_inflection = ln((K − N0)/N0)/r = ln(9999)/0.0002 ≈ 46051.2 s, or 12.79 h. At t = 0,
  // dNdt = r N0 (1 − N0/K) = 0.0002 × 10000 × 0.9999 = 1.9998, and × 3600 gives 7199.28 per hour.
  // N0 = K/2 puts the inflection at 0, while N0 = 0.8 K gives a negative time, ln 0.25 / 0.0002 ≈
  // −6931.5. At t = 1e7 s, N rounds to K, so dNdt is exactly 0.0. Reaching K/2 takes t_inflection;
  // reaching 20000 takes ln(2 × 99990000/99980000)/0.0002 ≈ 3466.2 s.
  expect_solved({
      {"cmb_logistic_growth", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "t": 36000})",
       {{"N", "11813193.4853"}, {"dNdt", "2083.53561642"}, {"dNdt_per_h", "7500728.2191"},
        {"t_inflection", "46051.2018349"}, {"t_inflection_h", "12.7920005097"}}},
      {"cmb_logistic_growth", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "t": 0})",
       {{"N", "10000.0"}, {"dNdt", "1.9998"}, {"dNdt_per_h", "7199.28"},
        {"t_inflection", "46051.2018349"}, {"t_inflection_h", "12.7920005097"}}},
      {"cmb_logistic_growth", R"({"N0": 10000, "K": 100000000, "r": "0.72 1/h", "t": "600 min"})",
       {{"N", "11813193.4853"}, {"dNdt", "2083.53561642"}, {"dNdt_per_h", "7500728.2191"},
        {"t_inflection", "46051.2018349"}, {"t_inflection_h", "12.7920005097"}}},
      {"cmb_logistic_growth", R"({"N0": 5e7, "K": 1e8, "r": 0.0002, "t": 0})",
       {{"N", "50000000.0"}, {"dNdt", "5000.0"}, {"dNdt_per_h", "18000000.0"},
        {"t_inflection", "0.0"}, {"t_inflection_h", "0.0"}}},
      {"cmb_logistic_growth", R"({"N0": 8e7, "K": 1e8, "r": 0.0002, "t": 0})",
       {{"N", "80000000.0"}, {"dNdt", "3200.0"}, {"dNdt_per_h", "11520000.0"},
        {"t_inflection", "-6931.4718056"}, {"t_inflection_h", "-1.92540883489"}}},
      {"cmb_logistic_growth", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "t": 1e7})",
       {{"N", "100000000.0"}, {"dNdt", "0.0"}, {"dNdt_per_h", "0.0"},
        {"t_inflection", "46051.2018349"}, {"t_inflection_h", "12.7920005097"}}},
      {"cmb_logistic_time_to_reach", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "N": 5e7})",
       {{"t", "46051.2018349"}, {"t_h", "12.7920005097"}}},
      {"cmb_logistic_time_to_reach", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "N": 20000})",
       {{"t", "3466.23597781"}, {"t_h", "0.96284332717"}}},
      // A target one cell past the start: every digit right through log1p (log of the ratio
      // gave 0.00400160063739).
      {"cmb_logistic_time_to_reach", R"({"N0": 4.9e7, "K": 1e8, "r": 1e-5, "N": 49000001})",
       {{"t", "0.00400160063865"}, {"t_h", "1.11155573296e-06"}}},
  });
}

// Logistic refusals. Their pairs of cases fix the check order: positivity of N0, K and r first,
// then the sign of t, then N0 below K.
TEST(CellGrowthLogistic, Refused) {
  // Raised for N0 equal to K as well as above it, because the bound is strict.
  const char* capacity = "the initial population must be below the carrying capacity";
  // The target must lie strictly between N0 and K, so N equal to N0 or to K is refused, like N
  // below N0 or above K.
  const char* target = "the target must lie between the initial population and the carrying capacity";
  // The third case has N0 above K and a negative t, and gets the time sentence. The fourth has r
  // of 0 and a negative t, and gets the positivity sentence.
  expect_refused({
      {"cmb_logistic_growth", R"({"N0": 1e8, "K": 1e8, "r": 0.0002, "t": 0})", capacity},
      {"cmb_logistic_growth", R"({"N0": 2e8, "K": 1e8, "r": 0.0002, "t": 0})", capacity},
      {"cmb_logistic_growth", R"({"N0": 2e8, "K": 1e8, "r": 0.0002, "t": -1})", "the time t must be zero or positive"},
      {"cmb_logistic_growth", R"({"N0": 10000, "K": 1e8, "r": 0, "t": -1})", "N0, K and r must be a positive number"},
      {"cmb_logistic_time_to_reach", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "N": 10000})", target},
      {"cmb_logistic_time_to_reach", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "N": 1e8})", target},
      {"cmb_logistic_time_to_reach", R"({"N0": 10000, "K": 1e8, "r": 0.0002, "N": 5000})", target},
      {"cmb_logistic_time_to_reach", R"({"N0": 10000, "K": 100000000, "r": "0.72 1/h", "N": 200000000})", target},
      {"cmb_logistic_time_to_reach", R"({"N0": 0, "K": 1e8, "r": 0.0002, "N": 5e7})",
       "N0, K, r and N must be a positive number"},
  }, kNames);
}

// Monod kinetics. A bare S or Ks is read in kg/m³ (g/L), so "50 mg/L" is 0.05 and "200 mg/L" is
// 0.2.
TEST(CellGrowthMonod, Solved) {
  // Worked: mu = mu_max S/(Ks + S) = 0.0002 × 0.05/0.06 ≈ 1.6667e-4 per s, which is fraction
  // 0.8333 of mu_max and 0.6 per hour, so td_h = ln 2 / 0.6 ≈ 1.155. S = 0 prints td_h as 0.0
  // rather than an infinite time, and S = Ks gives fraction 0.5. In the batch, the residual
  // substrate is S0 − (X − X0)/Y = 10 − 3.9/0.5 = 2.2, and X = 5.0 leaves 0.2.
  expect_solved({
      {"cmb_monod_growth_rate", R"({"mu_max": 0.0002, "S": 0.05, "Ks": 0.01})",
       {{"mu", "0.000166666666667"}, {"mu_per_h", "0.6"}, {"fraction", "0.833333333333"}, {"td_h", "1.15524530093"}}},
      {"cmb_monod_growth_rate", R"({"mu_max": "0.72 1/h", "S": "50 mg/L", "Ks": "10 mg/L"})",
       {{"mu", "0.000166666666667"}, {"mu_per_h", "0.6"}, {"fraction", "0.833333333333"}, {"td_h", "1.15524530093"}}},
      {"cmb_monod_growth_rate", R"({"mu_max": 0.0002, "S": 0, "Ks": 0.01})",
       {{"mu", "0.0"}, {"mu_per_h", "0.0"}, {"fraction", "0.0"}, {"td_h", "0.0"}}},
      {"cmb_monod_growth_rate", R"({"mu_max": 0.0002, "S": 0.01, "Ks": 0.01})",
       {{"mu", "0.0001"}, {"mu_per_h", "0.36"}, {"fraction", "0.5"}, {"td_h", "1.92540883489"}}},
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 4})",
       {{"t", "18954.4960144"}, {"t_h", "5.26513778177"}, {"S", "2.2"}, {"S_g_L", "2.2"}}},
      {"cmb_monod_batch_time",
       R"({"X0": "0.1 g/L", "S0": "10 g/L", "Y": 0.5, "mu_max": "0.72 1/h", "Ks": "200 mg/L", "X": "4 g/L"})",
       {{"t", "18954.4960144"}, {"t_h", "5.26513778177"}, {"S", "2.2"}, {"S_g_L", "2.2"}}},
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 5.0})",
       {{"t", "20327.1783615"}, {"t_h", "5.64643843376"}, {"S", "0.2"}, {"S_g_L", "0.2"}}},
      // Without substrate limitation the culture grows at mu_max: ln(X/X0)/mu_max.
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 1e-12, "X": 4})",
       {{"t", "18444.3972706"}, {"t_h", "5.12344368627"}, {"S", "2.2"}, {"S_g_L", "2.2"}}},
  });
}

// Monod refusals. The first case breaks both mu_max and S and gets the mu_max/Ks sentence, so that
// check runs before the sign of S.
TEST(CellGrowthMonod, Refused) {
  // For the cases below the upper bound is X0 + Y S0 = 0.1 + 0.5 × 10 = 5.1.
  const char* range = "the target biomass must lie between X0 and X0 + Y S0";
  // Both ends are strict: X equal to X0 (0.1) and X equal to 5.1 are refused, as are 0.05 below
  // the range and 6 above it.
  expect_refused({
      {"cmb_monod_growth_rate", R"({"mu_max": 0, "S": -1, "Ks": 0.01})", "mu_max and Ks must be a positive number"},
      {"cmb_monod_growth_rate", R"({"mu_max": 0.0002, "S": 0.05, "Ks": 0})", "mu_max and Ks must be a positive number"},
      {"cmb_monod_growth_rate", R"({"mu_max": 0.0002, "S": -0.05, "Ks": 0.01})",
       "the substrate concentration S must be zero or positive"},
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 0.1})", range},
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 5.1})", range},
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 0.05})", range},
      {"cmb_monod_batch_time", R"({"X0": 0.1, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 6})", range},
      {"cmb_monod_batch_time", R"({"X0": 0, "S0": 10, "Y": 0.5, "mu_max": 0.0002, "Ks": 0.2, "X": 4})",
       "X0, S0, Y, mu_max and Ks must be a positive number"},
  }, kNames);
}

// A least-squares line through ln N against t, with t read in hours. mu_per_h is the slope, td_h =
// ln 2 / slope and N0_fit = exp(intercept), as the exact cases below show.
TEST(CellGrowthFit, Solved) {
  // Worked: times 0, 1, 2 with counts 1, 2, 4 lie on ln N = t ln 2, giving slope 0.693147, td_h
  // 1.0, N0_fit 1.0 and r2 1.0. Listing the same points as 2, 0, 1 gives the same output, so their
  // order does not matter. Counts that grow by 2^(2/3) each hour give td_h 1.5.
  expect_solved({
      {"cmb_growth_rate_fit", R"({"t": [0, 1, 2, 3, 4], "N": [1000, 1980, 4100, 7900, 16200]})",
       {{"mu_per_h", "0.695378839924"}, {"td_h", "0.996790728684"}, {"N0_fit", "998.435109896"},
        {"r2", "0.999807398525"}}},
      {"cmb_growth_rate_fit", R"({"t": [0, 2, 4, 6], "N": [0.05, 0.11, 0.21, 0.4]})",
       {{"mu_per_h", "0.344247589498"}, {"td_h", "2.01351353417"}, {"N0_fit", "0.0521970559445"},
        {"r2", "0.997405590444"}}},
      // A repeated time is data like any other.
      {"cmb_growth_rate_fit", R"({"t": [1, 1, 2, 3, 4], "N": [1000, 1980, 4100, 7900, 16200]})",
       {{"mu_per_h", "0.818323064003"}, {"td_h", "0.847033660728"}, {"N0_fit", "662.907923661"},
        {"r2", "0.941525094989"}}},
      {"cmb_growth_rate_fit", R"({"t": [2, 0, 1], "N": [4, 1, 2]})",
       {{"mu_per_h", "0.69314718056"}, {"td_h", "1.0"}, {"N0_fit", "1.0"}, {"r2", "1.0"}}},
      {"cmb_growth_rate_fit", R"({"t": [0, 1, 2], "N": [1, 2, 4]})",
       {{"mu_per_h", "0.69314718056"}, {"td_h", "1.0"}, {"N0_fit", "1.0"}, {"r2", "1.0"}}},
      {"cmb_growth_rate_fit", R"({"t": [0, 1, 2, 3], "N": [100.0, 158.74010519681994, 251.98420997897463, 400.0]})",
       {{"mu_per_h", "0.462098120373"}, {"td_h", "1.5"}, {"N0_fit", "100.0"}, {"r2", "1.0"}}},
  });
}

// Fit refusals. The case with equal times and a zero count gets the count sentence, so counts are
// checked before the spread of the times.
TEST(CellGrowthFit, Refused) {
  // A slope of zero or below is refused, whether the counts fall (4, 2, 1) or stay flat (3, 3, 3).
  const char* no_growth = "the counts do not increase: no growth rate can be fitted";
  // Equal times leave x with no spread, so there is nothing to divide the slope by.
  const char* equal = "the x values must not all be equal";
  // The length case has 4 times and 5 counts; mismatched lists get the same sentence as lists
  // shorter than 3. In the last case the intercept is 2000 × ln 2 ≈ 1386, which exp cannot return
  // as a double.
  expect_refused({
      {"cmb_growth_rate_fit", R"({"t": [0, 1, 2], "N": [4, 2, 1]})", no_growth},
      {"cmb_growth_rate_fit", R"({"t": [0, 1, 2], "N": [3, 3, 3]})", no_growth},
      {"cmb_growth_rate_fit", R"({"t": [1, 1, 1], "N": [1, 2, 4]})", equal},
      // Equal times whose mean is inexact leave a sum of squares of rounding noise; they are
      // refused like any other equal times instead of giving a slope from that noise.
      {"cmb_growth_rate_fit",
       R"({"t": [0.1, 0.1, 0.1], "N": [21660.723113664208, 42212.235441696146, 2905.0497166992195]})", equal},
      {"cmb_growth_rate_fit", R"({"t": [0.7, 0.7, 0.7], "N": [1, 2, 4]})", equal},
      {"cmb_growth_rate_fit", R"({"t": [1, 1, 1], "N": [1, 0, 4]})", "counts must be positive"},
      {"cmb_growth_rate_fit", R"({"t": [0, 1, 2, 3], "N": [1, 2, 4, 8, 16]})",
       "give at least 3 times and one count per time"},
      // An intercept beyond exp's range, from times far below zero.
      {"cmb_growth_rate_fit", R"({"t": [-2000, -1999, -1998], "N": [1, 2, 4]})", kTooLarge},
  }, kNames);
}

// Concentrations are in mol/m³ and volumes in m³, so 1 nM is 1e-06 and 1 fL is 1e-18.
TEST(CellGrowthSize, Solved) {
  // Worked: N = c V N_A = 1e-06 × 1e-18 × 6.02214076e23 = 0.602214076, and one_molecule = 1/(V
  // N_A) ≈ 1.6605e-06 mol/m³, or 1.6605 nM. For d = 1e-05 m: V = π d³/6 ≈ 5.236e-16 m³ (523.6 fL),
  // A = π d² ≈ 3.1416e-10 m² (314.16 µm²), and A/V = 6/d = 0.6 per µm. Doubling d halves that
  // ratio.
  expect_solved({
      {"cmb_molecules_per_cell", R"({"c": 1e-06, "V": 1e-18})",
       {{"N", "0.602214076"}, {"one_molecule", "1.66053906717e-06"}, {"one_molecule_nM", "1.66053906717"}}},
      {"cmb_molecules_per_cell", R"({"c": 2e-06, "V": 1e-18})",
       {{"N", "1.204428152"}, {"one_molecule", "1.66053906717e-06"}, {"one_molecule_nM", "1.66053906717"}}},
      {"cmb_molecules_per_cell", R"({"c": "100000 nmol/L", "V": "2000 fL"})",
       {{"N", "120442815.2"}, {"one_molecule", "8.30269533587e-10"}, {"one_molecule_nM", "0.000830269533587"}}},
      {"cmb_cell_geometry", R"({"d": 1e-05})",
       {{"V", "5.23598775598e-16"}, {"V_fL", "523.598775598"}, {"A", "3.14159265359e-10"},
        {"A_um2", "314.159265359"}, {"SA_V_per_um", "0.6"}}},
      {"cmb_cell_geometry", R"({"d": "1 um"})",
       {{"V", "5.23598775598e-19"}, {"V_fL", "0.523598775598"}, {"A", "3.14159265359e-12"},
        {"A_um2", "3.14159265359"}, {"SA_V_per_um", "6.0"}}},
      {"cmb_cell_geometry", R"({"d": 2e-05})",
       {{"V", "4.18879020479e-15"}, {"V_fL", "4188.79020479"}, {"A", "1.25663706144e-09"},
        {"A_um2", "1256.63706144"}, {"SA_V_per_um", "0.3"}}},
      {"cmb_cell_geometry", R"({"d": 3e-06})",
       {{"V", "1.41371669412e-17"}, {"V_fL", "14.1371669412"}, {"A", "2.82743338823e-11"},
        {"A_um2", "28.2743338823"}, {"SA_V_per_um", "2.0"}}},
  });
}

// Zero and negative inputs fail the positivity checks. The last two cases fail on underflow and
// overflow.
TEST(CellGrowthSize, Refused) {
  // For the 1e200 diameter, d² and d³ both lie beyond the double range, which gives the too-large
  // sentence.
  expect_refused({
      {"cmb_molecules_per_cell", R"({"c": 0, "V": 1e-18})", "the concentration c and the volume V must be a positive number"},
      {"cmb_molecules_per_cell", R"({"c": 1e-06, "V": -1e-18})", "the concentration c and the volume V must be a positive number"},
      {"cmb_cell_geometry", R"({"d": 0})", "the diameter d must be a positive number"},
      {"cmb_cell_geometry", R"({"d": -1e-05})", "the diameter d must be a positive number"},
      // The cube of the radius underflows to zero, so A / V would divide by zero.
      {"cmb_cell_geometry", R"({"d": 1e-110})", kTooSmall},
      {"cmb_cell_geometry", R"({"d": 1e200})", kTooLarge},
  }, kNames);
}

// Time and doubling time are in seconds, so "20 min" is 1200 and "2 h" is 7200.
TEST(CellGrowthExponential, Solved) {
  // Worked: generations = t/td = 7200/1200 = 6, fold = 2^6 = 64, N = 1000 × 64 = 64000, and mu =
  // ln 2/td ≈ 5.776e-4 per s, × 3600 ≈ 2.079 per hour. From counts: 160000/10000 = 16 gives 4
  // generations, td = 28800/4 = 7200 s and mu = ln 16/28800 ≈ 9.627e-5. The N0 = 1 cases make
  // exactly one generation in one hour.
  expect_solved({
      {"cmb_exponential_growth", R"({"N0": 1000, "td": 1200, "t": 7200})",
       {{"N", "64000.0"}, {"generations", "6.0"}, {"fold", "64.0"}, {"mu", "0.000577622650467"},
        {"mu_per_h", "2.07944154168"}}},
      {"cmb_exponential_growth", R"({"N0": 1000, "td": "20 min", "t": "2 h"})",
       {{"N", "64000.0"}, {"generations", "6.0"}, {"fold", "64.0"}, {"mu", "0.000577622650467"},
        {"mu_per_h", "2.07944154168"}}},
      {"cmb_exponential_growth", R"({"N0": 1000, "td": 1200, "t": 0})",
       {{"N", "1000.0"}, {"generations", "0.0"}, {"fold", "1.0"}, {"mu", "0.000577622650467"},
        {"mu_per_h", "2.07944154168"}}},
      {"cmb_exponential_growth", R"({"N0": 200000, "td": "24 h", "t": "72 h"})",
       {{"N", "1600000.0"}, {"generations", "3.0"}, {"fold", "8.0"}, {"mu", "8.02253681204e-06"},
        {"mu_per_h", "0.0288811325233"}}},
      {"cmb_exponential_growth", R"({"N0": 1, "td": 3600, "t": 3600})",
       {{"N", "2.0"}, {"generations", "1.0"}, {"fold", "2.0"}, {"mu", "0.000192540883489"},
        {"mu_per_h", "0.69314718056"}}},
      {"cmb_doubling_time_from_counts", R"({"N0": 10000, "N": 160000, "t": 28800})",
       {{"td", "7200.0"}, {"td_h", "2.0"}, {"generations", "4.0"}, {"mu", "9.62704417444e-05"},
        {"mu_per_h", "0.34657359028"}}},
      {"cmb_doubling_time_from_counts", R"({"N0": 500000, "N": 2000000, "t": "48 h"})",
       {{"td", "86400.0"}, {"td_h", "24.0"}, {"generations", "2.0"}, {"mu", "8.02253681204e-06"},
        {"mu_per_h", "0.0288811325233"}}},
      // Counts one apart: log1p of their difference keeps the digits (log2 of the ratio gave
      // 1.44269431942e-06 generations).
      {"cmb_doubling_time_from_counts", R"({"N0": 1e6, "N": 1000001, "t": 60})",
       {{"td", "41588851.628"}, {"td_h", "11552.4587856"}, {"generations", "1.44269431954e-06"},
        {"mu", "1.66666583333e-08"}, {"mu_per_h", "5.999997e-05"}}},
      {"cmb_doubling_time_from_counts", R"({"N0": 1, "N": 2, "t": 3600})",
       {{"td", "3600.0"}, {"td_h", "1.0"}, {"generations", "1.0"}, {"mu", "0.000192540883489"},
        {"mu_per_h", "0.69314718056"}}},
  });
}

// Exponential refusals. The second case has both N0 = 0 and a negative t and gets the positivity
// sentence, so that check runs first.
TEST(CellGrowthExponential, Refused) {
  // Equal counts are refused as well as falling ones. With N equal to N0, log2(N/N0) is 0 and td =
  // t/generations would divide by zero.
  const char* exceed = "the final count must exceed the initial count";
  // For counts, t must be positive, whereas exponential growth solves t = 0.
  expect_refused({
      {"cmb_exponential_growth", R"({"N0": 1000, "td": 1200, "t": -1})", "the time t must be zero or positive"},
      {"cmb_exponential_growth", R"({"N0": 0, "td": 1200, "t": -1})", "N0 and the doubling time td must be a positive number"},
      {"cmb_exponential_growth", R"({"N0": 1000, "td": 0, "t": 7200})", "N0 and the doubling time td must be a positive number"},
      // 2^1024 is beyond the double range.
      {"cmb_exponential_growth", R"({"N0": 1, "td": 1, "t": 1024})", kTooLarge},
      {"cmb_doubling_time_from_counts", R"({"N0": 10000, "N": 10000, "t": 28800})", exceed},
      {"cmb_doubling_time_from_counts", R"({"N0": 10000, "N": 5000, "t": "8 h"})", exceed},
      {"cmb_doubling_time_from_counts", R"({"N0": 0, "N": 5000, "t": 28800})", "N0, N and t must be a positive number"},
      {"cmb_doubling_time_from_counts", R"({"N0": 1, "N": 2, "t": 0})", "N0, N and t must be a positive number"},
  }, kNames);
}

// Cell-cycle phases from four fractions in the order G1, S, G2, M. Tc is in seconds, so 86400 and
// "24 h" agree.
TEST(CellGrowthCycle, Solved) {
  // Worked: simple proportion gives 0.45 × 24 = 10.8 h for G1. The age-corrected boundary after a
  // cumulative fraction F lies at Tc log2(2/(2 − F)). G1 ends at 24 log2(2/1.55) ≈ 8.8256 h and
  // G1+S (0.8) at 24 log2(2/1.2) ≈ 17.687 h, so S ≈ 8.8617 h; M takes what remains up to 24 h. A
  // sum of 1.0000005 is within the tolerance.
  expect_solved({
      {"cmb_cell_cycle_phase_durations", R"({"Tc": 86400, "fractions": [0.45, 0.35, 0.15, 0.05]})",
       {{"G1_h", "10.8"}, {"S_h", "8.4"}, {"G2_h", "3.6"}, {"M_h", "1.2"}}},
      {"cmb_cell_cycle_age_corrected", R"({"Tc": 86400, "fractions": [0.45, 0.35, 0.15, 0.05]})",
       {{"G1_h", "8.82556282801"}, {"S_h", "8.86161143198"}, {"G2_h", "4.62348187062"}, {"M_h", "1.68934386939"}}},
      {"cmb_cell_cycle_phase_durations", R"({"Tc": "20 h", "fractions": [0.5, 0.3, 0.16, 0.04]})",
       {{"G1_h", "10.0"}, {"S_h", "6.0"}, {"G2_h", "3.2"}, {"M_h", "0.8"}}},
      {"cmb_cell_cycle_age_corrected", R"({"Tc": "20 h", "fractions": [0.5, 0.3, 0.16, 0.04]})",
       {{"G1_h", "8.30074998558"}, {"S_h", "6.43856189775"}, {"G2_h", "4.12901754935"}, {"M_h", "1.13167056733"}}},
      {"cmb_cell_cycle_phase_durations", R"({"Tc": 86400, "fractions": [0.1, 0.2, 0.3, 0.4]})",
       {{"G1_h", "2.4"}, {"S_h", "4.8"}, {"G2_h", "7.2"}, {"M_h", "9.6"}}},
      {"cmb_cell_cycle_age_corrected", R"({"Tc": 86400, "fractions": [0.1, 0.2, 0.3, 0.4]})",
       {{"G1_h", "1.77601395465"}, {"S_h", "3.85115213264"}, {"G2_h", "6.72259006063"}, {"M_h", "11.6502438521"}}},
      // Within the tolerance of the total: simple proportion keeps the excess, the age
      // correction ends M at Tc.
      {"cmb_cell_cycle_phase_durations", R"({"Tc": 86400, "fractions": [0.45, 0.35, 0.15, 0.0500005]})",
       {{"G1_h", "10.8"}, {"S_h", "8.4"}, {"G2_h", "3.6"}, {"M_h", "1.200012"}}},
      {"cmb_cell_cycle_age_corrected", R"({"Tc": 86400, "fractions": [0.45, 0.35, 0.15, 0.0500005]})",
       {{"G1_h", "8.82556282801"}, {"S_h", "8.86161143198"}, {"G2_h", "4.62348187062"}, {"M_h", "1.68934386939"}}},
  });
}

TEST(CellGrowthCycle, Refused) {
  // Sums of 1.01 (0.06 for M) and 1.267 both fall outside the tolerance, while 1.0000005 in the
  // solved table falls inside it.
  const char* sum = "the four fractions must add up to 1";
  // Both phase capabilities share their input checks and sentences, so the same table runs against
  // each id.
  for (const char* key : {"cmb_cell_cycle_phase_durations", "cmb_cell_cycle_age_corrected"}) {
    // The first case's fractions add up to 2 but it gets the Tc sentence, so Tc is checked first.
    // The fractions 0.5, 0.5, 0, 0 sum to 1 yet are refused for their zero phases.
    expect_refused({
        {key, R"({"Tc": 0, "fractions": [0.5, 0.5, 0.5, 0.5]})", "the cycle time Tc must be a positive number"},
        {key, R"({"Tc": 86400, "fractions": [0.5, 0.5, 0, 0]})", "every phase fraction must be positive"},
        {key, R"({"Tc": 86400, "fractions": [0.45, 0.35, 0.15, 0.06]})", sum},
        {key, R"({"Tc": "24 h", "fractions": [0.717, 0.35, 0.15, 0.05]})", sum},
    }, kNames);
  }
}

// What the engine's coercion never passes (a Float colony count, an empty or short list),
// sent straight to the dispatcher: the bodies refuse such values themselves.
TEST(CellGrowthGuards, BodiesRefuseWhatTheEngineFilters) {
  // The inputs are typed directly and skip coercion. A colony count of 150.0 or 2.0 is refused as
  // not whole even though its value is integral, and the integer −1 gets the same sentence. An
  // empty counts list, two fit points, and two or five fractions each reach the body's own length
  // check.
  test::expect_dispatch_refused({
      {"cmb_hemocytometer_count", {{"counts", std::vector<double>{}}, {"dilution", 2.0}},
       "give the counts of at least one square"},
      {"cmb_plate_count", {{"colonies", 150.0}, {"dilution", 10.0}, {"V", 1e-7}},
       "the colony count must be a whole number"},
      {"cmb_plate_count", {{"colonies", std::int64_t{-1}}, {"dilution", 10.0}, {"V", 1e-7}},
       "the colony count must be a whole number"},
      {"cmb_transformation_efficiency",
       {{"colonies", 2.0}, {"m_DNA", 1e-12}, {"V_plated", 1e-7}, {"V_total", 1e-6}},
       "the colony count must be a whole number"},
      {"cmb_growth_rate_fit", {{"t", std::vector<double>{0, 1}}, {"N", std::vector<double>{1, 2}}},
       "give at least 3 times and one count per time"},
      {"cmb_cell_cycle_phase_durations", {{"Tc", 86400.0}, {"fractions", std::vector<double>{0.5, 0.5}}},
       "give four fractions: G1, S, G2, M"},
      {"cmb_cell_cycle_age_corrected",
       {{"Tc", 86400.0}, {"fractions", std::vector<double>{0.2, 0.2, 0.2, 0.2, 0.2}}},
       "give four fractions: G1, S, G2, M"},
  });
}

}  // namespace
}  // namespace cmb
