// The geometry every plot shares: the fixed plot area, data-to-pixel axes (linear or
// logarithmic), tick values, the frame with grid, tick labels and titles, the heading, the
// legend row and the path data of a line with gaps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/figures/canvas.hpp"
#include "engine/figures/text_width.hpp"

namespace figures {

inline constexpr double kPlotLeft = 96;
inline constexpr double kPlotRight = 504;
inline constexpr double kPlotTop = 44;
inline constexpr double kPlotBottom = 278;
inline constexpr double kPlotWidth = 408;
inline constexpr double kPlotHeight = 234;
// The baseline of the x axis's title, under the tick labels.
inline constexpr double kXTitleBaseline = 326;
// The least room between two neighbouring labels of one axis.
inline constexpr double kLabelGap = 2;

struct Axis {
  double min = 0;
  double max = 1;
  double from = 0;  // pixel of min
  double to = 1;    // pixel of max
  bool log = false;
};

inline Axis horizontal_axis(double min, double max, bool log = false) {
  return Axis{min, max, kPlotLeft, kPlotRight, log};
}
inline Axis vertical_axis(double min, double max, bool log = false) {
  return Axis{min, max, kPlotBottom, kPlotTop, log};
}

struct LegendEntry {
  std::string label;
  std::string css_class;
};

using DataPoint = std::optional<std::pair<double, double>>;

double axis_position(const Axis& axis, double value);
std::vector<double> axis_ticks(const Axis& axis);

// Where a label under the x axis goes: centred under its position x, or, where that would run
// past an edge of the canvas, ending (or starting) just inside it; or not drawn.
struct AxisLabelPlace {
  bool shown = true;
  double x = 0;
  std::string_view anchor = "middle";
};
// The places of labels in the font of the tick labels (or the given one), given in order along
// the axis: when two of the shown ones would touch, every other one is dropped, as often as it
// takes.
std::vector<AxisLabelPlace> place_x_labels(const std::vector<std::pair<double, std::string>>& labels,
                                           TextFont font = kTickFont);

// Grid and tick labels of the given axes, the frame, the titles and the heading.
void plot_frame(std::string& body, const std::optional<Axis>& x, const std::optional<Axis>& y,
                std::string_view x_title, std::string_view y_title, std::string_view heading);
void figure_heading(std::string& body, std::string_view heading);
void legend(std::string& body, const std::vector<LegendEntry>& entries);
// "M96.0,278.0 L300.0,161.0 ..."; a gap, a non-positive value on a log axis or a jump across
// a pole starts a new "M".
std::string path_data(const std::vector<DataPoint>& points, const Axis& x, const Axis& y);

// Both ends of a range moved out when it is empty or not finite: by 1 around 0, else by a
// tenth of |lo|.
std::pair<double, double> widen_empty(double lo, double hi);
// widen_empty, then both ends out by 6 %.
std::pair<double, double> widened_range(double lo, double hi);
// The least and greatest value, NaN passed over; (inf, -inf) when there is none.
std::pair<double, double> number_bounds(const std::vector<double>& values);

// Axes over the plot area with one scale on both: centred on the points, 1.16 of their larger
// extent high (at least 1e-300), ranges widened when empty or not finite. NaN values are passed
// over.
std::pair<Axis, Axis> equal_scale_axes(const std::vector<double>& xs, const std::vector<double>& ys);

// "ovp-c", "ovp-c2", ... by series position modulo 4.
std::string family_class(std::string_view family, std::size_t position);

}  // namespace figures
