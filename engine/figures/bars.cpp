#include "engine/figures/bars.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/svg.hpp"
#include "engine/figures/text_rules.hpp"
#include "engine/figures/text_width.hpp"

namespace figures {
namespace {

constexpr double kGridLeft = 110;
constexpr double kGridWidth = 394;
constexpr double kGridTop = 52;

Axis value_axis(double lo, double hi) {
  if (lo > 0 && hi / lo > 10000) return vertical_axis(lo / 1.3, 1.3 * (hi > lo ? hi : 10 * lo), true);
  double top = std::max(hi, 0.0);
  double bottom = std::min(lo, 0.0);
  if (!(top > bottom) || !std::isfinite(top - bottom)) {
    const double d = bottom == 0 ? 1.0 : 0.1 * std::fabs(lo);
    bottom -= d;
    top += d;
  }
  const double pad = 0.06 * (top - bottom);
  return vertical_axis(bottom - pad, top + pad, false);
}

// DejaVu's reach above and below the baseline, and the middle of its letters, in ems.
constexpr double kAscent = 1901.0 / 2048;
constexpr double kDescent = 483.0 / 2048;
constexpr double kMiddle = 0.35;
// The highest a turned name reaches, and the lowest: above the x title where there is one,
// else above the canvas's edge.
constexpr double kTurnedTop = kPlotBottom + 3;
constexpr double kAboveXTitle = kXTitleBaseline - kAscent * kAxisTitleFont.size - kLabelGap;
constexpr double kAboveEdge = kCanvasHeight - kLabelGap;
// The room two neighbours may lose to the rounding of their places to a tenth.
constexpr double kRounding = 0.1;
// Names cut to the room are drawn small, to keep more of them.
constexpr double kLeastCutSize = 7;

// Entries "1", "2", ... in order: a numeric axis, which may leave every other label out.
bool entry_numbers(const std::vector<std::string>& categories) {
  for (std::size_t k = 0; k < categories.size(); ++k) {
    if (categories[k] != num::int_to_text(static_cast<std::int64_t>(k + 1))) return false;
  }
  return true;
}

// A name turned up from the axis by angle degrees (45 or 90), the middle of its letters ending
// under x: where its end is drawn and the box it takes on the canvas.
struct TurnedLabel {
  double x = 0, y = 0;
  double left = 0, right = 0, bottom = 0;
};

TurnedLabel turned_label(double x, double width, double size, int angle) {
  const double r = angle * std::numbers::pi / 180;
  const double s = angle == 90 ? 1.0 : std::sin(r);
  const double c = angle == 90 ? 0.0 : std::cos(r);
  const double a = kAscent * size;
  const double d = kDescent * size;
  TurnedLabel t;
  t.x = x + kMiddle * size * s;
  t.y = kTurnedTop + a * c;
  t.left = t.x - width * c - a * s;
  t.right = t.x + d * s;
  t.bottom = t.y + width * s + d * c;
  return t;
}

// How the names stand under the bars: level (angle 0) or turned, in a font size.
struct CategoryLayout {
  double size = 14;
  int angle = 0;
};

bool all_shown(const std::vector<AxisLabelPlace>& places) {
  return std::all_of(places.begin(), places.end(), [](const AxisLabelPlace& p) { return p.shown; });
}

// Turned names are parallel: neighbours a slot apart along the axis stand slot * sin(angle)
// apart across their letters.
bool turned_fits(const std::vector<std::pair<double, std::string>>& labels, double slot, double size, int angle,
                 double lowest) {
  const double across = angle == 90 ? slot : slot * std::sin(angle * std::numbers::pi / 180);
  if (labels.size() > 1 && across < (kAscent + kDescent) * size + kLabelGap + kRounding) return false;
  for (const auto& [x, text] : labels) {
    const TurnedLabel t = turned_label(x, text_width(text, TextFont{Face::kMono, size}), size, angle);
    if (t.left < kLabelGap || t.right > kCanvasWidth - kLabelGap || t.bottom > lowest) return false;
  }
  return true;
}

// For each name, whether it is shown as a different name is.
std::vector<bool> read_alike(const std::vector<std::string>& names, const std::vector<std::string>& shown) {
  std::vector<bool> alike(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      if (shown[i] == shown[j] && names[i] != names[j]) alike[i] = alike[j] = true;
    }
  }
  return alike;
}

// The names cut by keep_start; a name that then reads like a different one keeps as many
// characters of its end instead ("Sample A1" -> "..A1"). Empty when two different names still
// read alike.
template <typename KeepStart>
std::vector<std::string> cut_apart(const std::vector<std::string>& names, KeepStart keep_start) {
  std::vector<std::string> shown;
  for (const std::string& name : names) shown.push_back(keep_start(name));
  const std::vector<bool> alike = read_alike(names, shown);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (alike[i]) shown[i] = ellipsize_front(names[i], uni::code_point_count(shown[i]));
  }
  const std::vector<bool> still = read_alike(names, shown);
  if (std::find(still.begin(), still.end(), true) != still.end()) return {};
  return shown;
}

// A category name is never left out. When the names do not all fit level in the tick font,
// they are drawn smaller, then turned by 45 and then 90 degrees, and at last turned, small and
// cut to the room below the axis: smaller still where the cut would leave two names alike.
// The names are those of the labels, which hold them cut to at most limit characters.
CategoryLayout category_layout(std::vector<std::pair<double, std::string>>& labels, const std::vector<std::string>& names,
                               std::size_t limit, double slot, bool x_title) {
  const double lowest = x_title ? kAboveXTitle : kAboveEdge;
  for (double size = kTickFont.size - 1; size >= 11; --size) {
    if (all_shown(place_x_labels(labels, TextFont{Face::kMono, size}))) return {size, 0};
  }
  for (int angle : {45, 90}) {
    for (double size = kTickFont.size; size >= (angle == 45 ? 9 : 6); --size) {
      if (turned_fits(labels, slot, size, angle, lowest)) return {size, angle};
    }
  }
  // Once the labels fit uncut, the cuts are theirs, which tell the names apart. Names alike but
  // in a long middle could shrink without end: at a pixel they keep their starts.
  for (double size = std::min(kLeastCutSize, std::floor(2 * (slot - kLabelGap - kRounding) / (kAscent + kDescent)) / 2);;
       size -= 0.5) {
    const auto cut_to_room = [&](std::string_view name) {
      const std::string text = ellipsize(name, limit);
      return fit_text(text, uni::code_point_count(text), TextFont{Face::kMono, size}, lowest - kTurnedTop);
    };
    const std::vector<std::string> cut = cut_apart(names, cut_to_room);
    if (cut.empty() && size > 1) continue;
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i].second = cut.empty() ? cut_to_room(names[i]) : cut[i];
    return {size, 90};
  }
}

void category_label(std::string& body, const CategoryLayout& layout, double x, std::string_view text,
                    const AxisLabelPlace& level_place) {
  Tag tag(body, "text");
  tag.attr("class", "ovp-t");
  if (layout.angle == 0) {
    tag.one("x", level_place.x).attr("y", "298").attr("text-anchor", level_place.anchor);
  } else {
    const TurnedLabel t = turned_label(x, text_width(text, TextFont{Face::kMono, layout.size}), layout.size, layout.angle);
    std::string transform = "translate(";
    append_one_decimal(transform, t.x);
    transform += ',';
    append_one_decimal(transform, t.y);
    transform += layout.angle == 90 ? ") rotate(-90)" : ") rotate(-45)";
    tag.attr("transform", transform).attr("text-anchor", "end");
  }
  if (layout.size != kTickFont.size) tag.attr("style", "font-size:" + plain(layout.size) + "px");
  tag.text(text);
}

}  // namespace

std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<std::size_t>& highlighted, std::string_view x_title, std::string_view y_title,
                      std::string_view heading) {
  const std::size_t c = categories.size();
  double lo = INFINITY;
  double hi = -INFINITY;
  bool any = false;
  for (const BarSeries& s : series) {
    for (std::size_t k = 0; k < s.values.size() && k < c; ++k) {
      if (!s.values[k]) continue;
      any = true;
      if (std::isnan(*s.values[k])) continue;
      lo = std::min(lo, *s.values[k]);
      hi = std::max(hi, *s.values[k]);
    }
  }
  std::string body;
  if (c == 0 || !any) return body;
  const Axis axis = value_axis(lo, hi);
  plot_frame(body, std::nullopt, axis, x_title, y_title, heading);

  const double s_count = static_cast<double>(std::max<std::size_t>(series.size(), 1));
  const double slot = kPlotWidth / static_cast<double>(c);
  const double bw = std::min(60.0, 0.78 * slot / s_count);
  const double drawn = std::max(1.0, bw - 1);
  const double base = axis.log ? kPlotBottom : axis_position(axis, 0);
  const bool numbered = entry_numbers(categories);
  const std::size_t every = numbered ? std::max<std::size_t>(1, (c + 13) / 14) : 1;
  const bool value_labels = series.size() * c <= 16;
  const bool highlight = !highlighted.empty() && series.size() < 2;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < c; k += every) names.push_back(categories[k]);
  // Names cut short may read alike from both ends ("treated 10 min", "treated 20 min"): then
  // they are given more letters.
  std::size_t label_cut = c < 9 ? 12 : 6;
  std::vector<std::string> cut;
  while ((cut = cut_apart(names, [&](std::string_view name) { return ellipsize(name, label_cut); })).empty()) ++label_cut;
  std::vector<std::pair<double, std::string>> category_labels;
  for (std::size_t i = 0; i < names.size(); ++i) {
    category_labels.emplace_back(kPlotLeft + (static_cast<double>(i * every) + 0.5) * slot, cut[i]);
  }
  std::vector<AxisLabelPlace> label_places = place_x_labels(category_labels);
  CategoryLayout layout;
  if (!numbered && !all_shown(label_places)) {
    layout = category_layout(category_labels, names, label_cut, slot, !x_title.empty());
    if (layout.angle == 0) {
      label_places = place_x_labels(category_labels, TextFont{Face::kMono, layout.size});
    } else {
      for (AxisLabelPlace& place : label_places) place.shown = true;
    }
  }

  for (std::size_t k = 0; k < c; ++k) {
    const double cx = kPlotLeft + (static_cast<double>(k) + 0.5) * slot;
    for (std::size_t s = 0; s < series.size(); ++s) {
      if (k >= series[s].values.size() || !series[s].values[k]) continue;
      const double v = *series[s].values[k];
      if (axis.log && v <= 0) continue;
      const double x = cx - s_count * bw / 2 + static_cast<double>(s) * bw;
      const double yv = axis_position(axis, v);
      if (!std::isfinite(yv)) continue;
      const double top = std::min(yv, base);
      const double h = std::fabs(yv - base);
      std::string cls;
      if (highlight) {
        cls = std::find(highlighted.begin(), highlighted.end(), k) != highlighted.end() ? "ovp-b" : "ovp-b4";
      } else {
        cls = family_class("ovp-b", s);
      }
      Tag(body, "rect").attr("class", cls).one("x", x).one("y", top).one("width", drawn).one("height", std::max(0.5, h)).end();
      if (value_labels) {
        const double ly = (v < 0 && !axis.log) ? top + h + 13 : top - 4;
        Tag(body, "text")
            .attr("class", "ovp-bt")
            .one("x", x + bw / 2)
            .one("y", std::max(55.0, ly))
            .attr("text-anchor", "middle")
            .text(num::format_significant(v, 4));
      }
    }
    if (k % every == 0 && label_places[k / every].shown) {
      const auto& [x, text] = category_labels[k / every];
      category_label(body, layout, x, text, label_places[k / every]);
    }
  }
  if (series.size() >= 2) {
    std::vector<LegendEntry> entries;
    for (std::size_t s = 0; s < series.size(); ++s) entries.push_back({series[s].label, family_class("ovp-b", s)});
    legend(body, entries);
  }
  return body;
}

std::string bar_chart_with_highlight(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                                     std::optional<std::size_t> highlighted, std::string_view x_title,
                                     std::string_view y_title, std::string_view heading) {
  std::vector<std::size_t> positions;
  if (highlighted) positions.push_back(*highlighted);
  return bar_chart(categories, series, positions, x_title, y_title, heading);
}

std::string heat_map_cells(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels,
                           const std::vector<std::string>& column_labels, std::string_view heading) {
  std::string body;
  figure_heading(body, heading);
  if (rows.empty()) return body;
  const double c = static_cast<double>(rows.front().size());
  const double r = static_cast<double>(rows.size());
  const double h = std::min({kGridWidth / c, 254.0 / r, 70.0});
  double m = 0;
  for (const auto& row : rows) {
    for (double v : row) {
      if (std::isfinite(v)) m = std::max(m, std::fabs(v));
    }
  }
  const double x0 = kGridLeft + (kGridWidth - h * c) / 2;
  const double fs = std::clamp(0.32 * h, 8.0, 14.0);
  const bool write_values = c * r <= 144;
  for (std::size_t ri = 0; ri < rows.size(); ++ri) {
    for (std::size_t k = 0; k < rows[ri].size(); ++k) {
      const double v = rows[ri][k];
      const double x = x0 + static_cast<double>(k) * h;
      const double y = kGridTop + static_cast<double>(ri) * h;
      if (!std::isfinite(v)) {
        Tag(body, "rect").attr("class", "ovp-f").one("x", x).one("y", y).one("width", h).one("height", h).end();
        continue;
      }
      std::string opacity;
      append_two_decimals(opacity, m == 0 ? 0.12 : 0.12 + 0.78 * std::fabs(v) / m);
      Tag(body, "rect")
          .attr("class", v < 0 ? "ovp-hn" : "ovp-hp")
          .one("x", x)
          .one("y", y)
          .one("width", h - 1)
          .one("height", h - 1)
          .attr("fill-opacity", opacity)
          .end();
      if (write_values) {
        Tag(body, "text")
            .attr("class", "ovp-ht")
            .one("x", x + h / 2)
            .one("y", y + h / 2 + 0.35 * fs)
            .attr("text-anchor", "middle")
            .plain("font-size", fs)
            .text(num::format_significant(v, 3));
      }
    }
  }
  const double lfs = std::clamp(0.6 * h, 8.0, 12.0);
  if (!row_labels.empty()) {
    const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(r / 16)));
    for (std::size_t p = 0; p < row_labels.size(); p += step) {
      Tag(body, "text")
          .attr("class", "ovp-lt")
          .one("x", x0 - 5)
          .one("y", kGridTop + (static_cast<double>(p) + 0.5) * h + 4)
          .attr("text-anchor", "end")
          .plain("font-size", lfs)
          .text(ellipsize(row_labels[p], 10));
    }
  }
  if (!column_labels.empty()) {
    const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(c / 16)));
    double limit = std::floor(h * static_cast<double>(step) / 7.5);
    if (limit < 3) limit = 2;
    if (limit > 8) limit = 8;
    for (std::size_t p = 0; p < column_labels.size(); p += step) {
      Tag(body, "text")
          .attr("class", "ovp-lt")
          .one("x", x0 + (static_cast<double>(p) + 0.5) * h)
          .one("y", kGridTop + r * h + 15)
          .attr("text-anchor", "middle")
          .plain("font-size", lfs)
          .text(ellipsize_front(column_labels[p], static_cast<std::size_t>(limit)));
    }
  }
  return body;
}

}  // namespace figures
