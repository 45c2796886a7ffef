/*
 * Checks how coerce_input reads an "edges" input into a list of (from, to, optional weight) edges.
 * Each result is compared as coerce_text's one-line form. The cases cover typed text, JSON arrays
 * of pairs or of two-letter strings, and the entry-count limits. A last case uses a very long
 * unreadable text and expects a refusal that quotes it.
 */
#include <gtest/gtest.h>

#include "engine/core/coerce.hpp"
#include "engine/core/tests/compute_support.hpp"

namespace engine {
namespace {

using testing::coerce_text;
using testing::I;
using testing::J;
using testing::T;

TEST(CoerceEdges, TypedAsText) {
  InputSpec spec;
  spec.symbol = "g";
  spec.type = "edges";
  // In text, commas and semicolons both split edges, and an en dash joins names like a hyphen. A
  // minus sign U+2212 gives a negative weight. Mixing weighted and unweighted edges is refused,
  // and empty text gives no edges rather than a refusal. In "1 1.0" both words are node names,
  // kept as written, with no weight.
  const std::vector<std::pair<InputValue, std::string>> cases = {
      {T("A-B 4, B-C 2"), "edges (A|B|4.0) (B|C|2.0)"},
      {T("A B; B C"), "edges (A|B) (B|C)"},
      {T("A\u2013B"), "edges (A|B)"},
      {T("A-B 4; B-C"), "refused: g: give a weight for every edge or for none"},
      {T("A -> B"), "refused: g: cannot read the edge 'A -> B'; write 'A-B 4' or 'A B 4'"},
      {T("A-B \u22122"), "edges (A|B|-2.0)"},
      {T("  x - y 1e3 ,; "), "edges (x|y|1000.0)"},
      {T("A B 1.2.3"), "refused: g: '1.2.3' is not a number"},
      {T("A-B 4, C"), "refused: g: cannot read the edge 'C'; write 'A-B 4' or 'A B 4'"},
      {T(""), "edges"},
      {T("1 1.0"), "edges (1|1.0)"},
  };
  for (const auto& [value, expected] : cases) {
    // input_display_text names the failing case in the assertion message.
    EXPECT_EQ(coerce_text(coerce_input(spec, value)), expected) << input_display_text(value);
  }
}

TEST(CoerceEdges, GivenAsJson) {
  InputSpec spec;
  spec.symbol = "g";
  spec.type = "edges";
  // The limits count edges, and for text they apply after splitting: "A B, B C, C D" makes 3
  // entries against a maximum of 2.
  spec.min_length = 1;
  spec.max_length = 2;
  // A JSON string such as "AB" splits into two one-character names. A third element is read as a
  // number, so the string "3" passes and true is refused. A bare number, or an array holding a
  // non-list, is refused without a message.
  const std::vector<std::pair<InputValue, std::string>> cases = {
      {J("[[\"A\", \"B\"]]"), "edges (A|B)"},
      {J("[[\"A\"]]"), "refused: g: each edge is (u, v) or (u, v, weight); got ['A']"},
      {J("[[\"A\", \" \"]]"), "refused: g: an edge needs two node names; got ['A', ' ']"},
      {J("[\"AB\"]"), "edges (A|B)"},
      {J("[5]"), "refused"},
      {J("[[\"A\"], 5]"), "refused"},
      {J("[[1, 2.0, \"3\"]]"), "edges (1|2.0|3.0)"},
      {J("[[\"A\", \"B\", true]]"), "refused: g: expected a number, got True"},
      {J("[[\"A\", \"B\", 1, 2]]"), "refused: g: each edge is (u, v) or (u, v, weight); got ['A', 'B', 1, 2]"},
      {J("[]"), "refused: g: needs at least 1 entries, got 0"},
      {J("[\"AB\", \"BC\", \"CD\"]"), "refused: g: allows at most 2 entries, got 3"},
      {I(3), "refused"},
      {T("A B, B C, C D"), "refused: g: allows at most 2 entries, got 3"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(coerce_text(coerce_input(spec, value)), expected) << input_display_text(value);
  }
}

TEST(CoerceEdges, HugeTextEndsWithoutHanging) {
  InputSpec spec;
  spec.symbol = "g";
  spec.type = "edges";
  std::string text;
  // 100000 copies of "A-" make a 200000-byte text that forms one unreadable edge. Only the start
  // of the message is checked, so the test holds however far the quote is cut.
  for (int i = 0; i < 100000; ++i) text += "A-";
  auto r = coerce_input(spec, T(text));
  ASSERT_FALSE(r.ok());
  ASSERT_TRUE(r.refusal().message);
  EXPECT_TRUE(r.refusal().message->starts_with("g: cannot read the edge 'A-A-A-"));
}

}  // namespace
}  // namespace engine
