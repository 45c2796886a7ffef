// The x-y plot every line figure draws: series as lines (with dots when few or asked for),
// shaded bands by a category of each sample, one marked point with its label, a legend, and
// the frame. The y range and both scales are decided here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/figures/plot.hpp"

namespace figures {

struct PlotSeries {
  std::string label;
  std::vector<DataPoint> points;
};

struct ShadePoint {
  double x = 0;
  std::optional<std::string> label;
};

struct XyPlot {
  std::vector<PlotSeries> series;
  std::vector<ShadePoint> shading;
  std::string x_title;
  double x_min = 0;
  double x_max = 1;
  std::string y_title;
  std::optional<std::pair<double, double>> marker;
  std::string marker_label;
  std::string heading;
  bool points = false;  // dot every point and pad the x range
  bool log_x = false;
};

std::string xy_plot(const XyPlot& plot);

}  // namespace figures
