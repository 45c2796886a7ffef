// Complex roots: complex-valued outputs as points of the complex plane, and each root's
// trace while the first sweep candidate runs over its range.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

constexpr std::size_t kMaxRoots = 4;

struct UserPoint {
  std::string symbol;
  double re = 0;
  double im = 0;
};

std::optional<std::pair<double, double>> root_value(const std::vector<OutputEntry>& outputs, const std::string& symbol) {
  for (const OutputEntry& e : outputs) {
    if (e.symbol == symbol) return complex_value(e.value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FigureDraft> complex_roots_figure(SampleBudget& budget, const FigureContext& ctx,
                                                const SweepCandidate* candidate) {
  std::vector<std::string> roots;
  bool unit_circle = false;
  // A root is an output whose value is an object with both "re" and "im", four at most. "radius"
  // in any output's meaning, or an output named "radius", turns on the unit circle.
  for (const OutputEntry& e : ctx.outputs) {
    if (e.meaning.find("radius") != std::string::npos || e.symbol == "radius") unit_circle = true;
    if (roots.size() < kMaxRoots && e.value.is_object() && e.value.as_object().find("re") != nullptr &&
        e.value.as_object().find("im") != nullptr) {
      roots.push_back(e.symbol);
    }
  }
  if (roots.empty()) return std::nullopt;
  std::vector<UserPoint> user;
  for (const std::string& r : roots) {
    if (const auto v = root_value(ctx.outputs, r)) user.push_back(UserPoint{r, v->first, v->second});
  }

  // Traces: per sample, the swept value and each root's point.
  std::vector<std::pair<double, std::vector<DataPoint>>> samples;
  if (candidate != nullptr) {
    const std::uint64_t left = samples_left(budget);
    // Takes max(min(left, 9), 0.3 × left, 2), capped at 31. left = 100 gives 30; left = 1 gives 2.
    const std::uint64_t m = std::min<std::uint64_t>(
        std::max({std::min<std::uint64_t>(left, 9), static_cast<std::uint64_t>(0.3 * static_cast<double>(left)),
                  std::uint64_t{2}}),
        31);
    const std::vector<double> values = input_sample_values(*candidate, static_cast<std::size_t>(m));
    for (std::size_t i : bisection_order(values.size())) {
      // Stops as soon as the budget closes; samples whose run fails are skipped.
      if (!budget.open()) break;
      const std::optional<engine::Answer> answer =
          sample_budget_step(budget, inputs_with_sample(ctx.inputs, *candidate, values[i]));
      if (!answer) continue;
      const std::vector<OutputEntry> outputs = answer_outputs(*budget.model, budget.key, *answer);
      std::vector<DataPoint> points;
      for (const std::string& r : roots) points.push_back(root_value(outputs, r));
      samples.emplace_back(values[i], std::move(points));
    }
    // Sorted by swept value so each trace runs in input order; stable_sort keeps ties in the order
    // they were visited.
    std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // The origin is always inside the axes. The unit circle adds (−1, −1) and (1, 1) so the whole
  // circle fits.
  std::vector<double> xs{0};
  std::vector<double> ys{0};
  for (std::size_t k = 0; k < roots.size(); ++k) {
    for (const auto& s : samples) {
      if (s.second[k]) {
        xs.push_back(s.second[k]->first);
        ys.push_back(s.second[k]->second);
      }
    }
  }
  for (const UserPoint& p : user) {
    xs.push_back(p.re);
    ys.push_back(p.im);
  }
  if (unit_circle) {
    for (double v : {-1.0, 1.0}) {
      xs.push_back(v);
      ys.push_back(v);
    }
  }
  // Equal scale keeps the circle round, which lets its radius be measured on the x axis alone.
  const auto [x, y] = equal_scale_axes(xs, ys);

  FigureDraft draft;
  std::string& body = draft.body;
  plot_frame(body, x, y, "Real part", "Imaginary part", ctx.heading);
  // Traces and the circle are clipped to the plot rectangle. Markers and labels come after the
  // closing group, so they are not clipped.
  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
          "<g clip-path=\"url(#CLIPID)\">";
  if (unit_circle) {
    const double ox = axis_position(x, 0);
    const double oy = axis_position(y, 0);
    // The radius in pixels is the x position of 1 minus the x position of 0.
    const double r = axis_position(x, 1) - ox;
    if (std::isfinite(ox) && std::isfinite(oy) && std::isfinite(r)) {
      Tag(body, "circle").attr("class", "ovp-c4").attr("stroke-dasharray", "5 4").one("cx", ox).one("cy", oy).one("r", r).end();
    }
  }
  for (std::size_t k = 0; k < roots.size(); ++k) {
    std::vector<DataPoint> trace;
    for (const auto& s : samples) trace.push_back(s.second[k]);
    const std::string d = path_data(trace, x, y);
    if (!d.empty()) Tag(body, "path").attr("class", family_class("ovp-c", k)).attr("d", d).end();
  }
  body += "</g>";
  std::string items;
  for (std::size_t i = 0; i < user.size(); ++i) {
    const double px = axis_position(x, user[i].re);
    const double py = axis_position(y, user[i].im);
    const std::string label = user[i].symbol + " = " + complex_text(user[i].re, user[i].im);
    items += (i ? ", " : "") + label;
    // A point with no finite position is still named in the caption but is not drawn.
    if (!std::isfinite(px) || !std::isfinite(py)) continue;
    Tag(body, "circle").attr("class", "ovp-m").one("cx", px).one("cy", py).attr("r", "6").end();
    // Each label is shifted 16 pixels lower per index, so the labels of nearby roots do not
    // overlap.
    Tag(body, "text").attr("class", "ovp-mt").one("x", px + 9).one("y", py - 8 + 16 * static_cast<double>(i)).text(label);
  }
  draft.title = candidate != nullptr ? "The roots in the complex plane as " + entry_ref_name(*candidate) + " varies"
                                     : "The roots in the complex plane";
  draft.caption = "Your inputs give " + items + ".";
  if (candidate != nullptr) {
    const auto [lo, hi] = sweep_range(*candidate);
    draft.caption += " The lines trace each root as " + entry_ref_name(*candidate) + " runs from " +
                     num::format_significant(lo, 4) + " to " + num::format_significant(hi, 4) +
                     " (the other inputs as entered).";
  }
  if (unit_circle) draft.caption += " Dashed: the unit circle.";
  return draft;
}

}  // namespace figures
