// Requests from a hostile-input run of the compute path, through the real model: extreme but
// valid numbers, control characters in names, and texts of a million characters. Every reply is
// a short JSON object; the numbers are the exact values' nearest neighbours, not lost digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/core/compute.hpp"
#include "model/core/model.hpp"

namespace cmb {
namespace {

json::Value reply_to(const std::string& request) {
  const std::string reply = engine::compute_request_text(get_model(), request);
  auto doc = json::parse_json_text(reply);
  EXPECT_TRUE(doc.has_value()) << reply.substr(0, 300);
  return doc ? std::move(*doc) : json::Value();
}

double output(const json::Value& reply, const std::string& name) {
  const json::Value* values = reply.get("values");
  if (values == nullptr || !values->is_array()) return NAN;
  for (const json::Value& row : values->as_array()) {
    if (row.as_array()[0].as_string() == name) return row.as_array()[1].as_double();
  }
  return NAN;
}

struct Case {
  std::string request;
  std::string outcome;
  std::string message;  // the whole message, or empty when the answer is solved
  std::vector<std::pair<std::string, double>> values;  // output, expected (relative 1e-9)
};

TEST(HostileRequests, RepliesOfTheHostileRun) {
  const std::vector<Case> cases = {
      // Rt below the normal range: the bound fraction is 1, not 1.0000012.
      {R"({"key":"cmb_ligand_depletion_binding","inputs":{"Rt":1e-308,"Lt":1e-10,"Kd":5e-324}})", "SOLVED", "",
       {{"fraction_receptor_bound", 1.0}, {"RL", 1e-308}}},
      // s * s overflows: RL is 2 Rt Lt / 2 Kd, about 3.7e-282, not 0.
      {R"({"key":"cmb_ligand_depletion_binding","inputs":{"Rt":1e22,"Lt":37,"Kd":1e305}})", "SOLVED", "",
       {{"RL", 3.7e-282}, {"free_ligand", 37.0}}},
      // Rates below the normal range: the inhibition is about 0 percent, not -50.
      {R"({"key":"cmb_uncompetitive_inhibition","inputs":{"Vmax":0.0001,"Km":0.05,"S":1e-308,"I":0.02,"Ki":0.01}})",
       "SOLVED", "", {{"percent_inhibition", 0.0}}},
      // Positive inputs whose product underflows: the refusal says so.
      {R"({"key":"cmb_transformation_efficiency","inputs":{"colonies":200,"m_DNA":"1e-300 kg","V_plated":"1e-300 m^3","V_total":"1e300 m^3"}})",
       "INVALID_INPUT", "Transformation efficiency: these inputs make the numbers too small to compute.", {}},
      // Control and direction characters in a name come back escaped.
      {"{\"key\":\"cmb_ionic_strength\",\"inputs\":{\"c\\u001b\\u202eq\":\"1\"}}", "INVALID_INPUT",
       "'c\\x1b\\u202eq' is not an input of cmb_ionic_strength. It takes: c (ion concentrations in mM (one per ion)), "
       "z (charge of each ion (e.g. 1, -1, 2)).",
       {}},
      {"{\"key\":\"cmb_ionic_strength\\u0007\",\"inputs\":{}}", "INVALID_INPUT", "unknown capability 'cmb_ionic_strength\\x07'", {}},
      {"{\"key\":\"cmb_ionic_strength\",\"inputs\":{\"c\":\"1 \\u202e2\",\"z\":\"1\"}}", "INVALID_INPUT",
       "c: '\\u202e2' is not a number.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const json::Value reply = reply_to(c.request);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply.get("outcome")->as_string(), c.outcome);
    if (!c.message.empty()) {
      EXPECT_EQ(reply.get("message")->as_string(), c.message);
    }
    for (const auto& [name, expected] : c.values) {
      const double got = output(reply, name);
      if (expected == 0.0) {
        EXPECT_LT(std::fabs(got), 1e-9) << name;
      } else {
        EXPECT_NEAR(got / expected, 1.0, 1e-9) << name << " = " << got;
      }
    }
  }
}

// Names, units and values of a million characters: the reply quotes at most a couple of hundred
// of them and stays a few kilobytes.
TEST(HostileRequests, MillionCharacterTextsGiveShortReplies) {
  const std::string huge(1000000, 'q');
  const std::string huge_controls = std::string(500000, '\x1b') + std::string(500000, 'a');
  std::string escaped_controls;
  for (char ch : huge_controls) escaped_controls += ch == '\x1b' ? "\\u001b" : std::string(1, ch);
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "1 ";
  const std::vector<std::string> requests = {
      R"({"key":"cmb_ionic_strength","inputs":{")" + huge + R"(":"1"}})",
      R"({"key":"cmb_ionic_strength","inputs":{")" + escaped_controls + R"(":"1"}})",
      R"({"key":")" + huge + R"(","inputs":{}})",
      R"({"key":"cmb_ligand_depletion_binding","inputs":{"Rt":"1 )" + huge + R"(","Lt":1,"Kd":1}})",
      R"({"key":"cmb_ligand_depletion_binding","inputs":{"Rt":")" + huge + R"(","Lt":1,"Kd":1}})",
      R"({"key":"cmb_ligand_depletion_binding","inputs":{"Rt":")" + escaped_controls + R"(","Lt":1,"Kd":1}})",
      R"({"key":"cmb_ionic_strength","inputs":{"c":")" + huge + R"(","z":"1"}})",
      R"({"key":"cmb_ionic_strength","inputs":{"c":")" + many + R"(","z":"1"}})",
      R"({"key":"cmb_buffer_after_addition","inputs":{"C":1,"V":1,"pH0":7,"pKa":7,"n_add":0.001,"added":")" + huge + R"("}})",
      R"({"key":"cmb_ionic_strength","inputs":{"c":"1","z":"1"},"target":")" + huge + R"("})",
  };
  for (const std::string& request : requests) {
    const std::string reply = engine::compute_request_text(get_model(), request);
    EXPECT_LT(reply.size(), 4096u) << reply.substr(0, 400);
    auto doc = json::parse_json_text(reply);
    ASSERT_TRUE(doc.has_value()) << reply.substr(0, 400);
    EXPECT_NE(doc->get("outcome")->as_string(), "INTERNAL_ERROR") << reply.substr(0, 400);
  }
  // The entry count is checked before a million entries are read.
  const json::Value counted = reply_to(R"({"key":"cmb_ionic_strength","inputs":{"c":")" + many + R"(","z":"1"}})");
  EXPECT_EQ(counted.get("message")->as_string(), "c: allows at most 30 entries, got 1000000.");
}

// Answers a scientist knows are impossible, and refusals that named the wrong cause. A value of
// 0.0 must be exactly zero, not a tiny negative number.
TEST(HostileRequests, ImpossibleAnswersAndTheirRefusals) {
  const std::string finite = "every input must be a finite number.";
  const std::string small = "these inputs make the numbers too small to compute.";
  const std::vector<Case> cases = {
      // C1 = C2: V1 is one unit in the last place above V2, and no diluent is needed.
      {R"({"key":"cmb_c1v1_dilution","inputs":{"C1":3,"C2":3,"V2":0.1}})", "SOLVED", "",
       {{"V_diluent", 0.0}, {"V1", 0.1}}},
      {R"({"key":"cmb_c1v1_dilution","inputs":{"C1":0.37,"C2":0.37,"V2":0.7}})", "SOLVED", "", {{"V_diluent", 0.0}}},
      // Nearly all the ligand bound: Lt - RL would round a little below zero; the free ligand
      // from positive parts only is Kd Lt / (Rt - Lt) to first order.
      {R"({"key":"cmb_ligand_depletion_binding","inputs":{"Rt":1e-6,"Lt":1e-8,"Kd":1e-300}})", "SOLVED", "",
       {{"free_ligand", 1.01010101010101e-302}, {"RL", 1e-8}}},
      // A protein decay constant far below the mRNA's: 1 - e^-x lost all its digits and p came
      // out as -125; t - (1 - e^(-delta_m t)) / delta_m times k_tl k_tx / delta_m instead.
      {R"({"key":"cmb_induction_dynamics","inputs":{"k_tx":0.01,"delta_m":0.002,"k_tl":0.05,)"
       R"("delta_p":6.756825653085829e-165,"t":7200}})",
       "SOLVED", "", {{"p", 1675.00006967}, {"m", 4.99999721305}}},
      // a^2 underflows: the root of the quadratic from its stable form, about c^2 / a.
      {R"({"key":"cmb_donnan_equilibrium","inputs":{"A":1.5593507016446674e-262,"zA":2,"c":3.7621442515244797e-303,"T":300}})",
       "SOLVED", "", {{"Cl_in", 0.0}, {"K_in", 3.11870140329e-262}}},
      // a^2 overflows: answered, where the logarithm of c / K_in used to fail.
      {R"({"key":"cmb_donnan_equilibrium","inputs":{"A":1e300,"zA":1,"c":100,"T":298.15}})", "SOLVED", "",
       {{"Cl_in", 1e-296}, {"K_in", 1e300}, {"ratio", 1e298}}},
      // Fractions accepted within the total's tolerance that leave M a negative duration.
      {R"({"key":"cmb_cell_cycle_age_corrected","inputs":{"Tc":86400,"fractions":[0.5,0.3,0.2000009,1e-9]}})",
       "INVALID_INPUT",
       "Cell-cycle phase durations corrected for the exponential age distribution: the fractions add up to more "
       "than 1 by more than the M fraction, which leaves M a negative duration.",
       {}},
      // A Vmax below the normal range inhibits as much as any other Vmax.
      {R"({"key":"cmb_uncompetitive_inhibition","inputs":{"Vmax":5e-324,"Km":0.05,"S":1,"I":0.0001,"Ki":0.01}})",
       "SOLVED", "", {{"percent_inhibition", 0.943396226415}}},
      {R"({"key":"cmb_uncompetitive_inhibition","inputs":{"Vmax":1e-4,"Km":0.05,"S":1,"I":0.0001,"Ki":0.01}})",
       "SOLVED", "", {{"percent_inhibition", 0.943396226415}}},
      // An infinite input is refused for what it is, before the body reads it.
      {R"({"key":"cmb_exponential_growth","inputs":{"N0":100,"td":1200,"t":1e400}})", "INVALID_INPUT",
       "Exponential growth of a cell population: " + finite, {}},
      {R"({"key":"cmb_kd_from_rates","inputs":{"kon":1e400,"koff":0.01}})", "INVALID_INPUT",
       "Dissociation constant from association and dissociation rates: " + finite, {}},
      // A logarithm of an intermediate that underflowed to zero.
      {R"({"key":"cmb_q10_temperature","inputs":{"k1":1,"T1":"1e5 K","T2":"300 K","Q10":2}})", "INVALID_INPUT",
       "Rate at another temperature from Q10: " + small, {}},
      {R"({"key":"cmb_q10_temperature","inputs":{"k1":10,"T1":310,"T2":290,"Q10":1e195}})", "INVALID_INPUT",
       "Rate at another temperature from Q10: " + small, {}},
      {R"({"key":"cmb_binding_free_energy","inputs":{"Kd":1e-322,"T":298.15}})", "INVALID_INPUT",
       "Standard binding free energy from Kd: " + small, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const json::Value reply = reply_to(c.request);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply.get("outcome")->as_string(), c.outcome);
    if (!c.message.empty()) {
      EXPECT_EQ(reply.get("message")->as_string(), c.message);
    }
    for (const auto& [name, expected] : c.values) {
      const double got = output(reply, name);
      if (expected == 0.0) {
        EXPECT_EQ(got, 0.0) << name;
        EXPECT_FALSE(std::signbit(got)) << name;
      } else {
        EXPECT_NEAR(got / expected, 1.0, 1e-9) << name << " = " << got;
      }
    }
  }
}

// Just after induction, and with slow decays, the protein's two terms cancel. No protein has
// decayed yet and the mRNA made is at most k_tx t, so p lies between 0 and k_tl k_tx t^2 / 2,
// and its fraction of the steady state k_tl k_tx / (delta_m delta_p) between 0 and
// delta_m delta_p t^2 / 2. The reply shows 12 digits, so it may round up past a true value just
// below the bound: the bound allows that rounding.
TEST(HostileRequests, ProteinJustAfterInductionWithinItsBounds) {
  struct Rates {
    double k_tx, delta_m, k_tl, delta_p, t;
  };
  const std::vector<Rates> cases = {
      // Terms that came out a little below zero.
      {0.1108060962136886, 0.016365230378028228, 0.0007672843534173157, 0.06854474518259918,
       1.3642200813545144e-13},
      // Later the true p and fraction lie 2e-14 below their bounds, and both round up past them:
      // 2.08298470526e-29 and 2.74828883799e-28.
      {0.1108060962136886, 0.016365230378028228, 0.0007672843534173157, 0.06854474518259918, 7e-13},
      // Decays of a century: the closed form in doubles gave p = 0.414, past the bound 0.00025.
      {0.01, 1e-10, 0.05, 1e-10, 1.0},
  };
  for (const Rates& r : cases) {
    char request[400];
    std::snprintf(request, sizeof request,
                  R"({"key":"cmb_induction_dynamics","inputs":{"k_tx":%.17g,"delta_m":%.17g,"k_tl":%.17g,)"
                  R"("delta_p":%.17g,"t":%.17g}})",
                  r.k_tx, r.delta_m, r.k_tl, r.delta_p, r.t);
    SCOPED_TRACE(request);
    const json::Value reply = reply_to(request);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply.get("outcome")->as_string(), "SOLVED");
    const double rounding = 1 + 1e-11;
    const double p = output(reply, "p");
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, r.k_tl * r.k_tx * r.t * r.t / 2.0 * rounding);
    const double fraction = output(reply, "fraction_of_steady_state");
    EXPECT_GE(fraction, 0.0);
    EXPECT_LE(fraction, r.delta_m * r.delta_p * r.t * r.t / 2.0 * rounding);
  }
}

// A melting temperature below absolute zero is refused as outside the rule; every answer at or
// above it, the worked examples first, stays as it was.
TEST(HostileRequests, MeltingTemperaturesNeverBelowAbsoluteZero) {
  const std::string nn = "Nearest-neighbour melting temperature of a DNA duplex: the duplex is too short, or the strand "
                         "or sodium concentration too high, for the nearest-neighbour rule (Tm would lie below "
                         "absolute zero).";
  const std::string salt = "Salt-adjusted melting temperature of an oligonucleotide: the sodium concentration is too "
                           "low for the salt-adjusted rule (Tm would lie below absolute zero).";
  const std::vector<Case> cases = {
      {R"({"key":"cmb_tm_basic","inputs":{"seq":"AGCGGATAACAATTTCACACAGGA"}})", "SOLVED", "",
       {{"Tm", 53.9666666667}}},
      {R"({"key":"cmb_tm_wallace","inputs":{"seq":"ACGTTGCAATGCCGTA"}})", "SOLVED", "", {{"Tm", 48.0}}},
      {R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"AGCGGATAACAATTTCACACAGGA","Na":50}})", "SOLVED", "",
       {{"Tm", 51.9862354053}, {"salt_term", -21.597097928}}},
      {R"({"key":"cmb_tm_nearest_neighbor","inputs":{"seq":"CGTTCCAAAGATGTGGGCATGAGCTTAC","Na":50,"c1":0.00025,"c2":0.00025}})",
       "SOLVED", "", {{"Tm", 62.5816284138}, {"dS", -628.76559587}}},
      {R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"ACGTACGTACGTACGTACGT","Na":"1e-24 mol/L"}})", "INVALID_INPUT",
       salt, {}},
      {R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"ACGTACGTACGTACGTACGT","Na":"1e-21 mol/L"}})", "INVALID_INPUT",
       salt, {}},
      // 72 + 16.6 log10(1e-20) = -260.0 degC: above absolute zero, kept.
      {R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"ACGTACGTACGTACGTACGT","Na":"1e-20 mol/L"}})", "SOLVED", "",
       {{"Tm", -260.0}}},
      {R"({"key":"cmb_tm_nearest_neighbor","inputs":{"seq":"AT","Na":50,"c1":1e20,"c2":0.00025}})", "INVALID_INPUT",
       nn, {}},
      {R"({"key":"cmb_tm_nearest_neighbor","inputs":{"seq":"AT","Na":50,"c1":1e20,"c2":0}})", "INVALID_INPUT", nn, {}},
      {R"({"key":"cmb_tm_nearest_neighbor","inputs":{"seq":"CGTTCCAAAGATGTGGGCATGAGCTTAC","Na":1e237,"c1":0.001,"c2":0.00025}})",
       "INVALID_INPUT", nn, {}},
      // A two-letter duplex melts at about 57.8 K by the rule: above absolute zero, kept.
      {R"({"key":"cmb_tm_nearest_neighbor","inputs":{"seq":"AT","Na":50,"c1":0.00025,"c2":0.00025}})", "SOLVED", "",
       {{"Tm", -215.383025739}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const json::Value reply = reply_to(c.request);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply.get("outcome")->as_string(), c.outcome);
    if (!c.message.empty()) {
      EXPECT_EQ(reply.get("message")->as_string(), c.message);
    }
    for (const auto& [name, expected] : c.values) {
      const double got = output(reply, name);
      EXPECT_NEAR(got / expected, 1.0, 1e-11) << name << " = " << got;
    }
  }
}

}  // namespace
}  // namespace cmb
