// One capability computed through the engine's compute entry with a body written the way the
// topic files write theirs, reached through a copy of the model with a test dispatcher.
#include <gtest/gtest.h>

#include "engine/core/compute.hpp"
#include "engine/core/request.hpp"
#include "model/core/dispatch.hpp"
#include "model/core/model.hpp"
#include "model/core/topics.hpp"
#include "compute_support.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

PyResult c1v1_body(PyValue C1, PyValue C2, PyValue V2) {
  OV_TRY(check_positive("C1, C2 and V2", {C1, C2, V2}));
  OV_TRY(require(Val(C2) <= C1, "the final concentration cannot exceed the stock"));
  Val V1 = Val(C2) * V2 / C1;
  return round_outputs(dict_of({
      {"V1", V1},
      {"V1_uL", V1 * 1e9},
      {"V_diluent", Val(V2) - V1},
      {"dilution_factor", Val(C1) / C2},
  }));
}

constexpr ProcRow kRows[] = {proc<&c1v1_body>("cmb_c1v1_dilution", "C1", "C2", "V2")};

engine::NativeResult test_native(std::string_view id, const engine::InputMap& inputs) {
  static const Dispatcher dispatcher{std::span<const ProcRow>(kRows)};
  return dispatcher.dispatch(id, inputs);
}

TEST(ComputeEndToEnd, SolvedRefusedAndUnknown) {
  engine::ModelPack pack = get_model();
  pack.native = &test_native;
  const std::string solved = engine::compute_request_text(
      pack, R"({"key": "cmb_c1v1_dilution", "inputs": {"C1": "1000 mol/m^3", "C2": "50 mol/m^3", "V2": "1e-05 m^3"}})");
  EXPECT_NE(solved.find("\"outcome\":\"SOLVED\""), std::string::npos) << solved;
  EXPECT_NE(solved.find("\"V1_uL\""), std::string::npos) << solved;
  EXPECT_NE(solved.find("500.0"), std::string::npos) << solved;

  const std::string refused = engine::compute_request_text(
      pack, R"({"key": "cmb_c1v1_dilution", "inputs": {"C1": "10 mol/m^3", "C2": "50 mol/m^3", "V2": "1e-05 m^3"}})");
  EXPECT_NE(refused.find("\"outcome\":\"INVALID_INPUT\""), std::string::npos) << refused;
  EXPECT_NE(refused.find("the final concentration cannot exceed the stock."), std::string::npos) << refused;

  // A capability whose body the test table lacks has no native answer.
  const std::string missing = engine::compute_request_text(
      pack, R"({"key": "cmb_fick_flux", "inputs": {"D": "1e-9 m^2/s", "C1": "1 mol/m^3", "C2": "0 mol/m^3", "dx": "1e-6 m"}})");
  EXPECT_NE(missing.find("\"outcome\":\"INTERNAL_ERROR\""), std::string::npos) << missing;
}

// A list longer than its input allows is refused for its length as soon as its end is read,
// with the count of all its entries: what follows it is never read, so a tail that is no JSON
// still gets the length refusal, and entries that are no numbers count too.
TEST(ComputeEndToEnd, OverlongListRefusedWhileReading) {
  const engine::ModelPack& model = get_model();
  std::string entries;
  for (int i = 1; i <= 60; ++i) entries += (i == 1 ? "" : ", ") + std::to_string(i);
  const std::string refusal =
      R"({"outcome":"INVALID_INPUT","message":"S: allows at most 50 entries, got 61.","value":null,"unit":null})";
  const std::string head = R"({"key": "cmb_michaelis_menten_nonlinear_fit", "inputs": {"v": [1, 2, 3, 4], "S": [)";
  // Whatever its entries, a list past its length is refused for it when the text reads to its end.
  for (const std::string& request : {
           head + entries + R"(, 1e400]}})",
           head + entries + R"(, "x"]}, "target": null})",
           head + "null, " + entries + "]}}",
       }) {
    EXPECT_EQ(engine::compute_request_text(model, request), refusal) << request;
  }
  // Otherwise the reply is the full reading's: a broken tail is no JSON request, and a later
  // value under the list's name holds.
  for (const std::string& request : {
           head + entries + R"(, 1e400]} "tail" that is no JSON)",
           head + entries + R"(, "x"], "v": {"broken": )",
           head + "null, " + entries + "], oops",
           head + entries + R"(, 1e400], "S": [1, 2, 5, 10]}})",
           head + "1, 2, 3]}, oops",
       }) {
    const std::string reply = engine::compute_request_text(model, request);
    EXPECT_NE(reply, refusal) << request;
    auto document = json::parse_json_text(request);
    const std::string full = [&] {
      if (!document) return engine::unreadable_request_reply(document.error().display());
      const engine::ComputeRequest read = engine::read_compute_request(*document);
      return engine::write_compute_reply(engine::compute_capability(model, read.key, read.inputs, read.target));
    }();
    EXPECT_EQ(reply, full) << request;
  }
}

// The test helper reaches the real model: a capability without a body answers INTERNAL_ERROR,
// a missing required input NEEDS_INPUT before any body runs.
TEST(ComputeSupport, RealModel) {
  const engine::Answer unknown = test::compute("cmb_no_such_capability", "{}");
  EXPECT_NE(unknown.outcome, "SOLVED");
  const engine::Answer missing = test::compute("cmb_fick_flux", R"({"D": 1e-9})");
  EXPECT_EQ(missing.outcome, "NEEDS_INPUT") << missing.message;
  EXPECT_EQ(test::output(missing, "J"), "missing");
}

}  // namespace
}  // namespace cmb
