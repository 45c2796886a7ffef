// The display data document and the forms built from it with the loaded model.
#include <gtest/gtest.h>

#include "desktop/display_data.hpp"
#include "desktop/form.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

TEST(DisplayData, ShippedRecords) {
  // Records are looked up by model id and capability key together. A key under another model id
  // gives null.
  const CapData* gc = find_cap_data("cell_molecular_biology", "cmb_gc_content");
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->name, "GC content of a DNA or RNA sequence");
  EXPECT_EQ(gc->kind, "procedure");
  // eq holds runs of text, each with a style index. Here run 1 is "G" in style 2.
  ASSERT_EQ(gc->eq.size(), 5u);
  EXPECT_EQ(gc->eq[1].text, "G");
  EXPECT_EQ(gc->eq[1].style, 2);
  EXPECT_TRUE(gc->cond_math.empty());
  ASSERT_EQ(gc->outputs.size(), 7u);
  EXPECT_EQ(gc->outputs[0].symbol, "gc_fraction");
  // example maps a symbol to its value and unit. The sequence has no unit.
  EXPECT_EQ(gc->example.at("seq").first, "ATGCGCGATTACGC");
  EXPECT_EQ(gc->example.at("seq").second, "");

  const CapData* wallace = find_cap_data("cell_molecular_biology", "cmb_tm_wallace");
  ASSERT_NE(wallace, nullptr);
  ASSERT_EQ(wallace->eq.size(), 13u);
  EXPECT_EQ(wallace->eq[11].text, "\u2218");
  EXPECT_EQ(wallace->eq[11].style, 1);

  EXPECT_EQ(find_cap_data("other_model", "cmb_gc_content"), nullptr);
  EXPECT_EQ(find_cap_data("cell_molecular_biology", "cmb_nothing"), nullptr);

  const ModelData& data = model_data();
  EXPECT_EQ(data.caps.size(), 94u);
  // Every shipped capability has math, is a procedure, has no target, has a question and no
  // explanation entry. When cond_math is present, it pairs one to one with conditions.
  for (const auto& [key, cap] : data.caps) {
    EXPECT_TRUE(cap.math) << key;
    EXPECT_EQ(cap.kind, "procedure") << key;
    EXPECT_FALSE(cap.target) << key;
    EXPECT_FALSE(cap.question.empty()) << key;
    EXPECT_EQ(find_explain(key), nullptr) << key;
    if (!cap.cond_math.empty()) {
      EXPECT_EQ(cap.cond_math.size(), cap.conditions.size()) << key;
    }
  }
}

TEST(DisplayData, RecordRules) {
  // Wraps a caps object in a minimal model document. The unknown "extra" member must not stop the
  // parse.
  const auto doc = [](std::string caps) {
    return R"({"id":"m","display":"M","extra":[1,{"x":null}],"caps":)" + caps + "}";
  };
  // An array record takes its fields in order; missing trailing fields take their defaults.
  auto a = parse_model(doc(R"({"k":["Only a name"]})"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->caps.at("k").name, "Only a name");
  EXPECT_TRUE(a->caps.at("k").eq.empty());
  // A repeated capability key: the later one wins.
  auto twice = parse_model(doc(R"({"k":["first"],"k":["second"]})"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->caps.at("k").name, "second");
  // Nulls are none where a field is optional, and stay JSON inside conditions.
  auto nulls = parse_model(doc(R"({"k":{"name":"n","math":null,"target":null,"conditions":[null],"cond_math":[null]}})"));
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->caps.at("k").math);
  EXPECT_TRUE(nulls->caps.at("k").conditions.at(0).is_null());
  EXPECT_FALSE(nulls->caps.at("k").cond_math.at(0));

  // Each record here must fail the whole document. A style must be an integer from 0 to 255, an
  // example entry is a value-unit pair, "question" may not be null, "outputs" may not be an
  // object, and the array record may not have more fields than the record defines.
  for (const char* bad : {
           R"({"k":{"kind":"procedure"}})",             // no name
           R"({"k":[]})",                               // empty array record
           R"({"k":{"name":"n","eq":[["x",256]]}})",    // style out of range
           R"({"k":{"name":"n","eq":[["x",-1]]}})",
           R"({"k":{"name":"n","eq":[["x",1.0]]}})",    // not an integer text
           R"({"k":{"name":"n","eq":[["x"]]}})",        // a run is a pair
           R"({"k":{"name":"n","example":{"s":["1","",""]}}})",
           R"({"k":{"name":"n","question":null}})",
           R"({"k":{"name":"n","outputs":{}}})",
           R"({"k":["n","","","","","","","","","",{},"extra"]})",
       }) {
    EXPECT_FALSE(parse_model(doc(bad))) << bad;
  }
  // Trailing text after the document and a missing id both fail the parse.
  EXPECT_FALSE(parse_model(R"({"id":"m","display":"M","caps":{}} x)"));
  EXPECT_FALSE(parse_model(R"({"display":"M","caps":{}})"));
}

TEST(Form, BuiltFromTheModelAndTheWorkedExample) {
  // Fields come from the model's inputs, and values and units come from the worked example.
  // unit_hint is the unit of the field's kind. A text field has neither.
  auto salt = build_form("cmb_tm_salt_adjusted");
  ASSERT_TRUE(salt);
  ASSERT_EQ(salt->fields.size(), 2u);
  EXPECT_EQ(salt->fields[0].symbol, "seq");
  EXPECT_EQ(salt->fields[0].type, "text");
  EXPECT_EQ(salt->fields[0].value, "AGCGGATAACAATTTCACACAGGA");
  EXPECT_EQ(salt->fields[0].unit, "");
  EXPECT_EQ(salt->fields[0].unit_hint, "");
  EXPECT_EQ(salt->fields[1].symbol, "Na");
  EXPECT_EQ(salt->fields[1].type, "number");
  EXPECT_EQ(salt->fields[1].value, "50");
  EXPECT_EQ(salt->fields[1].unit, "mol/m^3");
  EXPECT_EQ(salt->fields[1].unit_hint, "mol/m^3");
  EXPECT_FALSE(salt->target);
  EXPECT_FALSE(salt->solvable);
  EXPECT_EQ(salt->model_id, "cell_molecular_biology");

  // "l" has no example value, so value and example_value are empty, yet its unit still falls back
  // to "m". It is optional. A choice field lists its choices in order.
  auto a260 = build_form("cmb_nucleic_acid_a260");
  ASSERT_TRUE(a260);
  const FormField* l = nullptr;
  const FormField* molecule = nullptr;
  for (const FormField& f : a260->fields) {
    if (f.symbol == "l") l = &f;
    if (f.symbol == "molecule") molecule = &f;
  }
  ASSERT_TRUE(l && molecule);
  EXPECT_EQ(l->value, "");
  EXPECT_EQ(l->example_value, "");
  EXPECT_EQ(l->unit, "m");
  EXPECT_EQ(l->example_unit, "m");
  EXPECT_FALSE(l->required);
  EXPECT_EQ(molecule->type, "choice");
  EXPECT_EQ(molecule->choices, (std::vector<std::string>{"dsDNA", "ssDNA", "RNA"}));
  EXPECT_EQ(molecule->value, "dsDNA");

  EXPECT_FALSE(build_form("cmb_nothing"));
  // A plain number and an unknown kind both give no unit.
  EXPECT_EQ(kind_unit("number"), "");
  EXPECT_EQ(kind_unit("no_such_kind"), "");
  EXPECT_EQ(kind_unit("molar_concentration"), "mol/m^3");
}

TEST(Form, ResetRestoresTheWorkedExample) {
  auto form = build_form("cmb_tm_salt_adjusted");
  ASSERT_TRUE(form);
  form->fields[0].value = "ACGT";
  form->fields[1].value = "7";
  form->fields[1].unit = "mmol/L";
  // reset_form restores each field's value and unit from the worked example, including the unit
  // that was changed.
  reset_form(*form);
  EXPECT_EQ(form->fields[0].value, "AGCGGATAACAATTTCACACAGGA");
  EXPECT_EQ(form->fields[1].value, "50");
  EXPECT_EQ(form->fields[1].unit, "mol/m^3");
}

}  // namespace
}  // namespace desktop
