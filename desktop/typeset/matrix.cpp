// Matrices: cells in rows and aligned columns, centred on the maths axis, between stretched
// delimiters.
#include <algorithm>

#include "desktop/typeset/constructs.hpp"
#include "engine/base/unicode.hpp"

namespace typeset {
namespace {

// Where a cell sits in its column and how wide the gap after the column is, by the alignment
// text: one letter ("l" left, anything else centred), "rl" for pairs of right- and left-aligned
// columns, any other text centred.
struct Alignment {
  std::string_view text;
  bool one_letter() const { return uni::code_point_count(text) == 1; }
  // With "rl" even columns are right-aligned and odd ones left-aligned: a 10-wide cell in a
  // 30-wide column 0 starts at 20, in column 1 at 0.
  float offset(std::size_t column, float column_width, float cell_width) const {
    if (one_letter() && text == "l") return 0.0f;
    if (text == "rl") return column % 2 == 0 ? column_width - cell_width : 0.0f;
    return (column_width - cell_width) / 2.0f;
  }
  // With "rl" the gap after an even column is one em and after an odd column none.
  float gap_after(std::size_t column, float S) const {
    if (one_letter()) return text == "l" ? S : 0.8f * S;
    if (text == "rl") return column % 2 == 0 ? S : 0.0f;
    return 0.8f * S;
  }
};

}  // namespace

LayoutBox layout_matrix(const LayoutContext& ctx, const json::Value& rows, std::string_view opening,
                        std::string_view closing, std::string_view alignment, const LayoutSize& size) {
  const float S = size.size;
  const LayoutSize cell_size{S, size.base, false};
  std::vector<std::vector<LayoutBox>> cells;
  if (rows.is_array()) {
    for (const json::Value& row : rows.as_array()) {
      // A row that is not an array still gets an empty entry, so it keeps its height and spacing.
      std::vector<LayoutBox>& out = cells.emplace_back();
      if (!row.is_array()) continue;
      for (const json::Value& cell : row.as_array()) out.push_back(layout_formula(ctx, cell, cell_size));
    }
  }
  std::size_t columns = 0;
  // The column count is the longest row's; shorter rows simply leave their last columns empty.
  for (const auto& row : cells) columns = std::max(columns, row.size());
  std::vector<float> column_width(columns, 0.0f);
  for (const auto& row : cells)
    for (std::size_t j = 0; j < row.size(); ++j) column_width[j] = std::max(column_width[j], row[j].width);

  std::vector<float> row_ascent;
  std::vector<float> row_descent;
  float T = 0.0f;
  for (const auto& row : cells) {
    // Each row is at least 0.7 em up and 0.2 em down, so empty or low cells still take a full
    // line.
    float a = 0.7f * S;
    float b = 0.2f * S;
    for (const LayoutBox& c : row) {
      a = std::max(a, c.ascent);
      b = std::max(b, c.descent);
    }
    row_ascent.push_back(a);
    row_descent.push_back(b);
    T += a + b;
  }
  // T is the block's height: row extents plus 0.28 em between each pair of rows.
  if (!cells.empty()) T += 0.28f * S * static_cast<float>(cells.size() - 1);

  const Alignment align{alignment};
  std::vector<float> column_x(columns, 0.0f);
  float body_width = 0.0f;
  for (std::size_t j = 0; j < columns; ++j) {
    column_x[j] = body_width;
    body_width += column_width[j];
    if (j + 1 < columns) body_width += align.gap_after(j, S);
  }

  // The block is centred on the maths axis 0.3 em above the baseline: at S = 20 one row of 14 up
  // and 4 down gives T = 18, top = -15 and the row baseline at -1.
  const float top = -(0.3f * S + T / 2.0f);
  LayoutBox body;
  float y = top;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    const float baseline = y + row_ascent[r];
    for (std::size_t j = 0; j < cells[r].size(); ++j) {
      const float x = column_x[j] + align.offset(j, column_width[j], cells[r][j].width);
      append_box(body, std::move(cells[r][j]), x, baseline);
    }
    y += row_ascent[r] + row_descent[r] + 0.28f * S;
  }
  body.width = body_width;
  // The box covers the whole centred block even where cells reach less far.
  body.ascent = std::max(body.ascent, 0.3f * S + T / 2.0f);
  body.descent = std::max(body.descent, T / 2.0f - 0.3f * S);
  if (opening.empty() && closing.empty()) return body;

  // Delimiters reach 0.06 em beyond the body at both ends.
  const float A = body.ascent + 0.06f * S;
  const float D = body.descent + 0.06f * S;
  LayoutBox box;
  float x = 0.0f;
  if (!opening.empty()) {
    LayoutBox open = tall_delimiter(ctx.fonts, ctx.colour, opening, A, D, S);
    const float w = open.width;
    append_box(box, std::move(open), x, 0.0f);
    x += w;
  }
  // Padding of 0.18 em goes on both sides whether one or both delimiters are drawn.
  x += 0.18f * S;
  const float w = body.width;
  append_box(box, std::move(body), x, 0.0f);
  x += w + 0.18f * S;
  if (!closing.empty()) {
    LayoutBox close = tall_delimiter(ctx.fonts, ctx.colour, closing, A, D, S);
    const float cw = close.width;
    append_box(box, std::move(close), x, 0.0f);
    x += cw;
  }
  box.width = x;
  return box;
}

}  // namespace typeset
