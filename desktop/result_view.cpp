/*
 * Draws what a compute returns, with Dear ImGui. result_header picks a heading from the outcome
 * code. For a solved result it then lays each answer row in a filled inset frame, followed by the
 * equation, the assumptions and the timing. Each row's value line is a set of coloured runs in
 * different fonts that wrap as one text; hovering it shows the exact value, and a Copy button puts
 * the full digits on the clipboard. figures_block lays the figure textures out in rows of one or
 * two cards. The text helpers depend only on their arguments.
 */
#include "desktop/result_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "desktop/text.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {
namespace {

constexpr std::size_t kShownLimit = 1500;

// The answer line: symbol, " = ", value and unit in their own fonts, wrapping as one text.
void value_line(const OutputRow& row, const Palette& palette, float wrap) {
  // One piece of the value line, drawn in its own font and colour.
  struct Run {
    std::string text;
    ImFont* font;
    Rgba color;
  };
  std::vector<Run> runs = {
      {row.symbol, desktop::font(Family::Monospace, 17.0f), palette.accent},
      {" = ", desktop::font(Family::Monospace, 17.0f), palette.muted},
      {shown_text(row.shown), desktop::font(Family::Bold, 19.0f), palette.text},
  };
  if (!row.unit.empty()) runs.push_back({cat(" ", row.unit), desktop::font(Family::Proportional, 16.0f), palette.text});
  // The wrap edge is measured from where this line starts. The clamp keeps a zero or negative
  // `wrap` (a narrow region minus 60) from putting the edge left of the start.
  const float start_x = ImGui::GetCursorPosX();
  const float right = start_x + std::max(wrap, 1.0f);
  ImGui::BeginGroup();
  bool first = true;
  for (const Run& run : runs) {
    // Each run goes on the current line while it fits, else on the next one, wrapping inside.
    if (!first) {
      // Zero spacing joins this run to the previous one. If its whole unwrapped width would cross
      // `right`, it starts on a new line instead: with the cursor at 300 and `right` at 400, a run
      // 150 wide moves down. A run wider than a full line still wraps inside itself through the
      // wrap position.
      ImGui::SameLine(0.0f, 0.0f);
      const float width = run.font->CalcTextSizeA(run.font->FontSize, FLT_MAX, 0.0f, run.text.c_str()).x;
      if (ImGui::GetCursorPosX() + width > right) ImGui::NewLine();
    }
    first = false;
    ImGui::PushFont(run.font);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(run.color));
    ImGui::PushTextWrapPos(right);
    ImGui::TextUnformatted(run.text.c_str(), run.text.c_str() + run.text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }
  ImGui::EndGroup();
}

void copy_digits_button(const OutputRow& row) {
  ImGui::PushFont(font(TextStyle::Small));
  const bool clicked = ImGui::SmallButton("Copy");
  ImGui::PopFont();
  // Called after the button so that it refers to the Copy button just drawn.
  remember_item(cat("Copy:", row.symbol));
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy every digit");
  // The clipboard gets the exact digits with the unit, not the shown text, which may be cut.
  if (clicked) ImGui::SetClipboardText(clipboard_text(row).c_str());
}

void result_rows(const OutputRow& row, const Palette& palette) {
  // The row's address scopes the IDs, so every row's "Copy" button is distinct within one frame.
  ImGui::PushID(&row);
  // Leaves 60 points for the Copy button, which follows on the same line.
  value_line(row, palette, region_width() - 60.0f);
  // The last item is the group closed in value_line, so hovering anywhere on the value shows the
  // exact text, wrapped at 40 font sizes.
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
    ImGui::TextUnformatted(row.exact.c_str(), row.exact.c_str() + row.exact.size());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  ImGui::SameLine();
  copy_digits_button(row);
  if (!row.meaning.empty()) styled_text(row.meaning, TextStyle::Small, palette.muted);
  ImGui::PopID();
}

// A frame filled with `inset`, radius 8, margins 12 by 8, no stroke.
void inset_frame(const OutputRow& row, const Palette& palette) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = region_width();
  // The content goes into channel 1 first, and the background is added afterwards in channel 0,
  // which the merge puts underneath. The rectangle's height is only known once the rows are laid
  // out.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(start.x + 12.0f, start.y + 8.0f));
  ImGui::BeginGroup();
  ImGui::PushItemWidth(width - 24.0f);
  // A zero-height item of the full inner width makes the group as wide as the frame even when the
  // rows are narrow.
  ImGui::Dummy(ImVec2(std::max(width - 24.0f, 1.0f), 0.0f));
  result_rows(row, palette);
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  // After EndGroup the item rectangle is the whole group, so this is the content's bottom plus the
  // 8-point lower margin.
  const float bottom = ImGui::GetItemRectMax().y + 8.0f;
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(start, ImVec2(start.x + width, bottom), to_imu32(palette.inset), 8.0f);
  dl->ChannelsMerge();
  // The cursor goes back to the frame's top, and one dummy covers the whole frame so layout
  // continues below it. Content 40 high gives a dummy 56 high (8 + 40 + 8).
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, bottom - start.y));
}

void figure_view(const FigureTexture& figure, const Palette& palette) {
  styled_text(figure.raster.title, Family::Bold, 15.0f);
  // No texture, no image or zero width all show the message, which also keeps `pw` from being zero
  // below.
  if (figure.texture == 0 || !figure.raster.image || figure.raster.image->width == 0) {
    styled_text("This figure could not be drawn.", TextStyle::Body, palette.bad);
  } else {
    const float pw = static_cast<float>(figure.raster.image->width);
    const float ph = static_cast<float>(figure.raster.image->height);
    // The image is shown at no more than 0.8 of its pixel width, and narrower to fit the region,
    // with the height keeping the aspect ratio. A 1000×600 image in a 700-wide region gives w =
    // 700 and h = 420.
    const float w = std::min(region_width(), 0.8f * pw);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(figure.texture)), ImVec2(w, w * ph / pw));
  }
  if (!figure.raster.caption.empty()) styled_text(figure.raster.caption, TextStyle::Small, palette.muted);
}

void figure_row(std::span<const FigureTexture> figures, int columns, const Palette& palette) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Each card's width is the region less the gaps between columns, shared equally: a 1000 region,
  // a gap of 8 and 2 columns give 496 each.
  const float width = (region_width() - gap * static_cast<float>(columns - 1)) /
                      static_cast<float>(columns);
  bool first = true;
  for (const FigureTexture& f : figures) {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::BeginGroup();
    begin_card(palette, std::max(width, 1.0f));
    figure_view(f, palette);
    end_card();
    ImGui::EndGroup();
  }
}

}  // namespace

std::string_view outcome_heading(std::string_view outcome) {
  struct Label {
    std::string_view outcome, heading;
  };
  // The outcome code is looked up in this table; any code not in it, including an empty one, gets
  // "Not computed".
  static constexpr Label kLabels[] = {
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
  };
  for (const Label& l : kLabels) {
    if (l.outcome == outcome) return l.heading;
  }
  return "Not computed";
}

std::string elapsed_text(double ms) {
  // The decimals shrink as the time grows: 0.5 ms shows two, 12 ms one and 250 ms none.
  if (ms < 1.0) return cat(fixed(ms, 2), " ms");
  if (ms < 100.0) return cat(fixed(ms, 1), " ms");
  return cat(fixed(ms, 0), " ms");
}

std::string shown_text(std::string_view shown) {
  // The limit counts code points, and the cut is made at that code point's byte offset, so "…"
  // follows character 1,500.
  if (uni::code_point_count(shown) <= kShownLimit) return std::string(shown);
  return cat(shown.substr(0, uni::byte_offset_of(shown, kShownLimit)), " \u2026");
}

std::string clipboard_text(const OutputRow& row) {
  return row.unit.empty() ? row.exact : cat(row.exact, " ", row.unit);
}

int figure_columns(float width) { return width >= 900.0f ? 2 : 1; }

void result_header(const ComputeResult& result, const Palette& palette) {
  styled_text(outcome_heading(result.outcome), Family::Bold, 17.0f, result.solved ? palette.good : palette.bad);
  // An unsolved result shows only its message, with no rows, equation or timing.
  if (!result.solved) {
    styled_text(result.message, TextStyle::Body);
    return;
  }
  for (const OutputRow& row : result.rows) {
    inset_frame(row, palette);
    space(2.0f);
  }
  if (!result.equation.empty()) styled_text(result.equation, TextStyle::Small, palette.muted);
  if (!result.assumptions.empty()) {
    std::string joined;
    // The assumptions are joined with "; ", so ["a", "b"] becomes "a; b".
    for (const std::string& a : result.assumptions) joined += joined.empty() ? a : cat("; ", a);
    styled_text(cat("Assumes: ", joined), TextStyle::Small, palette.muted);
  }
  styled_text(cat("Computed in ", elapsed_text(result.ms), " on this computer."), TextStyle::Small, palette.muted);
}

void explanation_view(std::string_view explanation) {
  styled_text("What this means", Family::Bold, 17.0f);
  styled_text(explanation, TextStyle::Body);
}

void figures_block(const CapabilityPage& page, const Palette& palette) {
  if (!page.textures.empty()) {
    bold_label(palette.muted, "Figures for these inputs");
    const int columns = figure_columns(region_width());
    std::span<const FigureTexture> all(page.textures);
    // The figures are walked in steps of `columns`: 3 figures in 2 columns make rows of 2 and 1.
    // The last, shorter row still divides by the full column count, so a lone card keeps the same
    // width as the others.
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(columns)) {
      figure_row(all.subspan(i, std::min<std::size_t>(static_cast<std::size_t>(columns), all.size() - i)), columns,
                 palette);
      space(8.0f);
    }
  } else if (page.result && page.result->solved && !page.busy) {
    styled_text("No figure is drawn for these inputs.", TextStyle::Small, palette.muted);
  }
}

}  // namespace desktop
