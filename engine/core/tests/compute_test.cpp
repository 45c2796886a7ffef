/*
 * These tests drive the compute front end through a shared fixture pack whose procedures are
 * backed by a fake model. Most tests call compute_capability through the small wrappers below and
 * compare the outcome and message line, SI echoes, output rows and metadata of the Answer. The
 * ReadNumberWithUnit and NegativeOutputs tests call the lower-level readers and solved_answer
 * directly. The ComputeRequestText tests check that JSON request texts give the same reply through
 * compute_request_text, compute_plain_procedure_request and a hand-built parse-read-compute-write
 * chain. testing::last_native_inputs is shared state that records what the fake native entry last
 * received, so it is read right after the call it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/compute.hpp"
#include "engine/core/procedure.hpp"
#include "engine/core/request.hpp"
#include "engine/core/tests/compute_support.hpp"
#include "engine/core/tests/fake_model.hpp"

namespace engine {
namespace {

using testing::compute_fixture;
using testing::F;
using testing::I;
using testing::J;
using testing::T;

// Used both as a probe input and as the value si_of returns for a missing name, so an absent SI
// entry prints as nan and never matches an expected number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Always uses the shared fixture pack. Tests that need a changed pack (no native entry, extra
// relations) copy it and call compute_capability themselves.
Answer compute(std::string_view key, RequestInputs inputs, std::optional<std::string> target = std::nullopt) {
  return compute_capability(compute_fixture(), key, inputs, target);
}

// Outcome and message are joined by one space, so a solved answer with an empty message reads
// "SOLVED " with a trailing space, which several expectations depend on.
std::string outcome_line(const Answer& a) { return a.outcome + " " + a.message; }

// Searches a.si in order and returns the first entry with the name, or kNaN when the input has no
// SI entry.
double si_of(const Answer& a, std::string_view name) {
  for (const auto& [n, v] : a.si) {
    if (n == name) return v;
  }
  return kNaN;
}

// True only when the answer carries an outcome and a message and nothing else: no value, rows,
// echoes, descriptive fields, unit, solved_for or target.
bool is_plain_error(const Answer& a) {
  return !a.value && a.si.empty() && a.values.empty() && a.phrase.empty() && a.assumptions.empty() &&
         a.name.empty() && a.equation.empty() && a.given.empty() && !a.unit && !a.solved_for && !a.target;
}

TEST(ComputeCapability, UnknownKeyIsAPlainRefusal) {
  Answer a = compute("no_such", {{"c", T("1")}});
  EXPECT_EQ(outcome_line(a), "INVALID_INPUT unknown capability 'no_such'");
  EXPECT_TRUE(is_plain_error(a));
  // clone_answer must give an answer that same_answer accepts, even for this bare refusal.
  EXPECT_TRUE(same_answer(a, clone_answer(a)));
  // An empty key goes through the same unknown-capability path and quotes an empty name.
  EXPECT_EQ(outcome_line(compute("", {})), "INVALID_INPUT unknown capability ''");
}

TEST(ComputeCapability, FormulaKeysRunTheFormulaPath) {
  // Works on a copy so that the added relations never reach the shared pack used by compute().
  ModelPack pack = compute_fixture();
  RelationSpec relation;
  relation.key = "demo_formula";
  pack.relations.push_back(relation);
  // demo_native is already a procedure in the fixture, so adding a relation under the same key
  // sets up the precedence case below.
  relation.key = "demo_native";
  pack.relations.push_back(relation);
  // A relation without symbols has nothing left to compute.
  EXPECT_EQ(outcome_line(compute_capability(pack, "demo_formula", {}, std::nullopt)),
            "INVALID_INPUT every quantity of demo_formula is given; leave out the one to compute (or pass target=).");
  // A key that is both a procedure and a formula runs as the procedure.
  Answer both = compute_capability(pack, "demo_native", {{"c", T("1")}}, std::string("scaled"));
  EXPECT_EQ(both.outcome, "SOLVED");
  // With c=1 and target "scaled", the value 2.0 is the procedure's result (scaled = 2 c), not a
  // formula solve.
  EXPECT_EQ(both.value, 2.0);
}

TEST(ComputeCapability, UnitsOfANumericInput) {
  struct UnitCase {
    std::string name;
    InputValue value;
    std::string expected;  // the SI value, or the answer's outcome and message
  };
  // Points worth noting: mmol/L reads as 2.5 because it equals mol/m^3, while "mM" is refused. The
  // same "25 °C" is 298.15 for T but 25 for dT, so the offset applies only to an absolute
  // temperature. Fractions and "1 e-3" with a space are read, but 1/0 and inf are not numbers.
  // JSON true and false read as 1 and 0.
  const std::vector<UnitCase> cases = {
      {"c", T("2.5 mmol/L"), "2.5"},
      {"c", T("2.5"), "2.5"},
      {"c", F(2.5), "2.5"},
      {"c", I(3), "3.0"},
      {"c", T(" .5e1mol/m^3 "), "5.0"},
      {"c", T("2.5 kg"), "INVALID_INPUT c is a molar concentration: its unit must be like mol/m^3, not 'kg'."},
      {"c", T("2.5 mM"),
       "INVALID_INPUT cannot read c='2.5 mM': give a number and a unit of molar concentration (e.g. '3 mol/m^3')."},
      {"c", T("mol/L"),
       "INVALID_INPUT cannot read c='mol/L': give a number and a unit of molar concentration (e.g. '3 mol/m^3')."},
      {"c", J("[1]"),
       "INVALID_INPUT cannot read c=[1]: give a number and a unit of molar concentration (e.g. '3 mol/m^3')."},
      {"T", T("25 \u00b0C"), "298.15"},
      {"dT", T("25 \u00b0C"), "25.0"},
      {"T", F(298.15), "298.15"},
      {"dT", I(25), "25.0"},
      {"x", T("  1 / 4 "), "0.25"},
      {"x", T("1/0"), "INVALID_INPUT x='1/0' is not a number."},
      {"x", T("3x"), "INVALID_INPUT x='3x' is not a number."},
      {"x", T("inf"), "INVALID_INPUT x='inf' is not a number."},
      {"x", T(""), "INVALID_INPUT x='' is not a number."},
      {"x", J("null"), "INVALID_INPUT x=None is not a number."},
      {"x", T("1e-3"), "0.001"},
      {"x", T("1 e-3"), "0.001"},
      {"x", J("true"), "1.0"},
      {"x", J("false"), "0.0"},
  };
  for (const UnitCase& c : cases) {
    // c="1" is listed first so the required input is always present. When a case itself names c,
    // its later entry replaces that value, as the repeated-input test shows.
    RequestInputs inputs = {{"c", T("1")}, {c.name, c.value}};
    Answer a = compute("demo_native", inputs);
    // A refusal is compared as its whole line. Otherwise only the named input's SI value is
    // compared, printed by float_repr, which shows integral values with ".0" (3 → "3.0").
    const std::string got = a.outcome == "INVALID_INPUT" ? outcome_line(a) : num::float_repr(si_of(a, c.name));
    EXPECT_EQ(got, c.expected) << c.name << "=" << input_display_text(c.value);
  }
}

TEST(ComputeCapability, SolvedNativeAnswer) {
  // The mode text " Solved " is trimmed and lowercased before it is checked against the choices
  // and passed on. The value 5.0 is 2 × 2.5.
  Answer a = compute("demo_native", {{"c", T("2.5 mmol/L")}, {"mode", T(" Solved ")}, {"T", T("300")}});
  EXPECT_EQ(outcome_line(a), "SOLVED ");
  EXPECT_EQ(a.value, 5.0);
  ASSERT_EQ(a.values.size(), 2u);
  EXPECT_EQ(a.values[0].name, "doubled");
  EXPECT_EQ(a.values[0].unit, "");
  EXPECT_EQ(a.values[1].name, "scaled");
  // The first row has no unit and the second carries the procedure's unit. The answer's value,
  // unit, solved_for and target all follow this second, primary row.
  EXPECT_EQ(a.values[1].unit, "mol/m^3");
  EXPECT_EQ(json::to_json(a.values[1].value), "5.0");
  // The phrase is the first output's meaning even though the primary output is the second.
  EXPECT_EQ(a.phrase, "twice the concentration, as a number");
  EXPECT_EQ(a.unit, "mol/m^3");
  EXPECT_EQ(a.solved_for, "scaled");
  EXPECT_EQ(a.target, "scaled");
  EXPECT_EQ(a.name, "Scaled concentration");
  EXPECT_EQ(a.equation, "scaled = 2 c");
  EXPECT_EQ(a.assumptions, std::vector<std::string>{"ideal solution"});
  // si holds only the numeric inputs, in the order they were given. mode appears in given with its
  // text and a NaN si, but is absent from si.
  ASSERT_EQ(a.si.size(), 2u);
  EXPECT_EQ(a.si[0], (std::pair<std::string, double>{"c", 2.5}));
  EXPECT_EQ(a.si[1], (std::pair<std::string, double>{"T", 300.0}));
  ASSERT_EQ(a.given.size(), 3u);
  EXPECT_EQ(a.given[0].name, "c");
  EXPECT_EQ(a.given[0].unit, "mol/m^3");
  EXPECT_EQ(a.given[0].si, 2.5);
  EXPECT_EQ(a.given[1].unit, "K");
  EXPECT_EQ(a.given[2].name, "mode");
  EXPECT_EQ(a.given[2].text, "solved");
  EXPECT_TRUE(std::isnan(a.given[2].si));
  // The native entry saw SI numbers and the choice as the pack writes it.
  const InputMap& seen = testing::last_native_inputs;
  EXPECT_EQ(std::get<double>(seen.at("c")), 2.5);
  EXPECT_EQ(std::get<std::string>(seen.at("mode")), "solved");
  // An optional input that was not given is left out of the native inputs entirely; it is not
  // filled with a default.
  EXPECT_FALSE(seen.contains("x"));
}

TEST(ComputeCapability, RepeatedInputKeepsItsFirstPlaceAndLastValue) {
  // c is given twice: 3 replaces 1 but keeps c's first position, so the value is 6 = 2 × 3 and
  // given has two entries (c and T), not three.
  Answer a = compute("demo_native", {{"c", T("1")}, {"T", I(300)}, {"c", T("3")}});
  EXPECT_EQ(a.outcome, "SOLVED");
  EXPECT_EQ(a.value, 6.0);
  ASSERT_EQ(a.si.size(), 2u);
  EXPECT_EQ(a.si[0], (std::pair<std::string, double>{"c", 3.0}));
  EXPECT_EQ(a.given.size(), 2u);
}

TEST(ComputeCapability, ResidualDecidesWhetherTheResultIsShown) {
  // A residual of 1e-9 is accepted here, while 2e-9 below is rejected, so the fixture's acceptance
  // limit lies between the two.
  Answer edge = compute("demo_native", {{"c", T("1")}, {"x", F(1e-9)}});
  EXPECT_EQ(edge.outcome, "SOLVED");
  // A NaN residual cannot be asked for: the input that would carry it is refused first.
  EXPECT_EQ(outcome_line(compute("demo_native", {{"c", T("1")}, {"x", F(kNaN)}})),
            "INVALID_INPUT Scaled concentration: every input must be a finite number.");
  // On a failed residual check, value and values are dropped, but the descriptive fields (name,
  // equation, phrase, assumptions, unit, solved_for) are kept.
  for (const InputValue& bad : {F(2e-9), F(1e300)}) {
    Answer a = compute("demo_native", {{"c", T("1")}, {"x", bad}});
    EXPECT_EQ(outcome_line(a),
              "INTERNAL_ERROR I computed a value but it did not pass the checks, so I am not showing it.");
    EXPECT_FALSE(a.value);
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(a.name, "Scaled concentration");
    EXPECT_EQ(a.equation, "scaled = 2 c");
    EXPECT_EQ(a.phrase, "twice the concentration, as a number");
    EXPECT_EQ(a.assumptions.size(), 1u);
    EXPECT_EQ(a.unit, "mol/m^3");
    EXPECT_EQ(a.solved_for, "scaled");
  }
}

TEST(ComputeCapability, ModelRefusalsAndDefects) {
  const std::string internal =
      "INTERNAL_ERROR Internal error: this is a defect in the engine, not a property of your question. Please "
      "report it with the question.";
  // A model refusal is prefixed with the procedure's name. It keeps si and solved_for, but unlike
  // the residual failure it has no target and no name.
  Answer refused = compute("demo_native", {{"c", T("1")}, {"mode", T("refused")}});
  EXPECT_EQ(outcome_line(refused), "INVALID_INPUT Scaled concentration: c must be a positive number.");
  EXPECT_EQ(refused.si.size(), 1u);
  EXPECT_EQ(refused.solved_for, "scaled");
  EXPECT_FALSE(refused.target);
  EXPECT_TRUE(refused.name.empty());

  // mode "none", a pack whose native pointer is null, and demo_no_expr all end in the same
  // internal-error line.
  EXPECT_EQ(outcome_line(compute("demo_native", {{"c", T("1")}, {"mode", T("none")}})), internal);
  ModelPack without_native = compute_fixture();
  without_native.native = nullptr;
  EXPECT_EQ(outcome_line(compute_capability(without_native, "demo_native", {{"c", T("1")}}, std::nullopt)), internal);
  EXPECT_EQ(outcome_line(compute("demo_no_expr", {{"a", I(1)}})), internal);

  // A solved answer never carries a number that is not finite.
  Answer overflow = compute("demo_native", {{"c", T("1")}, {"mode", T("nonfinite")}});
  EXPECT_EQ(outcome_line(overflow), "INVALID_INPUT Scaled concentration: the result is not a finite number for these inputs.");
  // The fake model checks nothing: the engine still keeps an infinite input out of a solved answer.
  Answer infinite = compute("demo_native", {{"c", T("1e999")}});
  EXPECT_EQ(outcome_line(infinite), "INVALID_INPUT Scaled concentration: every input must be a finite number.");
  EXPECT_EQ(infinite.si.size(), 1u);
  // A NaN result is answered as SOLVED with no value, rather than as the not-finite refusal that
  // mode "nonfinite" gets.
  Answer nulls = compute("demo_native", {{"c", T("1")}, {"mode", T("nan")}});
  EXPECT_EQ(nulls.outcome, "SOLVED");
  EXPECT_FALSE(nulls.value);
}

TEST(ComputeCapability, EngineChecksBeforeTheModel) {
  // The cases cover several rules. An unknown name lists every input with its description, and a
  // missing required input gives NEEDS_INPUT with an example call. "2.0" counts as whole but 2.5
  // and NaN do not, and a bad choice lists every allowed value. A NaN c fails the c > 0 condition
  // rather than the finite-number check that a NaN x meets.
  const std::vector<std::pair<RequestInputs, std::string>> cases = {
      {{{"zz", I(1)}},
       "INVALID_INPUT 'zz' is not an input of demo_native. It takes: c (concentration), T (temperature), dT "
       "(warming), copies (copy number), x (residual to report), mode (what the model does)."},
      {{{"T", I(1)}},
       "NEEDS_INPUT demo_native needs c (concentration). Example: solve('demo_native', c='2.5 mmol/L')."},
      {{{"c", T("-1")}}, "INVALID_INPUT Scaled concentration: the condition c > 0 does not hold for these inputs."},
      {{{"c", T("1")}, {"copies", T("2.5")}}, "INVALID_INPUT Scaled concentration: copies must be a whole number."},
      {{{"c", T("1")}, {"copies", T("2.0")}}, "SOLVED "},
      {{{"c", T("1")}, {"copies", F(kNaN)}}, "INVALID_INPUT Scaled concentration: copies must be a whole number."},
      {{{"c", T("1")}, {"mode", T("other")}},
       "INVALID_INPUT mode: one of solved, refused, none, nonfinite, nan; got 'other'."},
      {{{"c", F(kNaN)}}, "INVALID_INPUT Scaled concentration: the condition c > 0 does not hold for these inputs."},
  };
  for (const auto& [inputs, expected] : cases) {
    // The expected line is also streamed as the failure note, so a failing row is easy to
    // identify.
    EXPECT_EQ(outcome_line(compute("demo_native", inputs)), expected) << expected;
  }
  // When several required inputs are missing, one NEEDS_INPUT names them all, with their
  // descriptions joined by "; ".
  EXPECT_EQ(outcome_line(compute("demo_expr", {})),
            "NEEDS_INPUT demo_expr needs a, b (side a; side b). Example: solve('demo_expr', a='2 m', b='1 m').");
}

TEST(ComputeCapability, CoercedInputs) {
  // Each refusal names the input without the procedure's name. count's limit is 12, so 13 is the
  // first value refused.
  const std::vector<std::pair<RequestInputs, std::string>> cases = {
      {{{"count", T("abc")}}, "INVALID_INPUT count: 'abc' is not a number."},
      {{{"count", I(13)}}, "INVALID_INPUT count: must be at most 12, got 13."},
      {{{"vec", I(5)}}, "INVALID_INPUT vec: expected a vector, got 5."},
      {{{"mat", J("[1, 2]")}}, "INVALID_INPUT mat: expected a matrix, got [1, 2]."},
      {{{"net", T("A -> B")}}, "INVALID_INPUT net: cannot read the edge 'A -> B'; write 'A-B 4' or 'A B 4'."},
      {{{"seq", T("")}}, "INVALID_INPUT seq: needs at least 1 entries, got 0."},
  };
  for (const auto& [inputs, expected] : cases) EXPECT_EQ(outcome_line(compute("demo_types", inputs)), expected);

  // Text is converted into each typed value: "1,2" drops the comma and becomes the integer 12
  // (just at the limit), "yes" becomes true, rows of a matrix are split at ";", "A-B 4" becomes
  // one weighted edge, and "rna" becomes the choice "RNA".
  Answer a = compute("demo_types", {{"seq", T("ATGC")}, {"flag", T("yes")}, {"count", T("1,2")}, {"vec", T("1 2")},
                                    {"mat", T("1 2; 3 4")}, {"net", T("A-B 4")}, {"pick", T("rna")}});
  EXPECT_EQ(a.outcome, "SOLVED");
  EXPECT_EQ(a.value, 7.0);
  // No input of demo_types produces an SI entry, so si stays empty even though the call is solved.
  EXPECT_TRUE(a.si.empty());
  const InputMap& seen = testing::last_native_inputs;
  EXPECT_EQ(testing::typed_text(seen.at("seq")), "text ATGC");
  EXPECT_EQ(testing::typed_text(seen.at("flag")), "boolean true");
  EXPECT_EQ(testing::typed_text(seen.at("count")), "integer 12");
  EXPECT_EQ(testing::typed_text(seen.at("vec")), "vector [1.0, 2.0]");
  EXPECT_EQ(testing::typed_text(seen.at("mat")), "matrix [1.0, 2.0] [3.0, 4.0]");
  EXPECT_EQ(testing::typed_text(seen.at("net")), "edges (A|B|4.0)");
  EXPECT_EQ(testing::typed_text(seen.at("pick")), "text RNA");
  // Texts are echoed in given: seq and the choice.
  ASSERT_EQ(a.given.size(), 2u);
  EXPECT_EQ(a.given[0].name, "seq");
  EXPECT_EQ(a.given[0].text, "ATGC");
  EXPECT_EQ(a.given[1].text, "RNA");
}

TEST(ComputeCapability, ExpressionProcedure) {
  // b = 100 cm becomes 1 m in SI, so the value is 2 m × 1 m = 2.0 m^2.
  Answer a = compute("demo_expr", {{"a", T("2 m")}, {"b", T("100 cm")}});
  EXPECT_EQ(outcome_line(a), "SOLVED ");
  EXPECT_EQ(a.value, 2.0);
  EXPECT_EQ(a.unit, "m^2");
  ASSERT_EQ(a.values.size(), 3u);
  EXPECT_EQ(json::to_json(a.values[0].value), "2.0");
  EXPECT_EQ(a.values[0].unit, "m^2");
  EXPECT_EQ(json::to_json(a.values[1].value), "1.0");
  // Compared through JSON formatting so that exp(-2) has to round-trip with exactly the same
  // digits.
  EXPECT_EQ(json::to_json(a.values[2].value), json::to_json(json::Value::from_double(std::exp(-2.0))));
  EXPECT_EQ(a.given.size(), 2u);
  EXPECT_EQ(a.given[1].unit, "m");

  // Each refusal is prefixed with the procedure's name, Rectangle. The tiny case quotes an
  // estimated decimal exponent instead of returning zero, and 1e200 × 1e200 overflows to a
  // non-finite result.
  EXPECT_EQ(outcome_line(compute("demo_expr", {{"a", I(1)}, {"b", I(2)}})),
            "INVALID_INPUT Rectangle: root has no real value for these inputs.");
  EXPECT_EQ(outcome_line(compute("demo_expr", {{"a", I(1000)}, {"b", I(1)}})),
            "INVALID_INPUT Rectangle: with these inputs, tiny comes out at about 1e-435, smaller than the smallest "
            "number this program can represent (about 1e-308): it is effectively zero.");
  EXPECT_EQ(outcome_line(compute("demo_expr", {{"a", F(1e200)}, {"b", F(1e200)}})),
            "INVALID_INPUT Rectangle: the result is not a finite number for these inputs.");
  EXPECT_EQ(outcome_line(compute("demo_expr", {{"a", I(-1)}, {"b", I(-2)}})),
            "INVALID_INPUT Rectangle: the condition a > 0 does not hold for these inputs.");
  // A text input to demo_expr is refused by type before any evaluation.
  EXPECT_EQ(outcome_line(compute("demo_expr", {{"a", I(2)}, {"b", I(1)}, {"label", T("x")}})),
            "INVALID_INPUT label: a text input is not supported by this build.");
  EXPECT_EQ(outcome_line(compute("demo_bad_equation", {{"a", I(1)}})),
            "INTERNAL_ERROR I computed a value but it did not pass the checks, so I am not showing it.");
}

TEST(ReadNumberWithUnit, NumberThenUnitText) {
  struct Case {
    InputValue value;
    std::string expected;
  };
  // With the default unit "m", the reader takes the longest number prefix and treats the trimmed
  // rest as the unit. "2em" and "1e+" keep the "e" in the unit because no exponent digits follow.
  // A number without a unit gets "m", and an integer input reads directly. A JSON input gives
  // none, while NaN and overflow to inf pass through unrefused.
  const std::vector<Case> cases = {
      {T("2em"), "2.0|em"},   {T("  -3.5e2 kg "), "-350.0|kg"}, {T(".5"), "0.5|m"},       {T("5."), "5.0|m"},
      {T("5.e3x"), "5000.0|x"}, {T("1e+"), "1.0|e+"},           {T("."), "none"},           {T("   "), "none"},
      {T("+"), "none"},       {T("kg"), "none"},                {I(4), "4.0|m"},            {J("2"), "none"},
      {F(kNaN), "nan|m"},     {T("1e999 m"), "inf|m"},
  };
  for (const Case& c : cases) {
    auto r = read_number_with_unit(c.value, "m");
    EXPECT_EQ(r ? num::float_repr(r->number) + "|" + r->unit : "none", c.expected) << input_display_text(c.value);
  }
}

TEST(ComputeRequestText, RequestInReplyOut) {
  const ModelPack& pack = compute_fixture();
  // The reply writes fields in a fixed order, writes si and values as arrays, and leaves out
  // given.
  EXPECT_EQ(compute_request_text(pack, R"({"key": "demo_native", "inputs": {"c": "2.5 mmol/L"}})"),
            R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"mol/m^3","solved_for":"scaled",)"
            R"("si":[["c",2.5]],"values":[["doubled",5.0,""],["scaled",5.0,"mol/m^3"]],"target":"scaled",)"
            R"("phrase":"twice the concentration, as a number","assumptions":["ideal solution"],)"
            R"("name":"Scaled concentration","equation":"scaled = 2 c"})");
  // Inputs may be given as an array of name-value pairs. A refusal reply writes value and unit as
  // null and omits the descriptive fields that are empty.
  EXPECT_EQ(compute_request_text(pack, R"({"key": "demo_native", "inputs": [["c", "1"], ["mode", "refused"]]})"),
            R"({"outcome":"INVALID_INPUT","message":"Scaled concentration: c must be a positive number.",)"
            R"("value":null,"unit":null,"solved_for":"scaled","si":[["c",1.0]]})");
  // A key that is not a string is read as an empty key, which gives the unknown-capability
  // refusal.
  EXPECT_EQ(compute_request_text(pack, "{\"key\": 3}"),
            R"({"outcome":"INVALID_INPUT","message":"unknown capability ''","value":null,"unit":null})");
  // Text that is not valid JSON gets the UNRECOGNIZED_FORMAT outcome instead of a compute reply.
  EXPECT_TRUE(compute_request_text(pack, "{").starts_with(R"({"outcome":"UNRECOGNIZED_FORMAT")"));
}

// A request text read straight into a procedure gives the reply of the full reading, or none
// (and the full reading answers): refusals, repeats, keys after inputs and formula keys.
TEST(ComputeRequestText, PlainProcedureTextsGiveTheRepliesOfTheFullReading) {
  const ModelPack& pack = compute_fixture();
  // Builds the reference reply through the general path: parse the JSON, read the request,
  // compute, then write the reply. Parse errors go through unreadable_request_reply.
  const auto full_reply = [&](std::string_view text) {
    auto document = json::parse_json_text(text);
    if (!document) return unreadable_request_reply(document.error().display());
    const ComputeRequest request = read_compute_request(*document);
    return write_compute_reply(compute_capability(pack, request.key, request.inputs, request.target));
  };
  struct Case {
    std::string_view text;
    bool straight;  // read straight into the procedure
  };
  const Case cases[] = {
      {R"({"key": "demo_native", "inputs": {"c": 2.5, "T": "25 degC", "dT": 3, "copies": 2, "x": 1e-12}})", true},
      {R"({"key":"demo_native","inputs":{"mode":"refused","c":"1"},"target":"scaled"})", true},
      {R"({"key":"demo_native","inputs":{"c":-0,"x":0.5}})", true},
      {R"({"key":"demo_native","inputs":{"c":1e400}})", true},
      {R"({"key":"demo_types","inputs":{"vec":[1,2.5,-0],"mat":[[1,2],[3,4]],"flag":true,"seq":"ACGT","count":3,)"
       R"("net":[["a","b"]],"pick":"rna"}})",
       true},
      {R"({"key":"demo_expr","inputs":{"a":"2 m","b":3}})", true},
      {R"({"key":"demo_expr","inputs":{"a":"2 m","b":3,"label":"x"}})", false},  // a type this build lacks
      {R"({"key":"demo_native","inputs":{}})", true},
      {R"({"key":"demo_types","inputs":{"vec":[ 1 , 9007199254740993 , 1e-3 ],"count":2}})", true},
      {R"({"key":"demo_types","inputs":{"vec":[],"count":2}})", true},
      {R"({"key":"demo_types","inputs":{"vec":[1,2,3,4,5]}})", true},              // too long: refused as read
      {R"({"key":"demo_types","inputs":{"vec":[1,2,3,4,5],"count":2}})", true},    // ... and the rest read
      {R"({"key":"demo_types","inputs":{"vec":[1,2,3,4,5],"vec":[1,2]}})", false},  // the later value holds
      {R"({"key":"demo_types","inputs":{"vec":[1,2,3,4,5],"count":2,"vec":[]}})", false},
      {R"({"key":"demo_types","inputs":{"vec":[1,2,3,4,5],"count":}})", false},    // no JSON after it
      {R"({"key":"demo_types","inputs":{"vec":[1,2,3,4,5],"count":"x"}})", false},  // refused after it
      {R"({"key":"demo_types","inputs":{"vec":[1,"x",[3],null,1e400]}})", true},   // whatever the entries
      {R"({"key":"demo_types","inputs":{"vec":[1,1e400]}})", false},               // not finite
      {R"({"key":"demo_types","inputs":{"vec":["1",2]}})", true},                  // read as a request value
      {R"({"key":"demo_types","inputs":{"mat":[1,2]}})", false},                   // no vector input
      {R"({"key":"demo_types","inputs":{"vec":[1,2],"vec":[3]}})", false},         // repeated
      {R"({"key":"demo_types","inputs":{"vec":[1,2,]}})", false},                  // no JSON
      {R"({"key":"demo_native","inputs":{"c":"2 kg"}})", false},           // refused: the full reading words it
      {R"({"key":"demo_native","inputs":{"c":1,"zz":2}})", false},         // not an input
      {R"({"key":"demo_native","inputs":{"c":1,"c":2}})", false},          // repeated
      {R"({"inputs":{"c":1},"key":"demo_native"})", false},                // key after the inputs
      {R"({"key":"no_such_key","inputs":{"c":1}})", false},
      {R"({"key":"demo_types","inputs":{"vec":[1,"x"]}})", false},
  };
  for (const Case& c : cases) {
    // compute_plain_procedure_request returns nothing when it declines a text. When it does
    // answer, its reply must equal the full reading's reply.
    const std::optional<std::string> straight = compute_plain_procedure_request(pack, c.text);
    EXPECT_EQ(straight.has_value(), c.straight) << c.text;
    if (straight) {
      EXPECT_EQ(*straight, full_reply(c.text)) << c.text;
    }
    // compute_request_text must equal the full reading for every case, whether or not the straight
    // path took it.
    EXPECT_EQ(compute_request_text(pack, c.text), full_reply(c.text)) << c.text;
  }
}

// A list entry too large for a double is refused as a plain number is, under the list's name,
// whichever reader reads the request.
TEST(ComputeRequestText, AListEntryPastTheDoubleRangeIsNoNan) {
  const ModelPack& pack = compute_fixture();
  // The texts cover an object of inputs, an array of pairs, a repeated vec whose later list holds,
  // and a matrix.
  for (std::string_view text : {
           R"({"key":"demo_types","inputs":{"vec":[1,2,1e400,10],"count":2}})",
           R"({"key":"demo_types","inputs":[["vec",[1,2,1e400,10]],["count",2]]})",
           R"({"key":"demo_types","inputs":{"vec":"1 2","vec":[-1e400],"count":2}})",
           R"({"key":"demo_types","inputs":{"mat":[[1,2],[3,1e999]],"count":2}})",
       }) {
    const auto reply = json::parse_json_text(compute_request_text(pack, text));
    ASSERT_TRUE(reply) << text;
    // A matrix case is refused under "mat" and every other case under "vec".
    const std::string name = text.find("mat") != std::string_view::npos ? "mat" : "vec";
    EXPECT_EQ(reply->get("message")->as_string(), name + ": every input must be a finite number.") << text;
  }
}

// A concentration cannot be negative: a value within rounding noise of the inputs' scale is
// answered as 0.0, a larger one refused naming the inputs of its dimension; a plain number
// may be negative.
TEST(ComputeCapability, NegativeOutputsThatCannotBe) {
  // solved_answer is called directly with hand-made output rows, so no model runs. read.si holds
  // only c, which gives the scale the negative-value checks compare against.
  const ProcedureSpec* spec = find_procedure(compute_fixture(), "demo_native");
  ASSERT_NE(spec, nullptr);
  struct Case {
    double c;
    double doubled;
    double scaled;
    std::string expected;  // the answer line, or the printed value of scaled when solved
  };
  // With c=1, -1e-13 is treated as rounding noise and set to 0.0, while -2e-12 is refused. A
  // negative "doubled" is kept because that row has no unit. When c=1e-20, even -1e-3 is refused,
  // naming c as the input of the same dimension.
  const std::vector<Case> cases = {
      {1.0, 2.0, -1e-13, "0.0"},
      {1e-300, 2.0, -1e-320, "0.0"},  // below the normal range: no digits left
      {1.0, -5.0, 2.0, "2.0"},
      {1.0, 2.0, -2e-12,
       "INVALID_INPUT Scaled concentration: scaled (scaled concentration) comes out negative (-2e-12 mol/m^3), which "
       "a molar concentration cannot be: the input c lies outside what the method describes."},
      {1e-20, 2.0, -1e-3,
       "INVALID_INPUT Scaled concentration: scaled (scaled concentration) comes out negative (-0.001 mol/m^3), which "
       "a molar concentration cannot be: the input c lies outside what the method describes."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    ReadInputs read;
    read.si = {{"c", k.c}};
    std::vector<OutputRow> rows = {{"doubled", json::Value::from_double(k.doubled), ""},
                                   {"scaled", json::Value::from_double(k.scaled), "mol/m^3"}};
    Answer a = solved_answer(*spec, std::move(rows), 0.0, read, compute_fixture());
    if (a.outcome != "SOLVED") {
      EXPECT_EQ(outcome_line(a), k.expected);
      continue;
    }
    ASSERT_EQ(a.values.size(), 2u);
    EXPECT_EQ(a.values[0].value.as_double(), k.doubled);
    const double scaled = a.values[1].value.as_double();
    EXPECT_EQ(num::float_repr(scaled), k.expected);
    // The zeroed value must be +0.0, not -0.0.
    EXPECT_FALSE(std::signbit(scaled));
  }
}

}  // namespace
}  // namespace engine
