/*
 * Draws the statement block of a capability page. statement_view writes the breadcrumb and the
 * title, and, when cap data exist, the framed equation, the purpose and the conditions, each after
 * 4 px of space. equation_frame draws its contents on an upper draw-list channel and the filled,
 * bordered box on a lower one, so the box can be sized after the contents are laid out. One
 * measurer, made by formula_measurer on first use, serves both the equation and the condition
 * lines.
 */
#include "desktop/statement_view.hpp"

#include <imgui.h>

#include <algorithm>

#include "desktop/catalogue.hpp"
#include "desktop/text.hpp"
#include "desktop/theme.hpp"
#include "desktop/typeset/views.hpp"
#include "desktop/widgets.hpp"

namespace desktop {
namespace {

// The measurer the statement card keeps for every frame.
const typeset::ImGuiMeasurer& formula_fonts() {
  // Built on the first call and reused by every later call.
  static const typeset::ImGuiMeasurer fonts = formula_measurer();
  return fonts;
}

// A frame filled with `inset`, stroked in `border`, radius 8, margins 14 by 10.
template <typename Fn>
void equation_frame(const Palette& palette, Fn draw) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImDrawListSplitter splitter;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = region_width();
  splitter.Split(dl, 2);
  splitter.SetCurrentChannel(dl, 1);
  ImGui::SetCursorScreenPos(ImVec2(start.x + 14.0f, start.y + 10.0f));
  ImGui::BeginGroup();
  // This zero-height item widens the group to the full inner width, so the box spans the region.
  // The max keeps the width positive in a region narrower than 28 px.
  ImGui::Dummy(ImVec2(std::max(width - 28.0f, 1.0f), 0.0f));
  // The contents get a right edge 14 px inside the box.
  draw(start.x + width - 14.0f);
  ImGui::EndGroup();
  const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + 10.0f);
  splitter.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(start, end, to_imu32(palette.inset), 8.0f);
  dl->AddRect(start, end, to_imu32(palette.border), 8.0f, 0, 1.0f);
  splitter.Merge(dl);
  // The cursor goes back to the top and the dummy claims the box's full size, so the next item
  // starts below its bottom margin.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, end.y - start.y));
}

}  // namespace

typeset::ImGuiMeasurer formula_measurer() {
  return typeset::ImGuiMeasurer([](std::string_view family, float size) -> ImFont* {
    // Any other family name, "prose" included, falls back to the proportional font.
    Family f = Family::Proportional;
    if (family == "math") f = Family::Math;
    if (family == "math-it") f = Family::MathIt;
    if (family == "math-bf") f = Family::MathBf;
    if (family == "bold") f = Family::Bold;
    return font(f, size);
  });
}

void draw_statement_formula(const CapData& cap, const Palette& palette, float right) {
  std::vector<typeset::PlainRun> runs;
  runs.reserve(cap.eq.size());
  for (const EqRun& run : cap.eq) runs.push_back({run.text, run.style});
  // Without a tree the null pointer makes paint_formula fall back to the plain runs.
  typeset::paint_formula(formula_fonts(), cap.math ? &*cap.math : nullptr, runs, to_imu32(palette.text), right);
}

void statement_view(std::string_view model_id, const CapData* cap, std::string_view name, std::string_view topic,
                    const Palette& palette) {
  const IndexModel* entry = find_entry(model_id);
  // The raw model id serves as the breadcrumb when the index has no entry for it.
  const std::string_view display = entry ? std::string_view(entry->display) : model_id;
  styled_text(cat(display, " \u00b7 ", topic), Family::Bold, 11.5f, palette.muted);
  styled_text(name, Family::Bold, 24.0f);
  // Without cap data only the breadcrumb and the title are shown.
  if (!cap) return;
  if (!cap->eq.empty() || cap->math) {
    space(4.0f);
    equation_frame(palette, [&](float right) { draw_statement_formula(*cap, palette, right); });
  }
  if (!cap->purpose.empty()) {
    space(4.0f);
    styled_text(cap->purpose, TextStyle::Body);
  }
  if (!cap->conditions.empty()) {
    space(4.0f);
    bold_label(palette.muted, "Holds when");
    // The lines are kept left of the region's right edge.
    typeset::condition_lines(formula_fonts(), to_imu32(palette.text), to_imu32(palette.accent), cap->conditions,
                             cap->cond_math, ImGui::GetCursorScreenPos().x + region_width());
  }
}

}  // namespace desktop
