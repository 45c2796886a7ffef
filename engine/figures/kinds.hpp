// The figure kinds: each decides for itself whether it applies and returns a draft or nothing.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/figures/budget.hpp"
#include "engine/figures/context.hpp"
#include "engine/figures/document.hpp"
#include "engine/figures/sweep_values.hpp"

namespace figures {

// How the answer changes while one input runs over a range.
std::optional<FigureDraft> sweep_figure(SampleBudget& budget, const FigureContext& ctx, const SweepCandidate& c,
                                        std::size_t n);
// A yes/no or short-text answer over a grid of two inputs (c1 along x, c2 along y).
std::optional<FigureDraft> map2d_figure(SampleBudget& budget, const FigureContext& ctx, const SweepCandidate& c1,
                                        const SweepCandidate& c2);
// How the answer depends on boolean values written in text inputs.
std::optional<FigureDraft> truth_table_figure(const FigureContext& ctx, SampleBudget& budget);

struct RowValue {
  bool computed = false;
  double value = 0;
};
struct TruthColumn {
  std::string name;
  std::vector<RowValue> values;
};
std::string draw_truth_table(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ring_row, std::string_view heading);
std::string draw_karnaugh_map(const std::vector<std::string>& variables, const std::vector<RowValue>& values,
                              std::optional<std::size_t> ring_row, std::string_view heading);

// A text input that reads as a genotype ('AaBb'): its name, trimmed text and letter pairs.
struct GenotypeInput {
  std::string name;
  std::string text;
  std::vector<std::string> genes;
};
std::optional<std::pair<GenotypeInput, std::size_t>> next_genotype_input(std::size_t position, const FigureContext& ctx);
std::string gene_letters(const std::vector<std::string>& genes);
std::vector<std::string> gene_genotypes(const std::string& gene);
std::string genotype_with_gene(const std::vector<std::string>& genes, std::size_t i, const std::string& replacement);
// Bars per genotype of each gene of the last genotype input, then a grid over the first two.
std::vector<FigureDraft> genotype_figures(SampleBudget& budget, const FigureContext& ctx);

// The edges of an input or of the answer as a graph.
std::optional<FigureDraft> network_figure(const FigureContext& ctx);

// Points of a table input in the plane, or two-entry vectors as arrows from the origin.
std::optional<FigureDraft> plane_figure(const FigureContext& ctx);

// The answer for every choice of a boolean or choice input.
std::optional<FigureDraft> choice_bars_figure(SampleBudget& budget, const FigureContext& ctx);
// Complex-valued outputs in the complex plane, traced as the first candidate (if any) varies.
std::optional<FigureDraft> complex_roots_figure(SampleBudget& budget, const FigureContext& ctx,
                                                const SweepCandidate* candidate);
// An output holding a table of numbers as a heat map.
std::optional<FigureDraft> matrix_heat_map_figure(const FigureContext& ctx);
// A list of 1 to 40 rows of 1 to 40 finite numbers each, all rows of one length.
std::optional<std::vector<std::vector<double>>> points_from_rows(const json::Value& value);
// List outputs against another list output, or by entry number.
std::optional<FigureDraft> plotted_values_figure(const FigureContext& ctx);
// An output that maps names to numbers, one bar per name.
std::optional<FigureDraft> answer_bars_figure(const FigureContext& ctx, std::size_t minimum);
// Number outputs that share a unit, side by side.
std::optional<FigureDraft> side_by_side_figure(const FigureContext& ctx, std::size_t minimum);
// How far each letter of a text input moved in a text output.
std::optional<FigureDraft> letter_shift_figure(const FigureContext& ctx);
// The first plotted quantity for growing prefixes of one or two text inputs.
std::optional<FigureDraft> prefix_figure(SampleBudget& budget, const FigureContext& ctx);

}  // namespace figures

namespace figures {
// At most k prefix lengths spread over 1..a, ascending, the last one a.
std::vector<std::size_t> spread_indices(std::size_t a, std::size_t k);
}  // namespace figures
