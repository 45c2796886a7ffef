// Prefix figures: the first plotted quantity for growing prefixes of a word or sequence
// input; a plot for one text input, a map over the prefixes of two.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/series_plot.hpp"

namespace figures {
namespace {

// Re-runs the capability on growing prefixes of text inputs made only of letters and spaces, and
// plots the first chosen output, ctx.series.front(), against prefix length. With exactly one such
// input, prefix_plot samples up to 40 spread lengths and draws a dotted line with the user's full
// input marked. With two, prefix_map samples a grid of at most 10 by 10 length pairs and draws it
// as a heat map. Every re-run spends from the shared SampleBudget. The full-length point reuses
// the user's own outputs instead of running again.
struct TextInput {
  std::string name;
  std::vector<std::string> chars;  // one code point each

  // Joins the first length code points. A length beyond the text gives the whole text, and 0 gives
  // an empty string.
  std::string prefix(std::size_t length) const {
    std::string out;
    for (std::size_t i = 0; i < length && i < chars.size(); ++i) out += chars[i];
    return out;
  }
};

// Accepts spaces, ASCII letters, and alphabetic code points from U+00AA upward; any digit or
// punctuation mark rejects the whole input.
bool is_word_char(char32_t c) {
  if (c == U' ') return true;
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  return c >= 0xAA && uni::is_alphabetic(c);
}

// Returns at most limit text-type inputs, in input order, whose text has 3 to 400 code points, all
// of them word characters.
std::vector<TextInput> text_inputs(const FigureContext& ctx, std::size_t limit) {
  std::vector<TextInput> out;
  for (const auto& [name, value] : ctx.inputs) {
    if (out.size() >= limit) break;
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || info->type != "text") continue;
    const std::optional<std::string> text = scalar_text(value);
    if (!text) continue;
    TextInput t{name, {}};
    bool ok = true;
    std::size_t pos = 0;
    // Splits the text into one string per code point. It stops at the first non-word character, or
    // once 401 pieces exist, so overlong text is rejected without scanning all of it.
    while (pos < text->size() && ok && t.chars.size() <= 400) {
      const std::size_t start = pos;
      ok = is_word_char(uni::next_code_point(*text, pos));
      t.chars.push_back(text->substr(start, pos - start));
    }
    if (!ok || t.chars.size() < 3 || t.chars.size() > 400) continue;
    out.push_back(std::move(t));
  }
  return out;
}

// Uses 1-based entry numbers for list entries; entry 0 of "v" gives "v[1]".
std::string indexed_name(const OutputRef& p) {
  if (!p.entry) return p.symbol;
  return p.symbol + "[" + num::int_to_text(static_cast<std::int64_t>(*p.entry + 1)) + "]";
}

std::vector<std::string> prefix_labels(const TextInput& t, const std::vector<std::size_t>& lengths) {
  std::vector<std::string> out;
  // ellipsize_front keeps the end of each prefix, so a long row label shows its newest letters.
  for (std::size_t i : lengths) out.push_back(ellipsize_front(t.prefix(i), 6));
  return out;
}

// When sample_budget_step gives no answer, the point gets no value.
std::optional<double> run_value(SampleBudget& budget, const engine::RequestInputs& inputs, const OutputRef& p) {
  const std::optional<engine::Answer> answer = sample_budget_step(budget, inputs);
  if (!answer) return std::nullopt;
  return output_number(answer_outputs(*budget.model, budget.key, *answer), p);
}

std::optional<FigureDraft> prefix_plot(SampleBudget& budget, const FigureContext& ctx, const TextInput& t) {
  const OutputRef& p = ctx.series.front();
  const std::size_t a = t.chars.size();
  const std::optional<double> user = output_number(ctx.outputs, p);
  // Takes at most 40 lengths, fewer when the budget has fewer samples left. The full length costs
  // no run.
  const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(samples_left(budget), 40));
  PlotSeries series;
  std::vector<double> values;
  for (std::size_t i : spread_indices(a, k)) {
    std::optional<double> y;
    // spread_indices always ends with a, so the user's full input is always the last point.
    if (i == a) {
      y = user;
    } else {
      y = run_value(budget, inputs_with_value(ctx.inputs, t.name, t.prefix(i)), p);
    }
    if (y) values.push_back(*y);
    // Failed runs stay in the series as empty points at their position.
    series.points.push_back(y ? DataPoint(std::pair{static_cast<double>(i), *y}) : DataPoint());
  }
  // Needs three values and the user's own value.
  if (values.size() < 3 || !user) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Rejects a flat line: the spread must exceed 1e-12 of the largest magnitude. Values that are
  // all 5.0 give no figure.
  if (!(*hi - *lo > 1e-12 * std::max(std::fabs(*hi), std::fabs(*lo)))) return std::nullopt;
  const std::string l = entry_label(ctx.outputs, p);
  XyPlot plot;
  plot.series.push_back(std::move(series));
  plot.x_title = "Length of the prefix of " + t.name;
  plot.x_min = 1;
  plot.x_max = static_cast<double>(a);
  plot.y_title = l;
  plot.marker = std::pair{static_cast<double>(a), *user};
  plot.marker_label = "your full input";
  plot.heading = ctx.heading;
  plot.points = true;
  FigureDraft draft;
  draft.body = xy_plot(plot);
  draft.title = ellipsize(cut_at_paren(l), 50) + " for growing prefixes of " + t.name;
  draft.caption = capitalize_first(cut_at_paren(l)) + " for the first 1, 2, ... letters of " + t.name +
                  "; the last point is your full input (" + indexed_name(p) + " = " +
                  num::format_significant(*user, 4) + ").";
  return draft;
}

std::optional<FigureDraft> prefix_map(SampleBudget& budget, const FigureContext& ctx, const TextInput& t1,
                                      const TextInput& t2) {
  const OutputRef& p = ctx.series.front();
  // The grid side is the square root of the remaining budget; 50 samples left give 7, so a 7 by 7
  // grid fits. With fewer than 9 samples there is no map.
  const auto s = static_cast<std::size_t>(std::sqrt(static_cast<double>(samples_left(budget))));
  if (s < 3) return std::nullopt;
  const std::size_t m = std::min<std::size_t>(s, 10);
  const std::vector<std::size_t> rows = spread_indices(t1.chars.size(), m);
  const std::vector<std::size_t> cols = spread_indices(t2.chars.size(), m);
  // Cells start as NaN so that failed runs stay empty in the heat map.
  std::vector<std::vector<double>> grid(rows.size(), std::vector<double>(cols.size(), NAN));
  std::size_t finite = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < cols.size(); ++c) {
      std::optional<double> v;
      // Both lists of lengths end at full length, so the bottom-right cell reuses the user's
      // outputs.
      if (rows[r] == t1.chars.size() && cols[c] == t2.chars.size()) {
        v = output_number(ctx.outputs, p);
      } else {
        engine::RequestInputs inputs = inputs_with_value(ctx.inputs, t1.name, t1.prefix(rows[r]));
        // t1's prefix is set first and t2's prefix is then set into that result, so both
        // replacements hold.
        inputs = inputs_with_value(inputs, t2.name, t2.prefix(cols[c]));
        v = run_value(budget, inputs, p);
      }
      if (v) {
        grid[r][c] = *v;
        ++finite;
      }
    }
  }
  // At least four cells must have values.
  if (finite < 4) return std::nullopt;
  const std::string l = entry_label(ctx.outputs, p);
  FigureDraft draft;
  draft.body = heat_map_cells(grid, prefix_labels(t1, rows), prefix_labels(t2, cols), ctx.heading);
  draft.title = ellipsize(cut_at_paren(l), 50) + " for the prefixes of " + t1.name + " and " + t2.name;
  draft.caption = "Each cell: " + lowercase_first(cut_at_paren(l)) + " for the first letters of " + t1.name +
                  " (row, its last letters shown) and of " + t2.name +
                  " (column); the bottom-right cell is your full input.";
  return draft;
}

}  // namespace

// Picks up to k lengths from 1 to a, spread evenly and always ending at a. When k >= a it takes
// every length, and when k < 2 it takes only a. For example, a = 10 and k = 4 give j*9/3 + 1 = 1,
// 4, 7, 10. The back() check skips a repeated length.
std::vector<std::size_t> spread_indices(std::size_t a, std::size_t k) {
  std::vector<std::size_t> out;
  if (k >= a) {
    for (std::size_t i = 1; i <= a; ++i) out.push_back(i);
  } else if (k >= 2) {
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t v = j * (a - 1) / (k - 1) + 1;
      if (out.empty() || out.back() != v) out.push_back(v);
    }
  } else {
    out.push_back(a);
  }
  return out;
}

// Needs a chosen output. Zero qualifying text inputs give no figure, and text_inputs never returns
// more than two.
std::optional<FigureDraft> prefix_figure(SampleBudget& budget, const FigureContext& ctx) {
  if (ctx.series.empty()) return std::nullopt;
  const std::vector<TextInput> texts = text_inputs(ctx, 2);
  if (texts.size() == 1) return prefix_plot(budget, ctx, texts[0]);
  if (texts.size() == 2) return prefix_map(budget, ctx, texts[0], texts[1]);
  return std::nullopt;
}

}  // namespace figures
