// Figures drawn from the user's answer alone: a map of names to numbers as bars, and number
// outputs of one unit side by side.
#include <algorithm>

#include "engine/base/num_text.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"

namespace figures {

// Walks the outputs in order and turns the first one that qualifies into a bar chart, one bar per
// member. To qualify, an output must be an object with no more than 30 members and at least
// minimum members that are finite numbers. A later output that would also qualify is never looked
// at.
std::optional<FigureDraft> answer_bars_figure(const FigureContext& ctx, std::size_t minimum) {
  for (const OutputEntry& e : ctx.outputs) {
    if (!e.value.is_object()) continue;
    const json::Object& map = e.value.as_object();
    // An object that has both "re" and "im" is read as a complex number, not as a map of names, so
    // it is skipped.
    if (map.find("re") != nullptr && map.find("im") != nullptr) continue;
    // These limits count every member, before non-numbers are dropped. A map with 31 members is
    // skipped even if only 5 of them are numbers.
    if (map.empty() || map.size() < minimum || map.size() > 30) continue;
    std::vector<std::string> keys;
    std::vector<std::optional<double>> values;
    for (const auto& [key, value] : map.members()) {
      if (const std::optional<double> x = finite_number(value)) {
        keys.push_back(key);
        values.push_back(*x);
      }
    }
    // The emptiness test still matters when minimum is 0, so a map with no finite members draws
    // nothing.
    if (keys.size() < minimum || keys.empty()) continue;
    std::vector<std::string> labels;
    std::string items;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Bar labels are cut to 10 characters, but the caption lists each full key with its value at
      // 4 significant digits.
      labels.push_back(ellipsize(keys[i], 10));
      if (i != 0) items += ", ";
      items += keys[i] + " " + num::format_significant(*values[i], 4);
    }
    // The output's label supplies the axis title, and its part before any parenthesis supplies
    // both the title and the caption.
    const std::string l = entry_label(ctx.outputs, OutputRef{e.symbol, std::nullopt});
    FigureDraft draft;
    draft.body = bar_chart(labels, {BarSeries{e.symbol, values}}, {}, "", l, ctx.heading);
    draft.title = computed_phrase(cut_at_paren(l));
    draft.caption = capitalize_first(cut_at_paren(l)) + " for your inputs: " + items + ".";
    return draft;
  }
  return std::nullopt;
}

// Groups the finite number outputs by their exact unit string and charts the largest group. The
// group must hold at least minimum outputs.
std::optional<FigureDraft> side_by_side_figure(const FigureContext& ctx, std::size_t minimum) {
  // Unit groups in order of their first output.
  std::vector<std::vector<const OutputEntry*>> groups;
  for (const OutputEntry& e : ctx.outputs) {
    if (!finite_number(e.value)) continue;
    // A group is identified by its first member's unit, so groups stay in the order their first
    // output appears.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.front()->unit == e.unit; });
    if (it == groups.end()) {
      groups.push_back({&e});
    } else {
      it->push_back(&e);
    }
  }
  if (groups.empty()) return std::nullopt;
  const std::vector<const OutputEntry*>* chosen = &groups.front();
  for (const auto& g : groups) {
    // The strict comparison lets the earliest group win a tie. With units m, s, m, s, both groups
    // have 2 members and the m group is chosen.
    if (g.size() > chosen->size()) chosen = &g;
  }
  const std::size_t n = chosen->size();
  if (n < minimum) return std::nullopt;
  std::vector<std::string> labels;
  std::vector<std::optional<double>> values;
  std::string items;
  // Only the first 12 outputs become bars and caption items, while n still counts the whole group
  // for the minimum test and the choice of wording.
  for (std::size_t i = 0; i < n && i < 12; ++i) {
    const OutputEntry& e = *(*chosen)[i];
    // Every grouped entry passed finite_number when it was grouped, so the result holds a value.
    const double x = *finite_number(e.value);
    labels.push_back(ellipsize(e.symbol, 12));
    values.push_back(x);
    if (i != 0) items += "; ";
    items += e.symbol + " (" + (e.meaning.empty() ? e.symbol : e.meaning) + ") = " + num::format_significant(x, 4);
  }
  const std::string& unit = chosen->front()->unit;
  // An empty unit or "1" gives the plain title "Value". A unit such as m gives "Value (m)".
  const std::string y_title = (unit.empty() || unit == "1") ? "Value" : "Value (" + unit + ")";
  FigureDraft draft;
  draft.body = bar_chart(labels, {BarSeries{"", values}}, {}, "", y_title, ctx.heading);
  // A group of one can only reach this point when minimum is at most 1.
  if (n == 1) {
    draft.title = computed_phrase(cut_at_paren(entry_label(ctx.outputs, OutputRef{chosen->front()->symbol, std::nullopt})));
    draft.caption = "The answer for your inputs: " + items + ".";
  } else {
    draft.title = "The computed values side by side";
    draft.caption = "Every answer of one unit for your inputs: " + items + ".";
  }
  return draft;
}

}  // namespace figures
