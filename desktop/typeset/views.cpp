/*
 * Draws formula views into the current Dear ImGui window, each kept within the nearer of the
 * region's edge and the screen x `right`. paint_formula validates the tree; if it passes, the tree
 * is split into fitted lines by equation_lines and each line is placed with place_box; if not, the
 * plain runs are laid out as word-wrapped text. condition_lines pairs each condition with the tree
 * at its index, and formula_view draws a bullet, then either typesets that tree or wraps the
 * condition's text. A non-empty block reserves its space with a Dummy item before painting, so the
 * cursor moves past it even when it is off-screen.
 */
#include "desktop/typeset/views.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "desktop/typeset/fit.hpp"
#include "desktop/typeset/painter.hpp"

namespace typeset {
namespace {

// The width from the cursor to the region's edge or to `right`, whichever is nearer.
float available_width(float right) {
  // GetContentRegionAvail is measured from the cursor, so `right` is brought to the same measure
  // by subtracting the cursor's screen x; with right = FLT_MAX, the region's edge always wins.
  return std::min(ImGui::GetContentRegionAvail().x, right - ImGui::GetCursorScreenPos().x);
}

// Takes a rectangle for one laid-out line and paints it there, clipped to the rectangle grown by
// 2 pixels; `pad` is the space above the ink.
void place_box(const LayoutBox& box, float available, float pad, std::uint32_t colour) {
  // A line wider than `available` is reserved at `available`, and the clip rectangle below cuts
  // off any ink beyond that edge plus 2 pixels.
  const float width = std::min(box.width, available);
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const ImVec2 size{width, box.ascent + box.descent + 2.0f * pad};
  ImGui::Dummy(size);
  if (!ImGui::IsItemVisible()) return;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.PushClipRect({top_left.x - 2.0f, top_left.y - 2.0f}, {top_left.x + size.x + 2.0f, top_left.y + size.y + 2.0f},
                    true);
  // The baseline lies `pad` plus the ascent below the top, so shapes positioned from the baseline
  // land inside the reserved rectangle.
  paint_shapes(list, box.shapes, colour, top_left.x, top_left.y + pad + box.ascent);
  list.PopClipRect();
}

// The plain runs as one wrapping text: plain runs at 20 pixels centred on their line, raised and
// lowered ones at 13.2 against its top or bottom.
void paint_plain(const ImGuiMeasurer& fonts, std::span<const PlainRun> runs, std::uint32_t colour, float right) {
  constexpr float kLine = 20.0f;
  constexpr float kScript = 13.2f;
  struct Piece {
    const ImFont* font;
    float size, x, y;
    std::string_view text;
  };
  std::vector<Piece> pieces;
  const float available = std::max(available_width(right), 1.0f);
  float x = 0.0f;
  float line_top = 0.0f;
  float widest = 0.0f;
  for (const PlainRun& run : runs) {
    // For example, a raised run at 13.2 sits at y 0, the top of the 20-pixel line; a lowered one
    // sits at 6.8; a plain one at 20 sits at 0.
    const float size = run.style == 1 || run.style == 2 ? kScript : kLine;
    // The empty probe only fetches the prose font at this size; any run whose font is missing is
    // skipped.
    const TextRun probe = fonts.shape("", "prose", size, colour);
    const ImFont* font = static_cast<const ImFont*>(probe.font);
    if (!font) continue;
    const float y = run.style == 1 ? 0.0f : run.style == 2 ? kLine - size : (kLine - size) / 2.0f;
    // Words with their trailing blanks, so that a line breaks only between words.
    std::size_t start = 0;
    while (start < run.text.size()) {
      std::size_t end = run.text.find(' ', start);
      // Extends the word through its trailing blanks: in "a  b" the first word is "a  " and the
      // next one starts at "b".
      end = end == std::string_view::npos ? run.text.size() : run.text.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = run.text.size();
      const std::string_view word = run.text.substr(start, end - start);
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
      // A word wider than the line is still placed on a line of its own when x is 0, so every word
      // gets placed.
      if (x > 0.0f && x + w > available) {
        x = 0.0f;
        line_top += kLine;
      }
      pieces.push_back({font, size, x, line_top + y, word});
      x += w;
      widest = std::max(widest, x);
      start = end;
    }
  }
  if (pieces.empty()) return;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy({std::min(widest, available), line_top + kLine});
  if (!ImGui::IsItemVisible()) return;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (const Piece& p : pieces)
    list.AddText(p.font, p.size, {origin.x + p.x, origin.y + p.y}, colour, p.text.data(),
                 p.text.data() + p.text.size());
}

}  // namespace

void paint_formula(const ImGuiMeasurer& fonts, const json::Value* math, std::span<const PlainRun> plain,
                   std::uint32_t text_colour, float right) {
  if (math && validate_formula(*math)) {
    const float available = std::max(available_width(right), kMinimumWidth);
    const LayoutContext ctx{fonts, text_colour, text_colour};
    for (const LayoutBox& line : equation_lines(ctx, *math, available)) place_box(line, available, 2.0f, text_colour);
    return;
  }
  paint_plain(fonts, plain, text_colour, right);
}

void formula_view(const ImGuiMeasurer& fonts, std::uint32_t formula_colour, std::uint32_t bullet_colour,
                  const json::Value* tree, const json::Value& condition, float right) {
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(bullet_colour), "•");
  ImGui::SameLine();
  if (tree) {
    const float available = std::max(available_width(right), kMinimumWidth);
    const LayoutContext ctx{fonts, formula_colour, formula_colour};
    place_box(condition_box(ctx, *tree, available), available, 1.0f, formula_colour);
    return;
  }
  const std::string text = condition.is_string() ? condition.as_string() : json::to_json(condition);
  // With a finite `right`, wrapping happens at the window-local x that matches it; 0 keeps the
  // toolkit's default wrap at the region's edge.
  ImGui::PushTextWrapPos(right < FLT_MAX ? ImGui::GetCursorPosX() + available_width(right) : 0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

void condition_lines(const ImGuiMeasurer& fonts, std::uint32_t formula_colour, std::uint32_t bullet_colour,
                     std::span<const json::Value> conditions, std::span<const std::optional<json::Value>> cond_math,
                     float right) {
  std::size_t index = 0;
  for (const json::Value& condition : conditions)
    formula_view(fonts, formula_colour, bullet_colour, condition_tree(cond_math, index++), condition, right);
}

}  // namespace typeset
