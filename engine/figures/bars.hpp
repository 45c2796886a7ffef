// Grouped bar charts over named categories, and heat maps of signed values as shaded cells.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figures {

struct BarSeries {
  std::string label;
  std::vector<std::optional<double>> values;  // one per category; may be shorter
};

std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<std::size_t>& highlighted, std::string_view x_title, std::string_view y_title,
                      std::string_view heading);
std::string bar_chart_with_highlight(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                                     std::optional<std::size_t> highlighted, std::string_view x_title,
                                     std::string_view y_title, std::string_view heading);

std::string heat_map_cells(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels,
                           const std::vector<std::string>& column_labels, std::string_view heading);

}  // namespace figures
