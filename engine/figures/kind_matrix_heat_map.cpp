// Matrix heat map: an output holding a table of numbers, one shaded cell per entry.
#include "engine/base/num_text.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"

namespace figures {
namespace {

// Limit on both the rows and the columns of a table read by points_from_rows.
constexpr std::size_t kMaxRows = 40;

// Labels 1 to n as text, so rows and columns are numbered from 1.
std::vector<std::string> counting_labels(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back(num::int_to_text(static_cast<std::int64_t>(i)));
  return out;
}

}  // namespace

// Reads a JSON array of rows into a rectangular table: 1 to 40 rows, each of 1 to 40 numbers
// accepted by finite_numbers, and every row as long as the first. Any other shape gives nullopt.
std::optional<std::vector<std::vector<double>>> points_from_rows(const json::Value& value) {
  if (!value.is_array()) return std::nullopt;
  const json::Array& rows = value.as_array();
  if (rows.empty() || rows.size() > kMaxRows) return std::nullopt;
  std::vector<std::vector<double>> out;
  for (const json::Value& row : rows) {
    if (!row.is_array()) return std::nullopt;
    const std::optional<std::vector<double>> numbers = finite_numbers(row.as_array());
    if (!numbers || numbers->empty() || numbers->size() > kMaxRows) return std::nullopt;
    if (!out.empty() && numbers->size() != out.front().size()) return std::nullopt;
    out.push_back(*numbers);
  }
  return out;
}

std::optional<FigureDraft> matrix_heat_map_figure(const FigureContext& ctx) {
  for (const OutputEntry& e : ctx.outputs) {
    // Outputs whose symbol contains "edge" are left out of the heat map.
    if (e.symbol.find("edge") != std::string::npos) continue;
    const auto rows = points_from_rows(e.value);
    if (!rows) continue;
    const std::size_t r = rows->size();
    const std::size_t c = rows->front().size();
    // A 1 x 1 table is skipped; the first output with at least two entries is the one drawn.
    if (r * c < 2) continue;
    FigureDraft draft;
    draft.body = heat_map_cells(*rows, counting_labels(r), counting_labels(c), ctx.heading);
    draft.title = computed_phrase(ellipsize(e.meaning.empty() ? e.symbol : e.meaning, 60)) + " (" +
                  num::int_to_text(static_cast<std::int64_t>(r)) + " x " + num::int_to_text(static_cast<std::int64_t>(c)) +
                  ")";
    draft.caption = "Each cell is one entry of " + e.symbol + " for your inputs (row by row; shade by size and sign).";
    return draft;
  }
  return std::nullopt;
}

}  // namespace figures
