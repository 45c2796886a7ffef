// Explanation templates filled from a compute's inputs and outputs.
#include "engine/figures/explanation.hpp"

#include <gtest/gtest.h>

namespace {

// Parsed once into a function-local static, so every case reads the same document. The dereference
// assumes the literal parses. The inputs hold a full entry (S), a unit of "1" (n), a null unit
// (q), a unit that is a number (w) and a bare number that is no entry (bad). The outputs add a
// null value (z) and an S with a unit but no value.
const json::Value& context() {
  static const json::Value c = *json::parse_json_text(R"({
    "inputs": {"S": {"value": 10, "unit": "mM"}, "n": {"value": 3, "unit": "1"},
               "q": {"value": 2, "unit": null}, "w": {"value": 1, "unit": 5},
               "bad": 7},
    "outputs": {"k": {"value": 25, "unit": "1/s"}, "z": {"value": null, "unit": "m"},
                "S": {"unit": "mM"}}})");
  return c;
}

TEST(Explanation, FillsPlaceholders) {
  struct Case {
    const char* tmpl;
    // The expected text, or nullopt where the whole render fails; one failing placeholder fails
    // the whole template.
    std::optional<std::string> text;
  };
  // A unit of "1" or null is left out after the value, while a numeric unit such as 5 is printed.
  // Shapes that are not placeholders pass through verbatim, and only the inner pair of doubled
  // braces is filled.
  const Case cases[] = {
      {"k = {out:k} at S = {in:S}.", "k = 25 1/s at S = 10 mM."},
      {"{val:k}", "25 1/s"},
      {"{unit:k}", "1/s"},
      {"{in:n} cycles", "3 cycles"},
      {"{unit:n}", std::nullopt},
      {"{in:q} and {in:w}", "2 and 1 5"},
      {"{unit:q}", std::nullopt},
      {"{in:k}", std::nullopt},
      {"{out:x} then {in:S}", std::nullopt},
      {"{in:bad}", std::nullopt},
      {"{out:z}", std::nullopt},
      // The output S has no value; "val" looks at outputs first and does not fall back.
      {"{val:S}", std::nullopt},
      {"{unit:S}", "mM"},
      {"{x} {in:} {in:2a} {In:S} {in:S", "{x} {in:} {in:2a} {In:S} {in:S"},
      {"{{in:S}}", "{10 mM}"},
      {"}{", "}{"},
      {"", ""},
  };
  // The template is streamed after a failure so the failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(figures::render_explanation(c.tmpl, context()), c.text) << c.tmpl;
}

// Unlike the output S above, which exists but has no value, here S is absent from the outputs, so
// "val" reaches the inputs.
TEST(Explanation, ValFallsBackToInputs) {
  const json::Value c = *json::parse_json_text(
      R"({"inputs": {"S": {"value": 10, "unit": "mM"}}, "outputs": {"k": {"value": 25, "unit": "1/s"}}})");
  EXPECT_EQ(figures::render_explanation("{val:S}; {unit:k}", c), "10 mM; 1/s");
  // A context whose members are no objects is empty: plain text passes, placeholders fail.
  const json::Value odd = *json::parse_json_text(R"({"inputs": [1], "outputs": "x"})");
  EXPECT_EQ(figures::render_explanation("plain", odd), "plain");
  EXPECT_EQ(figures::render_explanation("{in:S}", odd), std::nullopt);
}

// The text given starts after the opening brace, and length counts through the closing one:
// "unit:k_2}" is 9 characters. The cases show that a prefix of "_" is refused, a space ends the
// name, a name of "_" alone is accepted, and a missing closing brace fails.
TEST(Explanation, ParsePlaceholder) {
  auto p = figures::parse_placeholder("unit:k_2} rest");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->prefix, "unit");
  EXPECT_EQ(p->name, "k_2");
  EXPECT_EQ(p->length, 9u);
  EXPECT_EQ(figures::parse_placeholder("_:a}"), std::nullopt);
  EXPECT_EQ(figures::parse_placeholder("in:a b}"), std::nullopt);
  EXPECT_EQ(figures::parse_placeholder("in:_}")->name, "_");
  EXPECT_EQ(figures::parse_placeholder("out:a"), std::nullopt);
}

}  // namespace
