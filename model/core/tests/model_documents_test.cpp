// The embedded documents against the code that reads them: the kinds' units, the display data's
// records and the documented questions of the pack all name what the engine knows.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/json.hpp"
#include "engine/core/pack.hpp"
#include "engine/core/units.hpp"
#include "model/core/model.hpp"

namespace cmb {
namespace {

const engine::ProcedureSpec& procedure(std::string_view key) {
  const engine::ProcedureSpec* spec = engine::find_procedure(get_model().procedures, key);
  EXPECT_NE(spec, nullptr) << key;
  static const engine::ProcedureSpec none;
  return spec ? *spec : none;
}

std::set<std::string> input_symbols(const engine::ProcedureSpec& spec) {
  std::set<std::string> out;
  for (const engine::InputSpec& in : spec.inputs) out.insert(in.symbol);
  return out;
}

TEST(ModelDocuments, EveryKindsUnitParsesToItsOwnDimension) {
  const engine::ModelPack& pack = get_model();
  EXPECT_EQ(pack.kinds.size(), 64u);
  for (const auto& [name, kind] : pack.kinds) {
    const auto unit = engine::parse_unit(kind.unit);
    ASSERT_TRUE(unit.has_value()) << name << ": " << unit.error();
    EXPECT_EQ(unit->dims, kind.dim) << name;
    EXPECT_EQ(unit->factor, 1.0) << name;
    EXPECT_EQ(unit->offset, 0.0) << name;
  }
  for (const engine::ProcedureSpec& spec : pack.procedures) {
    for (const engine::InputSpec& in : spec.inputs) {
      EXPECT_TRUE(in.kind == "number" || pack.kinds.contains(in.kind)) << spec.key << " " << in.symbol;
    }
  }
}

TEST(ModelDocuments, DisplayRecordsMatchThePack) {
  const auto doc = json::parse_json_text(model_display_text());
  ASSERT_TRUE(doc.has_value()) << doc.error().display();
  EXPECT_EQ(doc->get("id")->as_string(), kModelId);
  const json::Value* caps = doc->get("caps");
  ASSERT_NE(caps, nullptr);
  ASSERT_EQ(caps->as_object().size(), get_model().procedures.size());
  for (const auto& [key, cap] : caps->as_object().members()) {
    const engine::ProcedureSpec& spec = procedure(key);
    EXPECT_EQ(cap.get("name")->as_string(), spec.name) << key;
    // The worked example fills the form: every value names an input, every required input has one.
    const std::set<std::string> symbols = input_symbols(spec);
    std::set<std::string> given;
    for (const auto& [symbol, value] : cap.get("example")->as_object().members()) {
      EXPECT_TRUE(symbols.contains(symbol)) << key << " " << symbol;
      given.insert(symbol);
    }
    for (const engine::InputSpec& in : spec.inputs) {
      EXPECT_TRUE(!in.required || given.contains(in.symbol)) << key << " " << in.symbol;
    }
  }
}

// The form adds " (optional)" to the meaning of an input that is not required: a meaning that
// says it already would read "(optional) (optional)" or "(optional, ...) (optional)".
TEST(ModelDocuments, NoMeaningSaysOptionalItself) {
  auto says_optional = [](std::string_view meaning) { return meaning.find("(optional") != std::string_view::npos; };
  for (const engine::ProcedureSpec& spec : get_model().procedures) {
    for (const engine::InputSpec& in : spec.inputs) {
      EXPECT_FALSE(says_optional(in.meaning)) << spec.key << " " << in.symbol;
    }
  }
  const auto doc = json::parse_json_text(model_display_text());
  ASSERT_TRUE(doc.has_value());
  for (const auto& [key, cap] : doc->get("caps")->as_object().members()) {
    for (const json::Value& out : cap.get("outputs")->as_array()) {
      EXPECT_FALSE(says_optional(out.get("meaning")->as_string())) << key;
    }
  }
}

std::vector<std::string> keys_of(const json::Value& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.as_object().members()) out.push_back(key);
  return out;
}

// The display document lists its keys in a fixed order: the model's fields, the topics in
// alphabetical order, the capabilities in the order of the topics' lists, each entry's fields in
// the order of the record.
TEST(ModelDocuments, DisplayDocumentKeysInTheirOrder) {
  const auto doc = json::parse_json_text(model_display_text());
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(keys_of(*doc), (std::vector<std::string>{"id", "dist", "display", "field", "summary", "version",
                                                     "topics", "caps", "explain"}));
  std::vector<std::string> topic_names;
  std::vector<std::string> listed;
  for (const json::Value& topic : doc->get("topics")->as_array()) {
    EXPECT_EQ(keys_of(topic), (std::vector<std::string>{"name", "caps"}));
    topic_names.push_back(topic.get("name")->as_string());
    for (const json::Value& key : topic.get("caps")->as_array()) listed.push_back(key.as_string());
  }
  EXPECT_TRUE(std::is_sorted(topic_names.begin(), topic_names.end()));
  EXPECT_EQ(keys_of(*doc->get("caps")), listed);
  const std::vector<std::string> fields{"name",     "kind", "purpose",   "eq",     "conditions",
                                        "outputs", "question", "math", "cond_math", "example"};
  for (const auto& [key, cap] : doc->get("caps")->as_object().members()) {
    std::vector<std::string> want = fields;
    if (!cap.get("cond_math")) std::erase(want, "cond_math");
    EXPECT_EQ(keys_of(cap), want) << key;
    for (const json::Value& out : cap.get("outputs")->as_array()) {
      EXPECT_EQ(keys_of(out), (std::vector<std::string>{"symbol", "meaning", "unit"})) << key;
    }
    // The worked example's inputs follow the capability's inputs.
    std::vector<std::string> inputs;
    for (const engine::InputSpec& in : procedure(key).inputs) {
      if (cap.get("example")->get(in.symbol)) inputs.push_back(in.symbol);
    }
    EXPECT_EQ(keys_of(*cap.get("example")), inputs) << key;
  }
}

TEST(ModelDocuments, DocumentedQuestionsNameKnownInputs) {
  const engine::ModelPack& pack = get_model();
  ASSERT_FALSE(pack.forms.empty());
  for (const json::Value& form : pack.forms) {
    const json::Value* key = form.get("key");
    const json::Value* inputs = form.get("inputs");
    // Only a question that reads as a capability names one; a solved one states its inputs.
    if (form.get("outcome")->as_string() == "SOLVED") {
      ASSERT_TRUE(key && inputs) << form.get("q")->as_string();
    }
    if (!key || !inputs) continue;
    const std::set<std::string> symbols = input_symbols(procedure(key->as_string()));
    for (const auto& [symbol, value] : inputs->as_object().members()) {
      EXPECT_TRUE(symbols.contains(symbol)) << key->as_string() << " " << symbol;
    }
  }
}

}  // namespace
}  // namespace cmb
