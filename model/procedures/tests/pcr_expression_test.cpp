// PCR and gene expression through the engine's compute entry: the worked examples and edge cases
// to the printed digits, the refusals with their sentences, and the values that only a direct
// call of a body can carry (Float whole numbers, short vectors, NaN).
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

using test::BodyRefusal;
using test::Listed;
using test::Refused;
using test::Solved;

// A number as exact JSON text, for inputs computed in the test.
std::string num(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

const test::CapabilityNames kNames = {
    {"cmb_pcr_amplification", "PCR amplification after n cycles"},
    {"cmb_pcr_cycles_needed", "PCR cycles needed to reach a number of copies"},
    {"cmb_qpcr_standard_curve", "qPCR standard curve: slope, intercept and efficiency"},
    {"cmb_qpcr_quantify", "Quantity from a Ct and a standard curve"},
    {"cmb_qpcr_delta_delta_ct", "qPCR relative expression by the delta-delta Ct method"},
    {"cmb_qpcr_pfaffl_ratio", "qPCR relative expression with efficiency correction (Pfaffl)"},
    {"cmb_transcription_time", "Time to transcribe a gene"},
    {"cmb_translation_time", "Time to translate a protein"},
    {"cmb_expression_steady_state", "Steady-state mRNA and protein numbers"},
    {"cmb_induction_dynamics", "mRNA and protein after switching a gene on"},
    {"cmb_mrna_half_life_fit", "mRNA half-life fitted to a decay time course"},
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- PCR amplification and cycles

TEST(PcrCycles, WorkedExamplesAndEdgeCases) {
  const Solved cases[] = {
      {"cmb_pcr_amplification", R"({"N0": 100, "E": 1, "n": 30})",
       {{"N", "107374182400.0"}, {"fold", "1073741824.0"}, {"log10_fold", "9.03089986992"}}},
      {"cmb_pcr_amplification", R"({"N0": 1000, "E": 0.9, "n": 25})",
       {{"N", "9307649568.83"}, {"fold", "9307649.56883"}, {"log10_fold", "6.96884002382"}}},
      {"cmb_pcr_amplification", R"({"N0": 250, "E": 0.8, "n": 0})",
       {{"N", "250.0"}, {"fold", "1.0"}, {"log10_fold", "0.0"}}},
      {"cmb_pcr_amplification", R"({"N0": 1, "E": 1, "n": 60})",
       {{"N", "1.15292150461e+18"}, {"fold", "1.15292150461e+18"}, {"log10_fold", "18.0617997398"}}},
      // A small efficiency: 1 + E would round away the digits of its logarithm.
      {"cmb_pcr_amplification", R"({"N0": 100, "E": 1e-6, "n": 30})", {{"log10_fold", "1.30288279427e-05"}}},

      {"cmb_pcr_cycles_needed", R"({"N0": 100, "N": 1e10, "E": 0.95})",
       {{"cycles_exact", "27.5829148887"}, {"cycles", "28"}}},
      {"cmb_pcr_cycles_needed", R"({"N0": 10, "N": 1e9, "E": 0.85})",
       {{"cycles_exact", "29.9432879662"}, {"cycles", "30"}}},
      // Just above a whole number by rounding error: that whole number, not the next.
      {"cmb_pcr_cycles_needed", R"({"N0": 1, "N": 3.61, "E": 0.9})", {{"cycles_exact", "2.0"}, {"cycles", "2"}}},
      {"cmb_pcr_cycles_needed", R"({"N0": 1, "N": 536870912, "E": 1})",
       {{"cycles_exact", "29.0"}, {"cycles", "29"}}},
      {"cmb_pcr_cycles_needed", R"({"N0": 1, "N": 1.0000000000000002, "E": 1})",
       {{"cycles_exact", "3.20342650381e-16"}, {"cycles", "0"}}},
      // Just outside the tolerance: rounded up.
      {"cmb_pcr_cycles_needed", R"({"N0": 1, "N": 2.0000001, "E": 1})",
       {{"cycles_exact", "1.00000007213"}, {"cycles", "2"}}},
      // Efficiencies whose 1 + E keeps few or none of their digits (1 + 1e-17 == 1.0).
      {"cmb_pcr_cycles_needed", R"({"N0": 100, "N": 1e10, "E": 1e-7})", {{"cycles_exact", "184206816.65"}}},
      {"cmb_pcr_cycles_needed", R"({"N0": 5, "N": 30, "E": 1e-17})", {{"cycles_exact", "1.79175946923e+17"}}},
  };
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);
}

TEST(PcrCycles, Refusals) {
  const Refused cases[] = {
      {"cmb_pcr_amplification", R"({"N0": 0, "E": 5, "n": 30})", "the initial copies N0 must be a positive number"},
      {"cmb_pcr_amplification", R"({"N0": -3, "E": 1, "n": 30})", "the initial copies N0 must be a positive number"},
      {"cmb_pcr_amplification", R"({"N0": 1e400, "E": 1, "n": 30})", "every input must be a finite number"},
      {"cmb_pcr_amplification", R"({"N0": 100, "E": 0, "n": 30})", "the efficiency E must be a fraction between 0 and 1"},
      {"cmb_pcr_amplification", R"({"N0": 100, "E": 1.5, "n": 30})",
       "the efficiency E must be a fraction between 0 and 1"},
      {"cmb_pcr_amplification", R"({"N0": 100, "E": 1e400, "n": 30})", "every input must be a finite number"},
      // A product past the largest float is infinite, and no answer carries it.
      {"cmb_pcr_amplification", R"({"N0": 1e300, "E": 1, "n": 60})",
       "the result is not a finite number for these inputs"},

      {"cmb_pcr_cycles_needed", R"({"N0": 0, "N": 1e9, "E": 0.9})", "N0 and N must be a positive number"},
      {"cmb_pcr_cycles_needed", R"({"N0": 10, "N": -1, "E": 0.9})", "N0 and N must be a positive number"},
      {"cmb_pcr_cycles_needed", R"({"N0": 100, "N": 100, "E": 0.9})", "the target must exceed the starting copies"},
      // The order of the copies is judged before E.
      {"cmb_pcr_cycles_needed", R"({"N0": 5, "N": 3, "E": 2})", "the target must exceed the starting copies"},
      {"cmb_pcr_cycles_needed", R"({"N0": 5, "N": 30, "E": 2})", "the efficiency E must be a fraction between 0 and 1"},
      // The least efficiency: the count of cycles is past the largest float.
      {"cmb_pcr_cycles_needed", R"({"N0": 5, "N": 30, "E": 5e-324})",
       "these inputs make the numbers too large to compute"},
      // N / N0 overflows to infinity, and so does the count of cycles, which has no whole value.
      {"cmb_pcr_cycles_needed", R"({"N0": 1e-300, "N": 1e300, "E": 0.5})",
       "these inputs make the numbers too large to compute"},
  };
  for (const Refused& c : cases) test::expect_refused(c, kNames);

  // The engine's coercion refuses whole-number faults of n before the body.
  EXPECT_EQ(test::compute("cmb_pcr_amplification", R"({"N0": 100, "E": 1, "n": 61})").outcome, "INVALID_INPUT");
  EXPECT_EQ(test::compute("cmb_pcr_amplification", R"({"N0": 100, "E": 1, "n": -1})").outcome, "INVALID_INPUT");
  EXPECT_EQ(test::compute("cmb_pcr_amplification", R"({"N0": 100, "E": 1, "n": 30.5})").outcome, "INVALID_INPUT");

  // Callers that bypass the coercion meet the body's own sentence.
  using test::F;
  using test::I;
  const char* cycles = "the number of cycles must be a whole number from 0 to 60";
  const BodyRefusal direct[] = {
      {"cmb_pcr_amplification", {F(100), F(1), I(61)}, cycles},
      {"cmb_pcr_amplification", {F(100), F(1), I(-1)}, cycles},
      {"cmb_pcr_amplification", {F(100), F(1), F(30.0)}, cycles},
      {"cmb_pcr_amplification", {F(100), F(kNaN), I(30)}, "the efficiency E must be a number"},
      {"cmb_pcr_cycles_needed", {F(1), F(kInf), F(0.9)}, "N0 and N must be a positive number"},
  };
  for (const BodyRefusal& c : direct) test::expect_body_refused(c);
}

// ---------------------------------------------------------------- qPCR standard curve and quantity

// Ct on an exact line through the standards 1e6 .. 1e2.
std::string standards_on_line(double top, double per_decade) {
  std::string ct = "[";
  for (double q : {1e6, 1e5, 1e4, 1e3, 1e2}) {
    if (ct.size() > 1) ct += ", ";
    ct += num(top - std::log10(q) * per_decade);
  }
  return R"({"quantity": [1000000, 100000, 10000, 1000, 100], "Ct": )" + ct + "]}";
}

TEST(QpcrStandardCurve, WorkedExamplesAndEdgeCases) {
  const Solved cases[] = {
      {"cmb_qpcr_standard_curve",
       R"({"quantity": [1000000, 100000, 10000, 1000, 100], "Ct": [15.1, 18.5, 21.8, 25.2, 28.5]})",
       {{"slope", "-3.35"},
        {"intercept", "35.22"},
        {"r2", "0.999973268703"},
        {"efficiency", "0.988416978008"},
        {"amplification_factor", "1.98841697801"}}},
      {"cmb_qpcr_standard_curve", R"({"quantity": [100, 20, 4, 0.8], "Ct": [20, 22.4, 24.7, 27.1]})",
       {{"slope", "-3.37639667705"},
        {"intercept", "26.7627933541"},
        {"r2", "0.999928186715"},
        {"efficiency", "0.977760644702"},
        {"amplification_factor", "1.9777606447"}}},
      // Perfect doubling: Ct = 40 - log10(q) / log10(2).
      {"cmb_qpcr_standard_curve", standards_on_line(40.0, 1.0 / std::log10(2.0)),
       {{"slope", "-3.32192809489"},
        {"intercept", "40.0"},
        {"r2", "1.0"},
        {"efficiency", "1.0"},
        {"amplification_factor", "2.0"}}},
      {"cmb_qpcr_standard_curve", standards_on_line(35.0, 3.3),
       {{"slope", "-3.3"},
        {"intercept", "35.0"},
        {"r2", "1.0"},
        {"efficiency", "1.00923300257"},
        {"amplification_factor", "2.00923300257"}}},

      {"cmb_qpcr_quantify", R"({"slope": -3.32, "intercept": 38, "Ct": 24.7})",
       {{"quantity", "10139.6764313"}, {"log10_quantity", "4.00602409639"}}},
      {"cmb_qpcr_quantify", R"({"slope": -3.45, "intercept": 36.2, "Ct": 30})",
       {{"quantity", "62.6760256005"}, {"log10_quantity", "1.79710144928"}}},
      // The quotient is a negative zero, shown as 0.0.
      {"cmb_qpcr_quantify", R"({"slope": -3.3, "intercept": 30, "Ct": 30})",
       {{"quantity", "1.0"}, {"log10_quantity", "0.0"}}},
      // No range check on Ct.
      {"cmb_qpcr_quantify", R"({"slope": -3.3, "intercept": 38, "Ct": 70})",
       {{"quantity", "2.00923300257e-10"}, {"log10_quantity", "-9.69696969697"}}},
      {"cmb_qpcr_quantify", R"({"slope": -3.3, "intercept": 38, "Ct": -5})",
       {{"quantity", "10722672220100.0"}, {"log10_quantity", "13.0303030303"}}},
      // Underflow is no fault: a quantity of 0.0 beside its finite logarithm.
      {"cmb_qpcr_quantify", R"({"slope": -0.01, "intercept": 0, "Ct": 5})",
       {{"quantity", "0.0"}, {"log10_quantity", "-500.0"}}},
  };
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);
}

TEST(QpcrStandardCurve, Refusals) {
  const char* positive = "standard quantities must be positive";
  const char* falling = "Ct must fall as the quantity rises (a negative slope)";
  const char* negative = "the slope of a standard curve is negative";
  const char* finite = "every input must be a finite number";
  const Refused cases[] = {
      {"cmb_qpcr_standard_curve", R"({"quantity": [1000, 100, 10, 1], "Ct": [20, 23.3, 26.6]})",
       "give at least 3 standards with one Ct each"},
      {"cmb_qpcr_standard_curve", R"({"quantity": [1000, 0, 10], "Ct": [20, 23.3, 26.6]})", positive},
      {"cmb_qpcr_standard_curve", R"({"quantity": [1000, 100, -10], "Ct": [20, 23.3, 26.6]})", positive},
      {"cmb_qpcr_standard_curve", R"({"quantity": [100, 100, 100], "Ct": [20, 23.3, 26.6]})",
       "the x values must not all be equal"},
      {"cmb_qpcr_standard_curve", R"({"quantity": [1, 10, 100], "Ct": [20, 23, 26]})", falling},
      {"cmb_qpcr_standard_curve", R"({"quantity": [1, 10, 100], "Ct": [20, 20, 20]})", falling},
      // A slope of about -0.003 makes 10^(-1/m) overflow.
      {"cmb_qpcr_standard_curve",
       R"({"quantity": [1000000, 100000, 10000, 1000, 100], "Ct": [29.982, 29.985, 29.988, 29.991, 29.994]})",
       "these inputs make the numbers too large to compute"},

      {"cmb_qpcr_quantify", R"({"slope": 0, "intercept": 38, "Ct": 24.7})", negative},
      {"cmb_qpcr_quantify", R"({"slope": 1, "intercept": 38, "Ct": 24.7})", negative},
      {"cmb_qpcr_quantify", R"({"slope": -1e400, "intercept": 38, "Ct": 24.7})", "every input must be a finite number"},
      {"cmb_qpcr_quantify", R"({"slope": -3.3, "intercept": 1e400, "Ct": 24.7})", finite},
      {"cmb_qpcr_quantify", R"({"slope": -3.3, "intercept": 38, "Ct": -1e400})", finite},
      {"cmb_qpcr_quantify", R"({"slope": -0.01, "intercept": 40, "Ct": 30})",
       "these inputs make the numbers too large to compute"},
  };
  for (const Refused& c : cases) test::expect_refused(c, kNames);

  // Short vectors and entries that are not finite numbers are refused by the engine before the
  // body; called directly the body says why.
  const engine::Answer two = test::compute("cmb_qpcr_standard_curve", R"({"quantity": [10, 1], "Ct": [20, 23]})");
  EXPECT_EQ(two.outcome, "INVALID_INPUT");
  using test::F;
  using test::Fs;
  const char* three = "give at least 3 standards with one Ct each";
  const BodyRefusal direct[] = {
      {"cmb_qpcr_standard_curve", {Fs({1000, 100, 10}), Fs({20, 23.3})}, three},
      {"cmb_qpcr_standard_curve", {Fs({100, 10}), Fs({20, 23.3})}, three},
      {"cmb_qpcr_standard_curve", {Fs({100, kNaN, 1}), Fs({20, 23.3, 26.6})}, positive},
      {"cmb_qpcr_standard_curve", {Fs({kInf, 100, 10}), Fs({20, 23.3, 26.6})}, positive},
      // A Ct that is not a number is caught only by the slope.
      {"cmb_qpcr_standard_curve", {Fs({1, 10, 100}), Fs({26, kInf, 20})}, falling},
      {"cmb_qpcr_quantify", {F(kNaN), F(38), F(24.7)}, negative},
  };
  for (const BodyRefusal& c : direct) test::expect_body_refused(c);
}

// ---------------------------------------------------------------- qPCR relative expression

TEST(QpcrRelativeExpression, WorkedExamplesAndEdgeCases) {
  const Solved cases[] = {
      {"cmb_qpcr_delta_delta_ct",
       R"({"Ct_target_treated": 24.5, "Ct_ref_treated": 18, "Ct_target_control": 27, "Ct_ref_control": 18.2})",
       {{"dCt_treated", "6.5"},
        {"dCt_control", "8.8"},
        {"ddCt", "-2.3"},
        {"fold_change", "4.92457765338"},
        {"log2_fold_change", "2.3"}}},
      {"cmb_qpcr_delta_delta_ct",
       R"({"Ct_target_treated": 30.1, "Ct_ref_treated": 20, "Ct_target_control": 28, "Ct_ref_control": 20.3})",
       {{"dCt_treated", "10.1"},
        {"dCt_control", "7.7"},
        {"ddCt", "2.4"},
        {"fold_change", "0.189464570814"},
        {"log2_fold_change", "-2.4"}}},
      {"cmb_qpcr_delta_delta_ct",
       R"({"Ct_target_treated": 20, "Ct_ref_treated": 18, "Ct_target_control": 22, "Ct_ref_control": 20})",
       {{"ddCt", "0.0"}, {"fold_change", "1.0"}, {"log2_fold_change", "0.0"}}},
      // The widest accepted spread; 60 itself is inside the range.
      {"cmb_qpcr_delta_delta_ct",
       R"({"Ct_target_treated": 0.5, "Ct_ref_treated": 60, "Ct_target_control": 60, "Ct_ref_control": 0.5})",
       {{"ddCt", "-119.0"}, {"fold_change", "6.64613997892e+35"}, {"log2_fold_change", "119.0"}}},

      {"cmb_qpcr_pfaffl_ratio",
       R"({"E_target": 0.95, "E_ref": 0.9, "Ct_target_control": 26, "Ct_target_sample": 23.5,
           "Ct_ref_control": 18, "Ct_ref_sample": 18.3})",
       {{"ratio", "6.43743132062"}, {"log2_ratio", "2.6864851355"}, {"dCt_target", "2.5"}, {"dCt_ref", "-0.3"}}},
      {"cmb_qpcr_pfaffl_ratio",
       R"({"E_target": 1, "E_ref": 1, "Ct_target_control": 25, "Ct_target_sample": 27,
           "Ct_ref_control": 17, "Ct_ref_sample": 17})",
       {{"ratio", "0.25"}, {"log2_ratio", "-2.0"}, {"dCt_target", "-2.0"}, {"dCt_ref", "0.0"}}},
      // With both efficiencies 1 the ratio is the delta-delta Ct fold change.
      {"cmb_qpcr_pfaffl_ratio",
       R"({"E_target": 1, "E_ref": 1, "Ct_target_control": 27, "Ct_target_sample": 24.5,
           "Ct_ref_control": 18.2, "Ct_ref_sample": 18})",
       {{"ratio", "4.92457765338"}, {"log2_ratio", "2.3"}}},
      {"cmb_qpcr_pfaffl_ratio",
       R"({"E_target": 0.7, "E_ref": 0.95, "Ct_target_control": 22, "Ct_target_sample": 22,
           "Ct_ref_control": 60, "Ct_ref_sample": 60})",
       {{"ratio", "1.0"}, {"log2_ratio", "0.0"}, {"dCt_target", "0.0"}, {"dCt_ref", "0.0"}}},
  };
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);
}

TEST(QpcrRelativeExpression, Refusals) {
  const char* range = "Ct values lie between 0 and 60 cycles";
  const auto ddct = [](const char* a, const char* b, const char* c, const char* d) {
    return std::string(R"({"Ct_target_treated": )") + a + R"(, "Ct_ref_treated": )" + b +
           R"(, "Ct_target_control": )" + c + R"(, "Ct_ref_control": )" + d + "}";
  };
  const auto pfaffl = [](const char* et, const char* er, const char* a, const char* b, const char* c,
                         const char* d) {
    return std::string(R"({"E_target": )") + et + R"(, "E_ref": )" + er + R"(, "Ct_target_control": )" + a +
           R"(, "Ct_target_sample": )" + b + R"(, "Ct_ref_control": )" + c + R"(, "Ct_ref_sample": )" + d + "}";
  };
  const Refused cases[] = {
      {"cmb_qpcr_delta_delta_ct", ddct("0", "18", "27", "18.2"), range},
      {"cmb_qpcr_delta_delta_ct", ddct("24.5", "-1", "27", "18.2"), range},
      {"cmb_qpcr_delta_delta_ct", ddct("24.5", "18", "27", "60.5"), range},
      // The finiteness of all four comes before any range.
      {"cmb_qpcr_delta_delta_ct", ddct("0", "18", "27", "1e400"), "every input must be a finite number"},

      {"cmb_qpcr_pfaffl_ratio", pfaffl("0.9", "0.9", "26", "0", "18", "18.3"), range},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("0.9", "0.9", "26", "23.5", "-2", "18.3"), range},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("0.9", "0.9", "26", "23.5", "18", "60.5"), range},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("0.9", "0.9", "1e400", "23.5", "18", "18.3"), "every input must be a finite number"},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("0", "0.9", "26", "23.5", "18", "18.3"),
       "E_target must be a fraction between 0 and 1"},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("-0.5", "0.9", "26", "23.5", "18", "18.3"),
       "E_target must be a fraction between 0 and 1"},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("0.9", "1.5", "26", "23.5", "18", "18.3"),
       "E_ref must be a fraction between 0 and 1"},
      {"cmb_qpcr_pfaffl_ratio", pfaffl("1e400", "0", "0", "23.5", "18", "18.3"), "every input must be a finite number"},
      // E_ref before any Ct.
      {"cmb_qpcr_pfaffl_ratio", pfaffl("1", "-1e400", "0", "23.5", "18", "18.3"), "every input must be a finite number"},
  };
  for (const Refused& c : cases) test::expect_refused(c, kNames);

  using test::F;
  const BodyRefusal direct[] = {
      {"cmb_qpcr_delta_delta_ct", {F(24.5), F(kNaN), F(27), F(18.2)}, "every input must be a finite number"},
      {"cmb_qpcr_pfaffl_ratio", {F(1), F(1), F(26), F(23.5), F(kNaN), F(18.3)}, range},
  };
  for (const BodyRefusal& c : direct) test::expect_body_refused(c);
}

// ---------------------------------------------------------------- transcription and translation

TEST(TranscriptionTranslation, WorkedExamplesAndEdgeCases) {
  const Solved cases[] = {
      {"cmb_transcription_time", R"({"n": 20000, "rate": 40})", {{"t", "500.0"}, {"t_min", "8.33333333333"}}},
      {"cmb_transcription_time", R"({"n": 6000, "rate": 50, "k_init": 0.1})",
       {{"t", "120.0"}, {"t_min", "2.0"}, {"polymerases", "12.0"}, {"spacing_nt", "500.0"}}},
      // An initiation rate per minute reaches the body in Hz.
      {"cmb_transcription_time", R"({"n": 6000, "rate": 50, "k_init": "6 1/min"})",
       {{"t", "120.0"}, {"polymerases", "12.0"}, {"spacing_nt", "500.0"}}},
      {"cmb_transcription_time", R"({"n": 1, "rate": 40})", {{"t", "0.025"}, {"t_min", "0.000416666666667"}}},

      {"cmb_translation_time", R"({"n_aa": 300, "rate": 6})",
       {{"t", "50.0"}, {"t_min", "0.833333333333"}, {"coding_nt", "903"}}},
      {"cmb_translation_time", R"({"n_aa": 450, "rate": 15, "k_init": 0.2})",
       {{"t", "30.0"}, {"t_min", "0.5"}, {"coding_nt", "1353"}, {"ribosomes", "6.0"}, {"spacing_codons", "75.0"}}},
      {"cmb_translation_time", R"({"n_aa": 1, "rate": 4})", {{"t", "0.25"}, {"coding_nt", "6"}}},
  };
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);

  using Names = std::vector<std::string>;
  EXPECT_EQ(test::output_names(test::compute("cmb_transcription_time", R"({"n": 20000, "rate": 40})")),
            (Names{"t", "t_min"}));
  EXPECT_EQ(test::output_names(test::compute("cmb_transcription_time", R"({"n": 20000, "rate": 40, "k_init": 0.1})")),
            (Names{"t", "t_min", "polymerases", "spacing_nt"}));
  EXPECT_EQ(test::output_names(test::compute("cmb_translation_time", R"({"n_aa": 300, "rate": 6})")),
            (Names{"t", "t_min", "coding_nt"}));
  EXPECT_EQ(test::output_names(test::compute("cmb_translation_time", R"({"n_aa": 300, "rate": 6, "k_init": 0.2})")),
            (Names{"t", "t_min", "coding_nt", "ribosomes", "spacing_codons"}));
}

TEST(TranscriptionTranslation, Refusals) {
  const char* rate = "the elongation rate must be a positive number";
  const char* init = "the initiation rate must be a positive number";
  const Refused cases[] = {
      {"cmb_transcription_time", R"({"n": 2000, "rate": 0})", rate},
      {"cmb_transcription_time", R"({"n": 2000, "rate": -40})", rate},
      {"cmb_transcription_time", R"({"n": 2000, "rate": 1e400})", "every input must be a finite number"},
      // A given k_init of 0 is not taken as absent; its refusal leaves no t either.
      {"cmb_transcription_time", R"({"n": 2000, "rate": 40, "k_init": 0})", init},
      {"cmb_transcription_time", R"({"n": 2000, "rate": 40, "k_init": -0.1})", init},
      {"cmb_transcription_time", R"({"n": 2000, "rate": 40, "k_init": 1e400})", "every input must be a finite number"},
      {"cmb_translation_time", R"({"n_aa": 300, "rate": 0})", rate},
      {"cmb_translation_time", R"({"n_aa": 300, "rate": 6, "k_init": 0})", init},
      {"cmb_translation_time", R"({"n_aa": 300, "rate": 0, "k_init": 0})", rate},
  };
  for (const Refused& c : cases) test::expect_refused(c, kNames);

  EXPECT_EQ(test::compute("cmb_transcription_time", R"({"n": 0, "rate": 40})").outcome, "INVALID_INPUT");
  EXPECT_EQ(test::compute("cmb_translation_time", R"({"n_aa": 2.5, "rate": 6})").outcome, "INVALID_INPUT");

  using test::F;
  using test::I;
  const py::PyValue none = py::PyValue::none();
  const char* gene = "the gene length must be a whole number of nucleotides";
  const char* protein = "the protein length must be a whole number of amino acids";
  const BodyRefusal direct[] = {
      {"cmb_transcription_time", {I(0), F(40), none}, gene},
      {"cmb_transcription_time", {I(-5), F(40), none}, gene},
      {"cmb_transcription_time", {F(2000.0), F(40), none}, gene},
      // The length is judged before the rate.
      {"cmb_transcription_time", {I(0), F(0), none}, gene},
      {"cmb_translation_time", {I(0), F(6), none}, protein},
      {"cmb_translation_time", {I(300), F(6), F(kNaN)}, init},
  };
  for (const BodyRefusal& c : direct) test::expect_body_refused(c);
}

// ---------------------------------------------------------------- gene expression kinetics

TEST(ExpressionKinetics, WorkedExamplesAndEdgeCases) {
  const std::string ln2_per_minute = num(0.6931471805599453 / 60);
  const Solved cases[] = {
      {"cmb_expression_steady_state", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001})",
       {{"m_ss", "5.0"},
        {"p_ss", "2500.0"},
        {"mRNA_half_life", "346.57359028"},
        {"protein_half_life", "6931.4718056"},
        {"mRNA_half_life_min", "5.77622650467"},
        {"protein_half_life_h", "1.92540883489"}}},
      // The half-lives depend on the decay constants only.
      {"cmb_expression_steady_state", R"({"k_tx": 3, "delta_m": 0.002, "k_tl": 7, "delta_p": 0.0001})",
       {{"m_ss", "1500.0"},
        {"mRNA_half_life", "346.57359028"},
        {"protein_half_life", "6931.4718056"},
        {"mRNA_half_life_min", "5.77622650467"},
        {"protein_half_life_h", "1.92540883489"}}},
      {"cmb_expression_steady_state",
       R"({"k_tx": 0.01, "delta_m": )" + ln2_per_minute + R"(, "k_tl": 0.05, "delta_p": 0.0001})",
       {{"mRNA_half_life", "60.0"}, {"mRNA_half_life_min", "1.0"}}},
      {"cmb_expression_steady_state", R"({"k_tx": "0.6 1/min", "delta_m": "0.12 1/min", "k_tl": "3 1/min",
                                          "delta_p": "0.36 1/h"})",
       {{"m_ss", "5.0"}, {"p_ss", "2500.0"}, {"mRNA_half_life_min", "5.77622650467"}}},

      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001, "t": 7200})",
       {{"m", "4.99999721305"}, {"p", "1219.07308397"}, {"fraction_of_steady_state", "0.487629233589"}}},
      // Equal decay constants take the limit form.
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.002, "t": 7200})",
       {{"m", "4.99999721305"}, {"p", "124.998927024"}, {"fraction_of_steady_state", "0.999991416188"}}},
      {"cmb_induction_dynamics",
       R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": )" + num(0.002 * (1 + 5e-10)) + R"(, "t": 7200})",
       {{"p", "124.998926961"}}},
      {"cmb_induction_dynamics",
       R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": )" + num(0.002 * (1 + 2e-9)) + R"(, "t": 7200})",
       {{"p", "124.998926774"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001, "t": 0})",
       {{"m", "0.0"}, {"p", "0.0"}, {"fraction_of_steady_state", "0.0"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.002, "t": 0})",
       {{"m", "0.0"}, {"p", "0.0"}, {"fraction_of_steady_state", "0.0"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001, "t": 1e9})",
       {{"m", "5.0"}, {"p", "2500.0"}, {"fraction_of_steady_state", "1.0"}}},
      // Where the closed form's terms cancel (a slow protein decay, close decay constants, short
      // times): every digit of the 60-digit value.
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 8e-6, "k_tl": 0.05, "delta_p": 2.7e-7, "t": 60})",
       {{"m", "0.599856023037"}, {"p", "0.899851157881"}, {"fraction_of_steady_state", "3.88735700205e-09"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 1e-8, "k_tl": 0.05, "delta_p": 1e-8, "t": 1})",
       {{"m", "0.00999999995"}, {"p", "0.000249999998333"}, {"fraction_of_steady_state", "4.99999996667e-17"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 1e-10, "k_tl": 0.05, "delta_p": 1e-10, "t": 1})",
       {{"m", "0.0099999999995"}, {"p", "0.000249999999983"}, {"fraction_of_steady_state", "4.99999999967e-21"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.0001, "k_tl": 0.05, "delta_p": 1e-6, "t": 0.1})",
       {{"m", "0.000999995000017"}, {"p", "2.49999158335e-06"}, {"fraction_of_steady_state", "4.99998316671e-13"}}},
      {"cmb_induction_dynamics", R"({"k_tx": 0.5, "delta_m": 0.0021, "k_tl": 0.8, "delta_p": 0.002, "t": 0.1})",
       {{"p", "0.00199972668768"}, {"fraction_of_steady_state", "2.09971302207e-08"}}},

      {"cmb_mrna_half_life_fit", R"({"t": [0, 30, 60, 90, 120], "level": [100, 70, 50.5, 35.2, 24.8]})",
       {{"k_per_min", "0.0115870074169"},
        {"half_life_min", "59.8210698948"},
        {"initial_fit", "99.9556057618"},
        {"r2", "0.999799332174"}}},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 1, 2], "level": [4, 2, 1]})",
       {{"k_per_min", "0.69314718056"}, {"half_life_min", "1.0"}, {"initial_fit", "4.0"}, {"r2", "1.0"}}},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 10, 20, 40], "level": [1, 0.62, 0.4, 0.15]})",
       {{"k_per_min", "0.0473036091229"},
        {"half_life_min", "14.6531563534"},
        {"initial_fit", "1.00496380931"},
        {"r2", "0.999571864107"}}},
  };
  for (const Solved& c : cases) test::expect_solved(c, Listed::some_outputs);
}

TEST(ExpressionKinetics, Refusals) {
  const char* rates = "all rates must be a positive number";
  const char* lengths = "give at least 3 times and one level per time";
  const char* levels = "levels must be positive";
  const char* decay = "the levels do not decay: no half-life can be fitted";
  const Refused cases[] = {
      {"cmb_expression_steady_state", R"({"k_tx": 0, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001})", rates},
      {"cmb_expression_steady_state", R"({"k_tx": 0.01, "delta_m": -0.002, "k_tl": 0.05, "delta_p": 0.0001})", rates},
      {"cmb_expression_steady_state", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 1e400})", "every input must be a finite number"},

      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0, "delta_p": 0.0001, "t": -1})", rates},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001, "t": -1})",
       "the time t must be zero or positive"},
      {"cmb_induction_dynamics", R"({"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001, "t": 1e400})",
       "every input must be a finite number"},
      // delta_m delta_p rounds to 0.0, and so does k_tl k_tx.
      {"cmb_induction_dynamics", R"({"k_tx": 1, "delta_m": 1e-170, "k_tl": 1, "delta_p": 1e-170, "t": 1})",
       "these inputs make the numbers too small to compute"},
      {"cmb_induction_dynamics", R"({"k_tx": 1e-170, "delta_m": 0.002, "k_tl": 1e-170, "delta_p": 0.0001, "t": 1})",
       "these inputs make the numbers too small to compute"},

      {"cmb_mrna_half_life_fit", R"({"t": [0, 30, 60, 90], "level": [100, 70, 50.5, 35.2, 24.8]})", lengths},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 30, 60, 90], "level": [100, 70, 0, 35.2, 24.8]})", lengths},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 30, 60], "level": [100, 0, 50]})", levels},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 30, 60], "level": [100, 70, -50]})", levels},
      {"cmb_mrna_half_life_fit", R"({"t": [5, 5, 5], "level": [4, 2, 1]})", "the x values must not all be equal"},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 1, 2], "level": [1, 1, 1]})", decay},
      {"cmb_mrna_half_life_fit", R"({"t": [0, 1, 2], "level": [1, 2, 4]})", decay},
      // The intercept lies past the logarithm of the largest float.
      {"cmb_mrna_half_life_fit", R"({"t": [1000000, 1000001, 1000002], "level": [1, 0.5, 0.25]})",
       "these inputs make the numbers too large to compute"},
  };
  for (const Refused& c : cases) test::expect_refused(c, kNames);

  const auto count_of = [](int n) {
    std::string v = "[";
    for (int i = 0; i < n; ++i) v += (i ? ", " : "") + std::to_string(n - i);
    return v + "]";
  };
  for (int n : {2, 101}) {
    const std::string inputs = R"({"t": )" + count_of(n) + R"(, "level": )" + count_of(n) + "}";
    EXPECT_EQ(test::compute("cmb_mrna_half_life_fit", inputs).outcome, "INVALID_INPUT") << n;
  }
  using test::Fs;
  const BodyRefusal direct[] = {
      {"cmb_mrna_half_life_fit", {Fs({0, 30}), Fs({100, 70})}, lengths},
      {"cmb_mrna_half_life_fit", {Fs({0, 30, 60}), Fs({100, kInf, 50})}, levels},
      {"cmb_mrna_half_life_fit", {Fs({0, 30, 60}), Fs({100, kNaN, 50})}, levels},
  };
  for (const BodyRefusal& c : direct) test::expect_body_refused(c);
}

}  // namespace
}  // namespace cmb
