// Plotted values: list outputs drawn against a strictly rising list output, or by entry
// number as bars (up to 40 entries) or lines.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/series_plot.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// Collects each output that is a list of 2 to 400 finite numbers and chooses one of two drawings.
// If some list of at least four entries rises strictly and another list of the same length holds a
// non-whole value, against_x draws up to three such lists as lines with dots against it. Otherwise
// by_entry draws the first collected list, plus up to two related lists, by entry number: grouped
// bars for up to 40 entries and a dotted line beyond that. A related list has the same length,
// unit and whole-valuedness and a similar symbol. Both fill the draft's title and caption through
// the reference they are given and return the SVG body.
struct ValueSeries {
  const OutputEntry* entry;
  std::vector<double> values;
};

// True when no value has a fractional part. This keeps count-like lists off the y side of
// against_x, and it keeps whole and fractional lists out of the same by-entry chart.
bool whole_valued(const ValueSeries& s) {
  return std::all_of(s.values.begin(), s.values.end(), [](double v) { return v - std::trunc(v) == 0; });
}

// Needs at least four entries, each strictly greater than the one before. So 1, 2, 2, 3 fails, and
// a three-entry list can never be an x axis.
bool strictly_rising(const ValueSeries& s) {
  if (s.values.size() < 4) return false;
  for (std::size_t i = 1; i < s.values.size(); ++i) {
    if (!(s.values[i] > s.values[i - 1])) return false;
  }
  return true;
}

// Decodes both strings in step, so a multi-byte character counts as one shared code point. For
// example, "vel_x" and "vel_y" give 4.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0, n = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t i2 = i, j2 = j;
    if (uni::next_code_point(a, i2) != uni::next_code_point(b, j2)) break;
    i = i2;
    j = j2;
    ++n;
  }
  return n;
}

// Decodes UTF-8 into code points so that common_suffix can compare from the end by index, since
// next_code_point only moves forward.
std::u32string code_points(std::string_view s) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < s.size()) out += uni::next_code_point(s, pos);
  return out;
}

// Counts the code points shared at the end. For example, "x_max" and "y_max" give 4.
std::size_t common_suffix(std::string_view a, std::string_view b) {
  const std::u32string x = code_points(a);
  const std::u32string y = code_points(b);
  std::size_t n = 0;
  while (n < x.size() && n < y.size() && x[x.size() - 1 - n] == y[y.size() - 1 - n]) ++n;
  return n;
}

// Symbols are related if they are equal, if they share at least three leading or three trailing
// code points, or if both are under three bytes long, so short names like "a" and "b" always
// match.
bool related_symbols(std::string_view a, std::string_view b) {
  return a == b || common_prefix(a, b) >= 3 || common_suffix(a, b) >= 3 || (a.size() < 3 && b.size() < 3);
}

// The series matching the reference f, itself first, at most 3.
std::vector<const ValueSeries*> matching_series(const std::vector<ValueSeries>& all, const ValueSeries& f) {
  std::vector<const ValueSeries*> out;
  // The kind of the reference (whole or not) is computed once, and every candidate must match it.
  const bool whole = whole_valued(f);
  for (const ValueSeries& t : all) {
    // The only caller passes all.front() as f, so f is met first and passes every test itself; at
    // most two other lists join it.
    if (out.size() >= 3) break;
    if (t.values.size() != f.values.size() || t.entry->unit != f.entry->unit || whole_valued(t) != whole) continue;
    if (!related_symbols(t.entry->symbol, f.entry->symbol)) continue;
    out.push_back(&t);
  }
  return out;
}

// Builds the axes from x's range and from all y values together with 0. It draws one path per
// series, dots for up to 200 points, and, when there are at most 40 points, a guide line from the
// zero row to each dot.
std::string against_x(const FigureContext& ctx, const ValueSeries& x, const std::vector<const ValueSeries*>& ys,
                      FigureDraft& draft) {
  const std::size_t n = x.values.size();
  const auto [xmin, xmax] = std::minmax_element(x.values.begin(), x.values.end());
  double ylo = INFINITY, yhi = -INFINITY;
  for (const ValueSeries* y : ys) {
    for (double v : y->values) {
      ylo = std::min(ylo, v);
      yhi = std::max(yhi, v);
    }
  }
  const auto [xlo, xhi] = widened_range(*xmin, *xmax);
  // Including 0 keeps the guide lines' baseline in view; for example, y values 5 to 9 give a range
  // built from 0 to 9.
  const auto [lo, hi] = widened_range(std::min(ylo, 0.0), std::max(yhi, 0.0));
  const Axis h = horizontal_axis(xlo, xhi);
  const Axis v = vertical_axis(lo, hi);
  const std::string x_title = entry_label(ctx.outputs, OutputRef{x.entry->symbol, std::nullopt});
  const std::string y_title = ys.size() == 1 ? entry_label(ctx.outputs, OutputRef{ys.front()->entry->symbol, std::nullopt}) : "Value";
  std::string body;
  plot_frame(body, h, v, x_title, y_title, ctx.heading);
  // Pixel row of the value 0, found by placing 0 linearly within lo..hi; every guide line starts
  // here.
  const double y0 = 278 + (0 - lo) / (hi - lo) * (-234);
  for (std::size_t k = 0; k < ys.size(); ++k) {
    std::vector<DataPoint> points;
    // Pairs x[i] with y[i]; each y has x's length because the caller picks only lists of equal
    // size.
    for (std::size_t i = 0; i < n; ++i) points.emplace_back(std::pair{x.values[i], ys[k]->values[i]});
    Tag(body, "path").attr("class", family_class("ovp-c", k)).attr("d", path_data(points, h, v)).end();
    // The path covers all n points, but dots stop after 200. Points whose axis position is not
    // finite get no dot or guide line.
    for (std::size_t i = 0; i < n && i < 200; ++i) {
      const double px = axis_position(h, x.values[i]);
      const double py = axis_position(v, ys[k]->values[i]);
      if (!std::isfinite(px) || !std::isfinite(py)) continue;
      if (n <= 40) Tag(body, "line").attr("class", "ovp-g").one("x1", px).one("y1", y0).one("x2", px).one("y2", py).end();
      Tag(body, "circle").attr("class", family_class("ovp-d", k)).one("cx", px).one("cy", py).attr("r", "3.5").end();
    }
  }
  std::string symbols;
  // A legend appears only for two or more series; with one series, the y title already names it.
  if (ys.size() >= 2) {
    std::vector<LegendEntry> entries;
    for (std::size_t k = 0; k < ys.size(); ++k) entries.push_back({ys[k]->entry->symbol, family_class("ovp-b", k)});
    legend(body, entries);
  }
  for (std::size_t k = 0; k < ys.size(); ++k) symbols += (k ? " and " : "") + ys[k]->entry->symbol;
  // With several series the y title is "Value", so the title reads "Value against ...". Each label
  // is cut at its parenthesis and shortened to 50.
  draft.title = ellipsize(cut_at_paren(y_title), 50) + " against " + lowercase_first(ellipsize(cut_at_paren(x_title), 50));
  draft.caption = "The computed " + symbols + " plotted against " + x.entry->symbol + " (" +
                  num::int_to_text(static_cast<std::int64_t>(n)) + " points, from your inputs).";
  return body;
}

// Draws the first list and its matches by entry number, labelling entries from a string list of
// the same length when one exists.
std::string by_entry(const FigureContext& ctx, const std::vector<ValueSeries>& all, FigureDraft& draft) {
  const ValueSeries& f = all.front();
  const std::size_t n = f.values.size();
  const std::vector<const ValueSeries*> matching = matching_series(all, f);
  std::vector<std::string> categories;
  // The first output that is a list of exactly n strings supplies the category names, each
  // shortened to 10; only that one list is used.
  for (const OutputEntry& e : ctx.outputs) {
    if (!e.value.is_array() || e.value.as_array().size() != n) continue;
    const auto& items = e.value.as_array();
    if (!std::all_of(items.begin(), items.end(), [](const json::Value& v) { return v.is_string(); })) continue;
    for (const json::Value& item : items) categories.push_back(ellipsize(item.as_string(), 10));
    break;
  }
  // Without such a list, entries are numbered from 1; n = 3 gives 1, 2, 3.
  if (categories.empty()) {
    for (std::size_t i = 1; i <= n; ++i) categories.push_back(num::int_to_text(static_cast<std::int64_t>(i)));
  }
  std::string y_title;
  // A single series takes its own label as the y title. Several series share f's unit, which is
  // shown unless it is empty or "1"; unit "m" gives "Value (m)".
  if (matching.size() == 1) {
    y_title = entry_label(ctx.outputs, OutputRef{f.entry->symbol, std::nullopt});
  } else {
    const std::string& u = f.entry->unit;
    y_title = (u.empty() || u == "1") ? "Value" : "Value (" + u + ")";
  }
  std::string names;
  for (std::size_t k = 0; k < matching.size(); ++k) names += (k ? ", " : "") + matching[k]->entry->symbol;
  std::string body;
  // Up to 40 entries become grouped bars, one group per category. Longer lists are drawn as dotted
  // lines at x = 1 to n.
  if (n <= 40) {
    std::vector<BarSeries> bars;
    for (const ValueSeries* s : matching) {
      // Each value is wrapped as a present optional, so no bar is left blank.
      bars.push_back(BarSeries{s->entry->symbol, std::vector<std::optional<double>>(s->values.begin(), s->values.end())});
    }
    body = bar_chart(categories, bars, {}, "Entry", y_title, ctx.heading);
  } else {
    XyPlot plot;
    for (const ValueSeries* s : matching) {
      PlotSeries series{s->entry->symbol, {}};
      for (std::size_t i = 0; i < n; ++i) series.points.emplace_back(std::pair{static_cast<double>(i + 1), s->values[i]});
      plot.series.push_back(std::move(series));
    }
    plot.x_title = "Entry";
    plot.x_min = 1;
    plot.x_max = static_cast<double>(n);
    plot.y_title = y_title;
    plot.heading = ctx.heading;
    plot.points = true;
    body = xy_plot(plot);
  }
  draft.title = matching.size() == 1 ? computed_phrase(cut_at_paren(y_title)) : "The computed " + names;
  std::string firsts;
  // The caption quotes f's first 8 values at 4 significant digits and adds ", ..." from 9 entries
  // on.
  for (std::size_t i = 0; i < n && i < 8; ++i) firsts += (i ? ", " : "") + num::format_significant(f.values[i], 4);
  draft.caption = "Every entry of " + names + " as computed for your inputs (" +
                  num::int_to_text(static_cast<std::int64_t>(n)) + " entries" +
                  (matching.size() > 1 ? ", " + f.entry->symbol + " first" : "") + ": " + firsts + (n >= 9 ? ", ..." : "") + ").";
  return body;
}

}  // namespace

// Collects the qualifying lists in output order; when none qualifies there is no figure.
std::optional<FigureDraft> plotted_values_figure(const FigureContext& ctx) {
  std::vector<ValueSeries> all;
  for (const OutputEntry& e : ctx.outputs) {
    if (!e.value.is_array()) continue;
    const auto& items = e.value.as_array();
    if (items.size() < 2 || items.size() > 400) continue;
    if (std::optional<std::vector<double>> values = finite_numbers(items)) all.push_back(ValueSeries{&e, std::move(*values)});
  }
  if (all.empty()) return std::nullopt;
  FigureDraft draft;
  // The first strictly rising list that has at least one non-whole partner of equal length becomes
  // the x axis. The x list itself may be whole-valued.
  for (const ValueSeries& s : all) {
    if (!strictly_rising(s)) continue;
    std::vector<const ValueSeries*> ys;
    for (const ValueSeries& t : all) {
      if (ys.size() >= 3) break;
      if (t.entry->symbol == s.entry->symbol || t.values.size() != s.values.size() || whole_valued(t)) continue;
      ys.push_back(&t);
    }
    if (!ys.empty()) {
      draft.body = against_x(ctx, s, ys, draft);
      return draft;
    }
  }
  // No list can serve as an x axis, so the figure falls back to entry numbers. all is non-empty
  // here, so by_entry's front() is valid.
  draft.body = by_entry(ctx, all, draft);
  return draft;
}

}  // namespace figures
