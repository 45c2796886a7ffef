// Choice bars: the answer with each choice of a boolean or choice input, the user's choice
// highlighted; one run per other choice.
#include <algorithm>
#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"

namespace figures {

// Uses the first boolean or choice input that qualifies. The user's choice reuses the existing
// answer, and every other choice costs one sample.
std::optional<FigureDraft> choice_bars_figure(SampleBudget& budget, const FigureContext& ctx) {
  if (ctx.series.empty()) return std::nullopt;
  const OutputRef& p = ctx.series.front();
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || (info->type != "boolean" && info->type != "choice")) continue;
    const std::size_t count = info->choices.size();
    // Takes inputs with 2 to 12 choices, and only when at least count − 1 samples remain.
    if (count < 2 || count > 12 || samples_left(budget) < count - 1) continue;
    // Matched against each choice after trimming and lowercasing. If no choice matches, every
    // choice is run and nothing is highlighted.
    const std::string user = uni::to_lower(uni::trim_white_space(scalar_text(value).value_or("")));
    std::vector<std::optional<double>> values;
    std::optional<std::size_t> highlighted;
    for (std::size_t k = 0; k < count; ++k) {
      const std::string& choice = info->choices[k];
      if (uni::to_lower(choice) == user) {
        values.push_back(output_number(ctx.outputs, p));
        highlighted = k;
        continue;
      }
      const std::optional<engine::Answer> answer = sample_budget_step(budget, inputs_with_value(ctx.inputs, name, choice));
      values.push_back(answer ? output_number(answer_outputs(*budget.model, budget.key, *answer), p) : std::nullopt);
    }
    std::vector<double> present;
    for (const auto& v : values) {
      if (v) present.push_back(*v);
    }
    // Needs at least two values and a spread above 1e-12 relative to the larger magnitude. Values
    // 5 and 5 skip to the next input.
    if (present.size() < 2) continue;
    const auto [lo, hi] = std::minmax_element(present.begin(), present.end());
    if (!(*hi - *lo > 1e-12 * std::max(std::fabs(*hi), std::fabs(*lo)))) continue;

    const std::string l = entry_label(ctx.outputs, p);
    const std::string input_name = ellipsize(info->meaning, 50);
    FigureDraft draft;
    draft.body = bar_chart_with_highlight(info->choices, {BarSeries{"", values}}, highlighted,
                                          capitalize_first(input_name), l, ctx.heading);
    draft.title = ellipsize(cut_at_paren(l), 60) + " for each choice of " + lowercase_first(input_name);
    std::string items;
    for (const std::string& item : label_value_texts(info->choices, values)) {
      if (!items.empty()) items += "; ";
      items += item;
    }
    draft.caption = capitalize_first(cut_at_paren(l)) + " for every choice of " + name +
                    ", every other input as you entered it (highlighted: your choice). " + items + ".";
    return draft;
  }
  return std::nullopt;
}

}  // namespace figures
