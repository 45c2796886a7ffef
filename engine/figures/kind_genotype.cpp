// Genotype figures: for capabilities over genotypes written as letter pairs ('AaBb'), the
// answer for each genotype of each gene of the last genotype input, and a 3 x 3 grid over the
// first genes of the first two.
#include <cmath>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"

namespace figures {
namespace {

std::string value_text_of(const std::optional<double>& v) { return v ? num::format_significant(*v, 4) : ""; }

}  // namespace

// Scans from position for a text-typed input whose trimmed value is 2 to 16 characters long, with
// even length. Each pair must be one letter in either case: "AaBb" gives the genes Aa and Bb,
// while "AB" is rejected. Returns the input and the index to resume scanning from.
std::optional<std::pair<GenotypeInput, std::size_t>> next_genotype_input(std::size_t position, const FigureContext& ctx) {
  for (std::size_t k = position; k < ctx.inputs.size(); ++k) {
    const auto& [name, value] = ctx.inputs[k];
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || !info->spec || info->spec->type != "text") continue;
    const std::optional<std::string> s = scalar_text(value);
    if (!s) continue;
    const std::string text(uni::trim_white_space(*s));
    if (text.size() < 2 || text.size() > 16 || text.size() % 2 != 0) continue;
    GenotypeInput g{name, text, {}};
    bool ok = true;
    for (std::size_t i = 0; i < text.size() && ok; i += 2) {
      ok = ascii::is_letter(text[i]) && ascii::is_letter(text[i + 1]) && ascii::to_lower(text[i]) == ascii::to_lower(text[i + 1]);
      g.genes.push_back(text.substr(i, 2));
    }
    if (ok) return std::pair{std::move(g), k + 1};
  }
  return std::nullopt;
}

// The first letter of each gene, lowercased: "AaBb" gives "ab". All genotype inputs must match
// this, genes and order alike.
std::string gene_letters(const std::vector<std::string>& genes) {
  std::string out;
  for (const std::string& gene : genes) out += ascii::to_lower(gene[0]);
  return out;
}

// Gives the upper homozygote, the heterozygote and the lower homozygote. A mixed gene keeps the
// user's letter order: "aA" gives AA, aA, aa, and "bb" gives BB, Bb, bb. So exactly one of the
// three equals the user's gene.
std::vector<std::string> gene_genotypes(const std::string& gene) {
  const char a = gene[0];
  const char b = gene[1];
  const std::string u(2, ascii::to_upper(a));
  const std::string mixed = a != b ? gene : std::string{ascii::to_upper(a), ascii::to_lower(a)};
  const std::string l(2, ascii::to_lower(a));
  return {u, mixed, l};
}

// For example, genes {Aa, Bb} with i = 1 and "bb" give "Aabb".
std::string genotype_with_gene(const std::vector<std::string>& genes, std::size_t i, const std::string& replacement) {
  std::string out;
  for (std::size_t k = 0; k < genes.size(); ++k) out += k == i ? replacement : genes[k];
  return out;
}

std::vector<FigureDraft> genotype_figures(SampleBudget& budget, const FigureContext& ctx) {
  std::vector<FigureDraft> out;
  if (ctx.series.empty()) return out;
  std::vector<GenotypeInput> g;
  for (std::size_t pos = 0; auto next = next_genotype_input(pos, ctx);) {
    g.push_back(std::move(next->first));
    pos = next->second;
  }
  // The grid needs two genotype inputs, and so do the bars.
  if (g.size() < 2) return out;
  const std::string letters = gene_letters(g.front().genes);
  for (const GenotypeInput& x : g) {
    if (gene_letters(x.genes) != letters) return out;
  }
  const OutputRef& p = ctx.series.front();
  const std::optional<double> v0 = output_number(ctx.outputs, p);
  const std::string l = entry_label(ctx.outputs, p);
  const std::string c = cut_at_paren(l);
  const std::string p_name =
      p.entry ? p.symbol + "[" + num::int_to_text(static_cast<std::int64_t>(*p.entry + 1)) + "]" : p.symbol;
  // A failed run gives no value: an empty bar, or a NaN cell.
  auto run = [&](const engine::RequestInputs& inputs) -> std::optional<double> {
    const std::optional<engine::Answer> answer = sample_budget_step(budget, inputs);
    if (!answer) return std::nullopt;
    return output_number(answer_outputs(*budget.model, budget.key, *answer), p);
  };

  const GenotypeInput& b = g.back();
  // Each gene costs two samples, because of its three genotypes the user's own reuses v0.
  if (samples_left(budget) >= 2 * b.genes.size()) {
    std::vector<std::string> labels;
    std::vector<std::optional<double>> values;
    std::vector<std::size_t> highlighted;
    for (std::size_t i = 0; i < b.genes.size(); ++i) {
      for (const std::string& x : gene_genotypes(b.genes[i])) {
        if (x == b.genes[i]) {
          highlighted.push_back(labels.size());
          values.push_back(v0);
        } else {
          values.push_back(run(inputs_with_value(ctx.inputs, b.name, genotype_with_gene(b.genes, i, x))));
        }
        labels.push_back(x);
      }
    }
    // Needs at least two bars with values.
    if (std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }) >= 2) {
      FigureDraft d;
      d.body = bar_chart(labels, {BarSeries{"", values}}, highlighted, "Genotype of one gene of " + b.name, l, ctx.heading);
      d.title = ellipsize(capitalize_first(c), 50) + " for each genotype of each gene of " + b.name;
      d.caption = "Each bar: " + lowercase_first(c) + " with one gene of " + b.name +
                  " changed to the genotype under it, every other gene and input as you entered them. Highlighted: your " +
                  b.name + " = " + b.text + ", which gives " + p_name + " = " + value_text_of(v0) + ".";
      out.push_back(std::move(d));
    }
  }

  const GenotypeInput& a = g[0];
  const GenotypeInput& d2 = g[1];
  // Nine cells, less the user's own, need 8 samples. The user's cell reuses v0.
  if (samples_left(budget) < 8) return out;
  const std::vector<std::string> rows = gene_genotypes(a.genes[0]);
  const std::vector<std::string> cols = gene_genotypes(d2.genes[0]);
  std::vector<std::vector<double>> grid(3, std::vector<double>(3, NAN));
  std::size_t finite = 0;
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::optional<double> v;
      if (rows[r] == a.genes[0] && cols[k] == d2.genes[0]) {
        v = v0;
      } else {
        // Replaces the first gene of the first input, then the first gene of the second.
        const engine::RequestInputs in1 = inputs_with_value(ctx.inputs, a.name, genotype_with_gene(a.genes, 0, rows[r]));
        v = run(inputs_with_value(in1, d2.name, genotype_with_gene(d2.genes, 0, cols[k])));
      }
      if (v) {
        grid[r][k] = *v;
        ++finite;
      }
    }
  }
  // Cells without a value stay NaN, and fewer than four finite cells give no map.
  if (finite < 4) return out;
  std::vector<std::string> row_labels;
  std::vector<std::string> col_labels;
  for (const std::string& x : rows) row_labels.push_back(a.name + " " + x);
  for (const std::string& x : cols) col_labels.push_back(d2.name + " " + x);
  FigureDraft d;
  d.body = heat_map_cells(grid, row_labels, col_labels, ctx.heading);
  d.title = ellipsize(capitalize_first(c), 40) + " for every genotype of the first gene of " + a.name + " and " + d2.name;
  d.caption = "Each cell: " + lowercase_first(c) + " with the first gene of " + a.name + " (row) and of " + d2.name +
              " (column) as labelled, every other gene and input as you entered them (your " + a.name + " = " + a.text +
              ", " + d2.name + " = " + d2.text + "; " + p_name + " = " + value_text_of(v0) + ").";
  out.push_back(std::move(d));
  return out;
}

}  // namespace figures
