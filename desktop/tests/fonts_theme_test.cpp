#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <set>
#include <vector>

#include "desktop/fonts.hpp"
#include "desktop/theme.hpp"

namespace desktop {
namespace {

struct GuiContext : ::testing::Test {
  ImGuiContext* ctx = nullptr;
  void SetUp() override {
    ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override { ImGui::DestroyContext(ctx); }
};

TEST_F(GuiContext, FontsFitOneAtlasAndFallBackInOrder) {
  install_fonts();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_TRUE(atlas->Build());
  EXPECT_LE(atlas->TexWidth, 2048);
  EXPECT_LE(atlas->TexHeight, 2048);

  // Every family and text style resolves to a font of about the asked size.
  for (Family f : {Family::Proportional, Family::Monospace, Family::Bold, Family::Math, Family::MathIt,
                   Family::MathBf}) {
    for (float size : baked_sizes(f)) {
      ImFont* font_at = font(f, size);
      ASSERT_NE(font_at, nullptr);
      EXPECT_FLOAT_EQ(font_at->FontSize, size);
    }
  }
  EXPECT_FLOAT_EQ(font(TextStyle::Heading)->FontSize, 22.0f);
  EXPECT_FLOAT_EQ(font(TextStyle::Body)->FontSize, 14.5f);
  EXPECT_EQ(ImGui::GetIO().FontDefault, font(TextStyle::Body));

  // The theme switch's sun and moon, arrows and the middle dot are in the interface font.
  ImFont* body = font(TextStyle::Body);
  for (ImWchar c : {ImWchar(0x2600), ImWchar(0x263E), ImWchar(0x2191), ImWchar(0x2193), ImWchar(0x00B7),
                    ImWchar(0x2026)})
    EXPECT_NE(body->FindGlyphNoFallback(c), nullptr) << c;
  // The math families carry Greek letters and operators (from the serif faces or, failing
  // them, the sans face).
  for (Family f : {Family::Math, Family::MathIt, Family::MathBf}) {
    ImFont* m = font(f, 21.0f);
    for (ImWchar c : {ImWchar('x'), ImWchar(0x03B1), ImWchar(0x2211), ImWchar(0x221A), ImWchar(0x2264)})
      EXPECT_NE(m->FindGlyphNoFallback(c), nullptr) << c;
  }
  // A glyph DejaVu Sans Mono lacks comes from DejaVu Sans.
  EXPECT_NE(font(TextStyle::Monospace)->FindGlyphNoFallback(0x2600), nullptr);
}

// The atlas reads the faces where the executable keeps them: no copy per size, and nothing it
// would free at shutdown.
TEST_F(GuiContext, AtlasSharesTheEmbeddedFaces) {
  install_fonts();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  std::set<const void*> faces;
  for (const ImFontConfig& cfg : atlas->ConfigData) {
    EXPECT_FALSE(cfg.FontDataOwnedByAtlas);
    faces.insert(cfg.FontData);
  }
  EXPECT_GT(atlas->ConfigData.Size, 30);
  EXPECT_EQ(faces.size(), 6u);  // the six embedded faces, each added at many sizes
  ASSERT_TRUE(atlas->Build());
  // The atlas is only as tall as its glyphs: no empty half texture to upload.
  EXPECT_LT(atlas->TexHeight, 2048);
}

// The window's start: the same fonts, registered once joined, with the renderer's RGBA pixels
// made on the other thread.
TEST_F(GuiContext, BackgroundInstallMatchesTheDirectOne) {
  install_fonts_in_background();
  install_fonts();  // while the other thread works: a no-op, not a second install into its atlas
  wait_for_fonts();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  EXPECT_TRUE(atlas->IsBuilt());
  EXPECT_NE(atlas->TexPixelsRGBA32, nullptr);
  const int width = atlas->TexWidth, height = atlas->TexHeight;
  std::vector<float> sizes;
  for (Family f : {Family::Proportional, Family::Bold, Family::Math})
    for (float size : baked_sizes(f)) sizes.push_back(font(f, size)->FontSize);
  EXPECT_EQ(ImGui::GetIO().FontDefault, font(TextStyle::Body));

  ImGuiContext* other = ImGui::CreateContext();
  install_fonts();
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  EXPECT_EQ(ImGui::GetIO().Fonts->TexWidth, width);
  EXPECT_EQ(ImGui::GetIO().Fonts->TexHeight, height);
  std::vector<float> direct;
  for (Family f : {Family::Proportional, Family::Bold, Family::Math})
    for (float size : baked_sizes(f)) direct.push_back(font(f, size)->FontSize);
  EXPECT_EQ(direct, sizes);
  ImGui::DestroyContext(other);
  ImGui::SetCurrentContext(ctx);
}

TEST_F(GuiContext, ThemesSetTheirColoursAndShareTheSpacing) {
  apply_theme(false);
  EXPECT_FALSE(current_style_dark());
  ImGuiStyle& s = ImGui::GetStyle();
  auto eq = [](ImVec4 c, int r, int g, int b) {
    return std::lround(c.x * 255) == r && std::lround(c.y * 255) == g && std::lround(c.z * 255) == b;
  };
  EXPECT_TRUE(eq(s.Colors[ImGuiCol_FrameBg], 250, 249, 252));
  EXPECT_TRUE(eq(s.Colors[ImGuiCol_WindowBg], 255, 255, 255));
  EXPECT_TRUE(eq(s.Colors[ImGuiCol_Button], 230, 230, 230));
  EXPECT_TRUE(eq(s.Colors[ImGuiCol_Text], 29, 27, 38));
  EXPECT_FLOAT_EQ(s.WindowRounding, 10.0f);
  EXPECT_FLOAT_EQ(s.ItemSpacing.x, 8.0f);
  EXPECT_FLOAT_EQ(s.ItemSpacing.y, 7.0f);
  EXPECT_FLOAT_EQ(s.FramePadding.x, 10.0f);
  // Interactive widgets are at least 26 points high with the body text.
  EXPECT_GE(14.5f + 2.0f * s.FramePadding.y, 26.0f);

  apply_theme(true);
  EXPECT_TRUE(current_style_dark());
  EXPECT_TRUE(eq(ImGui::GetStyle().Colors[ImGuiCol_FrameBg], 20, 19, 26));
  EXPECT_TRUE(eq(ImGui::GetStyle().Colors[ImGuiCol_WindowBg], 29, 28, 37));
  EXPECT_TRUE(eq(ImGui::GetStyle().Colors[ImGuiCol_Button], 60, 60, 60));
  EXPECT_FLOAT_EQ(ImGui::GetStyle().ItemSpacing.y, 7.0f);
}

}  // namespace
}  // namespace desktop
