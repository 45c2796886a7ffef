/*
 * Builds the toolkit style for the dark or light theme from a fixed colour table per widget state,
 * and supplies colour conversions, the section-heading label and the top bar's theme button.
 * look_of picks a table; apply_theme fills a fresh copy of the matching toolkit theme from it,
 * sets the shared radii and spacing, and replaces the global style in one assignment. theme_switch
 * only flips state.dark and leaves the style change to the frame after drawing. current_style_dark
 * reads the dark flag back from the window fill that apply_theme set.
 */
#include "desktop/theme.hpp"

#include <imgui.h>

#include <string>

#include "desktop/app_state.hpp"
#include "desktop/capability_page.hpp"
#include "desktop/fonts.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {
namespace {

// Maps 0–255 channels to the toolkit's 0–1 floats, with alpha opaque unless given: rgb(255, 143,
// 0) becomes (1.0, about 0.56, 0.0, 1.0).
ImVec4 rgb(int r, int g, int b, int a = 255) {
  return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                static_cast<float>(a) / 255.0f);
}

// The widget states of one theme (fill, border, text).
struct WidgetLook {
  ImVec4 fill;
  ImVec4 border;
  ImVec4 text;
};

// One theme's whole colour set: five widget states plus the backgrounds and signal colours that
// apply_theme spreads over the toolkit's colour slots.
struct Look {
  WidgetLook noninteractive, inactive, hovered, active, open;
  Rgba accent;
  ImVec4 faint_bg, extreme_bg, code_bg, warn, error;
  ImVec4 window_fill, window_border, panel_fill;
};

// Only the flag picks between the two fixed tables, so the same flag always yields the same look,
// whatever style is current.
Look look_of(bool dark) {
  if (dark) {
    return Look{
        .noninteractive = {rgb(27, 27, 27), rgb(48, 46, 59), rgb(232, 230, 239)},
        .inactive = {rgb(60, 60, 60), rgb(48, 46, 59), rgb(232, 230, 239)},
        .hovered = {rgb(70, 70, 70), rgb(150, 150, 150), rgb(240, 240, 240)},
        .active = {rgb(55, 55, 55), rgb(255, 255, 255), rgb(255, 255, 255)},
        .open = {rgb(27, 27, 27), rgb(60, 60, 60), rgb(210, 210, 210)},
        .accent = {255, 92, 147},
        .faint_bg = rgb(23, 22, 29),
        .extreme_bg = rgb(20, 19, 26),
        .code_bg = rgb(64, 64, 64),
        .warn = rgb(255, 143, 0),
        .error = rgb(255, 0, 0),
        .window_fill = rgb(29, 28, 37),
        .window_border = rgb(60, 60, 60),
        .panel_fill = rgb(18, 17, 23),
    };
  }
  return Look{
      .noninteractive = {rgb(248, 248, 248), rgb(224, 222, 232), rgb(29, 27, 38)},
      .inactive = {rgb(230, 230, 230), rgb(224, 222, 232), rgb(29, 27, 38)},
      .hovered = {rgb(220, 220, 220), rgb(105, 105, 105), rgb(0, 0, 0)},
      .active = {rgb(165, 165, 165), rgb(0, 0, 0), rgb(0, 0, 0)},
      .open = {rgb(220, 220, 220), rgb(160, 160, 160), rgb(0, 0, 0)},
      .accent = {224, 48, 111},
      .faint_bg = rgb(238, 236, 243),
      .extreme_bg = rgb(250, 249, 252),
      .code_bg = rgb(230, 230, 230),
      .warn = rgb(255, 100, 0),
      .error = rgb(255, 0, 0),
      .window_fill = rgb(255, 255, 255),
      .window_border = rgb(190, 190, 190),
      .panel_fill = rgb(245, 244, 248),
  };
}

}  // namespace

ImVec4 to_imvec4(Rgba c) { return rgb(c.r, c.g, c.b, c.a); }

unsigned to_imu32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Scales every channel of the palette accent, alpha included, so the result is premultiplied;
// apply_theme turns it back into straight alpha before handing it to the toolkit.
Rgba selection_fill(bool dark) {
  Palette p = palette_for(dark);
  return scaled(p.accent, dark ? 0.45 : 0.25);
}

bool current_style_dark() {
  // The toolkit's styles carry no dark flag: a dark window fill makes a dark style.
  const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  // Luma weighting of the window fill: the dark fill (29, 28, 37) gives about 0.11 and the light
  // fill, white, gives 1.0, so each theme falls clearly on its own side of 0.5.
  return 0.2126f * bg.x + 0.7152f * bg.y + 0.0722f * bg.z < 0.5f;
}

void apply_theme(bool dark) {
  const Look k = look_of(dark);
  ImGuiStyle style;  // start from the toolkit's defaults for every switch not set here
  if (dark)
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);
  ImVec4* c = style.Colors;
  const ImVec4 accent = to_imvec4(k.accent);
  // The selection fill is given premultiplied; the toolkit blends straight alpha.
  const ImVec4 selection = to_imvec4(straight_alpha(selection_fill(dark)));

  c[ImGuiCol_Text] = k.noninteractive.text;
  c[ImGuiCol_TextDisabled] = dark ? rgb(140, 138, 150) : rgb(140, 138, 150);
  c[ImGuiCol_WindowBg] = k.window_fill;
  // Child windows, table rows, scrollbar tracks and resize grips stay transparent so the parent's
  // fill shows through them.
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = k.window_fill;
  c[ImGuiCol_Border] = k.window_border;
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = k.extreme_bg;  // text boxes
  c[ImGuiCol_FrameBgHovered] = k.extreme_bg;
  c[ImGuiCol_FrameBgActive] = k.extreme_bg;
  c[ImGuiCol_TitleBg] = k.window_fill;
  c[ImGuiCol_TitleBgActive] = k.window_fill;
  c[ImGuiCol_TitleBgCollapsed] = k.window_fill;
  c[ImGuiCol_MenuBarBg] = k.faint_bg;
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = k.inactive.fill;
  c[ImGuiCol_ScrollbarGrabHovered] = k.hovered.fill;
  c[ImGuiCol_ScrollbarGrabActive] = k.active.fill;
  c[ImGuiCol_CheckMark] = k.active.text;
  c[ImGuiCol_SliderGrab] = k.inactive.fill;
  c[ImGuiCol_SliderGrabActive] = k.active.fill;
  c[ImGuiCol_Button] = k.inactive.fill;
  c[ImGuiCol_ButtonHovered] = k.hovered.fill;
  c[ImGuiCol_ButtonActive] = k.active.fill;
  c[ImGuiCol_Header] = selection;  // selected rows
  c[ImGuiCol_HeaderHovered] = k.hovered.fill;
  c[ImGuiCol_HeaderActive] = k.active.fill;
  c[ImGuiCol_Separator] = k.noninteractive.border;
  c[ImGuiCol_SeparatorHovered] = k.hovered.border;
  c[ImGuiCol_SeparatorActive] = accent;
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = k.hovered.border;
  c[ImGuiCol_ResizeGripActive] = accent;
  c[ImGuiCol_Tab] = k.inactive.fill;
  c[ImGuiCol_TabHovered] = k.hovered.fill;
  c[ImGuiCol_TabActive] = k.active.fill;
  c[ImGuiCol_TabUnfocused] = k.inactive.fill;
  c[ImGuiCol_TabUnfocusedActive] = k.open.fill;
  c[ImGuiCol_PlotLines] = accent;
  c[ImGuiCol_PlotHistogram] = accent;
  c[ImGuiCol_TableHeaderBg] = k.faint_bg;
  c[ImGuiCol_TableBorderStrong] = k.noninteractive.border;
  c[ImGuiCol_TableBorderLight] = k.noninteractive.border;
  c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = k.faint_bg;
  c[ImGuiCol_TextSelectedBg] = selection;
  c[ImGuiCol_DragDropTarget] = accent;
  c[ImGuiCol_NavHighlight] = accent;
  c[ImGuiCol_NavWindowingHighlight] = accent;
  c[ImGuiCol_NavWindowingDimBg] = dark ? rgb(0, 0, 0, 96) : rgb(0, 0, 0, 25);
  c[ImGuiCol_ModalWindowDimBg] = dark ? rgb(0, 0, 0, 96) : rgb(0, 0, 0, 25);

  // Radii are the same for both themes: windows 10, popups, frames, grabs, scrollbars and tabs 6;
  // frames get no border, so text boxes stand out by their fill alone.
  style.WindowRounding = 10.0f;
  style.WindowBorderSize = 1.0f;
  style.ChildRounding = 0.0f;
  style.PopupRounding = 6.0f;
  style.PopupBorderSize = 1.0f;
  style.FrameRounding = 6.0f;
  style.FrameBorderSize = 0.0f;
  style.GrabRounding = 6.0f;
  style.ScrollbarRounding = 6.0f;
  style.TabRounding = 6.0f;
  style.GrabMinSize = 12.0f;

  // Spacing (both themes): items 8 x 7; a button's text 10 x 5 from its frame, raised so that
  // interactive widgets are at least 26 points high with the body text.
  style.ItemSpacing = ImVec2(8.0f, 7.0f);
  style.ItemInnerSpacing = ImVec2(8.0f, 7.0f);
  const float body = text_style_spec(TextStyle::Body).size;
  // For a 14-point body, (26 − 14) / 2 = 6 points above and below gives 26-point frames; at 16
  // points and over, the floor of 5 applies and frames grow with the text.
  style.FramePadding = ImVec2(10.0f, std::max(5.0f, (26.0f - body) / 2.0f));
  style.WindowPadding = ImVec2(16.0f, 16.0f);
  style.IndentSpacing = 18.0f;
  style.ScrollbarSize = 12.0f;
  style.WindowTitleAlign = ImVec2(0.0f, 0.5f);

  // A single assignment replaces the whole style, so a field not set above takes the toolkit
  // theme's default rather than a value left over from the previous theme.
  ImGui::GetStyle() = style;
}

// The font and colour are pushed and popped around the text alone, so the caller's style is
// unchanged afterwards. The click test reads the wrapped text item that was just drawn.
bool bold_label(Rgba color, std::string_view text) {
  std::string upper = uni::to_upper(text);
  ImGui::PushFont(font(Family::Bold, 11.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(color));
  ImGui::TextWrapped("%s", upper.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return ImGui::IsItemClicked();
}

// The label names the theme a click switches to, not the current one.
const char* theme_switch_label(bool dark) { return dark ? "\u2600 Light" : "\u263E Dark"; }

void theme_switch(AppState& state, Ui&) {
  const char* label = theme_switch_label(state.dark);
  ImGui::PushFont(font(TextStyle::Button));
  bool clicked = ImGui::Button(label);
  ImGui::PopFont();
  remember_item("Theme");
  // The hover test comes straight after the button, before any other item, so the tooltip belongs
  // to it.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch theme");
  if (!clicked) return;
  // The style changes once the frame is drawn: changing it while panels hold pushed colours
  // would let their pops bring the old theme's colours back.
  state.dark = !state.dark;
}

}  // namespace desktop
