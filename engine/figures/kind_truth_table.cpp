// Truth table: how the answer depends on boolean values written in a text input, either an
// assignment list (every combination of its values) or up to three formulas (every
// combination of their variables). A table with up to 4 variables, a Karnaugh map with 5 or 6.
#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/figures/boolean_text.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// Chooses an output, preferring the primary one when it is boolean or a finite number, and then
// looks through the text inputs. If one parses as an assignment list, assignment_mode re-runs the
// capability for every combination of its values and reuses the user's own output for the row that
// matches the input. Otherwise formula_mode parses up to three formulas, merges their variables
// and substitutes each combination into the texts. It records a boolean output per live formula
// and, in most cases, for all formulas together. Each re-run spends one sample from the shared
// SampleBudget. draw renders a table for up to 4 variables and a Karnaugh map beyond that.
struct TextInput {
  std::string symbol;
  std::string text;
};

// Pairs a text input with its parsed formula; formula_mode keeps at most three of these.
struct FormulaInput {
  TextInput input;
  BoolFormula formula;
};

// Booleans become 1 or 0; anything else must be a finite number. Only the first output with the
// symbol is looked at, and no match gives no value.
std::optional<double> usable_value(const std::vector<OutputEntry>& outputs, std::string_view symbol) {
  for (const OutputEntry& e : outputs) {
    if (e.symbol != symbol) continue;
    if (e.value.is_bool()) return e.value.as_bool() ? 1.0 : 0.0;
    return finite_number(e.value);
  }
  return std::nullopt;
}

// When sample_budget_step gives no answer, the row gets no value.
std::optional<double> run_value(SampleBudget& budget, const engine::RequestInputs& inputs, std::string_view symbol) {
  const std::optional<engine::Answer> answer = sample_budget_step(budget, inputs);
  if (!answer) return std::nullopt;
  return usable_value(answer_outputs(*budget.model, budget.key, *answer), symbol);
}

// Returns the row's bits, most significant first, so the first variable is the highest bit. Row 0
// is all false; row 5 with n = 3 gives 1, 0, 1.
std::vector<bool> row_bits(std::size_t row, std::size_t n) {
  std::vector<bool> bits(n);
  for (std::size_t i = 0; i < n; ++i) bits[i] = ((row >> (n - 1 - i)) & 1U) != 0;
  return bits;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += separator;
    out += items[i];
  }
  return out;
}

// Gives the reflected Gray code digits, most significant first; value 2 with 2 digits gives g = 3,
// written "11". Neighbouring labels differ in one digit, which a Karnaugh map's headers need.
std::string gray_digits(std::size_t value, std::size_t digits) {
  const std::size_t g = value ^ (value >> 1);
  std::string out;
  for (std::size_t i = digits; i-- > 0;) out += ((g >> i) & 1U) != 0 ? '1' : '0';
  return out;
}

std::size_t gray(std::size_t v) { return v ^ (v >> 1); }

std::string count_text(std::size_t n) { return num::int_to_text(static_cast<std::int64_t>(n)); }

// Chooses the fill class by zero versus nonzero and writes the value at 4 significant digits,
// centred on tx, ty.
void cell(std::string& body, double value, double x, double y, double w, double h, double tx, double ty, double fs) {
  Tag(body, "rect").attr("class", value != 0 ? "ovp-b" : "ovp-b4").one("x", x).one("y", y).one("width", w).one("height", h).end();
  Tag(body, "text").attr("class", "ovp-bt").one("x", tx).one("y", ty).attr("text-anchor", "middle").plain("font-size", fs).text(
      num::format_significant(value, 4));
}

void ring(std::string& body, double x, double y, double w, double h) {
  Tag(body, "rect").attr("class", "ovp-k").one("x", x).one("y", y).one("width", w).one("height", h).end();
}

// Rows that failed are left out of both counts.
std::size_t nonzero_rows(const TruthColumn& column) {
  return static_cast<std::size_t>(std::count_if(column.values.begin(), column.values.end(),
                                                [](const RowValue& v) { return v.computed && v.value != 0; }));
}

std::size_t computed_rows(const TruthColumn& column) {
  return static_cast<std::size_t>(
      std::count_if(column.values.begin(), column.values.end(), [](const RowValue& v) { return v.computed; }));
}

std::string draw(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                 std::optional<std::size_t> ring_row, std::string_view heading) {
  // The Karnaugh map shows only the last column, which is the answer column when there is one.
  if (variables.size() <= 4) return draw_truth_table(variables, columns, ring_row, heading);
  return draw_karnaugh_map(variables, columns.back().values, ring_row, heading);
}

// Builds 2^k rows for k assigned values. It needs only rows - 1 samples, because the user's own
// row is read rather than run.
std::optional<FigureDraft> assignment_mode(const FigureContext& ctx, SampleBudget& budget, const TextInput& input,
                                           const std::vector<BoolAssignment>& entries, const std::string& o) {
  const std::size_t k = entries.size();
  const std::size_t rows = std::size_t{1} << k;
  if (samples_left(budget) + 1 < rows) return std::nullopt;
  std::vector<std::string> variables;
  std::size_t user = 0;
  for (const BoolAssignment& e : entries) {
    variables.push_back(e.name);
    const std::string word = input.text.substr(e.value_start, e.value_end - e.value_start);
    // A value counts as true when it is "1", "t", "T" or a four-letter word starting with t or T;
    // anything else is false. The user's row is built most significant first, so true, false, true
    // gives 5.
    const bool v = word == "1" || word == "t" || word == "T" || (word.size() == 4 && (word[0] == 't' || word[0] == 'T'));
    user = 2 * user + (v ? 1 : 0);
  }
  TruthColumn column{o, {}};
  for (std::size_t r = 0; r < rows; ++r) {
    std::optional<double> v;
    // The row that matches the user's assignment reads the output already computed, which saves
    // one run.
    if (r == user) {
      v = usable_value(ctx.outputs, o);
    } else {
      // Other rows rewrite the values in the input text with the row's bits and run with every
      // other input unchanged.
      const std::string text = assignment_with_values(input.text, entries, row_bits(r, k));
      v = run_value(budget, inputs_with_value(ctx.inputs, input.symbol, text), o);
    }
    // Failed runs stay as uncomputed rows holding 0, so the column keeps 2^k entries.
    column.values.push_back(RowValue{v.has_value(), v.value_or(0)});
  }
  // At least two rows must be computed.
  if (computed_rows(column) < 2) return std::nullopt;
  const std::size_t t = nonzero_rows(column);
  const bool karnaugh = k >= 5;
  FigureDraft draft;
  draft.body = draw(variables, {column}, user, ctx.heading);
  draft.title = "Truth table: " + o + " for every value of " + ellipsize(joined(variables, ", "), 40);
  const std::optional<double> mine = usable_value(ctx.outputs, o);
  draft.caption = capitalize_first(cut_at_paren(output_meaning(ctx.outputs, o))) + " for each of the " + count_text(rows) +
                  " assignments of 0 and 1 to " + joined(variables, ", ") +
                  (karnaugh ? " (cells ordered as a Karnaugh map)" : "") + ", each computed with that assignment as " +
                  input.symbol + " and your other inputs as entered; " + count_text(t) + " of " + count_text(rows) +
                  " give a nonzero value. " + (karnaugh ? "Ringed cell" : "Ringed row") + ": your " + input.symbol + " (" +
                  ellipsize(input.text, 40) + ") gives " + o + " = " +
                  (mine ? num::format_significant(*mine, 4) : "") + ".";
  return draft;
}

// Finds the first object output whose keys are all among the variables, with at most n keys, each
// boolean or a finite number. It turns that object into a row with the first variable as the
// highest bit; keys that are absent count as false. For variables a, b, c, the object {a: true, c:
// 0} gives row 4. The output's symbol goes into ring_output.
std::optional<std::size_t> ring_of(const FigureContext& ctx, const std::vector<std::string>& variables,
                                   std::string& ring_output) {
  const std::size_t n = variables.size();
  for (const OutputEntry& e : ctx.outputs) {
    if (!e.value.is_object()) continue;
    const json::Object& o = e.value.as_object();
    if (o.empty() || o.size() > n) continue;
    bool ok = true;
    std::size_t row = 0;
    for (const auto& [key, value] : o.members()) {
      const auto it = std::find(variables.begin(), variables.end(), key);
      if (it == variables.end()) {
        ok = false;
        break;
      }
      bool set;
      if (value.is_bool()) {
        set = value.as_bool();
      } else if (const auto x = finite_number(value)) {
        set = *x != 0;
      } else {
        ok = false;
        break;
      }
      if (set) row |= std::size_t{1} << (n - 1 - static_cast<std::size_t>(it - variables.begin()));
    }
    if (!ok) continue;
    ring_output = e.symbol;
    return row;
  }
  return std::nullopt;
}

std::optional<FigureDraft> formula_mode(const FigureContext& ctx, SampleBudget& budget, const std::vector<TextInput>& texts) {
  const OutputEntry* b = nullptr;
  // Uses the primary output when it is boolean, otherwise the first boolean output found.
  for (const OutputEntry& e : ctx.outputs) {
    if (!e.value.is_bool()) continue;
    if (e.symbol == ctx.primary) {
      b = &e;
      break;
    }
    if (b == nullptr) b = &e;
  }
  if (b == nullptr) return std::nullopt;
  std::vector<FormulaInput> formulas;
  for (const TextInput& t : texts) {
    if (formulas.size() >= 3) break;
    if (auto f = parse_bool_formula(t.text)) formulas.push_back(FormulaInput{t, std::move(*f)});
  }
  if (formulas.empty()) return std::nullopt;
  std::vector<std::string> variables;
  // The variables of all formulas, sorted with repeats removed, form the shared list that fixes
  // each row's bits.
  for (const FormulaInput& f : formulas) variables.insert(variables.end(), f.formula.variables.begin(), f.formula.variables.end());
  std::sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  if (variables.size() > kMaxBoolNames) return std::nullopt;
  const std::size_t n = variables.size();
  const std::size_t rows = std::size_t{1} << n;
  // Needs one sample per row plus one for the probe run.
  if (samples_left(budget) < rows + 1) return std::nullopt;

  auto with_all = [&](const engine::RequestInputs& base, auto text_of) {
    engine::RequestInputs inputs = base;
    for (const FormulaInput& f : formulas) inputs = inputs_with_value(inputs, f.input.symbol, text_of(f));
    return inputs;
  };
  std::string true_word = "1";
  std::string false_word = "0";
  // The probe sets every formula text to "1". If that gives no answer, "true" and "false" are
  // tried instead. Whichever spelling works is used for every substitution, and the probe's answer
  // p becomes the reference.
  std::optional<double> p = run_value(budget, with_all(ctx.inputs, [](const FormulaInput&) { return std::string("1"); }), b->symbol);
  if (!p) {
    true_word = "true";
    false_word = "false";
    p = run_value(budget, with_all(ctx.inputs, [](const FormulaInput&) { return std::string("true"); }), b->symbol);
    if (!p) return std::nullopt;
  }
  // base sets every formula to true; each check and each formula column varies one formula against
  // it.
  const engine::RequestInputs base = with_all(ctx.inputs, [&](const FormulaInput&) { return true_word; });
  // The formula's variables map onto the shared list: a row's values per formula.
  auto values_for = [&](const FormulaInput& f, std::size_t r) {
    const std::vector<bool> bits = row_bits(r, n);
    std::vector<bool> values;
    for (const std::string& v : f.formula.variables) {
      values.push_back(bits[static_cast<std::size_t>(std::find(variables.begin(), variables.end(), v) - variables.begin())]);
    }
    return values;
  };
  std::vector<const FormulaInput*> live;
  for (const FormulaInput& f : formulas) {
    const std::uint64_t left = samples_left(budget);
    // A formula is checked only while the budget still covers a column for each formula already
    // live, one for this formula and one for the answer, plus one sample.
    if ((left == 0 ? 0 : left - 1) < (live.size() + 2) * rows) continue;
    // A formula is live when setting it alone to false changes the answer from p. Formulas that do
    // not change the answer get no column.
    const std::optional<double> v = run_value(budget, inputs_with_value(base, f.input.symbol, false_word), b->symbol);
    if (v && *v != *p) live.push_back(&f);
  }
  std::vector<TruthColumn> columns;
  for (const FormulaInput* f : live) {
    TruthColumn column{f->input.symbol, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string text = substitute_variables(f->input.text, f->formula, values_for(*f, r), true_word, false_word);
      const std::optional<double> v = run_value(budget, inputs_with_value(base, f->input.symbol, text), b->symbol);
      // A formula's cell is 1 when the answer for its substituted text, with the other formulas
      // true, equals p, and 0 otherwise.
      column.values.push_back(v ? RowValue{true, *v == *p ? 1.0 : 0.0} : RowValue{false, 0});
    }
    columns.push_back(std::move(column));
  }
  // When there is exactly one formula and it is live, only its column is drawn and no separate
  // answer column is added.
  const bool answer_column = !(formulas.size() == 1 && live.size() == 1);
  if (answer_column) {
    TruthColumn column{b->symbol, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      // The answer column substitutes the row into every formula at once and records the raw
      // answer.
      const engine::RequestInputs inputs = with_all(ctx.inputs, [&](const FormulaInput& f) {
        return substitute_variables(f.input.text, f.formula, values_for(f, r), true_word, false_word);
      });
      const std::optional<double> v = run_value(budget, inputs, b->symbol);
      column.values.push_back(RowValue{v.has_value(), v.value_or(0)});
    }
    columns.push_back(std::move(column));
  }
  // There is no figure unless at least one column has two computed rows.
  if (std::none_of(columns.begin(), columns.end(), [](const TruthColumn& c) { return computed_rows(c) >= 2; })) {
    return std::nullopt;
  }
  std::string ring_output;
  // The ring comes from an output that spells out an assignment, not from the input text; if none
  // is found, nothing is ringed.
  const std::optional<std::size_t> ring_row = ring_of(ctx, variables, ring_output);
  // t counts the last column: the answer column when present, otherwise the single formula's
  // column.
  const std::size_t t = nonzero_rows(columns.back());
  std::vector<std::string> formula_symbols;
  for (const FormulaInput& f : formulas) formula_symbols.push_back(f.input.symbol);
  FigureDraft draft;
  draft.body = draw(variables, columns, ring_row, ctx.heading);
  draft.title = "Truth table of " + ellipsize(joined(formula_symbols, " and "), 30) + " over " +
                ellipsize(joined(variables, ", "), 30);
  std::string& cap = draft.caption;
  cap = "Every assignment of true (1) and false (0) to " + joined(variables, ", ") + " (" + count_text(rows) + " " +
        (n <= 4 ? "rows" : "cells, ordered as a Karnaugh map") + "), each computed with the variables of " +
        joined(formula_symbols, " and ") + " replaced by those values. ";
  if (!answer_column) {
    cap += "Column " + formulas.front().input.symbol + ": the formula's value in that row; " + count_text(t) + " of " +
           count_text(rows) + " rows make it true.";
  } else {
    // Formula columns are named only for tables, since the Karnaugh map draws only the last
    // column.
    if (n <= 4 && !live.empty()) {
      std::vector<std::string> names;
      for (const FormulaInput* f : live) names.push_back(f->input.symbol);
      cap += "Columns " + joined(names, ", ") + ": each formula's value in that row; ";
    }
    cap += "column " + b->symbol + " (" + lowercase_first(output_meaning(ctx.outputs, b->symbol)) +
           "): the answer for that row's values alone; " + count_text(t) + " of " + count_text(rows) + " rows give true.";
  }
  if (ring_row) {
    const std::vector<bool> bits = row_bits(*ring_row, n);
    std::vector<std::string> items;
    for (std::size_t i = 0; i < n; ++i) items.push_back(variables[i] + " = " + (bits[i] ? "1" : "0"));
    cap += " Ringed: " + ring_output + " (" + joined(items, ", ") + ").";
  }
  return draft;
}

}  // namespace

// Lays out a header plus 2^n rows, with n variable columns and then one column per TruthColumn.
// Row height is at most 24 and column width at most 72, shrinking to fit 300 by 440. For n = 4
// with one column, that gives 17 rows of about 17.6 and 5 columns of 72.
std::string draw_truth_table(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ring_row, std::string_view heading) {
  const std::size_t n = variables.size();
  const std::size_t rows = std::size_t{1} << n;
  const double r_count = static_cast<double>(rows + 1);
  const double c_count = static_cast<double>(n + columns.size());
  const double h = std::min(300 / r_count, 24.0);
  const double w = std::min(440 / c_count, 72.0);
  const double top = (300 - h * r_count) / 2 + 34;
  const double left = (kCanvasWidth - w * c_count) / 2;
  const double dy = 0.72 * h;
  const double fs = std::min(14.0, std::max(8.0, 0.72 * h));
  std::string body;
  figure_heading(body, heading);
  // Header labels are shortened to width / 6.8, but never below 3; a width of 72 gives 10.
  const auto cut = static_cast<std::size_t>(std::max(std::floor(w / 6.8), 3.0));
  std::vector<std::string> header = variables;
  for (const TruthColumn& c : columns) header.push_back(c.name);
  for (std::size_t j = 0; j < header.size(); ++j) {
    Tag(body, "text").attr("class", "ovp-bt").one("x", left + (static_cast<double>(j) + 0.5) * w).one("y", top + dy).attr(
        "text-anchor", "middle").plain("font-size", fs).text(ellipsize(header[j], cut));
  }
  const double split = left + static_cast<double>(n) * w;
  Tag(body, "line").attr("class", "ovp-g").one("x1", split).one("y1", top).one("x2", split).one("y2", top + h * r_count).end();
  Tag(body, "line").attr("class", "ovp-g").one("x1", left).one("y1", top + h).one("x2", left + w * c_count).one("y2", top + h).end();
  for (std::size_t r = 0; r < rows; ++r) {
    const double y = top + static_cast<double>(r + 1) * h;
    const std::vector<bool> bits = row_bits(r, n);
    for (std::size_t i = 0; i < n; ++i) {
      Tag(body, "text").attr("class", "ovp-t").one("x", left + (static_cast<double>(i) + 0.5) * w).one("y", y + dy).attr(
          "text-anchor", "middle").plain("font-size", fs).text(bits[i] ? "1" : "0");
    }
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const double cx = split + static_cast<double>(j) * w;
      // A column shorter than the row count shows "-" for its missing rows, just as uncomputed
      // rows do.
      const RowValue& v = r < columns[j].values.size() ? columns[j].values[r] : RowValue{};
      if (v.computed) {
        cell(body, v.value, cx + 3, y + 1, w - 6, h - 2, cx + w / 2, y + dy, fs);
      } else {
        Tag(body, "text").attr("class", "ovp-t").one("x", cx + w / 2).one("y", y + dy).attr("text-anchor", "middle").plain(
            "font-size", fs).text("-");
      }
    }
    // The ring spans the whole row, both variables and values.
    if (ring_row == r) ring(body, left - 2, y, w * c_count + 4, h);
  }
  return body;
}

// The first n / 2 variables index the rows and the rest the columns, so 5 variables give 4 rows by
// 8 columns. Both axes are in Gray order.
std::string draw_karnaugh_map(const std::vector<std::string>& variables, const std::vector<RowValue>& values,
                              std::optional<std::size_t> ring_row, std::string_view heading) {
  const std::size_t n = variables.size();
  const std::size_t g = n / 2;
  const std::size_t c = n - g;
  const double rows = static_cast<double>(std::size_t{1} << g);
  const double cols = static_cast<double>(std::size_t{1} << c);
  const double s = std::min({380 / cols, 240 / rows, 48.0});
  const double fs = std::min(14.0, std::max(8.0, 0.4 * s));
  const double left = (380 - cols * s) / 2 + 120;
  std::string body;
  figure_heading(body, heading);
  const std::vector<std::string> row_vars(variables.begin(), variables.begin() + static_cast<std::ptrdiff_t>(g));
  const std::vector<std::string> col_vars(variables.begin() + static_cast<std::ptrdiff_t>(g), variables.end());
  Tag(body, "text").attr("class", "ovp-l").one("x", left + cols * s / 2).attr("y", "48").attr("text-anchor", "middle").text(
      joined(col_vars, " "));
  Tag(body, "text").attr("class", "ovp-l").one("x", left - 40).one("y", 68).attr("text-anchor", "end").text(joined(row_vars, " "));
  for (std::size_t j = 0; j < (std::size_t{1} << c); ++j) {
    Tag(body, "text").attr("class", "ovp-lt").one("x", left + (static_cast<double>(j) + 0.5) * s).one("y", 68).attr(
        "text-anchor", "middle").text(gray_digits(j, c));
  }
  for (std::size_t i = 0; i < (std::size_t{1} << g); ++i) {
    const double y = 74 + static_cast<double>(i) * s;
    Tag(body, "text").attr("class", "ovp-lt").one("x", left - 6).one("y", y + s / 2 + 4).attr("text-anchor", "end").text(
        gray_digits(i, g));
    for (std::size_t j = 0; j < (std::size_t{1} << c); ++j) {
      const double x = left + static_cast<double>(j) * s;
      // Maps grid position to truth-table row through gray(i) and gray(j). With c = 3, i = 2 and j
      // = 3 give gray values 3 and 2, so row 3 * 8 + 2 = 26.
      const std::size_t row = gray(i) * (std::size_t{1} << c) + gray(j);
      const RowValue v = row < values.size() ? values[row] : RowValue{};
      if (v.computed) {
        cell(body, v.value, x, y, s - 2, s - 2, x + s / 2 - 1, y + s / 2 + 0.35 * fs, fs);
      } else {
        // Uncomputed cells are drawn empty, with a different class and no value.
        Tag(body, "rect").attr("class", "ovp-f").one("x", x).one("y", y).one("width", s - 2).one("height", s - 2).end();
      }
      if (ring_row == row) ring(body, x - 2, y - 2, s + 2, s + 2);
    }
  }
  return body;
}

std::optional<FigureDraft> truth_table_figure(const FigureContext& ctx, SampleBudget& budget) {
  std::optional<std::string> o;
  for (const OutputEntry& e : ctx.outputs) {
    // The primary output qualifies only when it reads as a boolean or a finite number; otherwise
    // the first output that does is used.
    if (e.symbol == ctx.primary && usable_value(ctx.outputs, e.symbol)) {
      o = e.symbol;
      break;
    }
  }
  if (!o) {
    for (const OutputEntry& e : ctx.outputs) {
      if (e.value.is_bool() || finite_number(e.value)) {
        o = e.symbol;
        break;
      }
    }
  }
  if (!o) return std::nullopt;
  std::vector<TextInput> texts;
  // Collects text inputs in input order, keeping only inputs of type "text" that have scalar text.
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || info->type != "text") continue;
    if (const std::optional<std::string> text = scalar_text(value)) texts.push_back(TextInput{name, *text});
  }
  // The first text that parses as an assignment list decides the mode. Formula mode runs with all
  // text inputs only when none parses.
  for (const TextInput& t : texts) {
    if (const auto entries = parse_bool_assignment(t.text)) return assignment_mode(ctx, budget, t, *entries, *o);
  }
  return formula_mode(ctx, budget, texts);
}

}  // namespace figures
