// The views in a frame of a GUI context without a window: the equation (typeset, fitted, or its
// plain runs) and the condition lines, for every capability of the model.
#include <gtest/gtest.h>
#include <cfloat>
#include <imgui.h>


#include "desktop/typeset/fit.hpp"
#include "desktop/typeset/painter.hpp"
#include "desktop/typeset/tests/measurers.hpp"
#include "desktop/typeset/views.hpp"
#include "model/core/model.hpp"

namespace typeset {
namespace {

struct HeadlessFrame : ::testing::Test {
  ImGuiContext* ctx = nullptr;
  void SetUp() override {
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {900.0f, 4000.0f};
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  void TearDown() override { ImGui::DestroyContext(ctx); }
};

// The shipped model's display data (null when it does not parse).
json::Value display_data() {
  auto doc = json::parse_json_text(cmb::model_display_text());
  return doc ? std::move(*doc) : json::Value();
}

// A condition tree list as the display data holds it.
std::vector<std::optional<json::Value>> optional_trees(const json::Value* list) {
  std::vector<std::optional<json::Value>> out;
  if (list)
    for (const json::Value& t : list->as_array()) out.push_back(t);
  return out;
}

// The height a view took in the window, and whether it drew anything.
template <class F>
std::pair<float, int> draw(F&& view, float width) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({width, 4000.0f});
  ImGui::Begin("card", nullptr, ImGuiWindowFlags_NoDecoration);
  const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
  const float top = ImGui::GetCursorPosY();
  view();
  const float height = ImGui::GetCursorPosY() - top;
  const int drawn = ImGui::GetWindowDrawList()->VtxBuffer.Size - before;
  ImGui::End();
  ImGui::Render();
  return {height, drawn};
}

TEST_F(HeadlessFrame, StatementViewsOfEveryCapability) {
  if (!testing::DejaVuFonts::installed()) GTEST_SKIP() << "DejaVu fonts not installed";
  testing::DejaVuFonts dejavu;
  ASSERT_TRUE(dejavu.ok());
  const ImGuiMeasurer fonts = dejavu.measurer();
  const json::Value doc = display_data();
  ASSERT_TRUE(doc.get("caps"));
  for (const auto& [key, cap] : doc.get("caps")->as_object().members()) {
    std::vector<std::string> texts;
    std::vector<PlainRun> runs;
    for (const json::Value& r : cap.get("eq")->as_array()) texts.push_back(r.as_array()[0].as_string());
    std::size_t i = 0;
    for (const json::Value& r : cap.get("eq")->as_array())
      runs.push_back({texts[i++], static_cast<int>(*r.as_array()[1].as_int64())});
    const json::Value broken = json::Array{"g", "not a row"};
    for (float width : {160.0f, 700.0f}) {
      auto [typeset_height, typeset_drawn] =
          draw([&] { paint_formula(fonts, cap.get("math"), runs, 0xFFFFFFFFu); }, width);
      EXPECT_GT(typeset_height, 0.0f) << key;
      EXPECT_GT(typeset_drawn, 0) << key;
      // A tree that does not validate shows the plain runs.
      auto [plain_height, plain_drawn] = draw([&] { paint_formula(fonts, &broken, runs, 0xFFFFFFFFu); }, width);
      EXPECT_GE(plain_height, 20.0f) << key;
      EXPECT_GT(plain_drawn, 0) << key;
    }
    const json::Value* conditions = cap.get("conditions");
    if (!conditions) continue;
    const std::vector<std::optional<json::Value>> trees = optional_trees(cap.get("cond_math"));
    auto [height, drawn] = draw(
        [&] { condition_lines(fonts, 0xFFFFFFFFu, 0xFF0000FFu, conditions->as_array(), trees); }, 300.0f);
    if (!conditions->as_array().empty()) {
      EXPECT_GT(height, 0.0f) << key;
      EXPECT_GT(drawn, 0) << key;
    }
  }
}

// A card's region reaches past the card's inner edge: the views keep within the edge they are
// given, so a formula that does not fit there is split or shrunk instead of running over it.
TEST_F(HeadlessFrame, ViewsKeepWithinTheGivenRightEdge) {
  if (!testing::DejaVuFonts::installed()) GTEST_SKIP() << "DejaVu fonts not installed";
  testing::DejaVuFonts dejavu;
  ASSERT_TRUE(dejavu.ok());
  const ImGuiMeasurer fonts = dejavu.measurer();
  const json::Value doc = display_data();
  ASSERT_TRUE(doc.get("caps") && doc.get("caps")->get("cmb_qpcr_standard_curve"));
  const json::Value& cap = *doc.get("caps")->get("cmb_qpcr_standard_curve");
  const std::vector<PlainRun> runs;
  float widest = 0.0f;
  const auto view = [&](float right) {
    return [&, right] {
      widest = 0.0f;
      const float left = ImGui::GetCursorScreenPos().x;
      paint_formula(fonts, cap.get("math"), runs, 0xFFFFFFFFu, right);
      widest = ImGui::GetItemRectMax().x - left;
    };
  };
  const auto [free_height, free_drawn] = draw(view(FLT_MAX), 700.0f);
  const float free_width = widest;
  ASSERT_GT(free_drawn, 0);
  ASSERT_GT(free_width, 200.0f);
  const float right = ImGui::GetStyle().WindowPadding.x + free_width * 0.6f;
  const auto [kept_height, kept_drawn] = draw(view(right), 700.0f);
  EXPECT_GT(kept_drawn, 0);
  EXPECT_LE(widest, free_width * 0.6f + 0.5f);
  EXPECT_GT(kept_height, free_height);  // split into lines
  const json::Value* conditions = cap.get("conditions");
  ASSERT_TRUE(conditions);
  const std::vector<std::optional<json::Value>> trees = optional_trees(cap.get("cond_math"));
  const auto [wide, wide_drawn] = draw([&] { condition_lines(fonts, 1u, 2u, conditions->as_array(), trees); }, 700.0f);
  const auto [narrow, narrow_drawn] = draw(
      [&] { condition_lines(fonts, 1u, 2u, conditions->as_array(), trees, ImGui::GetCursorScreenPos().x + 60.0f); },
      700.0f);
  EXPECT_GT(narrow, wide);  // "at least 3 standards" wraps at the edge
}

TEST_F(HeadlessFrame, PainterDrawsEveryShapeAtItsOrigin) {
  testing::DejaVuFonts dejavu;
  ASSERT_TRUE(dejavu.ok());
  const ImGuiMeasurer fonts = dejavu.measurer();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({400, 400});
  ImGui::Begin("paint");
  ImDrawList& list = *ImGui::GetWindowDrawList();
  auto vertices = [&](std::vector<FormulaShape> shapes, std::uint32_t colour) {
    const int before = list.VtxBuffer.Size;
    paint_shapes(list, shapes, colour, 100.0f, 50.0f);
    return list.VtxBuffer.Size - before;
  };
  const std::uint32_t white = 0xFFFFFFFFu;
  // A filled rectangle: four corners, offset by the origin.
  const int before = list.VtxBuffer.Size;
  EXPECT_EQ(vertices({RuleShape{{1, -2}, {11, 3}}}, white), 4);
  EXPECT_FLOAT_EQ(list.VtxBuffer[before].pos.x, 101.0f);
  EXPECT_FLOAT_EQ(list.VtxBuffer[before].pos.y, 48.0f);
  EXPECT_GT(vertices({PolylineShape{{{0, 0}, {5, 5}, {10, 0}}, 1.5f}}, white), 0);
  EXPECT_GT(vertices({DotShape{{0, 0}, 2.0f}}, white), 0);
  EXPECT_GT(vertices({RingShape{{0, 0}, 2.0f, 1.0f}}, white), 0);
  LayoutBox x = layout_text(fonts, "x", "math-it", 21.0f, white);
  EXPECT_EQ(vertices(x.shapes, white), 4);  // one glyph quad
  // No stroke for a width of 0 or a transparent colour; an empty run draws nothing.
  EXPECT_EQ(vertices({PolylineShape{{{0, 0}, {5, 5}}, 0.0f}}, white), 0);
  EXPECT_EQ(vertices({PolylineShape{{{0, 0}, {5, 5}}, 2.0f}}, 0x00FFFFFFu), 0);
  EXPECT_EQ(vertices(layout_text(fonts, "", "math", 21.0f, white).shapes, white), 0);
  ImGui::End();
  ImGui::Render();
}

TEST(ConditionTree, OnlyPresentValidTrees) {
  auto list = json::parse_json_text(R"j([["i", "x"], null, ["i"], 5])j");
  ASSERT_TRUE(list);
  std::vector<std::optional<json::Value>> trees = optional_trees(&*list);
  trees.push_back(std::nullopt);
  EXPECT_EQ(condition_tree(trees, 0), &*trees[0]);
  EXPECT_EQ(condition_tree(trees, 1), nullptr);
  EXPECT_EQ(condition_tree(trees, 2), nullptr);
  EXPECT_EQ(condition_tree(trees, 3), nullptr);
  EXPECT_EQ(condition_tree(trees, 4), nullptr);
  EXPECT_EQ(condition_tree(trees, 5), nullptr);
  EXPECT_EQ(condition_tree({}, 0), nullptr);
}

}  // namespace
}  // namespace typeset
