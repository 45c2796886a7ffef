/*
 * Builds the SVG body of an x-y plot. xy_plot takes the x axis from the plot's stated range and
 * the y axis from every present sample plus the marker. It then writes the shading bands, the
 * frame, each series' path and dots inside a group clipped to the plot area, a legend, and finally
 * the marker, so the marker paints over the lines. When no sample exists there is no y axis, and
 * only the shading and the frame are written. The marker label is placed by testing candidate
 * boxes against the same pixel segments the paths are drawn from.
 */
#include "engine/figures/series_plot.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "engine/base/unicode.hpp"
#include "engine/figures/svg.hpp"
#include "engine/figures/text_rules.hpp"
#include "engine/figures/text_width.hpp"

namespace figures {
namespace {

// Caps the dots considered per series, counted over present samples. A long series drawn with
// points asked for still emits at most 64 circles.
constexpr std::size_t kMaxDots = 64;

// A log x axis needs a positive, non-empty range; otherwise the axis is linear. Padding applies
// when dots are asked for or the range is a single value. E.g. log 1..100 padded becomes
// 1/1.3..130, and linear 0..10 padded becomes -0.6..10.6.
Axis x_axis_of(const XyPlot& p) {
  double lo = p.x_min;
  double hi = p.x_max;
  const bool log = p.log_x && lo > 0 && hi > lo;
  const bool pad = p.points || p.x_min == p.x_max;
  if (log) {
    if (pad) {
      lo /= 1.3;
      hi *= 1.3;
    }
    return horizontal_axis(lo, hi, true);
  }
  std::tie(lo, hi) = widen_empty(lo, hi);
  if (pad) {
    const double w = 0.06 * (hi - lo);
    lo -= w;
    hi += w;
  }
  return horizontal_axis(lo, hi, false);
}

// The y range covers every present sample of every series and the marker's y. With no value at all
// there is no axis, and the caller then draws no series.
std::optional<Axis> y_axis_of(const XyPlot& p) {
  std::vector<double> ys;
  for (const PlotSeries& s : p.series) {
    for (const DataPoint& pt : s.points) {
      if (pt) ys.push_back(pt->second);
    }
  }
  if (p.marker) ys.push_back(p.marker->second);
  if (ys.empty()) return std::nullopt;
  auto [lo, hi] = number_bounds(ys);
  // A log scale is chosen when every value is positive and the values span more than a factor of
  // 1000. E.g. 0.5..2000 gives 0.5/1.3..2600.
  if (lo > 0 && hi / lo > 1000) {
    const double top = 1.3 * (hi > lo ? hi : 10 * lo);
    return vertical_axis(lo / 1.3, top, true);
  }
  // With ten or more values, outliers are trimmed. When the full range is over 8 times the spread
  // between the values at the 10 % and 90 % positions, each end is limited to one spread beyond
  // those values. E.g. with n=20 these are sorted[2] and sorted[18]. The marker's y is then put
  // back inside the range.
  if (ys.size() > 9) {
    std::vector<double> sorted = ys;
    std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) { return a < b; });
    const std::size_t n = sorted.size();
    const double a = sorted[n / 10];
    const double b = sorted[9 * n / 10];
    if (a < b && hi - lo > 8 * (b - a)) {
      lo = std::max(lo, a - (b - a));
      hi = std::min(hi, b + (b - a));
      if (p.marker) {
        lo = std::min(lo, p.marker->second);
        hi = std::max(hi, p.marker->second);
      }
    }
  }
  const auto [ymin, ymax] = widened_range(lo, hi);
  return vertical_axis(ymin, ymax, false);
}

// Labels are numbered by first appearance, so one label keeps one colour class across all its
// runs. family_class repeats every four positions, so a fifth label shares the first label's
// class.
void draw_shading(std::string& body, const std::vector<ShadePoint>& shading, const Axis& x) {
  std::vector<std::string> labels;
  for (const ShadePoint& s : shading) {
    if (s.label && std::find(labels.begin(), labels.end(), *s.label) == labels.end()) labels.push_back(*s.label);
  }
  const std::size_t n = shading.size();
  std::size_t i = 0;
  while (i < n) {
    if (!shading[i].label) {
      ++i;
      continue;
    }
    // Each run of consecutive samples with the same label becomes one band. Its edges lie halfway
    // to the neighbouring samples, or at the sample itself at either end of the list. Unlabelled
    // samples end a run and draw nothing.
    std::size_t j = i;
    while (j + 1 < n && shading[j + 1].label && *shading[j + 1].label == *shading[i].label) ++j;
    const double left_x = i == 0 ? shading[i].x : (shading[i - 1].x + shading[i].x) / 2;
    const double right_x = j + 1 == n ? shading[j].x : (shading[j].x + shading[j + 1].x) / 2;
    // Bands are clamped to the plot area; a band of zero or negative width after clamping is
    // skipped.
    const double left = std::max(kPlotLeft, axis_position(x, left_x));
    const double right = std::min(kPlotRight, axis_position(x, right_x));
    if (left < right) {
      const std::size_t k = static_cast<std::size_t>(
          std::find(labels.begin(), labels.end(), *shading[i].label) - labels.begin());
      Tag(body, "rect")
          .attr("class", family_class("ovp-s", k))
          .one("x", left)
          .attr("y", "44")
          .one("width", right - left)
          .attr("height", "234")
          .end();
    }
    i = j + 1;
  }
  // The key lists at most the first four labels, stacked upward so that the last one sits at
  // baseline 270, 16 pixels apart. E.g. three labels sit at 238, 254 and 270.
  const std::size_t m = std::min<std::size_t>(4, labels.size());
  for (std::size_t k = 0; k < m; ++k) {
    const double baseline = 270.0 - 16.0 * static_cast<double>(m - 1) + 16.0 * static_cast<double>(k);
    Tag(body, "rect").attr("class", family_class("ovp-s", k)).attr("x", "104").one("y", baseline - 9).attr(
        "width", "12").attr("height", "10").end();
    Tag(body, "text").attr("class", "ovp-lt").attr("x", "120").one("y", baseline).text(ellipsize(labels[k], 40));
  }
}

// The reach of the mark font's letters above and below the baseline: DejaVu Sans Mono's
// typographic ascender and descender, 1556 and 492 of 2048.
constexpr double kMarkAscent = 1556.0 / 2048 * kMarkFont.size;
constexpr double kMarkDescent = 492.0 / 2048 * kMarkFont.size;

// A rectangle in pixels; top is above bottom on screen, since the vertical axis maps larger values
// to smaller y.
struct Box {
  double left, top, right, bottom;
};

// Whether the segment from a to b passes through the box (Liang-Barsky clipping).
bool segment_meets(std::pair<double, double> a, std::pair<double, double> b, const Box& box) {
  // Parametrises the segment as a + t(b - a) with t in [0,1] and narrows [t0, t1] against each box
  // edge in turn. An edge parallel to the segment rejects it only when a lies outside that edge.
  // E.g. a=(0,0), b=(10,0) against the box 4..6 by -1..1 ends with t in [0.4, 0.6], so the segment
  // meets the box.
  double t0 = 0, t1 = 1;
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.first - box.left, box.right - a.first, a.second - box.top, box.bottom - a.second};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

// Whether any drawn line of the plot passes through the box.
bool crosses_a_line(const XyPlot& p, const Axis& x, const Axis& y, const Box& box) {
  // Walks each series as consecutive pixel pairs. A missing sample, a non-positive value on a log
  // axis or a non-finite pixel resets the previous point, so no segment is tested across such a
  // break.
  for (const PlotSeries& s : p.series) {
    std::optional<std::pair<double, double>> last;
    for (const DataPoint& pt : s.points) {
      if (!pt || (x.log && pt->first <= 0) || (y.log && pt->second <= 0)) {
        last.reset();
        continue;
      }
      const std::pair<double, double> here{axis_position(x, pt->first), axis_position(y, pt->second)};
      if (!std::isfinite(here.first) || !std::isfinite(here.second)) {
        last.reset();
        continue;
      }
      if (last && segment_meets(*last, here, box)) return true;
      last = here;
    }
  }
  return false;
}

void draw_marker(std::string& body, const XyPlot& p, const Axis& x, const Axis& y) {
  // Nothing is drawn when the marker's y cannot be placed on the axis. The first guess uses a flat
  // 9 pixels per code point: 10 pixels to the right if the label fits there, else to the left,
  // else centred.
  const auto [mx, my] = *p.marker;
  if (y.log && my <= 0) return;
  const double px = axis_position(x, mx);
  const double py = axis_position(y, my);
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  const std::string label = ellipsize(p.marker_label, 40);
  const double w = 9.0 * static_cast<double>(uni::code_point_count(label));
  std::string_view anchor;
  double lx;
  if (px + 10 + w <= kPlotRight) {
    anchor = "start";
    lx = px + 10;
  } else if (px - 10 - w >= kPlotLeft) {
    anchor = "end";
    lx = px - 10;
  } else {
    anchor = "middle";
    // The centred case is clamped so the estimate stays inside the plot area, and the right edge
    // wins when it cannot. E.g. a 440-pixel label gets max(300, 316)=316, then min(316, 284)=284.
    lx = std::min(std::max(300.0, kPlotLeft + w / 2), kPlotRight - w / 2);
  }
  // A marker within 30 pixels of the plot area's top puts the label 22 pixels below it; otherwise
  // the label sits 10 pixels above it.
  double ly = py < 74 ? py + 22 : py - 10;

  // A label the curve runs through moves to a side of the marker away from it: beside the
  // marker at its height, above or below it, then further up or down, on either side of it;
  // failing those, flush with a side of the plot area at those heights, or at the top or the
  // foot of the plot area, which a long label spanning the plot may need.
  const double width = text_width(label, kMarkFont);
  const auto box_of = [&](std::string_view a, double at_x, double at_y) {
    const double left = a == "start" ? at_x : a == "end" ? at_x - width : at_x - width / 2;
    return Box{left, at_y - kMarkAscent, left + width, at_y + kMarkDescent};
  };
  if (crosses_a_line(p, x, y, box_of(anchor, lx, ly))) {
    using Side = std::pair<std::string_view, double>;
    const Side near_sides[] = {{"start", px + 10}, {"end", px - 10}, {"middle", lx}};
    const Side plot_sides[] = {{"end", kPlotRight - 4}, {"start", kPlotLeft + 4}};
    // The candidate order is: every offset with the three spots near the marker, then every offset
    // with the two spots flush with the plot sides, then the top and foot positions. Offsets
    // alternate below (positive) and above (negative) while growing. The first box wholly inside
    // the plot area and clear of every line wins; if none does, the first guess stays.
    const double offsets[] = {5, -10, 22, -26, 38, -42, 54};
    std::vector<std::pair<Side, double>> candidates;
    for (const std::span<const Side> sides : {std::span<const Side>(near_sides), std::span<const Side>(plot_sides)}) {
      for (double dy : offsets) {
        for (const Side& side : sides) candidates.push_back({side, py + dy});
      }
    }
    for (const std::span<const Side> sides : {std::span<const Side>(near_sides), std::span<const Side>(plot_sides)}) {
      for (const Side& side : sides) {
        candidates.push_back({side, kPlotTop + 4 + kMarkAscent});
        candidates.push_back({side, kPlotBottom - 4 - kMarkDescent});
      }
    }
    for (const auto& [side, at_y] : candidates) {
      const Box b = box_of(side.first, side.second, at_y);
      if (b.left < kPlotLeft || b.right > kPlotRight || b.top < kPlotTop || b.bottom > kPlotBottom) continue;
      if (crosses_a_line(p, x, y, b)) continue;
      anchor = side.first;
      lx = side.second;
      ly = at_y;
      break;
    }
  }
  Tag(body, "circle").attr("class", "ovp-m").one("cx", px).one("cy", py).attr("r", "6").end();
  Tag(body, "text").attr("class", "ovp-mt").one("x", lx).one("y", ly).attr("text-anchor", anchor).text(label);
}

}  // namespace

std::string xy_plot(const XyPlot& p) {
  std::string body;
  const Axis x = x_axis_of(p);
  const std::optional<Axis> y = y_axis_of(p);
  // Shading is written before the frame, so the grid and frame lines paint over the bands.
  if (!p.shading.empty()) draw_shading(body, p.shading, x);
  plot_frame(body, x, y, p.x_title, p.y_title, p.heading);
  if (!y) return body;
  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
          "<g clip-path=\"url(#CLIPID)\">";
  for (std::size_t i = 0; i < p.series.size(); ++i) {
    const PlotSeries& s = p.series[i];
    const std::string d = path_data(s.points, x, *y);
    if (!d.empty()) Tag(body, "path").attr("class", family_class("ovp-c", i)).attr("d", d).end();
    const std::size_t present =
        static_cast<std::size_t>(std::count_if(s.points.begin(), s.points.end(), [](const DataPoint& q) { return q.has_value(); }));
    // Dots are drawn only when points are asked for or the series has at most 12 present samples.
    // dots counts present samples even when they are later skipped as unplaceable.
    if (!p.points && present > 12) continue;
    std::size_t dots = 0;
    for (const DataPoint& pt : s.points) {
      if (!pt) continue;
      if (dots++ >= kMaxDots) break;
      if (y->log && pt->second <= 0) continue;
      const double cx = axis_position(x, pt->first);
      const double cy = axis_position(*y, pt->second);
      if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
      Tag(body, "circle").attr("class", family_class("ovp-d", i)).one("cx", cx).one("cy", cy).attr("r", "3").end();
    }
  }
  body += "</g>";
  // The legend appears only for two or more series.
  if (p.series.size() >= 2) {
    std::vector<LegendEntry> entries;
    for (std::size_t i = 0; i < p.series.size(); ++i) entries.push_back({p.series[i].label, family_class("ovp-b", i)});
    legend(body, entries);
  }
  if (p.marker) draw_marker(body, p, x, *y);
  return body;
}

}  // namespace figures
