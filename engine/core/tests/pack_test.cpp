/*
 * SmallPack loads the pack_small.json fixture afresh for each test. The tests check how load_pack
 * reads each section leniently: fields of the wrong JSON type fall back to defaults, bounds that
 * do not read as finite are dropped, and records keep their list order. Other tests cover the
 * loader's failure texts, a minimal pack, find_procedure through the pack's index against a plain
 * scan, and the JSON helpers.
 */
#include "engine/core/pack.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/tests/test_support.hpp"
#include "engine/core/units.hpp"

namespace engine {
namespace {

using testing::dim_of;
using testing::read_fixture;

class SmallPack : public ::testing::Test {
 protected:
  // A failed load ends the test with the loader's message, before pack_ is used.
  void SetUp() override {
    auto loaded = load_pack(read_fixture("pack_small.json"));
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    pack_ = std::move(*loaded);
  }
  const ModelPack& pack() const { return pack_; }

 private:
  ModelPack pack_;
};

TEST_F(SmallPack, TopLevelTextsFormsTermsAndNoNativeEntry) {
  EXPECT_EQ(pack().model, "demo_model");
  EXPECT_EQ(pack().distribution, "demo-biology-pack");
  EXPECT_EQ(pack().version, "1.0.0");
  ASSERT_EQ(pack().forms.size(), 2u);
  // Forms are kept as raw JSON, so the second form's outcome comes back as its JSON text.
  EXPECT_EQ(json::to_json(*pack().forms[1].get("outcome")), "\"NEEDS_INPUT\"");
  // terms is kept as the JSON it was given and serialised compactly.
  EXPECT_EQ(json::to_json(pack().terms), R"({"context":[{"phrase":"moon","tag":"non_earth"}],"unsupported":[]})");
  // Loading attaches no native entry.
  EXPECT_EQ(pack().native, nullptr);
}

TEST_F(SmallPack, KindsReadDimensionTextsLeniently) {
  ASSERT_EQ(pack().kinds.size(), 6u);
  const QuantityKind* conc = pack().find_kind("molar_concentration");
  ASSERT_NE(conc, nullptr);
  EXPECT_EQ(conc->dim, dim_of("0 -3 0 0 0 1 0 0"));
  EXPECT_EQ(conc->unit, "mol/m^3");
  EXPECT_FALSE(conc->difference);
  EXPECT_TRUE(pack().find_kind("temperature_difference")->difference);
  const QuantityKind* speed = pack().find_kind("speed");
  EXPECT_EQ(speed->dim, dim_of("0 1 -1 0 0 0 0 0"));  // missing places are 0
  EXPECT_FALSE(speed->difference);                    // a string is not a boolean
  // A number among the texts is skipped, blanks are trimmed, a ninth text is not read.
  const QuantityKind* root = pack().find_kind("root_length");
  // A fractional exponent such as 1/2 is kept as a fraction.
  EXPECT_EQ(root->dim, dim_of("0 1/2 0 0 0 0 0 0"));
  // Parsing the kind's unit text yields the same dimensions the loader stored from the dimension
  // texts.
  EXPECT_EQ(parse_unit(root->unit)->dims, root->dim);
  const QuantityKind* bare = pack().find_kind("bare");
  // A kind with no usable dimension texts is dimensionless, and its unit is empty.
  EXPECT_TRUE(bare->dim.is_dimensionless());
  EXPECT_EQ(bare->unit, "");
  // Kind lookup is case-sensitive: "Speed" does not find "speed".
  EXPECT_EQ(pack().find_kind("Speed"), nullptr);
}

TEST_F(SmallPack, LabelsKeepOnlyPairs) {
  ASSERT_EQ(pack().labels.size(), 2u);
  EXPECT_EQ(pack().labels.at("concentration").kind, "molar_concentration");
  EXPECT_EQ(pack().labels.at("concentration").role, "plain");
  EXPECT_EQ(pack().labels.at("top speed").kind, "speed");
  // A label that gives no role reads back with an empty role.
  EXPECT_EQ(pack().labels.at("top speed").role, "");
}

TEST_F(SmallPack, ProcedureFieldsBoundsAndDefaults) {
  ASSERT_EQ(pack().procedures.size(), 4u);
  const ProcedureSpec* p = find_procedure(pack().procedures, "demo_ratios");
  ASSERT_NE(p, nullptr);
  // Two records share this key and the first is returned; the lookup is case-sensitive.
  EXPECT_EQ(p, &pack().procedures[0]);  // the first of two records with the key
  EXPECT_EQ(find_procedure(pack().procedures, "DEMO_RATIOS"), nullptr);
  EXPECT_EQ(p->name, "A260/A280 and A260/A230 purity ratios");
  EXPECT_EQ(p->primary, "ratio_260_280");
  EXPECT_TRUE(p->native);
  EXPECT_EQ(p->assumptions, (std::vector<std::string>{"absorbances > 0", "A320 below the other readings"}));
  EXPECT_EQ(p->topic, "DNA and RNA / quantification");
  EXPECT_EQ(p->questions.size(), 2u);
  ASSERT_EQ(p->inputs.size(), 4u);
  // Expected bounds per input: presence, value, and the text kept beside the value.
  struct Expect {
    bool required;
    std::optional<double> min, max;
    const char *min_text, *max_text;
  } expect[] = {
      {true, 0.0, 4.0, "0", "4"},
      {true, 0.5, std::nullopt, "0.5", ""},  // "required" as a string stays required; "9" is ignored
      {false, std::nullopt, 2.5, "", "2.5"},  // 1e400 gives no bound
      {false, -3.0, 1e-05, "-3", "1e-05"},
  };
  // Presence of min and max is checked before value and text, so a dropped bound shows up as a
  // presence mismatch rather than a wrong value.
  for (std::size_t i = 0; i < 4; ++i) {
    const InputSpec& in = p->inputs[i];
    EXPECT_EQ(in.required, expect[i].required) << in.symbol;
    EXPECT_EQ(in.min.has_value(), expect[i].min.has_value()) << in.symbol;
    EXPECT_EQ(in.max.has_value(), expect[i].max.has_value()) << in.symbol;
    if (in.min) {
      EXPECT_EQ(in.min->value, *expect[i].min);
      EXPECT_EQ(in.min->text, expect[i].min_text);
    }
    if (in.max) {
      EXPECT_EQ(in.max->value, *expect[i].max);
      EXPECT_EQ(in.max->text, expect[i].max_text);
    }
  }
  EXPECT_EQ(p->inputs[3].meaning, "background absorbance at 320 nm (default 0)");
  // This procedure's outputs carry no expression.
  EXPECT_FALSE(p->outputs[0].expr.has_value());
  EXPECT_FALSE(p->outputs[1].expr.has_value());

  const ProcedureSpec& gc = pack().procedures[1];
  EXPECT_FALSE(gc.native);  // "true" as a string is not a boolean
  EXPECT_EQ(gc.method, "");
  // Lengths read as whole non-negative numbers; the next input's 3.0 and -1 are dropped.
  EXPECT_EQ(gc.inputs[0].min_length, std::optional<std::uint64_t>(1));
  EXPECT_EQ(gc.inputs[0].max_length, std::optional<std::uint64_t>(2000));
  // Choices keep their order, and a missing kind reads as empty.
  EXPECT_EQ(gc.inputs[1].choices, (std::vector<std::string>{"fast", "exact"}));
  EXPECT_EQ(gc.inputs[1].kind, "");
  EXPECT_FALSE(gc.inputs[1].min_length.has_value());  // 3.0
  EXPECT_FALSE(gc.inputs[1].max_length.has_value());  // -1
  // The largest uint64 is accepted as a length.
  EXPECT_EQ(gc.inputs[2].min_length, std::optional<std::uint64_t>(18446744073709551615u));
  EXPECT_FALSE(gc.inputs[2].max_length.has_value());
  ASSERT_TRUE(gc.outputs[0].expr.has_value());
  ValueEnv env{{"G", 3.0}, {"n", 4.0}};
  // The output expression, evaluated with G = 3 and n = 4, has real part 0.75.
  EXPECT_EQ(eval_expr_complex(*gc.outputs[0].expr, env)->re, 0.75);
  ASSERT_EQ(gc.conditions.size(), 1u);
  // The condition keeps its comparison operator, and its diff part names n.
  EXPECT_EQ(gc.conditions[0].op, ">");
  EXPECT_EQ(gc.conditions[0].diff.name, "n");
  ASSERT_EQ(gc.equations.size(), 1u);
  EXPECT_EQ(gc.equations[0].rhs.kind, ExprNode::Kind::Ratio);

  const ProcedureSpec& blank = pack().procedures[2];  // an element that is not an object
  // A non-object entry still takes its slot as a blank record, so later records keep their
  // positions.
  EXPECT_EQ(blank.key, "");
  EXPECT_TRUE(blank.inputs.empty());
  EXPECT_FALSE(blank.native);
}

TEST_F(SmallPack, RelationSymbolsDefaultsAndForms) {
  ASSERT_EQ(pack().relations.size(), 1u);
  // find_procedure searches relations by key the same way it searches procedures.
  const RelationSpec* r = find_procedure(pack().relations, "demo_ohm");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->lhs, "V");
  EXPECT_TRUE(r->dimensions_consistent);
  EXPECT_EQ(r->requirements, std::vector<std::string>{"steady_current"});
  ASSERT_EQ(r->symbols.size(), 3u);
  const RelationSymbol& v = r->symbols[0];
  EXPECT_EQ(v.name, "V");
  EXPECT_EQ(v.role, "drop");
  EXPECT_EQ(v.sign, "any");
  EXPECT_FALSE(v.default_value.has_value());
  const RelationSymbol& i = r->symbols[1];
  EXPECT_EQ(i.role, "plain");
  EXPECT_EQ(i.sign, "positive");
  ASSERT_TRUE(i.default_value.has_value());
  // The default stays present with its assumption even though its value is 0.0.
  EXPECT_EQ(i.default_value->value, 0.0);  // 1e999 does not read as a finite number
  EXPECT_EQ(i.default_value->assumption, std::optional<std::string>("one amp"));
  const RelationSymbol& res = r->symbols[2];
  EXPECT_EQ(res.default_value->value, 2.5);
  EXPECT_EQ(res.default_value->unit, "ohm");
  EXPECT_FALSE(res.default_value->assumption.has_value());
  EXPECT_EQ(res.default_value->unless, std::vector<std::string>{"short"});
  EXPECT_EQ(res.desc, "resistance");
  ASSERT_EQ(r->forms.size(), 2u);
  const auto& for_i = r->forms.at("I");
  ASSERT_EQ(for_i.size(), 2u);
  EXPECT_TRUE(for_i[0].alt.has_value());
  EXPECT_EQ(for_i[0].variants.size(), 1u);
  EXPECT_EQ(for_i[0].terms.size(), 1u);
  EXPECT_EQ(for_i[0].bounded_terms.size(), 1u);
  EXPECT_FALSE(for_i[1].alt.has_value());  // not an object: no alt
  EXPECT_TRUE(for_i[1].variants.empty());
  EXPECT_EQ(r->residual_terms.size(), 2u);
  EXPECT_EQ(r->family, "circuits");
}

TEST(PackLoader, FailureTexts) {
  // Each case in bad_packs.json pairs a pack with the exact error text load_pack_value must
  // return; on a mismatch the pack JSON is printed.
  auto cases = json::parse_json_text(read_fixture("bad_packs.json"));
  ASSERT_TRUE(cases.has_value());
  for (const json::Value& c : cases->as_array()) {
    const std::string& expected = c.get("message")->as_string();
    auto loaded = load_pack_value(*c.get("pack"));
    ASSERT_FALSE(loaded.has_value()) << expected;
    EXPECT_EQ(loaded.error(), expected) << json::to_json(*c.get("pack"));
  }
  auto syntax = load_pack("{\n  \"kinds\": {,\n}");
  ASSERT_FALSE(syntax.has_value());
  EXPECT_NE(syntax.error().find(" at line 2 column "), std::string::npos) << syntax.error();
}

TEST(PackLoader, MinimalPackLoadsWithEmptyDefaults) {
  // A non-list procedures value, a list for labels and an empty forms object all load as empty
  // collections. Absent terms stays JSON null, and model is empty.
  auto loaded = load_pack(R"({"kinds": {}, "relations": [], "procedures": 3, "labels": [], "forms": {}})");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(loaded->procedures.empty() && loaded->forms.empty() && loaded->labels.empty());
  EXPECT_TRUE(loaded->terms.is_null());
  EXPECT_EQ(loaded->model, "");
}

// The pack's index finds what the scan finds: every key of a loaded pack, keys that share
// their first and last letters, a repeated key (its first record), and after the list is edited.
TEST(PackLoader, FindProcedureThroughTheIndexMatchesTheScan) {
  // Builds 43 keys: forty of the form cmb_<x's>_rate_<digit>_of, which all share their first and
  // last letters, then "k", the empty key and a repeat of key 1.
  std::string procedures;
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) {
    // i % 7 and i % 10 repeat together only every 70 steps, so the forty generated keys are
    // distinct.
    const std::string middle(static_cast<std::size_t>(i % 7), 'x');
    keys.push_back("cmb_" + middle + "_rate_" + std::to_string(i % 10) + "_of");
  }
  keys.push_back("k");
  keys.push_back("");
  keys.push_back("cmb_x_rate_1_of");  // repeated: the first record keeps the key
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Each record's name is its index in the list, which shows which record a lookup returned.
    procedures += (i ? "," : "") + std::string(R"({"key":")") + keys[i] + R"(","name":")" + std::to_string(i) + R"("})";
  }
  auto loaded = load_pack(R"({"kinds": {}, "relations": [], "procedures": [)" + procedures + "]}");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  ModelPack& pack = *loaded;
  const auto agrees = [&](std::string_view key) {
    const ProcedureSpec* scanned = find_procedure(pack.procedures, key);
    // On the pack the lookup goes through its index, on the vector by scan. Both must return the
    // same pointer, including nullptr for absent keys.
    EXPECT_EQ(find_procedure(pack, key), scanned) << key;
  };
  for (const std::string& key : keys) agrees(key);
  // Near misses: a cut suffix, a changed letter, a bare prefix and a doubled short key, none of
  // which the scan finds.
  for (std::string_view key : {"cmb_x_rate_3_o", "cmb_y_rate_3_of", "cmb", "kk"}) agrees(key);
  // The repeat at index 42 loses to record 1, whose name is "1".
  EXPECT_EQ(find_procedure(pack, "cmb_x_rate_1_of")->name, "1");
  // Renamed in place, grown and shrunk: still the scan's record.
  pack.procedures[5].key = "renamed";
  agrees("renamed");
  agrees(keys[5]);
  ProcedureSpec added;
  added.key = "added";
  // Inserting at the front moves every record, so lookups must return the new addresses.
  pack.procedures.insert(pack.procedures.begin(), added);
  for (const std::string& key : keys) agrees(key);
  agrees("added");
  // Erasing the first three records removes "added" and two original records, whose keys must now
  // miss.
  pack.procedures.erase(pack.procedures.begin(), pack.procedures.begin() + 3);
  for (const std::string& key : keys) agrees(key);
  // A copied pack's lookups must point into the copy's own procedures, not the original's.
  ModelPack copy = pack;
  for (const std::string& key : keys) EXPECT_EQ(find_procedure(copy, key), find_procedure(copy.procedures, key)) << key;
}

TEST(PackHelpers, TextsListsAndMemberPositions) {
  auto v = json::parse_json_text(R"({"a": "x", "b": 1, "c": ["p", 2, "q"], "d": "r"})");
  // json_text returns the member's string, or empty text when the member is not a string, is
  // absent, or the value is not an object.
  EXPECT_EQ(json_text(*v, "a"), "x");
  EXPECT_EQ(json_text(*v, "b"), "");
  EXPECT_EQ(json_text(*v, "zz"), "");
  EXPECT_EQ(json_text(json::Value("x"), "a"), "");
  // json_text_list keeps only the string elements, in order; a member that is not a list gives an
  // empty list.
  EXPECT_EQ(json_text_list(*v, "c"), (std::vector<std::string>{"p", "q"}));
  EXPECT_TRUE(json_text_list(*v, "a").empty());
  // json_map_index_of gives the member's position in object order: d is fourth, so index 3.
  EXPECT_EQ(json_map_index_of(v->as_object(), "d"), std::optional<std::size_t>(3));
  EXPECT_FALSE(json_map_index_of(v->as_object(), "e").has_value());
  EXPECT_EQ(read_expr_list(json::Value("x")).error(), "expected a list");
  // A symbol node whose name is a number is refused with "bad symbol".
  EXPECT_EQ(read_expr_list(*json::parse_json_text(R"([{"n": 1}, {"s": 2}])")).error(), "bad symbol");
}

}  // namespace
}  // namespace engine
