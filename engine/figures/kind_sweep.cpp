// The sweep: the capability re-run while one input runs over its range, every other input as
// the user entered it; the chosen outputs plotted against it, the user's own point marked,
// the plot shaded by a yes/no or short-text output when that changes.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/series_plot.hpp"

namespace figures {
namespace {

// Re-runs the capability with one input, the SweepCandidate, set to a series of values while the
// others stay as entered, and collects each run's chosen numeric outputs and optional short-text
// label in a Sweeper. For unit-step candidates it walks outward one unit at a time from the user's
// value. For others it makes a pass over sampled values and then, for continuous inputs, a zoom
// pass over the part of the range that gave answers. A run the budget interrupts is recorded as
// slow; a failed run becomes an empty point. sweep_figure then drops flat or sparse results and
// builds the series, the shading by label, the user's marker and a caption that counts gaps.
struct SweepPoint {
  std::vector<std::optional<double>> values;
  double x = 0;
  std::optional<std::string> label;

  // A point counts as data if it has a label or at least one numeric value; a failed run has
  // neither.
  bool has_data() const {
    return label || std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
  }
};

std::string fs4(double x) { return num::format_significant(x, 4); }

// Shares the budget, context and candidate. points collects every sampled x, with or without data.
// slow holds the xs whose runs the budget interrupted, so later passes skip them.
struct Sweeper {
  SampleBudget& budget;
  const FigureContext& ctx;
  const SweepCandidate& c;
  std::vector<SweepPoint> points;
  std::vector<double> slow;

  SweepPoint read_point(const std::vector<OutputEntry>& outputs, double x) const {
    SweepPoint p;
    p.x = x;
    // Keeps one value per chosen output in c.series order, so values[k] lines up with c.series[k]
    // in sweep_figure.
    for (const OutputRef& r : c.series) p.values.push_back(output_number(outputs, r));
    if (c.label_output) p.label = output_short_text(outputs, *c.label_output);
    return p;
  }

  void run_at(double x) {
    const std::optional<engine::Answer> answer = sample_budget_step(budget, inputs_with_sample(ctx.inputs, c, x));
    // An interrupted run goes to slow and gets no point, so the caption can report it apart from
    // inputs that have no answer.
    if (!answer) {
      if (budget.interrupted) {
        slow.push_back(x);
        return;
      }
      SweepPoint empty;
      empty.x = x;
      // All values start empty but sized to the outputs, so values[k] stays in range later.
      empty.values.resize(c.series.size());
      points.push_back(std::move(empty));
      return;
    }
    points.push_back(read_point(answer_outputs(*budget.model, budget.key, *answer), x));
  }

  // Costs no run: it reads the outputs already computed for c.value.
  void user_point() { points.push_back(read_point(ctx.outputs, c.value)); }

  void sort_points() {
    // Sorting is stable, so points at equal x keep their insertion order.
    std::stable_sort(points.begin(), points.end(), [](const SweepPoint& a, const SweepPoint& b) { return a.x < b.x; });
  }

  std::size_t with_data() const {
    return static_cast<std::size_t>(std::count_if(points.begin(), points.end(), [](const SweepPoint& p) { return p.has_data(); }));
  }

  void unit_steps(std::size_t n) {
    user_point();
    // Allows at most four times n runs, with n raised to at least 24; n = 10 allows 96. It stops
    // sooner once more than 15 points hold data or the budget closes.
    const std::size_t most = 4 * std::max<std::size_t>(n, 24);
    std::size_t runs = 0;
    for (int k = 1; k <= 400; ++k) {
      // Alternates below and above the user's value at distance k; value 5 tries 4, 6, 3, 7 and so
      // on. Values outside the minimum or maximum are skipped and not counted as runs.
      for (const double x : {c.value - k, c.value + k}) {
        if (runs >= most || with_data() > 15 || !budget.open()) return;
        if ((c.minimum && *c.minimum > x) || (c.maximum && *c.maximum < x)) continue;
        run_at(x);
        ++runs;
      }
    }
  }

  void pass(const std::vector<double>& values) {
    // Values within a relative 1e-12 of the user's value count as the user's point. The 1e-300
    // floor keeps the tolerance above zero when the value is 0.
    const double tolerance = std::max(std::fabs(c.value), 1e-300) * 1e-12;
    // Visits values in the order bisection_order gives. xs already sampled or marked slow are
    // skipped, so overlapping passes never repeat a run.
    for (std::size_t i : bisection_order(values.size())) {
      const double x = values[i];
      if (std::any_of(points.begin(), points.end(), [&](const SweepPoint& p) { return p.x == x; })) continue;
      if (std::find(slow.begin(), slow.end(), x) != slow.end()) continue;
      if (std::fabs(x - c.value) <= tolerance) {
        user_point();
      } else if (budget.open()) {
        run_at(x);
      }
    }
    // Sorted after every pass because zoom finds neighbours by index.
    sort_points();
  }

  void zoom() {
    std::vector<std::size_t> data;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].has_data()) data.push_back(i);
    }
    // Zooms only when fewer than half the points have data and at least 8 samples remain; 3 of 10
    // points with data qualifies.
    if (data.empty() || 2 * data.size() >= points.size() || samples_left(budget) < 8) return;
    // The window reaches one point beyond the first and last data points, where answers stop, or
    // to the ends of the list.
    const double lo = points[data.front() == 0 ? 0 : data.front() - 1].x;
    const double hi = points[data.back() + 1 == points.size() ? data.back() : data.back() + 1].x;
    const std::uint64_t left = samples_left(budget);
    // m is half the remaining budget, at least min(left, 8) and at most 25; 30 left gives 15. The
    // loop samples the m - 1 interior points of lo..hi, so m = 4 gives lo plus 1/4, 2/4 and 3/4 of
    // the span.
    const std::uint64_t m = std::min<std::uint64_t>(
        std::max<std::uint64_t>(static_cast<std::uint64_t>(0.5 * static_cast<double>(left)), std::min<std::uint64_t>(left, 8)), 25);
    std::vector<double> values;
    for (std::uint64_t i = 1; i + 1 <= m && m >= 2; ++i) {
      values.push_back(lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(m));
    }
    pass(values);
  }
};

// Uses 1-based entry numbers; entry 2 of "p" gives "p[3]".
std::string series_label(const OutputRef& r) {
  if (!r.entry) return r.symbol;
  return r.symbol + "[" + num::int_to_text(static_cast<std::int64_t>(*r.entry + 1)) + "]";
}

// Uses the unit of the first output with that symbol. A unit of "1" and a missing output both give
// an empty string.
std::string unit_of_output(const FigureContext& ctx, const OutputRef& r) {
  for (const OutputEntry& e : ctx.outputs) {
    if (e.symbol == r.symbol) return e.unit == "1" ? "" : e.unit;
  }
  return "";
}

}  // namespace

// Returns no figure when there is nothing to plot, too few data points, or flat values with no
// usable shading.
std::optional<FigureDraft> sweep_figure(SampleBudget& budget, const FigureContext& ctx, const SweepCandidate& c,
                                        std::size_t n) {
  if (c.series.empty() && !c.label_output) return std::nullopt;
  Sweeper s{budget, ctx, c, {}, {}};
  if (c.unit_step) {
    s.unit_steps(n);
    s.sort_points();
  } else {
    s.pass(input_sample_values(c, std::max<std::size_t>(n, 3)));
    // Zooms only for continuous inputs: no step, not integer and no preset values.
    if (!c.step && !c.integer && !c.preset_values) s.zoom();
  }

  std::vector<const SweepPoint*> data;
  for (const SweepPoint& p : s.points) {
    if (p.has_data()) data.push_back(&p);
  }
  // Discrete inputs can be plotted with two data points; continuous ones need three.
  const std::size_t needed = (c.integer || c.step) ? 2 : 3;
  if (data.size() < needed) return std::nullopt;

  double ymin = INFINITY;
  double ymax = -INFINITY;
  bool any_y = false;
  std::vector<std::string> labels;
  for (const SweepPoint* p : data) {
    for (const auto& v : p->values) {
      if (!v) continue;
      any_y = true;
      ymin = std::min(ymin, *v);
      ymax = std::max(ymax, *v);
    }
    if (p->label && std::find(labels.begin(), labels.end(), *p->label) == labels.end()) labels.push_back(*p->label);
  }
  // The plot is flat when no output value exists or when the spread is within 1e-12 of the largest
  // magnitude; all values 2.0 give a spread of 0.
  const bool flat = !any_y || std::max(std::fabs(ymin), std::fabs(ymax)) * 1e-12 >= ymax - ymin;
  // Shading needs 2 to 4 distinct labels. A flat plot is still drawn when it is shaded, just
  // without lines.
  const bool shaded = labels.size() >= 2 && labels.size() <= 4;
  if (flat && !shaded) return std::nullopt;

  const double xk0 = data.front()->x;
  const double xk1 = data.back()->x;
  const double v = c.value;
  // The x span covers the data and the user's value, unless that value is NaN. Empty points inside
  // the span are kept so that gaps can be counted.
  const double x0 = std::isnan(v) ? xk0 : std::min(xk0, v);
  const double x1 = std::isnan(v) ? xk1 : std::max(xk1, v);
  std::vector<const SweepPoint*> range;
  for (const SweepPoint& p : s.points) {
    if (p.x >= x0 && p.x <= x1) range.push_back(&p);
  }

  XyPlot plot;
  if (!flat) {
    for (std::size_t k = 0; k < c.series.size(); ++k) {
      PlotSeries series;
      series.label = series_label(c.series[k]);
      std::size_t present = 0;
      for (const SweepPoint* p : range) {
        const std::optional<double>& y = p->values[k];
        if (y) ++present;
        series.points.push_back(y ? DataPoint(std::pair{p->x, *y}) : DataPoint());
      }
      // Series with fewer than two values in range are left off.
      if (present >= 2) plot.series.push_back(std::move(series));
    }
  }
  if (shaded) {
    for (const SweepPoint* p : range) plot.shading.push_back(ShadePoint{p->x, p->label});
  }

  const std::string unit_part = (!c.unit.empty() && c.unit != "1") ? " " + c.unit : "";
  plot.x_title = input_label(c);
  if (!c.series.empty() && !plot.series.empty()) {
    // One series, or one left after filtering, uses its label when it is at most 34 code points,
    // else its symbol and unit. Several series use "Value" with the first output's unit, and no
    // unit when that output is a list entry.
    if (c.series.size() == 1 || plot.series.size() == 1) {
      const std::string l = entry_label(ctx.outputs, c.series.front());
      if (uni::code_point_count(l) <= 34) {
        plot.y_title = l;
      } else {
        const std::string u = unit_of_output(ctx, c.series.front());
        plot.y_title = series_label(c.series.front()) + (u.empty() ? "" : " (" + u + ")");
      }
    } else {
      const std::string u = c.series.front().entry ? "" : unit_of_output(ctx, c.series.front());
      plot.y_title = u.empty() ? "Value" : "Value (" + u + ")";
    }
  }
  std::optional<double> a;
  if (!c.series.empty()) a = output_number(ctx.outputs, c.series.front());
  // The user's point is marked only with a numeric first output and a plot that is not flat.
  const bool marked = !c.series.empty() && !flat && a.has_value();
  const std::string first_label = c.series.empty() ? "" : series_label(c.series.front());
  if (marked) {
    plot.marker = std::pair{v, *a};
    plot.marker_label = first_label + " = " + fs4(*a) + " at " + entry_ref_name(c) + " = " + fs4(v);
  }
  plot.x_min = x0;
  plot.x_max = x1;
  plot.heading = ctx.heading;
  // Dots are drawn only for discrete inputs.
  plot.points = c.integer || c.step.has_value();
  plot.log_x = c.log;

  std::string o;
  // The title names the first output when lines are drawn, otherwise the meaning of the label
  // output.
  if (!c.series.empty() && !flat) {
    o = entry_label(ctx.outputs, c.series.front());
  } else if (c.label_output) {
    o = output_meaning(ctx.outputs, *c.label_output);
  }
  FigureDraft draft;
  draft.title = capitalize_first(ellipsize(cut_at_paren(o), 60)) + " as " + lowercase_first(ellipsize(c.label, 50)) +
                " varies";
  std::string& cap = draft.caption;
  // The caption states the range of the data points (xk0 to xk1), not the wider span that includes
  // the user's value, and counts only points with data.
  cap = capitalize_first(cut_at_paren(o)) + " as " + entry_ref_name(c) + " runs from " + fs4(xk0) + " to " + fs4(xk1) +
        unit_part + ", every other input as you entered it (" + num::int_to_text(static_cast<std::int64_t>(data.size())) +
        " solutions).";
  // Counts empty points inside the plotted span only.
  const std::size_t without = static_cast<std::size_t>(
      std::count_if(range.begin(), range.end(), [](const SweepPoint* p) { return !p->has_data(); }));
  if (without > 0) {
    cap += " Values in this range where the inputs admit no answer (" + num::int_to_text(static_cast<std::int64_t>(without)) +
           " of " + num::int_to_text(static_cast<std::int64_t>(range.size())) + ") are left out.";
  }
  // Slow values outside the span are not mentioned.
  const auto slow = std::count_if(s.slow.begin(), s.slow.end(), [&](double x) { return x >= x0 && x <= x1; });
  if (slow > 0) {
    cap += " " + num::int_to_text(slow) + (slow == 1 ? " value that would take too long to compute here is left out."
                                                     : " values that would take too long to compute here are left out.");
  }
  if (marked) {
    cap += " Marked: your " + entry_ref_name(c) + " = " + fs4(v) + unit_part + " gives " + first_label + " = " + fs4(*a) + ".";
  }
  if (shaded) {
    std::string joined;
    for (std::size_t i = 0; i < labels.size() && i < 4; ++i) joined += (i ? ", " : "") + labels[i];
    cap += " Shaded by " + lowercase_first(output_meaning(ctx.outputs, *c.label_output)) + ": " + joined + ".";
  }
  draft.body = xy_plot(plot);
  return draft;
}

}  // namespace figures
