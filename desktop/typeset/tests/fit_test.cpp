// Fitting to the statement card: equation lines cut at em spaces, packed and shrunk; conditions
// shrunk to a floor. With the fake metrics a character at 21 pixels is 10.5 wide.
#include <gtest/gtest.h>

#include "desktop/typeset/fit.hpp"
#include "desktop/typeset/tests/measurers.hpp"
#include "desktop/typeset/tests/trees.hpp"

namespace typeset {
namespace {

using testing::parse_tree;

float first_size(const LayoutBox& box) {
  for (const FormulaShape& s : box.shapes)
    if (auto* t = std::get_if<TextShape>(&s)) return t->run->size;
  return 0.0f;
}

// A row of numbers of the given lengths separated by spaces of `em`.
std::string row(std::initializer_list<int> lengths, const char* em = "1.0") {
  std::string out = R"j(["g", [)j";
  bool first = true;
  for (int n : lengths) {
    if (!first) out += std::string(R"j(, ["s", )j") + em + "], ";
    out += R"j(["n", ")j" + std::string(static_cast<std::size_t>(n), '1') + R"j("])j";
    first = false;
  }
  return out + "]]";
}

struct Fit : ::testing::Test {
  testing::FakeMeasurer fonts;
  LayoutContext ctx{fonts, 1u, 1u};
};

TEST_F(Fit, EquationLines) {
  struct Case {
    std::string tree;
    float available;
    std::vector<float> widths;  // of the lines
    std::vector<float> sizes;   // of their first runs
  };
  const float c = 10.5f;  // one character at 21
  const Case cases[] = {
      // Fits: one line at 21 (1 em spaces included).
      {row({4, 4}), 200.0f, {8 * c + 21}, {21}},
      // Cut at the spaces and packed greedily: two chunks and their space fit in 120, the third
      // starts a new line.
      {row({4, 4, 4}), 120.0f, {4 * c + 21 + 4 * c, 4 * c}, {21, 21}},
      {row({2, 2, 6}), 120.0f, {4 * c + 21, 6 * c}, {21, 21}},
      // A chunk too wide alone is shrunk to fit.
      {row({2, 12}), 100.0f, {2 * c, 100.0f}, {21, 21 * 100.0f / (12 * c)}},
      // ... but not below 0.7 of the size.
      {row({2, 40}), 100.0f, {2 * c, 40 * c * 0.7f}, {21, 14.7f}},
      // Spaces narrower than 0.99 em do not cut; the row is one line, shrunk.
      {row({5, 5}, "0.5"), 100.0f, {100.0f}, {21 * 100.0f / (10 * c + 10.5f)}},
      // A root that is not a row is one line, shrunk.
      {R"j(["f", ["n", "1111111111"], ["n", "1"]])j", 100.0f, {100.0f}, {0.0f}},
      // A leading space stays with its chunk.
      {R"j(["g", [["s", 1], ["n", "1111"], ["s", 1], ["n", "1111111"]]])j", 100.0f, {21 + 4 * c, 7 * c}, {21, 21}},
      // Below 80 the frame counts as 80.
      {row({2, 2}), 10.0f, {2 * c + 21 + 2 * c}, {21}},
      {row({4, 4}), 10.0f, {4 * c, 4 * c}, {21, 21}},
  };
  for (const Case& k : cases) {
    std::vector<LayoutBox> lines = equation_lines(ctx, parse_tree(k.tree), k.available);
    ASSERT_EQ(lines.size(), k.widths.size()) << k.tree << " in " << k.available;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].width, k.widths[i], 1e-3f) << k.tree << " line " << i;
      if (k.sizes[i] > 0.0f) {
        EXPECT_NEAR(first_size(lines[i]), k.sizes[i], 1e-3f) << k.tree << " line " << i;
      }
    }
  }
}

TEST_F(Fit, ConditionsShrinkToAFloor) {
  // 300 wide at 15.5 in a 150 line: 15.5 x 150 / 300 = 7.75 is below the floor of 11.625.
  const float c = 7.75f;  // one character at 15.5
  const json::Value wide = parse_tree(R"j(["n", ")j" + std::string(39, '1') + R"j(1"])j");
  ASSERT_NEAR(condition_box(ctx, wide, 1000.0f).width, 40 * c, 1e-3f);
  EXPECT_NEAR(first_size(condition_box(ctx, wide, 1000.0f)), 15.5f, 1e-5f);
  const LayoutBox shrunk = condition_box(ctx, wide, 150.0f);
  EXPECT_NEAR(first_size(shrunk), 11.625f, 1e-5f);
  // Between the floor and the full size the condition fits exactly.
  const LayoutBox fitted = condition_box(ctx, wide, 250.0f);
  EXPECT_NEAR(fitted.width, 250.0f, 1e-3f);
  // Not in display style: a fraction's parts shrink.
  const LayoutBox frac = condition_box(ctx, parse_tree(R"j(["f", ["n", "1"], ["n", "2"]])j"), 300.0f);
  EXPECT_NEAR(first_size(frac), 0.71f * 15.5f, 1e-4f);
  // Below 80 the line counts as 80.
  EXPECT_NEAR(condition_box(ctx, parse_tree(R"j(["n", "111111111111"])j"), 20.0f).width, 80.0f, 1e-3f);
}

}  // namespace
}  // namespace typeset
