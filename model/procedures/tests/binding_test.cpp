// Enzyme kinetics and binding through the engine's compute entry: every worked example and edge
// case to the printed digits, the refusals with their sentences, and the few inputs that only a
// direct call of the dispatcher can hand to a body.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/num_text.hpp"
#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

using test::Listed;
using test::Outputs;
using test::Refused;
using test::Solved;
using test::printed;

// ---------------------------------------------------------------- equilibrium binding

TEST(BindingEquilibrium, WorkedExamplesAndEdgeCases) {
  // Each row names a procedure, its JSON inputs and the printed digits expected for some of its
  // outputs. The L and Kd rows follow theta = L / (L + Kd): for L = 1e-05 and Kd = 5e-06 that is
  // 1e-05 / 1.5e-05 = 0.666666666667. "10 nmol/L" is 1e-05 in the base unit, so it prints the same
  // digits. bound is theta times Rt: 1/6 of 5e-05 gives 8.33333333333e-06.
  const Solved cases[] = {
      {"cmb_fraction_bound", R"({"L": 1e-05, "Kd": 5e-06})",
       {{"theta", "0.666666666667"}, {"theta_percent", "66.6666666667"}, {"bound", "missing"}}},
      {"cmb_fraction_bound", R"({"L": 0.0002, "Kd": 0.001, "Rt": 5e-05})",
       {{"theta", "0.166666666667"}, {"theta_percent", "16.6666666667"}, {"bound", "8.33333333333e-06"}}},
      {"cmb_fraction_bound", R"({"L": "10 nmol/L", "Kd": "5 nmol/L"})",
       {{"theta", "0.666666666667"}, {"theta_percent", "66.6666666667"}}},
      {"cmb_fraction_bound", R"({"L": 0.003, "Kd": 0.003})", {{"theta", "0.5"}, {"theta_percent", "50.0"}}},

      {"cmb_ligand_depletion_binding", R"({"Rt": 1e-05, "Lt": 2e-05, "Kd": 1e-05})",
       {{"RL", "5.85786437627e-06"},
        {"fraction_receptor_bound", "0.585786437627"},
        {"free_ligand", "1.41421356237e-05"},
        {"fraction_ligand_bound", "0.292893218813"}}},
      {"cmb_ligand_depletion_binding", R"({"Rt": 0.0001, "Lt": 5e-05, "Kd": 2e-06})",
       {{"RL", "4.81432234456e-05"},
        {"fraction_receptor_bound", "0.481432234456"},
        {"free_ligand", "1.85677655437e-06"},
        {"fraction_ligand_bound", "0.962864468913"}}},
      {"cmb_ligand_depletion_binding", R"({"Rt": 1e-05, "Lt": 1e-05, "Kd": 1e-05})",
       {{"RL", "3.8196601125e-06"},
        {"fraction_receptor_bound", "0.38196601125"},
        {"free_ligand", "6.1803398875e-06"},
        {"fraction_ligand_bound", "0.38196601125"}}},
      // A complex far below s: the stable quotient keeps every digit that the difference
      // s - sqrt(...) would lose (it would give 4.99999875054e-10).
      {"cmb_ligand_depletion_binding", R"({"Rt": 0.001, "Lt": 1e-09, "Kd": 0.001})",
       {{"RL", "4.99999875e-10"},
        {"fraction_receptor_bound", "4.99999875e-07"},
        {"free_ligand", "5.00000125e-10"},
        {"fraction_ligand_bound", "0.499999875"}}},

      // Rt and Lt one unit in the last place apart, Kd negligible: s^2 - 4 Rt Lt rounds below 0,
      // the sum of its positive parts does not, and the free ligand is the difference Lt - Rt.
      {"cmb_ligand_depletion_binding", R"({"Rt": 1.0, "Lt": 1.0000000000000002, "Kd": 1e-300})",
       {{"RL", "1.0"},
        {"fraction_receptor_bound", "1.0"},
        {"free_ligand", "2.22044604925e-16"},
        {"fraction_ligand_bound", "1.0"}}},
      // Tight binders, to the 60-digit values: receptor in excess (Lt - RL would show 1.00009815357e-16),
      // and equal totals (s^2 - 4 Rt Lt cancels: the free ligand would show 3.16177769787e-09).
      {"cmb_ligand_depletion_binding", R"({"Rt": 0.01, "Lt": 1e-06, "Kd": 1e-12})",
       {{"RL", "9.999999999e-07"},
        {"fraction_receptor_bound", "9.999999999e-05"},
        {"free_ligand", "1.0001000099e-16"},
        {"fraction_ligand_bound", "0.9999999999"}}},
      {"cmb_ligand_depletion_binding", R"({"Rt": 1e-05, "Lt": 1e-05, "Kd": 1e-12})",
       {{"RL", "9.9968382223e-06"},
        {"fraction_receptor_bound", "0.99968382223"},
        {"free_ligand", "3.1617776997e-09"},
        {"fraction_ligand_bound", "0.99968382223"}}},

      {"cmb_competitive_occupancy", R"({"L": 1e-05, "Kd": 5e-06, "I": 2e-05, "Ki": 1e-05})",
       {{"occupancy_L", "0.4"}, {"occupancy_I", "0.4"}, {"free_fraction", "0.2"}, {"Kd_app", "1.5e-05"}}},
      {"cmb_competitive_occupancy", R"({"L": 0.0001, "Kd": 0.0001, "I": 0.001, "Ki": 5e-05})",
       {{"occupancy_L", "0.0454545454545"},
        {"occupancy_I", "0.909090909091"},
        {"free_fraction", "0.0454545454545"},
        {"Kd_app", "0.0021"}}},
      {"cmb_competitive_occupancy", R"({"L": 1e-05, "Kd": 5e-06, "I": 0, "Ki": 1e-05})",
       {{"occupancy_L", "0.666666666667"},
        {"occupancy_I", "0.0"},
        {"free_fraction", "0.333333333333"},
        {"Kd_app", "5e-06"}}},
      {"cmb_competitive_occupancy", R"({"L": 0, "Kd": 5e-06, "I": 0, "Ki": 1e-05})",
       {{"occupancy_L", "0.0"}, {"occupancy_I", "0.0"}, {"free_fraction", "1.0"}}},
  };
  // Listed::some_outputs is passed because the rows list only part of each answer; the Kd_app
  // absent from the last occupancy row is simply not checked.
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);
}

// The first fraction_bound row above marks bound as missing; here the output names and their order
// are compared in full, with and without Rt.
TEST(BindingEquilibrium, BoundIsTheThirdOutputOnlyWhenRtIsGiven) {
  // Without Rt only the two theta outputs appear.
  EXPECT_EQ(test::output_names(test::compute("cmb_fraction_bound", R"({"L": 1e-05, "Kd": 5e-06})")),
            (std::vector<std::string>{"theta", "theta_percent"}));
  // With Rt, bound comes third, after both theta outputs.
  EXPECT_EQ(test::output_names(test::compute("cmb_fraction_bound", R"({"L": 1e-05, "Kd": 5e-06, "Rt": 1e-06})")),
            (std::vector<std::string>{"theta", "theta_percent", "bound"}));
}

// Each refusal is compared as the full sentence: the procedure's title, a colon, then the reason.
TEST(BindingEquilibrium, Refusals) {
  const Refused cases[] = {
      {"cmb_fraction_bound", R"({"L": 0, "Kd": 5e-06})",
       "Fraction of receptor bound at a free ligand concentration: L and Kd must be a positive number."},
      {"cmb_fraction_bound", R"({"L": 1e-05, "Kd": -1})",
       "Fraction of receptor bound at a free ligand concentration: L and Kd must be a positive number."},
      {"cmb_fraction_bound", R"({"L": 1e-05, "Kd": 5e-06, "Rt": 0})",
       "Fraction of receptor bound at a free ligand concentration: the receptor concentration Rt must be a "
       "positive number."},
      // With both faults the L and Kd check speaks first.
      {"cmb_fraction_bound", R"({"L": -1, "Kd": 5e-06, "Rt": 0})",
       "Fraction of receptor bound at a free ligand concentration: L and Kd must be a positive number."},
      {"cmb_ligand_depletion_binding", R"({"Rt": 1e-05, "Lt": 0, "Kd": 1e-05})",
       "Complex concentration with ligand depletion (quadratic binding): Rt, Lt and Kd must be a positive number."},
      {"cmb_competitive_occupancy", R"({"L": 1e-05, "Kd": 0, "I": 2e-05, "Ki": 1e-05})",
       "Receptor occupancy with a competing ligand: Kd and Ki must be a positive number."},
      {"cmb_competitive_occupancy", R"({"L": 1e-05, "Kd": 5e-06, "I": 2e-05, "Ki": 0})",
       "Receptor occupancy with a competing ligand: Kd and Ki must be a positive number."},
      {"cmb_competitive_occupancy", R"({"L": 1e-05, "Kd": 5e-06, "I": -2e-05, "Ki": 1e-05})",
       "Receptor occupancy with a competing ligand: L and I must be zero or positive."},
      {"cmb_competitive_occupancy", R"({"L": -1e-05, "Kd": 0, "I": 2e-05, "Ki": 1e-05})",
       "Receptor occupancy with a competing ligand: Kd and Ki must be a positive number."},
  };
  // expect_refused matches the complete sentence, so a change to its wording or ending fails here.
  for (const Refused& c : cases) test::expect_refused(c);
}

// ---------------------------------------------------------------- energy and kinetics

TEST(BindingEnergyAndKinetics, WorkedExamplesAndEdgeCases) {
  // The name refers to the Kd of the first two rows: 1e-05 in the base unit is 1e-08 mol/L, which
  // is 10 nM. dG = R T ln(Kd * 0.001) = 8.314 * 298.15 * ln(1e-08), or about -45664 J/mol.
  const Outputs nanomolar = {
      {"dG", "-45664.0760203"}, {"dG_kJ_mol", "-45.6640760203"}, {"dG_kcal_mol", "-10.9139761043"}};
  // The second row gives the same Kd and temperature in units: 25 degC is 298.15 K. In the
  // kd_from_rates rows Kd = koff / kon, half_life = ln 2 / koff and residence_time = 1 / koff. For
  // kon = 1000 and koff = 0.001 that gives 1e-06 (1 nM), 693.147 and 1000. Ka_per_M = 1 / (Kd *
  // 0.001) = 1e9.
  const Solved cases[] = {
      {"cmb_binding_free_energy", R"({"Kd": 1e-05, "T": 298.15})", nanomolar},
      {"cmb_binding_free_energy", R"({"Kd": "10 nmol/L", "T": "25 degC"})", nanomolar},
      {"cmb_binding_free_energy", R"({"Kd": 0.0025, "T": 310.15})",
       {{"dG", "-33263.6126368"}, {"dG_kJ_mol", "-33.2636126368"}, {"dG_kcal_mol", "-7.95019422487"}}},
      // 1 M is the standard state.
      {"cmb_binding_free_energy", R"({"Kd": 1000, "T": 298.15})",
       {{"dG", "0.0"}, {"dG_kJ_mol", "0.0"}, {"dG_kcal_mol", "0.0"}}},
      // Near it, to the 60-digit values (ln of the rounded Kd * 0.001 would show -0.0247896942446).
      {"cmb_binding_free_energy", R"({"Kd": 999.99, "T": 298.15})",
       {{"dG", "-0.0247896942447"}, {"dG_kJ_mol", "-2.47896942447e-05"}, {"dG_kcal_mol", "-5.92487912158e-06"}}},

      {"cmb_kd_from_rates", R"({"kon": 1000, "koff": 0.001})",
       {{"Kd", "1e-06"},
        {"Kd_nM", "1.0"},
        {"Ka_per_M", "1000000000.0"},
        {"half_life", "693.14718056"},
        {"residence_time", "1000.0"}}},
      {"cmb_kd_from_rates", R"({"kon": 500, "koff": 0.2})",
       {{"Kd", "0.0004"},
        {"Kd_nM", "400.0"},
        {"Ka_per_M", "2500000.0"},
        {"half_life", "3.4657359028"},
        {"residence_time", "5.0"}}},
  };
  // These cases also check digits the earlier rows do not, such as the zero dG at exactly 1 M.
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);

  // Above 1 M binding is unfavourable; kJ and kcal always follow dG.
  const engine::Answer weak = test::compute("cmb_binding_free_energy", R"({"Kd": 5000, "T": 300})");
  // ASSERT ends the test here, so that printed and stod never run on an answer that was refused.
  ASSERT_EQ(weak.outcome, "SOLVED") << weak.message;
  // The printed text is parsed back, so these checks follow the printed rounding and not the
  // internal double.
  const double dG = std::stod(printed(weak, "dG"));
  EXPECT_GT(dG, 0.0);
  // The tolerance is relative, 1e-11 of the value, which sits within the 12 significant digits
  // that are printed.
  EXPECT_NEAR(std::stod(printed(weak, "dG_kJ_mol")), dG / 1000.0, 1e-11 * std::abs(dG / 1000.0));
  // The kcal value is dG over 4184 J/kcal, the same as the kJ value over 4.184.
  EXPECT_NEAR(std::stod(printed(weak, "dG_kcal_mol")), dG / 4184.0, 1e-11 * std::abs(dG / 4184.0));
}

// Zero or negative Kd or T gives one shared sentence.
TEST(BindingEnergyAndKinetics, Refusals) {
  const Refused cases[] = {
      {"cmb_binding_free_energy", R"({"Kd": 0, "T": 298.15})",
       "Standard binding free energy from Kd: Kd and T must be a positive number."},
      {"cmb_binding_free_energy", R"({"Kd": 1e-05, "T": 0})",
       "Standard binding free energy from Kd: Kd and T must be a positive number."},
      {"cmb_binding_free_energy", R"({"Kd": -1e-05, "T": 298.15})",
       "Standard binding free energy from Kd: Kd and T must be a positive number."},
      // Kd * 0.001 underflows to 0.0: the logarithm of zero is told as an underflow.
      {"cmb_binding_free_energy", R"({"Kd": 1e-322, "T": 298.15})",
       "Standard binding free energy from Kd: these inputs make the numbers too small to compute."},
      {"cmb_kd_from_rates", R"({"kon": 0, "koff": 0.001})",
       "Dissociation constant from association and dissociation rates: kon and koff must be a positive number."},
      {"cmb_kd_from_rates", R"({"kon": 1000, "koff": -0.001})",
       "Dissociation constant from association and dissociation rates: kon and koff must be a positive number."},
  };
  // The underflow case shows that a positive Kd can still be refused once it is scaled into mol/L.
  for (const Refused& c : cases) test::expect_refused(c);
}

// ---------------------------------------------------------------- Scatchard line

TEST(BindingScatchard, WorkedExamplesAndExactData) {
  // The line is fitted to B/F against B. Kd is -1 / slope and Bmax is intercept * Kd: -1 /
  // -0.20054190725 = 4.98648892749, and 20.0402283109 * 4.98648892749 = 99.93.
  const Solved cases[] = {
      {"cmb_scatchard_fit", R"({"B": [16.7, 28.6, 50.0, 66.7, 80.0], "F": [1.0, 2.0, 5.0, 10.0, 20.0]})",
       {{"Kd", "4.98648892749"},
        {"Bmax", "99.9303765767"},
        {"slope", "-0.20054190725"},
        {"intercept", "20.0402283109"},
        {"r2", "0.99999711189"}}},
      {"cmb_scatchard_fit", R"({"B": [9, 16.5, 28, 41], "F": [0.5, 1, 2, 4]})",
       {{"Kd", "4.14004859731"},
        {"Bmax", "84.4319637729"},
        {"slope", "-0.241543058372"},
        {"intercept", "20.393954754"},
        {"r2", "0.992705787788"}}},
  };
  // r2 is checked to the printed digits as well; noisy data keep it below 1.
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);

  // Points of one class of sites (Kd = 5, Bmax = 100) give both back.
  std::string B = "[";
  // B and F are built as JSON array text, each number followed by a comma.
  std::string F = "[";
  // Each B is 100 f / (5 + f), so B/F = (100 - B) / 5 exactly in real numbers, giving slope -0.2
  // and intercept 20.
  for (double f : {1.0, 2.0, 5.0, 10.0, 20.0, 40.0}) {
    // float_repr writes a double that parses back to the same value, so the data carry no rounding
    // beyond that of the division.
    B += num::float_repr(100.0 * f / (5.0 + f)) + ",";
    F += num::float_repr(f) + ",";
  }
  // The trailing comma becomes the closing bracket; the list holds six numbers, so it is never
  // empty here.
  B.back() = ']';
  F.back() = ']';
  // Raw strings keep the JSON quotes readable while B and F are spliced in.
  const engine::Answer exact = test::compute("cmb_scatchard_fit", R"({"B": )" + B + R"(, "F": )" + F + "}");
  ASSERT_EQ(exact.outcome, "SOLVED") << exact.message;
  // The tolerance 1e-9 allows for the rounding of the fitted values; r2 gets a tighter 1e-12.
  EXPECT_NEAR(std::stod(printed(exact, "Kd")), 5.0, 1e-9);
  EXPECT_NEAR(std::stod(printed(exact, "Bmax")), 100.0, 1e-9);
  EXPECT_NEAR(std::stod(printed(exact, "r2")), 1.0, 1e-12);
  // Kd must agree with -1 / slope as printed. EXPECT_DOUBLE_EQ allows only a few units in the last
  // place, so both printed values must round together.
  EXPECT_DOUBLE_EQ(std::stod(printed(exact, "Kd")), -1.0 / std::stod(printed(exact, "slope")));
}

// The cases follow the order of the checks. The first case's lists differ in length and get the
// count sentence. Zero appears in both B and F of the second case, yet the bound sentence is
// given.
TEST(BindingScatchard, RefusalsInTheirOrder) {
  // The title is joined to each reason by the std::string operator+, since kName alone is a plain
  // pointer.
  constexpr const char* kName = "Kd and Bmax from a Scatchard plot: ";
  // B is the x of the Scatchard plot, so equal B values trip the x test. B equal to F makes every
  // B/F equal to 1 and the slope zero. Equal F makes B/F rise with B. Both are refused as not
  // negative.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"B": [1, 2, 3, 4], "F": [1, 2, 3, 4, 5]})", "give at least 3 bound and free concentrations."},
      {R"({"B": [0, 2, 3], "F": [0, 2, 3]})", "bound concentrations must be positive."},
      {R"({"B": [1, 2, -3], "F": [1, 2, 3]})", "bound concentrations must be positive."},
      {R"({"B": [1, 2, 3], "F": [1, 0, 3]})", "free concentrations must be positive."},
      {R"({"B": [2, 2, 2], "F": [1, 2, 3]})", "the x values must not all be equal."},
      {R"({"B": [1, 2, 3], "F": [1, 2, 3]})", "the Scatchard line must have a negative slope."},
      {R"({"B": [1, 2, 3], "F": [1, 1, 1]})", "the Scatchard line must have a negative slope."},
  };
  // Structured bindings split each pair into the input JSON and the reason.
  for (const auto& [inputs, sentence] : cases) {
    // The reason is appended after the title to form the full sentence.
    test::expect_refused({"cmb_scatchard_fit", inputs, kName + sentence});
  }
}

// The body's own count test, for lists that the engine's length bounds would stop first.
TEST(BindingScatchard, BodyCountsItsPoints) {
  // dispatch_refusal hands the lists straight to the dispatcher; its sentences carry no title and
  // no closing full stop.
  const auto refusal = [](std::vector<double> B, std::vector<double> F) {
    return test::dispatch_refusal("cmb_scatchard_fit", {{"B", std::move(B)}, {"F", std::move(F)}});
  };
  // Two points are too few even with equal lengths.
  EXPECT_EQ(refusal({1.0, 2.0}, {1.0, 2.0}), "give at least 3 bound and free concentrations");
  // Empty lists reach the same count test and must not fail in any other way.
  EXPECT_EQ(refusal({}, {}), "give at least 3 bound and free concentrations");
  // Unequal lengths share the count sentence, as they do through compute above.
  EXPECT_EQ(refusal({1.0, 2.0, 3.0}, {1.0, 2.0}), "give at least 3 bound and free concentrations");
}

// ---------------------------------------------------------------- cooperative binding

TEST(BindingCooperative, WorkedExamplesAndEdgeCases) {
  // In the Hill rows theta = L^n / (K^n + L^n). L equal to K gives 0.5 for any n. For L = 0.01, K
  // = 0.02 and n = 2: 0.25 / 1.25 = 0.2. The inverse is L = K (theta / (1 - theta))^(1/n): 0.026 *
  // 9 = 0.234 for theta 0.9 and n 1. From EC10 and EC90, n = ln 81 / ln(EC90 / EC10) and EC50 =
  // sqrt(EC10 EC90). A ratio of 81 gives n 1, 9 gives n 2, and sqrt(0.001 * 0.081) = 0.009.
  const Solved cases[] = {
      {"cmb_hill_equation", R"({"L": 0.026, "K": 0.026, "n": 2.8})", {{"theta", "0.5"}, {"theta_percent", "50.0"}}},
      {"cmb_hill_equation", R"({"L": 0.026, "K": 0.026, "n": 0.37})", {{"theta", "0.5"}}},
      {"cmb_hill_equation", R"({"L": 0.01, "K": 0.02, "n": 2.0})", {{"theta", "0.2"}, {"theta_percent", "20.0"}}},
      {"cmb_hill_equation", R"({"L": 0.01, "K": 0.02, "n": 1.0})",
       {{"theta", "0.333333333333"}, {"theta_percent", "33.3333333333"}}},
      // (L/K)^n below the double range gives 0.0, no error.
      {"cmb_hill_equation", R"({"L": 1e-10, "K": 1, "n": 40})", {{"theta", "0.0"}, {"theta_percent", "0.0"}}},

      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 2.8, "theta": 0.9})",
       {{"L", "0.0569867965402"}, {"L_uM", "56.9867965402"}}},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.005, "n": 1.5, "theta": 0.2})",
       {{"L", "0.00198425131496"}, {"L_uM", "1.98425131496"}}},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 2.8, "theta": 0.5})", {{"L", "0.026"}, {"L_uM", "26.0"}}},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 1.0, "theta": 0.9})", {{"L", "0.234"}, {"L_uM", "234.0"}}},

      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0.001, "EC90": 0.081})",
       {{"n", "1.0"}, {"EC50", "0.009"}, {"ratio", "81.0"}}},
      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0.01, "EC90": 0.09})",
       {{"n", "2.0"}, {"EC50", "0.03"}, {"ratio", "9.0"}}},
      // A close pair, to the 60-digit values (ln of the rounded ratio would show n = 4394451.35226).
      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0.001, "EC90": 0.001000001})",
       {{"n", "4394451.3523"}, {"EC50", "0.0010000005"}, {"ratio", "1.000001"}}},
      // The next double above EC10 passes the strict test.
      {"cmb_hill_coefficient_from_ec", R"({"EC10": 1.0, "EC90": 1.0000000000000002})",
       {{"n", "1.97908395755e+16"}, {"EC50", "1.0"}, {"ratio", "1.0"}}},

      {"cmb_mwc_saturation", R"({"S": 0.01, "KR": 0.002, "c": 0.01, "L0": 9000, "n": 4})",
       {{"Y", "0.130842539341"}, {"R_fraction", "0.105920807646"}}},
      {"cmb_mwc_saturation", R"({"S": 0.5, "KR": 0.1, "c": 0.1, "L0": 100, "n": 2})",
       {{"Y", "0.402298850575"}, {"R_fraction", "0.137931034483"}}},
      {"cmb_mwc_saturation", R"({"S": 0.01, "KR": 0.002, "c": 0.01, "L0": 9000, "n": 1})",
       {{"Y", "0.0481175972927"}, {"R_fraction", "0.000634517766497"}}},
      {"cmb_mwc_saturation", R"({"S": 0.01, "KR": 0.002, "c": 0.01, "L0": 9000, "n": 12})",
       {{"Y", "0.833327499413"}, {"R_fraction", "0.99999257501"}}},
      // c = 1 makes the two states bind alike: a hyperbola whatever L0 and n.
      {"cmb_mwc_saturation", R"({"S": 0.01, "KR": 0.002, "c": 1.0, "L0": 9000, "n": 4})",
       {{"Y", "0.833333333333"}, {"R_fraction", "0.000111098766804"}}},
  };
  // The MWC c = 1 row must come out as S/KR / (1 + S/KR) = 5/6, whatever L0 and n are.
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);
}

// (1e10)^40 is 1e400, beyond the double range, while the 1e-400 of the worked rows underflows to
// zero and is accepted.
TEST(BindingCooperative, Refusals) {
  // In the theta 0.999999 case (theta / (1 - theta))^(1/n) is 999999^100, about 1e600. For MWC,
  // S/KR = 1e26 raised to n = 12 exceeds the double range as well. K and n are checked before
  // theta: the n 0, theta 2 case gets the K and n sentence.
  const Refused cases[] = {
      {"cmb_hill_equation", R"({"L": 0, "K": 0.026, "n": 2.8})",
       "Fractional saturation by the Hill equation: L, K and n must be a positive number."},
      {"cmb_hill_equation", R"({"L": 0.026, "K": 0.026, "n": -1})",
       "Fractional saturation by the Hill equation: L, K and n must be a positive number."},
      // A power beyond the double range: refused, where a fault was reported before.
      {"cmb_hill_equation", R"({"L": 1e10, "K": 1, "n": 40})",
       "Fractional saturation by the Hill equation: these inputs make the numbers too large to compute."},

      {"cmb_hill_ligand_for_fraction", R"({"K": 0, "n": 2.8, "theta": 0.9})",
       "Ligand concentration for a given saturation (Hill): K and n must be a positive number."},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 0, "theta": 2})",
       "Ligand concentration for a given saturation (Hill): K and n must be a positive number."},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 2.8, "theta": 0})",
       "Ligand concentration for a given saturation (Hill): the fractional saturation theta must be a fraction "
       "between 0 and 1."},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 2.8, "theta": 1})",
       "Ligand concentration for a given saturation (Hill): the fractional saturation theta must be a fraction "
       "between 0 and 1."},
      {"cmb_hill_ligand_for_fraction", R"({"K": 0.026, "n": 0.01, "theta": 0.999999})",
       "Ligand concentration for a given saturation (Hill): these inputs make the numbers too large to compute."},

      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0.001, "EC90": 0.001})",
       "Hill coefficient from EC10 and EC90: EC90 must exceed EC10."},
      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0.081, "EC90": 0.001})",
       "Hill coefficient from EC10 and EC90: EC90 must exceed EC10."},
      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0, "EC90": 0.081})",
       "Hill coefficient from EC10 and EC90: EC10 and EC90 must be a positive number."},
      {"cmb_hill_coefficient_from_ec", R"({"EC10": 0.081, "EC90": -0.001})",
       "Hill coefficient from EC10 and EC90: EC10 and EC90 must be a positive number."},

      {"cmb_mwc_saturation", R"({"S": 0.01, "KR": 0.002, "c": 0, "L0": 9000, "n": 4})",
       "Fractional saturation in the MWC (concerted) model: S, KR, c and L0 must be a positive number."},
      {"cmb_mwc_saturation", R"({"S": 0.01, "KR": 0.002, "c": 0.01, "L0": -1, "n": 4})",
       "Fractional saturation in the MWC (concerted) model: S, KR, c and L0 must be a positive number."},
      {"cmb_mwc_saturation", R"({"S": 1e23, "KR": 0.001, "c": 0.01, "L0": 9000, "n": 12})",
       "Fractional saturation in the MWC (concerted) model: these inputs make the numbers too large to compute."},
  };
  // Each case passes through the engine's compute entry.
  for (const Refused& c : cases) test::expect_refused(c);
}

// The body's own test of n, for values that the engine's integer bounds and type stop first.
TEST(BindingCooperative, MwcBodyTestsTheNumberOfSites) {
  // Each call varies only n and keeps the other MWC inputs of the first worked row.
  const auto run = [](engine::TypedInput n) {
    // The input map is given directly, so a Float or a Bool n reaches the body unconverted.
    return test::dispatch_refusal("cmb_mwc_saturation",
                                  {{"S", 0.01}, {"KR", 0.002}, {"c", 0.01}, {"L0", 9000.0}, {"n", std::move(n)}});
  };
  // The reason is given without the title or a full stop, as dispatch_refusal returns it.
  const std::string sentence = "the number of sites n must be a whole number from 1 to 12";
  // Zero and 13 lie just outside the range 1 to 12.
  EXPECT_EQ(run(std::int64_t{0}), sentence);
  EXPECT_EQ(run(std::int64_t{13}), sentence);
  EXPECT_EQ(run(std::int64_t{-4}), sentence);
  // A whole Float is refused: only an integer kind of n is accepted.
  EXPECT_EQ(run(4.0), sentence);
  // "not refused" is what dispatch_refusal returns when the body solves.
  EXPECT_EQ(run(true), "not refused");  // a Bool is one of Python's integers
  // 12, the top of the range, is accepted.
  EXPECT_EQ(run(std::int64_t{12}), "not refused");
}

// Each body is deterministic: the wrapper's second run agrees to the last bit.
TEST(Binding, SelfCheckResidualIsZero) {
  // The inputs are built by hand to call native_dispatch without the compute entry.
  engine::InputMap in;
  engine::insert_typed_input(in, "L", 1e-05);
  engine::insert_typed_input(in, "Kd", 5e-06);
  engine::insert_typed_input(in, "Rt", 1e-06);
  // With Rt given, the result includes bound as well as theta.
  const engine::NativeResult r = native_dispatch("cmb_fraction_bound", in);
  // ASSERT stops the test before std::get could throw on a result that is not Solved.
  ASSERT_TRUE(std::holds_alternative<engine::Solved>(r));
  // The comparison is exact: any difference between the two runs, however small, fails it.
  EXPECT_EQ(std::get<engine::Solved>(r).residual, 0.0);
}

}  // namespace
}  // namespace cmb
