// Two-input map: a yes/no or short-text answer over a grid of combinations of two inputs
// around the user's values, one run per cell, the user's combination ringed.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// One answered grid cell: column indexes xs, row indexes ys, and label indexes the labels list in
// order of first appearance.
struct MapCell {
  std::size_t column = 0;
  std::size_t row = 0;
  std::size_t label = 0;  // position among the distinct labels
};

// Axis built from the first and last grid values only, passed through widened_range.
Axis grid_axis(const std::vector<double>& v, bool horizontal) {
  const auto [lo, hi] = widened_range(v.front(), v.back());
  return horizontal ? horizontal_axis(lo, hi) : vertical_axis(lo, hi);
}

// The extent of grid position k along values v.
std::pair<double, double> cell_extent(const std::vector<double>& v, std::size_t k) {
  // Cell edges sit halfway between neighbouring values, and the outer cells reach half a gap
  // beyond their value: for v = {1, 2, 4}, k = 0 gives [0.5, 1.5], k = 1 gives [1.5, 3] and k = 2
  // gives [3, 5].
  const std::size_t n = v.size();
  // A single value gives a zero-width extent, which the drawing loop then skips.
  if (n == 1) return {v[0], v[0]};
  const double lower = k == 0 ? v[0] - (v[1] - v[0]) / 2 : (v[k - 1] + v[k]) / 2;
  const double upper = k + 1 == n ? v[k] + (v[k] - v[k - 1]) / 2 : (v[k] + v[k + 1]) / 2;
  return {lower, upper};
}

}  // namespace

std::optional<FigureDraft> map2d_figure(SampleBudget& budget, const FigureContext& ctx, const SweepCandidate& c1,
                                        const SweepCandidate& c2) {
  const std::uint64_t left = samples_left(budget);
  // The grid side is the square root of the runs allowed, capped at 121 runs. With 100 samples
  // left, max(60, 25) = 60 and sqrt 60 gives 7, a 7 x 7 grid. With 20 left, max(12, 20) = 20 gives
  // 4, and there is no figure.
  const std::uint64_t g = std::max(static_cast<std::uint64_t>(0.6 * static_cast<double>(left)), std::min<std::uint64_t>(left, 25));
  const auto j_count = static_cast<std::size_t>(std::sqrt(static_cast<double>(std::min<std::uint64_t>(g, 121))));
  if (j_count < 5) return std::nullopt;
  const std::vector<double> xs = even_subsample(input_sample_values(c1, j_count - 1), j_count);
  const std::vector<double> ys = even_subsample(input_sample_values(c2, j_count - 1), j_count);

  std::vector<std::string> labels;
  std::vector<MapCell> cells;
  for (std::size_t i = 0; i < ys.size(); ++i) {
    for (std::size_t j = 0; j < xs.size(); ++j) {
      // Each cell costs one run through the budget with only the two swept inputs changed; cells
      // with no answer or no short-text label stay blank.
      const std::optional<engine::Answer> answer =
          sample_budget_step(budget, inputs_with_sample(inputs_with_sample(ctx.inputs, c1, xs[j]), c2, ys[i]));
      if (!answer || !c1.label_output) continue;
      const std::optional<std::string> l =
          output_short_text(answer_outputs(*budget.model, budget.key, *answer), c1.label_output);
      if (!l) continue;
      auto it = std::find(labels.begin(), labels.end(), *l);
      if (it == labels.end()) {
        // A fifth distinct label drops the whole figure, so the legend never holds more than four
        // entries.
        if (labels.size() >= 4) return std::nullopt;
        labels.push_back(*l);
        it = labels.end() - 1;
      }
      cells.push_back(MapCell{j, i, static_cast<std::size_t>(it - labels.begin())});
    }
  }
  // At least two distinct labels and eight answered cells are needed for a map.
  if (labels.size() < 2 || cells.size() < 8) return std::nullopt;

  const Axis x = grid_axis(xs, true);
  const Axis y = grid_axis(ys, false);
  FigureDraft draft;
  std::string& body = draft.body;
  for (const MapCell& cell : cells) {
    const auto [x0, x1] = cell_extent(xs, cell.column);
    const auto [y0, y1] = cell_extent(ys, cell.row);
    // Cell edges are clamped to the plot area, and the upper value y1 is taken as the top edge.
    // Cells left with no width or height, NaN included, are dropped.
    const double l = std::max(axis_position(x, x0), kPlotLeft);
    const double r = std::min(axis_position(x, x1), kPlotRight);
    const double t = std::max(axis_position(y, y1), kPlotTop);
    const double b = std::min(axis_position(y, y0), kPlotBottom);
    if (!(r > l) || !(b > t)) continue;
    Tag(body, "rect").attr("class", family_class("ovp-b", cell.label)).one("x", l).one("y", t).one("width", r - l).one(
        "height", b - t).end();
  }
  plot_frame(body, x, y, input_label(c1), input_label(c2), ctx.heading);
  // The user's own combination gets two concentric circles, drawn only when both positions are
  // finite.
  const double px = axis_position(x, c1.value);
  const double py = axis_position(y, c2.value);
  if (std::isfinite(px) && std::isfinite(py)) {
    Tag(body, "circle").attr("class", "ovp-k").one("cx", px).one("cy", py).attr("r", "8").end();
    Tag(body, "circle").attr("class", "ovp-m").one("cx", px).one("cy", py).attr("r", "4").end();
  }
  std::vector<LegendEntry> entries;
  for (std::size_t k = 0; k < labels.size(); ++k) entries.push_back({labels[k], family_class("ovp-b", k)});
  legend(body, entries);

  // Title and caption use the meaning of the label output; the caption also quotes the user's own
  // label from ctx.outputs.
  const std::string meaning = output_meaning(ctx.outputs, c1.label_output.value_or(""));
  draft.title = ellipsize(capitalize_first(meaning), 50) + " over " + entry_ref_name(c1) + " and " + entry_ref_name(c2);
  draft.caption = capitalize_first(meaning) + " for " + num::int_to_text(static_cast<std::int64_t>(cells.size())) + " " +
                  num::int_to_text(static_cast<std::int64_t>(xs.size())) + " x " +
                  num::int_to_text(static_cast<std::int64_t>(ys.size())) + " combinations of " + entry_ref_name(c1) +
                  " and " + entry_ref_name(c2) +
                  " around your inputs (the other inputs as entered); the ring marks your inputs, which give " +
                  output_short_text(ctx.outputs, c1.label_output).value_or("") + ". Blank cells admit no answer.";
  return draft;
}

}  // namespace figures
