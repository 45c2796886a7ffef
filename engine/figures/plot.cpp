/*
 * Builds the parts that plots share as SVG text appended to a body string. An Axis maps data
 * values onto a pixel span. axis_ticks picks the values to mark, place_x_labels keeps the x labels
 * inside the canvas and apart from one another, and plot_frame draws grid, frame, axis titles and
 * heading in that order. The helpers below it derive axis ranges from data, turn points into path
 * commands, draw a legend and name series classes. The frame, grid and label positions are fixed:
 * x from 96 to 504 and y from 44 to 278.
 */
#include "engine/figures/plot.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/figures/svg.hpp"
#include "engine/figures/text_rules.hpp"
#include "engine/figures/text_width.hpp"

namespace figures {
namespace {

// Linear axes stop adding ticks after this many.
constexpr std::size_t kMaxTicks = 12;

// Clamps to the int range before converting, since an out-of-range double-to-int cast is
// undefined. NaN becomes 0, and log10 of zero (negative infinity) becomes INT_MIN.
int saturating_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

std::string tick_label(double v) { return num::format_significant(v, 4); }

// A run of blanks is drawn as it is written only with xml:space="preserve"; a text without one
// needs no such attribute.
bool has_blank_run(std::string_view text) {
  // A run here means two adjacent spaces, a leading space or a trailing space.
  return text.find("  ") != std::string_view::npos || text.starts_with(' ') || text.ends_with(' ');
}

// The text as a renderer draws it without xml:space="preserve".
std::string collapsed_blanks(std::string_view text) {
  // Keeps a space only when it follows a non-space, then drops one trailing space. For example, "
  // a  b " becomes "a b".
  std::string out;
  for (char c : text) {
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Room for the axis titles: the x title is centred at x 300, the y title turned about y 161.
constexpr double kXTitleWidth = 2 * std::min(300.0, kCanvasWidth - 300.0);
// Each title may span twice its distance to the nearer canvas edge, so that, centred on its
// anchor, it stays on the canvas.
constexpr double kYTitleWidth = 2 * std::min(161.0, kCanvasHeight - 161.0);

}  // namespace

// Takes the value's fraction t of the way from min to max, in log10 terms on a log axis, and moves
// that far from from to to. With min 0, max 10, from 278 and to 44, the value 5 gives t 0.5 and
// pixel 161. A zero span or a non-positive value on a log axis yields a non-finite result, and
// callers test for it.
double axis_position(const Axis& a, double v) {
  double t;
  if (a.log) {
    t = (std::log10(v) - std::log10(a.min)) / (std::log10(a.max) - std::log10(a.min));
  } else {
    t = (v - a.min) / (a.max - a.min);
  }
  return a.from + t * (a.to - a.from);
}

// A linear step is 1, 2, 5 or 10 times the power of ten just below span/5. For 0..13: raw is 2.6,
// f is 2.6, b is 2, so the ticks are 0, 2, …, 12.
std::vector<double> axis_ticks(const Axis& a) {
  std::vector<double> ticks;
  if (!a.log) {
    const double span = a.max - a.min;
    // A zero, negative, NaN or infinite span gets a single tick at min.
    if (!(span > 0) || !std::isfinite(span)) return {a.min};
    const double raw = span / 5;
    const double e = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / e;
    const double b = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
    const double step = e * b;
    double tick = std::ceil(a.min / step) * step;
    while (tick <= a.max + 1e-9 * step && ticks.size() < kMaxTicks) {
      // Rounding left over from the repeated additions is snapped to exactly 0, so the label reads
      // 0.
      ticks.push_back(std::fabs(tick) < 1e-9 * step ? 0.0 : tick);
      tick += step;
    }
    return ticks;
  }
  // Log axes put ticks on the whole powers of ten inside the range. For 2..8, lo is 1 and hi is 0,
  // so there is no such power, and the single tick falls at the geometric mean, 4.
  const int lo = saturating_int(std::ceil(std::log10(a.min)));
  const int hi = saturating_int(std::floor(std::log10(a.max)));
  if (hi < lo) return {std::sqrt(a.max / a.min) * a.min};
  const long long count = static_cast<long long>(hi) - lo + 1;
  const long long k = count >= 2 ? count : 1;
  // The stride keeps the count to about 6. For 1e-3..1e12, count is 16 and m is 3, giving 10^-3,
  // 10^0, …, 10^12.
  const long long m = std::max<long long>(1, (k + 5) / 6);
  for (long long p = lo; p <= hi && ticks.size() < 64; p += m) ticks.push_back(std::pow(10.0, static_cast<double>(p)));
  return ticks;
}

// Every x tick gets a grid line even when place_x_labels hides its label. Elements later in the
// body draw over earlier ones, so the frame lies over the grid.
void plot_frame(std::string& body, const std::optional<Axis>& x, const std::optional<Axis>& y,
                std::string_view x_title, std::string_view y_title, std::string_view heading) {
  if (x) {
    std::vector<std::pair<double, std::string>> labels;
    for (double v : axis_ticks(*x)) {
      const double p = axis_position(*x, v);
      if (std::isfinite(p)) labels.emplace_back(p, tick_label(v));
    }
    // places lines up index for index with labels.
    const std::vector<AxisLabelPlace> places = place_x_labels(labels);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const double p = labels[i].first;
      Tag(body, "line").attr("class", "ovp-g").one("x1", p).attr("y1", "44").one("x2", p).attr("y2", "278").end();
      if (!places[i].shown) continue;
      Tag(body, "text").attr("class", "ovp-t").one("x", places[i].x).attr("y", "298").attr("text-anchor", places[i].anchor).text(
          labels[i].second);
    }
  }
  if (y) {
    for (double v : axis_ticks(*y)) {
      const double p = axis_position(*y, v);
      if (!std::isfinite(p)) continue;
      // y labels sit right-aligned at x 90, with the baseline 5 px below the tick. They are not
      // thinned the way x labels are.
      Tag(body, "line").attr("class", "ovp-g").attr("x1", "96").one("y1", p).attr("x2", "504").one("y2", p).end();
      Tag(body, "text").attr("class", "ovp-t").attr("x", "90").one("y", p + 5).attr("text-anchor", "end").text(
          tick_label(v));
    }
  }
  Tag(body, "rect").attr("class", "ovp-f").attr("x", "96").attr("y", "44").attr("width", "408").attr("height", "234").end();
  if (!x_title.empty()) {
    Tag(body, "text").attr("class", "ovp-l").attr("x", "300.0").plain("y", kXTitleBaseline).attr("text-anchor", "middle").text(
        fit_text(x_title, 62, kAxisTitleFont, kXTitleWidth));
  }
  if (!y_title.empty()) {
    Tag(body, "text")
        .attr("class", "ovp-l")
        .attr("transform", "translate(16,161.0) rotate(-90)")
        .attr("text-anchor", "middle")
        .text(fit_text(y_title, 34, kAxisTitleFont, kYTitleWidth));
  }
  figure_heading(body, heading);
}

// A label that would cross the right edge is anchored at its end, kLabelGap inside that edge. One
// that would cross the left edge is anchored at its start, kLabelGap in. The loop then computes
// each label's extent.
std::vector<AxisLabelPlace> place_x_labels(const std::vector<std::pair<double, std::string>>& labels, TextFont font) {
  std::vector<AxisLabelPlace> places(labels.size());
  std::vector<double> left(labels.size()), right(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double p = labels[i].first;
    const double w = text_width(labels[i].second, font);
    places[i].x = p;
    if (p + w / 2 > kCanvasWidth) {
      places[i] = {true, kCanvasWidth - kLabelGap, "end"};
    } else if (p - w / 2 < 0) {
      places[i] = {true, kLabelGap, "start"};
    }
    const double x = places[i].x;
    left[i] = places[i].anchor == "end" ? x - w : places[i].anchor == "start" ? x : x - w / 2;
    right[i] = left[i] + w;
  }
  // Thinning doubles step while labels step apart still come closer than kLabelGap, keeping every
  // (2·step)-th label. At step 2 it therefore compares exactly the labels left after step 1. Label
  // 0 is always kept.
  for (std::size_t step = 1; step < labels.size(); step *= 2) {
    bool touch = false;
    for (std::size_t i = step; i < labels.size() && !touch; i += step) touch = left[i] - right[i - step] < kLabelGap;
    if (!touch) break;
    for (std::size_t i = 0; i < labels.size(); ++i) places[i].shown = i % (2 * step) == 0;
  }
  return places;
}

// Four cases. A heading with no blank run is fitted to the room. A run that fits as written is
// preserved. A heading that fits only once collapsed is kept whole and left for the renderer to
// collapse. Anything else is fitted, and preserved only if a run survives the fitting.
void figure_heading(std::string& body, std::string_view heading) {
  if (heading.empty()) return;
  constexpr double room = kCanvasWidth - kPlotLeft;
  std::string text;
  bool preserve = false;
  if (!has_blank_run(heading)) {
    text = fit_text(heading, heading.size(), kHeadingFont, room);
  } else if (text_width(heading, kHeadingFont) <= room) {
    text = heading;
    preserve = true;
  } else if (text_width(collapsed_blanks(heading), kHeadingFont) <= room) {
    // Only without its run of blanks does it fit: drawn without the preserve attribute.
    text = heading;
  } else {
    text = fit_text(heading, heading.size(), kHeadingFont, room);
    preserve = has_blank_run(text);
  }
  Tag tag(body, "text");
  tag.attr("class", "ovp-mt").attr("x", "96").attr("y", "20");
  if (preserve) tag.attr("xml:space", "preserve");
  tag.text(text);
}

// Places entries right to left from kPlotRight, starting with the last entry, skipping empty
// labels and stopping at 4, so the earliest entries are the ones dropped. Each width is estimated
// as 7 px per code point plus 22 for the swatch and gaps. For example, "speed" takes 57 px.
void legend(std::string& body, const std::vector<LegendEntry>& entries) {
  double right = kPlotRight;
  int drawn = 0;
  for (auto it = entries.rbegin(); it != entries.rend() && drawn < 4; ++it) {
    if (it->label.empty()) continue;
    const std::string s = ellipsize(it->label, 22);
    const double c = static_cast<double>(uni::code_point_count(s));
    const double x = right - (7 * c + 22);
    right = x;
    Tag(body, "rect").attr("class", it->css_class).one("x", x).attr("y", "28").attr("width", "12").attr("height", "10").end();
    Tag(body, "text").attr("class", "ovp-lt").one("x", x + 16).attr("y", "37").text(s);
    ++drawn;
  }
}

// Emits M/L commands with one decimal. The pen lifts at missing points, at non-positive values on
// a log axis and at non-finite positions.
std::string path_data(const std::vector<DataPoint>& points, const Axis& x, const Axis& y) {
  std::string out;
  bool pen_down = false;
  std::optional<std::pair<double, double>> last;  // data y and pixel y of the last drawn point
  for (const DataPoint& point : points) {
    if (!point || (x.log && point->first <= 0) || (y.log && point->second <= 0)) {
      pen_down = false;
      continue;
    }
    const double px = axis_position(x, point->first);
    const double py = axis_position(y, point->second);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    bool move = !pen_down;
    // When y changes sign between drawn points and the pixel jump exceeds 0.6 of the plot height,
    // a new subpath starts. A jump across zero, as at a pole, is then not joined by a
    // near-vertical line. A zero value does not count as a sign change.
    if (last && last->first * point->second < 0 && std::fabs(last->second - py) > 0.6 * kPlotHeight) move = true;
    out += move ? 'M' : 'L';
    append_one_decimal(out, px);
    out += ',';
    append_one_decimal(out, py);
    out += ' ';
    pen_down = true;
    last = std::pair{point->second, py};
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An empty, reversed or NaN range, or one of infinite width, is widened on each side by 10% of
// |lo|, or by 1 when lo is 0. For example, 5..5 becomes 4.5..5.5.
std::pair<double, double> widen_empty(double lo, double hi) {
  if (!(lo < hi) || !std::isfinite(hi - lo)) {
    const double d = lo == 0 ? 1.0 : 0.1 * std::fabs(lo);
    return {lo - d, hi + d};
  }
  return {lo, hi};
}

std::pair<double, double> widened_range(double lo, double hi) {
  const auto [a, b] = widen_empty(lo, hi);
  // Pads 6% of the span on each side, so 0..10 becomes -0.6..10.6.
  const double pad = 0.06 * (b - a);
  return {a - pad, b + pad};
}

// NaN is skipped and infinities are kept. An empty or all-NaN list gives (inf, -inf).
std::pair<double, double> number_bounds(const std::vector<double>& values) {
  double lo = INFINITY;
  double hi = -INFINITY;
  for (double x : values) {
    if (std::isnan(x)) continue;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return {lo, hi};
}

// Gives both axes the same data units per pixel over the 408×234 plot: the half-height is 0.58 of
// the larger extent, and the half-width is scaled by 408/234. For x 0..4 and y 0..2: h is 2.32, w
// is about 4.045, x runs -2.045..6.045 and y runs -1.32..3.32. The 1e-300 floor keeps a single
// point from giving a zero span.
std::pair<Axis, Axis> equal_scale_axes(const std::vector<double>& xs, const std::vector<double>& ys) {
  const auto [xmin, xmax] = number_bounds(xs);
  const auto [ymin, ymax] = number_bounds(ys);
  const double dx = xmax - xmin;
  const double dy = ymax - ymin;
  const double span = std::max(std::isnan(dy) ? dx : std::max(dx, dy), 1e-300);
  const double h = 0.58 * span;
  const double w = 408 * h / 234;
  const double cx = (xmin + xmax) * 0.5;
  const double cy = (ymin + ymax) * 0.5;
  const auto [xlo, xhi] = widen_empty(cx - w, cx + w);
  const auto [ylo, yhi] = widen_empty(cy - h, cy + h);
  return {horizontal_axis(xlo, xhi), vertical_axis(ylo, yhi)};
}

// Positions cycle through four classes: 0, 4, 8 and so on get the bare family name, and the others
// get a suffix 2 to 4. Position 5 gives family+"2".
std::string family_class(std::string_view family, std::size_t position) {
  std::string out(family);
  const std::size_t k = position % 4;
  if (k != 0) out += static_cast<char>('1' + k);
  return out;
}

}  // namespace figures
