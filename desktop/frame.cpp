#include "desktop/text.hpp"
#include "desktop/frame.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/compute.hpp"
#include "desktop/figures.hpp"
#include "desktop/palette.hpp"
#include "desktop/side_panel.hpp"
#include "desktop/theme.hpp"
#include "desktop/top_bar.hpp"

namespace desktop {
namespace {

constexpr float kSideDefault = 330.0f;
constexpr float kSideMin = 250.0f;
constexpr float kSideMax = 560.0f;
constexpr float kColumnMax = 1180.0f;
constexpr float kAboutWidth = 420.0f;

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

// Panel frames: square corners, a 1-point stroke in `border`, the given fill and margins.
void push_panel_style(Rgba fill, Rgba border, ImVec2 margin) {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imvec4(fill));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(border));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
}

void pop_panel_style() {
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

void handle_shortcuts(AppState& state, Ui& ui) {
  if (ui.keys.ctrl_k) state.focus_search = true;
  const bool widget_focused = ImGui::GetIO().WantTextInput || ImGui::IsAnyItemActive();
  if (ui.keys.ctrl_enter) {
    start_compute(state, ui);
  } else if (!widget_focused && capability_page(state) && ui.keys.enter_presses > 0) {
    start_compute(state, ui);
  }
}

// A drop shadow under the About window (offset 10, 20; blur about 15). It is drawn into the
// central panel, the last region below the window, where the window stood when last shown
// whole: a window still measuring itself has no place yet.
void about_shadow(const std::array<float, 4>& rect, bool dark) {
  const ImVec2 min(rect[0], rect[1]);
  const ImVec2 max(rect[0] + rect[2], rect[1] + rect[3]);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRectFullScreen();
  const float alpha = dark ? 96.0f : 25.0f;
  constexpr int kSteps = 8;
  for (int i = kSteps; i >= 1; --i) {
    const float grow = 15.0f * static_cast<float>(i) / kSteps;
    const float a = alpha / kSteps;
    dl->AddRectFilled(ImVec2(min.x + 10.0f - grow, min.y + 20.0f - grow),
                      ImVec2(max.x + 10.0f + grow, max.y + 20.0f + grow),
                      IM_COL32(0, 0, 0, static_cast<int>(a)), 10.0f + grow);
  }
  dl->PopClipRect();
}

}  // namespace

ColumnLayout central_column(float available) {
  const float width = std::min(available - 14.0f, kColumnMax);
  return ColumnLayout{width, std::max((available - width) / 2.0f, 0.0f)};
}

void drain_results(AppState& state) {
  CapabilityPage* page = capability_page(state);
  const std::uint64_t current = state.request_id;
  while (auto message = state.results_rx->try_receive()) {
    if (!page) continue;
    if (auto* re = std::get_if<Refigured>(&*message)) {
      if (re->request_id != current) continue;
      release_figure_textures(page->textures);
      page->textures = upload_figure_textures(std::move(re->figures));
      page->textures_dark = re->dark;
      continue;
    }
    auto& done = std::get<Computed>(*message);
    if (done.request_id != current) continue;
    page->busy = false;
    page->result = std::move(done.result);
    release_figure_textures(page->textures);
    page->textures = upload_figure_textures(std::move(done.figures));
    page->textures_dark = done.dark;
  }
  // Figures drawn for the theme the user has just left are drawn again for the current one.
  if (page) redraw_figures_for_theme(state);
}

namespace {

// Full width along the top, as high as its row.
float top_panel(AppState& state, Ui& ui, const Palette& palette, ImVec2 origin, ImVec2 size) {
  constexpr float kMarginY = 9.0f;
  push_panel_style(palette.panel, palette.border, ImVec2(14.0f, kMarginY));
  // The height is known before the row is drawn: a window that sizes itself to its content
  // stays hidden on its first frame and moves the panels below it on the next.
  // Whole points, as the toolkit measures content.
  const float height = std::min(std::max(std::floor(top_bar_row_height()) + 2.0f * kMarginY, 20.0f), size.y);
  ImGui::SetNextWindowPos(origin);
  ImGui::SetNextWindowSize(ImVec2(size.x, height));
  ImGui::Begin("##top_panel", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar);
  top_bar(palette.accent, state, ui);
  ImGui::End();
  pop_panel_style();
  return height;
}

// Along the left edge below the top panel, resizable by its right edge between 250 and 560.
float left_panel(AppState& state, Ui& ui, const Palette& palette, ImVec2 origin, ImVec2 size) {
  const float side_max = std::max(std::min(kSideMax, size.x), 1.0f);
  push_panel_style(palette.panel, palette.border, ImVec2(12.0f, 12.0f));
  ImGui::SetNextWindowPos(origin);
  ImGui::SetNextWindowSize(ImVec2(kSideDefault, size.y), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(kSideMin, side_max), size.y), ImVec2(side_max, size.y));
  ImGui::Begin("##side_panel", nullptr, kPanelFlags);
  const float width = ImGui::GetWindowWidth();
  side_panel(state, ui, palette);
  ImGui::End();
  pop_panel_style();
  return width;
}

// The rest of the window: the page in a centred column of at most 1180 points.
void central_panel(AppState& state, Ui& ui, const Palette& palette, ImVec2 origin, ImVec2 size) {
  push_panel_style(palette.background, palette.background, ImVec2(20.0f, 14.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::SetNextWindowPos(origin);
  ImGui::SetNextWindowSize(size);
  ImGui::Begin("##central_panel", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize);
  if (state.scroll_to_top) {
    ImGui::SetScrollY(0.0f);
    state.scroll_to_top = false;
  }
  const ColumnLayout column = central_column(ImGui::GetContentRegionAvail().x);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.gap);
  ImGui::BeginGroup();
  page_content(state, std::max(column.width, 1.0f), palette, ui);
  ImGui::EndGroup();
  if (state.about_open && state.about_rect) about_shadow(*state.about_rect, state.dark);
  ImGui::End();
  ImGui::PopStyleVar();
  pop_panel_style();
}

// Floating above the panels, centred, fixed, 420 points wide; its close button clears `open`.
void about_region(bool& open, std::optional<std::array<float, 4>>& rect, const Palette& palette, ImVec2 origin,
                  ImVec2 size) {
  if (!open) {
    rect.reset();
    return;
  }
  const std::string title = cat("About ", window_title(), "###about");
  ImGui::SetNextWindowPos(ImVec2(origin.x + size.x * 0.5f, origin.y + size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(kAboutWidth, 0.0f), ImVec2(kAboutWidth, FLT_MAX));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  if (ImGui::Begin(title.c_str(), &open, kFlags)) {
    ImGui::PushTextWrapPos(0.0f);
    about_window(palette.muted, palette.accent);
    ImGui::PopTextWrapPos();
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    if (!ImGui::IsWindowAppearing() && !w->Hidden && w->HiddenFramesCannotSkipItems == 0) {
      const std::array<float, 4> now{w->Pos.x, w->Pos.y, w->Size.x, w->Size.y};
      // The shadow is drawn below it from the next frame on.
      if (rect != now) request_repaint();
      rect = now;
    } else {
      request_repaint();
    }
  }
  ImGui::End();
}

}  // namespace

void update(AppState& state, Ui& ui) {
  drain_results(state);
  const Palette palette = palette_for(state.dark);
  handle_shortcuts(state, ui);

  // Each panel takes the space the panels before it left.
  const ImGuiViewport* view = ImGui::GetMainViewport();
  const ImVec2 origin = view->WorkPos;
  const ImVec2 size = view->WorkSize;
  const float top = top_panel(state, ui, palette, origin, size);
  const ImVec2 below(size.x, std::max(size.y - top, 1.0f));
  const float side = left_panel(state, ui, palette, ImVec2(origin.x, origin.y + top), below);
  central_panel(state, ui, palette, ImVec2(origin.x + side, origin.y + top),
                ImVec2(std::max(size.x - side, 1.0f), below.y));

  // The About button acts in the frame of its click: the flag is read after the panels.
  bool open = state.about_open;
  about_region(open, state.about_rect, palette, origin, size);
  state.about_open = open;

  // A theme chosen during this frame applies from the next one, with no colour pushed.
  if (current_style_dark() != state.dark) {
    apply_theme(state.dark);
    redraw_figures_for_theme(state);
  }
}

}  // namespace desktop
