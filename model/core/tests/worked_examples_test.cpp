// Every capability computes its worked example through the engine: the answer is SOLVED and
// each output the example records matches digit for digit. Every capability has a body and
// every example records its outputs, so nothing here can pass by being skipped.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/base/json.hpp"
#include "engine/base/num_text.hpp"
#include "engine/core/compute.hpp"
#include "model/core/dispatch.hpp"
#include "model/core/model.hpp"

namespace cmb {
namespace {

json::Value read_examples() {
  // OV_BINARY_DIR is supplied at build time, so the examples are read from the build tree, not the
  // source tree.
  std::ifstream in(OV_BINARY_DIR "/model/data/model_examples.json");
  std::stringstream text;
  text << in.rdbuf();
  auto doc = json::parse_json_text(text.str());
  // An unreadable or unparsable file gives a default json::Value instead of failing here; the test
  // then asserts the result is an array.
  return doc ? std::move(*doc) : json::Value();
}

TEST(WorkedExamples, EveryBodySolvesItsExample) {
  const json::Value examples = read_examples();
  ASSERT_TRUE(examples.is_array()) << "model_examples.json is missing or unreadable";
  const engine::ModelPack& model = get_model();
  int computed = 0;
  int checked = 0;
  for (const json::Value& example : examples.as_array()) {
    // An example without a key looks up the empty string, and the ASSERT on the row stops the
    // whole test at the first unknown key.
    const std::string key = example.get("key") ? example.get("key")->as_string() : "";
    const ProcRow* row = model_dispatcher().find(key);
    ASSERT_NE(row, nullptr) << key;
    ASSERT_NE(row->body, nullptr) << key << " has no body";
    ++computed;
    engine::RequestInputs inputs;
    // Each recorded input is converted with json_to_input and passed under its own name, in the
    // order the example lists them.
    for (const auto& member : example.get("inputs")->as_object().members()) {
      inputs.emplace_back(member.first, engine::json_to_input(member.second));
    }
    const engine::Answer answer = engine::compute_capability(model, key, inputs, std::nullopt);
    EXPECT_EQ(answer.outcome, "SOLVED") << key << ": " << answer.message;
    const json::Value* expect = example.get("expect");
    ASSERT_TRUE(expect != nullptr && expect->is_object() && !expect->as_object().members().empty())
        << key << " records no expected outputs";
    ++checked;
    for (const auto& member : expect->as_object().members()) {
      const auto row_it = std::find_if(answer.values.begin(), answer.values.end(),
                                       [&](const engine::OutputRow& r) { return r.name == member.first; });
      ASSERT_NE(row_it, answer.values.end()) << key << " lacks " << member.first;
      // Numbers are compared through float_repr of their doubles, so the shortest round-trip
      // digits must agree; other values are compared as serialised JSON text.
      if (member.second.is_number() && row_it->value.is_number()) {
        EXPECT_EQ(num::float_repr(row_it->value.as_double()), num::float_repr(member.second.as_double()))
            << key << "." << member.first;
      } else {
        EXPECT_EQ(json::to_json(row_it->value), json::to_json(member.second)) << key << "." << member.first;
      }
    }
  }
  // The counts are fixed, so an example file that loses entries fails here even if every remaining
  // example passes.
  EXPECT_EQ(computed, 94);
  EXPECT_EQ(checked, 94);
}

}  // namespace
}  // namespace cmb
