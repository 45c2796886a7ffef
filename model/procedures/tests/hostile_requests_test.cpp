// Requests from a hostile-input run of the compute path, through the real model: extreme but
// valid numbers, control characters in names, and texts of a million characters. Every reply is
// a short JSON object; the numbers are the exact values' nearest neighbours, not lost digits.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace cmb
