// Every formula of the embedded display data validates and typesets in the DejaVu faces.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/typeset/fit.hpp"
#include "desktop/typeset/tests/measurers.hpp"
#include "model/core/model.hpp"

namespace typeset {
namespace {

// Parses the model's embedded display data once per suite into a heap value that both tests share
// through `display`, and teardown deletes it; `caps()` reaches the capabilities object inside it.
// One test typesets every equation and every non-null condition tree in the DejaVu faces and
// counts them. The other lays each equation out at several widths with a fake measurer and accepts
// a line wider than its bound only when its text has already shrunk to 0.7 of the equation size.
struct ModelFormulas : ::testing::Test {
  static void SetUpTestSuite() {
    auto doc = json::parse_json_text(cmb::model_display_text());
    ASSERT_TRUE(doc.has_value());
    display = new json::Value(std::move(*doc));
  }
  static void TearDownTestSuite() {
    delete display;
    display = nullptr;
  }
  static const json::Object& caps() { return display->get("caps")->as_object(); }
  static json::Value* display;
};
json::Value* ModelFormulas::display = nullptr;

TEST_F(ModelFormulas, EveryEquationAndConditionTreeTypesets) {
  if (!testing::DejaVuFonts::installed()) GTEST_SKIP() << "DejaVu fonts not installed";
  testing::DejaVuFonts dejavu;
  ASSERT_TRUE(dejavu.ok());
  const ImGuiMeasurer fonts = dejavu.measurer();
  std::size_t equations = 0;
  std::size_t conditions = 0;
  for (const auto& [key, cap] : caps().members()) {
    const json::Value* math = cap.get("math");
    ASSERT_NE(math, nullptr) << key;
    auto eq = measure_formula(fonts, *math, kEquationSize);
    EXPECT_TRUE(eq) << key << ": " << (eq ? "" : eq.error());
    ++equations;
    const json::Value* cond_math = cap.get("cond_math");
    if (!cond_math) continue;
    for (const json::Value& tree : cond_math->as_array()) {
      if (tree.is_null()) continue;
      auto c = measure_formula(fonts, tree, kConditionSize);
      EXPECT_TRUE(c) << key << " condition: " << (c ? "" : c.error());
      ++conditions;
    }
  }
  EXPECT_EQ(equations, caps().size());
  // Pins the number of capabilities, so adding one to the data or removing one also means changing
  // this count.
  EXPECT_EQ(caps().size(), 94u);
  EXPECT_GT(conditions, 100u);
}

TEST_F(ModelFormulas, EquationsFitNarrowFrames) {
  testing::FakeMeasurer fonts;
  const LayoutContext ctx{fonts, 1u, 1u};
  for (const auto& [key, cap] : caps().members()) {
    const json::Value& math = *cap.get("math");
    for (float width : {0.0f, 200.0f, 420.0f, 1180.0f}) {
      // This is the bound each line is held to: a requested width of 0 is compared against
      // kMinimumWidth, and so is 200 when kMinimumWidth is larger.
      const float A = std::max(width, kMinimumWidth);
      std::vector<LayoutBox> lines = equation_lines(ctx, math, width);
      ASSERT_FALSE(lines.empty()) << key;
      for (const LayoutBox& line : lines) {
        EXPECT_TRUE(std::isfinite(line.width) && line.width > 0.0f) << key;
        // Too wide only when shrinking stopped at 0.7 of the size.
        if (line.width > A + 1e-3f) {
          const TextShape* first = nullptr;
          for (const FormulaShape& s : line.shapes)
            if ((first = std::get_if<TextShape>(&s))) break;
          ASSERT_NE(first, nullptr);
          // The first text run's size stands for the scale of the whole line; the factor 1.0001
          // allows for rounding in the 0.7 product.
          EXPECT_LE(first->run->size, 0.7f * kEquationSize * 1.0001f) << key << " at " << width;
        }
      }
    }
  }
}

}  // namespace
}  // namespace typeset
