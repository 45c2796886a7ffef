// What the frame hands the renderer: the highlighted search hit's colour as it lands on the
// panel, and a first frame that already holds the whole layout.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>
#include <vector>

#include "desktop/palette.hpp"
#include "desktop/search.hpp"
#include "headless.hpp"

namespace desktop {
namespace {

using testing::HeadlessGui;

std::string two_hits(std::string_view, std::size_t) {
  return R"([{"key":"cmb_tm_salt_adjusted","score":0.3},{"key":"cmb_tm_basic","score":0.8}])";
}

// Every vertex colour of this frame's draw data whose alpha is `alpha`.
std::vector<ImU32> colours_with_alpha(unsigned alpha) {
  std::vector<ImU32> out;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      if (((v.col >> IM_COL32_A_SHIFT) & 0xFF) == alpha) out.push_back(v.col);
    }
  }
  return out;
}

// A colour blended as the renderer blends the toolkit's vertices: straight alpha over `under`.
Rgba over(ImU32 col, Rgba under) {
  const unsigned a = (col >> IM_COL32_A_SHIFT) & 0xFF;
  auto ch = [a](unsigned c, unsigned u) {
    return static_cast<std::uint8_t>((c * a + u * (255 - a) + 127) / 255);
  };
  return Rgba{ch((col >> IM_COL32_R_SHIFT) & 0xFF, under.r), ch((col >> IM_COL32_G_SHIFT) & 0xFF, under.g),
              ch((col >> IM_COL32_B_SHIFT) & 0xFF, under.b), 255};
}

bool near(Rgba a, Rgba b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= 1 && d(a.g, b.g) <= 1 && d(a.b, b.b) <= 1;
}

TEST(StraightAlpha, UndoesThePremultiplication) {
  EXPECT_EQ(straight_alpha(Rgba{56, 20, 32, 56}), (Rgba{255, 91, 146, 56}));
  EXPECT_EQ(straight_alpha(Rgba{22, 5, 11, 26}), (Rgba{216, 49, 108, 26}));
  EXPECT_EQ(straight_alpha(Rgba{64, 0, 0, 128}), (Rgba{128, 0, 0, 128}));
  EXPECT_EQ(straight_alpha(Rgba{1, 2, 3, 0}), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(straight_alpha(Rgba{1, 2, 3, 255}), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(straight_alpha(Rgba{200, 0, 0, 100}), (Rgba{255, 0, 0, 100}));  // kept within 0..255
}

// The highlighted row is the accent times 0.22 (dark) or 0.10 (light), premultiplied: painted on
// the panel it must come out as that premultiplied colour over the panel's fill.
TEST(HighlightedHit, LandsOnThePanelAsThePremultipliedColour) {
  const SearchSource before = set_search_source(&two_hits);
  struct Case {
    bool dark;
    Rgba premultiplied;
    Rgba on_panel;
  };
  const Case cases[] = {{true, {56, 20, 32, 56}, {74, 37, 55}}, {false, {22, 5, 11, 26}, {236, 217, 229}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dark ? "dark" : "light");
    HeadlessGui gui;
    AppState state;
    Ui ui;
    state.dark = c.dark;
    apply_theme(c.dark);
    state.search_query = "tm";
    for (int i = 0; i < 3; ++i) gui.frame(state, ui);
    const Palette palette = palette_for(c.dark);
    ASSERT_EQ(scaled(palette.accent, c.dark ? 0.22 : 0.10), c.premultiplied);
    // Premultiplied over: c + under * (1 - alpha).
    auto on = [&](std::uint8_t v, std::uint8_t under) {
      return static_cast<std::uint8_t>(v + under * (255 - c.premultiplied.a) / 255.0 + 0.5);
    };
    const Rgba expected{on(c.premultiplied.r, palette.panel.r), on(c.premultiplied.g, palette.panel.g),
                        on(c.premultiplied.b, palette.panel.b), 255};
    EXPECT_TRUE(near(expected, c.on_panel));
    const std::vector<ImU32> fill = colours_with_alpha(c.premultiplied.a);
    ASSERT_FALSE(fill.empty()) << "no highlighted row drawn";
    for (ImU32 col : fill) {
      const Rgba seen = over(col, palette.panel);
      EXPECT_TRUE(near(seen, expected)) << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
    }
  }
  set_search_source(before);
}

// The first frame draws the top bar and the panels where they stay on the frames after it.
TEST(FirstFrame, HoldsTheWholeLayout) {
  HeadlessGui gui;
  AppState state;
  Ui ui;
  gui.frame(state, ui);
  ImGuiWindow* top = ImGui::FindWindowByName("##top_panel");
  ImGuiWindow* side = ImGui::FindWindowByName("##side_panel");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(side, nullptr);
  EXPECT_FALSE(top->Hidden);
  EXPECT_TRUE(top->WasActive || top->Active);
  // The top bar's row reached the renderer: its draw list is in this frame's draw data.
  const ImDrawData* data = ImGui::GetDrawData();
  bool top_drawn = false;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    top_drawn = top_drawn || (data->CmdLists[l] == top->DrawList && data->CmdLists[l]->VtxBuffer.Size > 100);
  }
  EXPECT_TRUE(top_drawn);
  const float top_height = top->Size.y;
  const float side_y = side->Pos.y;
  EXPECT_GE(top_height, 20.0f);
  EXPECT_FLOAT_EQ(side_y, top->Pos.y + top_height);

  for (int i = 0; i < 4; ++i) gui.frame(state, ui);
  EXPECT_FLOAT_EQ(top->Size.y, top_height);
  EXPECT_FLOAT_EQ(side->Pos.y, side_y);
  // The row as the toolkit measured it, with the panel's margins, fills the panel exactly.
  EXPECT_FLOAT_EQ(top->ContentSize.y + 2.0f * 9.0f, top_height);
}

}  // namespace
}  // namespace desktop
