// Solution biochemistry through the engine's compute entry: molarity, dilutions, ionic
// strength, centrifugation and buffers, each answer to its printed digits, and the refusals
// with their sentences. Inputs the engine never lets through (NaN, a Float step count, a text
// outside the choices) go to the body directly.
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

using test::F;
using test::I;
using test::S;

using test::Refused;
using test::Solved;
using test::expect_refused;
using test::expect_solved;
using test::printed;
using test::run_body;

// NaN and infinity cannot be written in the JSON requests, so these constants appear only in
// run_body calls. There the expected string is the body's bare sentence, without the
// capability-name prefix and the closing period that the engine adds.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// An infinite input is expected to fail the same positivity check as zero or a negative value, not
// a separate finiteness sentence (see the cmb_molarity_from_mass case below).
const double kInf = std::numeric_limits<double>::infinity();

TEST(SolutionsMolarity, Answers) {
  // Each row is a capability key, its JSON inputs, and every output as printed() must show it.
  // expect_solved defaults to every_output, so the names must also match the answer's outputs one
  // for one and in answer order.
  const Solved cases[] = {
      {"cmb_molarity_from_mass", R"({"m": 0.00292, "MW": 0.05844, "V": 0.0005})",
       {{"C", "99.9315537303"}, {"C_mM", "99.9315537303"}, {"C_M", "0.0999315537303"}, {"n", "0.0499657768652"}}},
      // The same solution stated in laboratory units.
      {"cmb_molarity_from_mass", R"({"m": "2920 mg", "MW": "58.44 g/mol", "V": "500 mL"})",
       {{"C", "99.9315537303"}, {"C_mM", "99.9315537303"}, {"C_M", "0.0999315537303"}, {"n", "0.0499657768652"}}},
      {"cmb_mass_for_molarity", R"({"C": 150, "V": 0.0005, "MW": 0.05844})",
       {{"m", "0.004383"}, {"m_g", "4.383"}, {"m_mg", "4383.0"}, {"n", "0.075"}}},
      {"cmb_percent_wv_to_molarity", R"({"p": 0.009, "MW": 0.05844})",
       {{"C", "154.004106776"}, {"C_mM", "154.004106776"}, {"C_M", "0.154004106776"},
        {"mass_concentration", "9.0"}, {"g_per_L", "9.0"}}},
      // p is a fraction: 0.9 is 90 % w/v.
      {"cmb_percent_wv_to_molarity", R"({"p": 0.9, "MW": 0.05844})",
       {{"C", "15400.4106776"}, {"C_mM", "15400.4106776"}, {"C_M", "15.4004106776"},
        {"mass_concentration", "900.0"}, {"g_per_L", "900.0"}}},
      {"cmb_percent_wv_to_molarity", R"({"p": 0.999999, "MW": 0.05844})",
       {{"C", "17111.550308"}, {"C_mM", "17111.550308"}, {"C_M", "17.111550308"},
        {"mass_concentration", "999.999"}, {"g_per_L", "999.999"}}},
  };
  // Worked example for the mass row: n = C·V = 150 × 0.0005 = 0.075 mol and m = n·MW = 0.004383
  // kg, reported again as 4.383 g and 4383.0 mg. For the per cent rows, 0.009 × 1000 gives 9.0
  // g/L, and 9.0 / 0.05844 gives 154.0 mM.
  for (const Solved& c : cases) expect_solved(c);
}

// Without a capability-name table, each expected message is the engine's whole text, "name:
// sentence.". expect_refused also requires the outcome INVALID_INPUT and an empty set of values.
TEST(SolutionsMolarity, Refusals) {
  // Both bounds of p are open: 1 and 0 are refused with the same sentence, while 0.999999 above is
  // accepted.
  const Refused cases[] = {
      {"cmb_molarity_from_mass", R"({"m": 0, "MW": 0.05844, "V": 0.0005})",
       "Molar concentration from mass and volume: m, MW and V must be a positive number."},
      {"cmb_molarity_from_mass", R"({"m": 0.00292, "MW": 0.05844, "V": -0.0005})",
       "Molar concentration from mass and volume: m, MW and V must be a positive number."},
      {"cmb_mass_for_molarity", R"({"C": 150, "V": 0.0005, "MW": 0})",
       "Mass of solute for a solution of given molarity: C, V and MW must be a positive number."},
      {"cmb_mass_for_molarity", R"({"C": -1, "V": 0.0005, "MW": 0.05844})",
       "Mass of solute for a solution of given molarity: C, V and MW must be a positive number."},
      {"cmb_percent_wv_to_molarity", R"({"p": 1, "MW": 0.05844})",
       "Molarity of a per cent (w/v) solution: the per cent w/v as a fraction must be a fraction between 0 and 1."},
      {"cmb_percent_wv_to_molarity", R"({"p": 0, "MW": 0.05844})",
       "Molarity of a per cent (w/v) solution: the per cent w/v as a fraction must be a fraction between 0 and 1."},
      {"cmb_percent_wv_to_molarity", R"({"p": 0.009, "MW": 0})",
       "Molarity of a per cent (w/v) solution: MW must be a positive number."},
      // A bad p is reported before a bad MW.
      {"cmb_percent_wv_to_molarity", R"({"p": 2, "MW": 0})",
       "Molarity of a per cent (w/v) solution: the per cent w/v as a fraction must be a fraction between 0 and 1."},
  };
  // The engine's input checks would never pass NaN, so the body is called directly. NaN earns its
  // own "must be a number" sentence, not the range sentence used for 0 and 1.
  for (const Refused& c : cases) expect_refused(c);
  // The arguments are positional, in the capability's input order: p, then MW.
  EXPECT_EQ(test::refusal(run_body("cmb_percent_wv_to_molarity", {F(kNaN), F(0.05844)})),
            "the per cent w/v as a fraction must be a number");
  // Passed to the body directly, infinity in m is refused by the positivity check rather than by a
  // finiteness test.
  EXPECT_EQ(test::refusal(run_body("cmb_molarity_from_mass", {F(kInf), F(0.05844), F(0.0005)})),
            "m, MW and V must be a positive number");
}

// Volumes are in m³: V2 = 1e-05 is 10 mL. V1 = C2·V2 / C1 = 50 × 1e-05 / 1000 = 5e-07 m³, which is
// 500 µL, and the diluent is V2 − V1 = 9.5e-06. The dilution factor is C1 / C2 = 20.
TEST(SolutionsDilutions, Answers) {
  // In the serial rows each tube holds C0 / f^k, and total_dilution is f^n. With a tube volume V,
  // the transfer is V / f and the diluent is the rest: 1e-04 / 2 = 5e-05 each.
  const Solved cases[] = {
      {"cmb_c1v1_dilution", R"({"C1": 1000, "C2": 50, "V2": 1e-05})",
       {{"V1", "5e-07"}, {"V1_uL", "500.0"}, {"V_diluent", "9.5e-06"}, {"dilution_factor", "20.0"}}},
      // Equal concentrations pass; V1 is one unit in the last place above 0.1 before rounding,
      // and the diluent's tiny negative difference is rounding noise: no diluent.
      {"cmb_c1v1_dilution", R"({"C1": 3, "C2": 3, "V2": 0.1})",
       {{"V1", "0.1"}, {"V1_uL", "100000000.0"}, {"V_diluent", "0.0"}, {"dilution_factor", "1.0"}}},
      {"cmb_c1v1_dilution", R"({"C1": 1000, "C2": 1000, "V2": 1e-05})",
       {{"V1", "1e-05"}, {"V1_uL", "10000.0"}, {"V_diluent", "0.0"}, {"dilution_factor", "1.0"}}},
      {"cmb_serial_dilution", R"({"C0": 10, "f": 10, "n": 4})",
       {{"C_final", "0.001"}, {"total_dilution", "10000.0"}, {"concentrations_mM", "[1.0, 0.1, 0.01, 0.001]"}}},
      {"cmb_serial_dilution", R"({"C0": 1, "f": 2, "n": 6, "V": 0.0001})",
       {{"C_final", "0.015625"},
        {"total_dilution", "64.0"},
        {"concentrations_mM", "[0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625]"},
        {"transfer", "5e-05"},
        {"diluent", "5e-05"}}},
      {"cmb_serial_dilution", R"({"C0": 10, "f": 1.000001, "n": 4})",
       {{"C_final", "9.9999600001"},
        {"total_dilution", "1.00000400001"},
        {"concentrations_mM", "[9.99999000001, 9.99998000003, 9.99997000006, 9.9999600001]"}}},
      {"cmb_serial_dilution", R"({"C0": 10, "f": 10, "n": 1})",
       {{"C_final", "1.0"}, {"total_dilution", "10.0"}, {"concentrations_mM", "[1.0]"}}},
  };
  // The 30-step series is checked apart from the table so that its 30-element list need not be
  // spelled out.
  for (const Solved& c : cases) expect_solved(c);

  // 30 is the largest step count the engine admits. C_final = 10 / 2^30 = 9.31e-09.
  const engine::Answer thirty = test::compute("cmb_serial_dilution", R"({"C0": 10, "f": 2, "n": 30})");
  ASSERT_EQ(thirty.outcome, "SOLVED") << thirty.message;
  EXPECT_EQ(printed(thirty, "C_final"), "9.31322574615e-09");
  // output_value gives the raw JSON value, so the list's length can be tested rather than its
  // printed text.
  const json::Value* series = test::output_value(thirty, "concentrations_mM");
  ASSERT_TRUE(series != nullptr && series->is_array());
  // The 30u literal is unsigned, so it compares with size() without a sign mismatch.
  EXPECT_EQ(series->as_array().size(), 30u);
}

// Refusals for both dilution capabilities, including the order in which the checks run.
TEST(SolutionsDilutions, Refusals) {
  // C2 is refused if it exceeds C1 by even 1e-06, while equal concentrations are accepted above.
  const Refused cases[] = {
      {"cmb_c1v1_dilution", R"({"C1": 0, "C2": 50, "V2": 1e-05})",
       "Dilution of a stock solution (C1 V1 = C2 V2): C1, C2 and V2 must be a positive number."},
      {"cmb_c1v1_dilution", R"({"C1": 50, "C2": 50.000001, "V2": 1e-05})",
       "Dilution of a stock solution (C1 V1 = C2 V2): the final concentration cannot exceed the stock concentration."},
      {"cmb_serial_dilution", R"({"C0": 0, "f": 10, "n": 4})", "Serial dilution series: C0 must be a positive number."},
      {"cmb_serial_dilution", R"({"C0": 10, "f": 1, "n": 4})",
       "Serial dilution series: the dilution factor per step must exceed 1."},
      {"cmb_serial_dilution", R"({"C0": 10, "f": 10, "n": 4, "V": 0})",
       "Serial dilution series: the tube volume V must be a positive number."},
      // The factor is checked before the tube volume.
      {"cmb_serial_dilution", R"({"C0": 10, "f": 0.5, "n": 4, "V": 0})",
       "Serial dilution series: the dilution factor per step must exceed 1."},
      // The engine refuses a step count outside 1 to 30 before the body runs.
      {"cmb_serial_dilution", R"({"C0": 10, "f": 10, "n": 31})", "n: must be at most 30, got 31."},
      {"cmb_serial_dilution", R"({"C0": 10, "f": 10, "n": 0})", "n: must be at least 1, got 0."},
      // f ** n overflows although every division of the series merely reaches 0.0.
      {"cmb_serial_dilution", R"({"C0": 10, "f": 1e11, "n": 30})",
       "Serial dilution series: these inputs make the numbers too large to compute."},
  };
  // With f = 1e11 and n = 30, f^n would be 1e330, past the largest double, which is about 1.8e308.
  // The body therefore reports the size refusal rather than printing a series.
  for (const Refused& c : cases) expect_refused(c);

  // Only an integer kind counts as a step count, even a whole Float is refused.
  const char* steps = "the number of steps must be a whole number from 1 to 30";
  // The fourth argument is the optional tube volume V, passed as None for "not given". Each call
  // keeps the other inputs valid, so the step-count sentence is the only one that can come back.
  EXPECT_EQ(test::refusal(run_body("cmb_serial_dilution", {F(10), F(10), F(4.0), py::PyValue::none()})), steps);
  // The body repeats the engine's 1-to-30 bounds with its own sentence, so out-of-range integers
  // are refused even when they bypass the engine.
  EXPECT_EQ(test::refusal(run_body("cmb_serial_dilution", {F(10), F(10), I(0), py::PyValue::none()})), steps);
  EXPECT_EQ(test::refusal(run_body("cmb_serial_dilution", {F(10), F(10), I(31), py::PyValue::none()})), steps);
  // A NaN factor fails the "exceeds 1" comparison, so it draws that sentence rather than a
  // separate "not a number" one.
  EXPECT_EQ(test::refusal(run_body("cmb_serial_dilution", {F(10), F(kNaN), I(4), py::PyValue::none()})),
            "the dilution factor per step must exceed 1");
}

// The expected values follow I = ½ Σ c·z². For example, ½(10·4 + 20·1 + 5·1) = 32.5, and I_M is
// that value divided by 1000.
TEST(SolutionsIonicStrength, Answers) {
  // Squaring the charge is what makes the sign irrelevant. A whole-number float charge such as 2.0
  // is accepted, giving ½ × 100 × 4 = 200.
  const Solved cases[] = {
      {"cmb_ionic_strength", R"({"c": [150, 150], "z": [1, -1]})", {{"I", "150.0"}, {"I_mM", "150.0"}, {"I_M", "0.15"}}},
      {"cmb_ionic_strength", R"({"c": [10, 20, 5], "z": [2, -1, 1]})", {{"I", "32.5"}, {"I_mM", "32.5"}, {"I_M", "0.0325"}}},
      // Every charge's sign swapped: the same strength.
      {"cmb_ionic_strength", R"({"c": [10, 20, 5], "z": [-2, 1, -1]})", {{"I", "32.5"}, {"I_mM", "32.5"}, {"I_M", "0.0325"}}},
      {"cmb_ionic_strength", R"({"c": [100], "z": [2.0]})", {{"I", "200.0"}, {"I_mM", "200.0"}, {"I_M", "0.2"}}},
      // A zero concentration adds nothing.
      {"cmb_ionic_strength", R"({"c": [0, 150], "z": [1, -1]})", {{"I", "75.0"}, {"I_mM", "75.0"}, {"I_M", "0.075"}}},
  };
  // All rows must carry exactly I, I_mM and I_M, in that order.
  for (const Solved& c : cases) expect_solved(c);
}

// The expected messages are assembled from the shared capability prefix, and each ends with the
// engine's closing period.
TEST(SolutionsIonicStrength, Refusals) {
  const char* name = "Ionic strength of a solution: ";
  const std::string count = std::string(name) + "give one charge per concentration.";
  const std::string conc = std::string(name) + "concentrations must be zero or positive.";
  const std::string charge = std::string(name) + "charges must be non-zero whole numbers.";
  // The rows are (inputs, message) pairs because all of them target the same key.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"c": [150, 150], "z": [1, -1, 1]})", count},
      {R"({"c": [150, -1], "z": [1, -1]})", conc},
      {R"({"c": [150, 150], "z": [1, 0.5]})", charge},
      {R"({"c": [150, 150], "z": [0, -1]})", charge},
      // Every concentration is tested before any charge.
      {R"({"c": [150, -1], "z": [0, -1]})", conc},
  };
  // Each pair is widened back into a Refused row with the fixed key.
  for (const auto& [inputs, message] : cases) expect_refused({"cmb_ionic_strength", inputs, message});

  // The 31-entry c has a single charge, yet the reply names only the length limit. So the engine's
  // 30-entry cap is applied before the body's count comparison.
  const engine::Answer too_many = test::compute(
      "cmb_ionic_strength",
      R"({"c": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1], "z": [1]})");
  EXPECT_EQ(too_many.outcome, "INVALID_INPUT");
  // This message carries no capability prefix, because it comes from the engine's per-input check.
  EXPECT_EQ(too_many.message, "c: allows at most 30 entries, got 31.");

  // Two empty lists have equal lengths but are still refused with the count sentence.
  EXPECT_EQ(test::refusal(run_body("cmb_ionic_strength", {test::Fs({}), test::Fs({})})),
            "give one charge per concentration");
  // The concentration check rejects NaN as well as negative values.
  EXPECT_EQ(test::refusal(run_body("cmb_ionic_strength", {test::Fs({kNaN}), test::Fs({1})})),
            "concentrations must be zero or positive");
  // An infinite charge is refused as not a non-zero whole number.
  EXPECT_EQ(test::refusal(run_body("cmb_ionic_strength", {test::Fs({1}), test::Fs({kInf})})),
            "charges must be non-zero whole numbers");
}

// A bare rpm number is an angular speed in rad/s: "3000 rpm" is 3000·2π/60 = 314.159, and
// rpm_value converts it back. The expected RCF matches ω²·r / 9.80665, since 314.159² × 0.1 /
// 9.80665 = 1006.42.
TEST(SolutionsCentrifugation, Answers) {
  // The inverse capability gives ω = √(RCF·9.80665 / r), so 1000 g at 0.1 m is √98066.5 = 313.156
  // rad/s, or 2990.4 rpm.
  const Solved cases[] = {
      {"cmb_centrifuge_rcf", R"({"rpm": 314.1592653589793, "r": 0.1})", {{"RCF", "1006.41956235"}, {"rpm_value", "3000.0"}}},
      {"cmb_centrifuge_rcf", R"({"rpm": "3000 rpm", "r": "0.1 m"})", {{"RCF", "1006.41956235"}, {"rpm_value", "3000.0"}}},
      {"cmb_centrifuge_rcf", R"({"rpm": 1466.0765716752367, "r": 0.084})", {{"RCF", "18410.7685272"}, {"rpm_value", "14000.0"}}},
      {"cmb_centrifuge_rpm", R"({"RCF": 1000, "r": 0.1})", {{"omega", "313.155712067"}, {"rpm_value", "2990.41677197"}}},
      {"cmb_centrifuge_rpm", R"({"RCF": 16000, "r": 0.084})", {{"omega", "1366.72357605"}, {"rpm_value", "13051.2487781"}}},
      // The force of 3000 rpm at 10 cm gives back the speed.
      {"cmb_centrifuge_rpm", R"({"RCF": 1006.41956235, "r": 0.1})", {{"omega", "314.159265359"}, {"rpm_value", "3000.0"}}},
      {"cmb_sedimentation_time", R"({"s": 70, "rpm": 4188.790204786391, "r_min": 0.05, "r_max": 0.1})",
       {{"t", "5643.52174066"}, {"t_h", "1.56764492796"}, {"k_factor", "109.735144957"}}},
      {"cmb_sedimentation_time", R"({"s": 4.4, "rpm": 6283.185307179586, "r_min": 0.06, "r_max": 0.085})",
       {{"t", "20051.6173488"}, {"t_h", "5.56989370799"}, {"k_factor", "24.5075323151"}}},
      // The k-factor belongs to the rotor: a tenth of s takes ten times as long.
      {"cmb_sedimentation_time", R"({"s": 7, "rpm": 4188.790204786391, "r_min": 0.05, "r_max": 0.1})",
       {{"t", "56435.2174066"}, {"t_h", "15.6764492796"}, {"k_factor", "109.735144957"}}},
  };
  // The sedimentation rows satisfy k_factor = ln(r_max/r_min) / ω² × 1e13 / 3600 and t_h =
  // k_factor / s. For example, ln 2 / 4188.79² gives 109.735 for k_factor, 109.735 / 70 gives
  // 1.568 h, and t = 3600·t_h.
  for (const Solved& c : cases) expect_solved(c);
}

// Refusals for the three centrifuge capabilities, with the positivity check ordered before the
// radius comparison.
TEST(SolutionsCentrifugation, Refusals) {
  // Equal radii are refused just like a reversed pair: r_max must strictly exceed r_min.
  const Refused cases[] = {
      {"cmb_centrifuge_rcf", R"({"rpm": 314.159, "r": 0})",
       "Relative centrifugal force from rotor speed: the rotor speed and the radius must be a positive number."},
      {"cmb_centrifuge_rcf", R"({"rpm": -314.159, "r": 0.1})",
       "Relative centrifugal force from rotor speed: the rotor speed and the radius must be a positive number."},
      {"cmb_centrifuge_rpm", R"({"RCF": 0, "r": 0.1})",
       "Rotor speed for a required centrifugal force: the RCF and the radius must be a positive number."},
      {"cmb_sedimentation_time", R"({"s": 70, "rpm": 4188.79, "r_min": 0.1, "r_max": 0.1})",
       "Time to pellet a particle in a centrifuge (k-factor): r_max must exceed r_min."},
      {"cmb_sedimentation_time", R"({"s": 70, "rpm": 4188.79, "r_min": 0.1, "r_max": 0.05})",
       "Time to pellet a particle in a centrifuge (k-factor): r_max must exceed r_min."},
      // The positive check comes first.
      {"cmb_sedimentation_time", R"({"s": 70, "rpm": 4188.79, "r_min": 0.1, "r_max": -0.05})",
       "Time to pellet a particle in a centrifuge (k-factor): s, the rotor speed and the radii must be a positive number."},
      {"cmb_sedimentation_time", R"({"s": 0, "rpm": 4188.79, "r_min": 0.05, "r_max": 0.1})",
       "Time to pellet a particle in a centrifuge (k-factor): s, the rotor speed and the radii must be a positive number."},
  };
  // As in every table here, each refusal must also leave the answer's values empty.
  for (const Refused& c : cases) expect_refused(c);
}

// Henderson-Hasselbalch rows follow pH = pKa + log10(A/HA), for example 7.21 + log10(1.5) = 7.386,
// with fraction_base = A / (A + HA) = 0.6. Concentrations in different units are converted first:
// 10 mmol/L over 0.1 mol/L gives a ratio of 0.1.
TEST(SolutionsBuffers, HendersonHasselbalchAndRecipe) {
  // The recipe rows use ratio = 10^(pH − pKa) = 10^0.19 = 1.5488, C_base = C·ratio / (1 + ratio) =
  // 60.77 and n = C·V. The masses in grams are n·MW × 1000, for example 0.03923 × 0.13799 × 1000 =
  // 5.414.
  const Solved cases[] = {
      {"cmb_henderson_hasselbalch", R"({"pKa": 7.21, "A": 60, "HA": 40})",
       {{"pH", "7.38609125906"}, {"ratio", "1.5"}, {"fraction_base", "0.6"}}},
      {"cmb_henderson_hasselbalch", R"({"pKa": 7.21, "A": 50, "HA": 50})",
       {{"pH", "7.21"}, {"ratio", "1.0"}, {"fraction_base", "0.5"}}},
      {"cmb_henderson_hasselbalch", R"({"pKa": 4.76, "A": "10 mmol/L", "HA": "0.1 mol/L"})",
       {{"pH", "3.76"}, {"ratio", "0.1"}, {"fraction_base", "0.0909090909091"}}},
      {"cmb_buffer_preparation",
       R"({"C": 100, "V": 0.001, "pH": 7.4, "pKa": 7.21, "MW_acid": 0.13799, "MW_base": 0.14196})",
       {{"C_base", "60.7661064127"},
        {"C_acid", "39.2338935873"},
        {"n_base", "0.0607661064127"},
        {"n_acid", "0.0392338935873"},
        {"ratio", "1.54881661891"},
        {"m_acid_g", "5.41388497611"},
        {"m_base_g", "8.62635646634"}}},
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 7.4, "pKa": 7.21})",
       {{"C_base", "60.7661064127"},
        {"C_acid", "39.2338935873"},
        {"n_base", "0.0607661064127"},
        {"n_acid", "0.0392338935873"},
        {"ratio", "1.54881661891"}}},
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 7.4, "pKa": 7.21, "MW_base": 0.14196})",
       {{"C_base", "60.7661064127"},
        {"C_acid", "39.2338935873"},
        {"n_base", "0.0607661064127"},
        {"n_acid", "0.0392338935873"},
        {"ratio", "1.54881661891"},
        {"m_base_g", "8.62635646634"}}},
      {"cmb_buffer_preparation", R"({"C": 50, "V": 0.0005, "pH": 4.5, "pKa": 4.76})",
       {{"C_base", "17.732377478"},
        {"C_acid", "32.267622522"},
        {"n_base", "0.00886618873902"},
        {"n_acid", "0.016133811261"},
        {"ratio", "0.549540873858"}}},
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 7.21, "pKa": 7.21})",
       {{"C_base", "50.0"}, {"C_acid", "50.0"}, {"n_base", "0.05"}, {"n_acid", "0.05"}, {"ratio", "1.0"}}},
      // Far below the pKa the ratio underflows to zero: everything is acid.
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": -392.79, "pKa": 7.21})",
       {{"C_base", "0.0"}, {"C_acid", "100.0"}, {"n_base", "0.0"}, {"n_acid", "0.1"}, {"ratio", "0.0"}}},
  };
  // Omitting MW_acid, MW_base or both removes the matching m_*_g outputs from the answer, and
  // every_output checks that they are absent.
  for (const Solved& c : cases) expect_solved(c);

  // A pH of 400 makes 10^392.79 overflow a double, hence the "too large" sentence.
  const Refused refusals[] = {
      {"cmb_henderson_hasselbalch", R"({"pKa": 7.21, "A": 0, "HA": 40})",
       "Buffer pH by the Henderson-Hasselbalch equation: the base and acid concentrations must be a positive number."},
      {"cmb_henderson_hasselbalch", R"({"pKa": 7.21, "A": 60, "HA": -40})",
       "Buffer pH by the Henderson-Hasselbalch equation: the base and acid concentrations must be a positive number."},
      // A / HA underflows to 0.0: the logarithm's domain error is told as what it is.
      {"cmb_henderson_hasselbalch", R"({"pKa": 7.21, "A": 1e-300, "HA": 1e300})",
       "Buffer pH by the Henderson-Hasselbalch equation: these inputs make the numbers too small to compute."},
      {"cmb_buffer_preparation", R"({"C": 0, "V": 0.001, "pH": 7.4, "pKa": 7.21})",
       "Recipe for a buffer of given pH and concentration: C and V must be a positive number."},
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 7.4, "pKa": 7.21, "MW_acid": 0})",
       "Recipe for a buffer of given pH and concentration: the acid molar mass must be a positive number."},
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 7.4, "pKa": 7.21, "MW_acid": 0.13799, "MW_base": -1})",
       "Recipe for a buffer of given pH and concentration: the base molar mass must be a positive number."},
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 400, "pKa": 7.21})",
       "Recipe for a buffer of given pH and concentration: these inputs make the numbers too large to compute."},
  };
  // Each molar mass that is given has its own sentence, so the message names the input that is
  // wrong.
  for (const Refused& c : refusals) expect_refused(c);

  // The finite check of pKa comes before the concentrations.
  EXPECT_EQ(test::refusal(run_body("cmb_henderson_hasselbalch", {F(kNaN), F(0), F(40)})),
            "every input must be a finite number");
  // The two trailing None values stand for the optional molar masses left out. The infinite pH is
  // caught by the finiteness check shared by all inputs.
  EXPECT_EQ(test::refusal(run_body("cmb_buffer_preparation",
                                   {F(100), F(0.001), F(kInf), F(7.21), py::PyValue::none(), py::PyValue::none()})),
            "every input must be a finite number");
}

// Capacity rows have beta_buffer_mM = ln 10 · C·Ka·[H+] / (Ka + [H+])², which at pH = pKa is ln 10
// × 100 / 4 = 57.5646. The full beta adds the water terms; at pH 2, [H+] = 10 mM gives ln 10 × 10
// = 23.03.
TEST(SolutionsBuffers, CapacityAndAddition) {
  // Addition rows start from C·V split by the starting pH. For example, 0.01 mol at pH0 = pKa
  // gives 0.005 mol of each form. Adding 0.001 mol of base moves 0.001 from acid to base, and pH =
  // pKa + log10(0.006 / 0.004).
  const Solved cases[] = {
      {"cmb_buffer_capacity", R"({"C": 100, "pKa": 7.21, "pH": 7.21})",
       {{"beta", "57.5651427367"}, {"beta_mM", "57.5651427367"}, {"beta_buffer_mM", "57.5646273249"}}},
      // Far from the pKa the water terms dominate.
      {"cmb_buffer_capacity", R"({"C": 100, "pKa": 7.21, "pH": 2})",
       {{"beta", "23.0272706772"}, {"beta_mM", "23.0272706772"}, {"beta_buffer_mM", "0.00141974495149"}}},
      {"cmb_buffer_capacity", R"({"C": 20, "pKa": 4.76, "pH": 5.5})",
       {{"beta", "6.00565127571"}, {"beta_mM", "6.00565127571"}, {"beta_buffer_mM", "5.9983625809"}}},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.001, "added": "base"})",
       {{"pH", "7.38609125906"}, {"delta_pH", "0.176091259056"}, {"n_base", "0.006"}, {"n_acid", "0.004"}}},
      {"cmb_buffer_after_addition",
       R"({"C": "50 mmol/L", "V": "500 mL", "pH0": 4.76, "pKa": 4.76, "n_add": "2 mmol", "added": "acid"})",
       {{"pH", "4.61982129683"}, {"delta_pH", "-0.140178703165"}, {"n_base", "0.0105"}, {"n_acid", "0.0145"}}},
      // The choice is matched without regard to case and blanks.
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.001, "added": " Base "})",
       {{"pH", "7.38609125906"}, {"delta_pH", "0.176091259056"}, {"n_base", "0.006"}, {"n_acid", "0.004"}}},
      // Just short of exhausting the buffer: a large change either way.
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.00499, "added": "base"})",
       {{"pH", "10.2095654882"}, {"delta_pH", "2.99956548823"}, {"n_base", "0.00999"}, {"n_acid", "1e-05"}}},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.00499, "added": "acid"})",
       {{"pH", "4.21043451177"}, {"delta_pH", "-2.99956548823"}, {"n_base", "1e-05"}, {"n_acid", "0.00999"}}},
  };
  // In the acid row, 50 mmol/L × 500 mL = 0.025 mol; removing 0.002 mol from 0.0125 of base and
  // adding it to the acid gives log10(0.0105/0.0145) = −0.140.
  for (const Solved& c : cases) expect_solved(c);

  // A pH of −400 gives [H+] = 10^400, which overflows, so that row is refused as too large rather
  // than too small.
  const Refused refusals[] = {
      {"cmb_buffer_capacity", R"({"C": 0, "pKa": 7.21, "pH": 7.21})",
       "Buffer capacity of a weak-acid buffer: C must be a positive number."},
      // [H+] underflows to 0.0 and Kw / [H+] divides by it.
      {"cmb_buffer_capacity", R"({"C": 100, "pKa": 7.21, "pH": 400})",
       "Buffer capacity of a weak-acid buffer: these inputs make the numbers too small to compute."},
      {"cmb_buffer_capacity", R"({"C": 100, "pKa": 7.21, "pH": -400})",
       "Buffer capacity of a weak-acid buffer: these inputs make the numbers too large to compute."},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0, "pH0": 7.21, "pKa": 7.21, "n_add": 0.001, "added": "base"})",
       "Buffer pH after adding strong acid or base: C and V must be a positive number."},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0, "added": "base"})",
       "Buffer pH after adding strong acid or base: the amount added must be a positive number."},
      // Half of C V = 0.005 mol is in each form.
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.005, "added": "base"})",
       "Buffer pH after adding strong acid or base: the base added exceeds the acid form: the buffer is exhausted."},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.005, "added": "acid"})",
       "Buffer pH after adding strong acid or base: the acid added exceeds the base form: the buffer is exhausted."},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.0001, "pH0": 7.21, "pKa": 7.21, "n_add": 0.001, "added": "strong"})",
       "added: one of acid, base; got 'strong'."},
  };
  // The refusal for an unknown choice comes from the engine: it lists the allowed values and
  // echoes the text received, without the capability prefix.
  for (const Refused& c : refusals) expect_refused(c);

  // NaN in the third argument, pH, is refused by the shared finiteness check before any chemistry
  // runs.
  EXPECT_EQ(test::refusal(run_body("cmb_buffer_capacity", {F(100), F(7.21), F(kNaN)})),
            "every input must be a finite number");
  // The six positional arguments are C, V, pH0, pKa, n_add and the text choice. Only pH0 is bad
  // here.
  EXPECT_EQ(test::refusal(run_body("cmb_buffer_after_addition",
                                   {F(100), F(0.0001), F(kNaN), F(7.21), F(0.001), S("base")})),
            "every input must be a finite number");
  // The body guards its choice too.
  EXPECT_EQ(test::refusal(run_body("cmb_buffer_after_addition",
                                   {F(100), F(0.0001), F(7.21), F(7.21), F(0.001), S("Base")})),
            "added: acid or base (strong)");
}

// Near-equal inputs whose plain difference of derived values loses digits; each value is the
// closed form's at 60 digits on the same binary inputs, rounded to the 12 shown.
TEST(SolutionsDigits, NearEqualInputs) {
  // Rows are checked with some_outputs, so only the outputs named must match and the others may
  // take any value. For the dilution, V_diluent ≈ V2·(1 − C2/C1) = 0.0002 × 5e-07, about 1e-10,
  // and its last digits depend on the binary values of the inputs.
  const Solved cases[] = {
      // The diluent of a dilution by a hair below the stock.
      {"cmb_c1v1_dilution", R"({"C1": 2, "C2": 1.999999, "V2": 0.0002})", {{"V_diluent", "9.99999999918e-11"}}},
      // pH far above the pKa: almost nothing stays acid.
      {"cmb_buffer_preparation", R"({"C": 100, "V": 0.001, "pH": 7.4, "pKa": 2.15})",
       {{"C_acid", "0.00056233816293"}, {"n_acid", "5.6233816293e-07"}}},
      // A trace of base or acid moves the pH by less than pH's own rounding.
      {"cmb_buffer_after_addition",
       R"({"C": 10, "V": 0.001, "pH0": 7.21, "pKa": 7.21, "n_add": 1e-09, "added": "base"})",
       {{"pH", "7.21000017372"}, {"delta_pH", "1.73717792761e-07"}}},
      {"cmb_buffer_after_addition",
       R"({"C": 50, "V": 0.0005, "pH0": 7.4, "pKa": 7.21, "n_add": 1e-06, "added": "acid"})",
       {{"pH", "7.39992713589"}, {"delta_pH", "-7.28641057592e-05"}}},
      {"cmb_buffer_after_addition",
       R"({"C": 100, "V": 0.001, "pH0": 7.4, "pKa": 2.15, "n_add": 1e-08, "added": "base"})",
       {{"delta_pH", "0.00779255006954"}, {"n_acid", "5.5233816293e-07"}}},
      // A layer a micrometre thick.
      {"cmb_sedimentation_time", R"({"s": 70, "rpm": 4188.790204786391, "r_min": 0.1, "r_max": 0.100001})",
       {{"t", "0.0814184011928"}, {"t_h", "2.26162225535e-05"}, {"k_factor", "0.00158313557875"}}},
  };
  // some_outputs skips the check of output names and order, so a row may list a single output.
  for (const Solved& c : cases) expect_solved(c, test::Listed::some_outputs);
}

}  // namespace
}  // namespace cmb
