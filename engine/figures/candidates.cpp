/*
 * Picks the inputs a figure will sweep and orders them. build_sweep_candidates turns each request
 * input that has a capability record into candidates: scalars, digit runs in text, vector entries
 * and matrix cells. choose_sweep_candidates drops candidates that only name a network node and
 * cuts the list to a tenth of the samples left. When too few samples remain, it presets values;
 * otherwise it probes each candidate through the shared SampleBudget. Probing runs nearby values,
 * compares the watched outputs with the first answer, records which probe moved them and what to
 * plot, and sorts the survivors by that score.
 */
#include "engine/figures/candidates.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/core/coerce.hpp"
#include "engine/figures/boolean_text.hpp"

namespace figures {
namespace {

// Upper bound on the list build_sweep_candidates returns.
constexpr std::size_t kMaxCandidates = 10;

// One group of trial values for a candidate. Probes are tried in order, and the first whose
// answers differ from the base decides the candidate's sweep style (span, log or unit step) and
// its step.
struct Probe {
  enum class Kind { Plain, Span, Log, UnitStep };
  std::vector<double> values;
  Kind kind = Kind::Plain;
  std::optional<double> step;
};

// Reads a leading number and any unit written after it. An integer input must be whole and no
// larger than 1e15 in size, so 2.5 is rejected. A number input keeps its written unit and falls
// back to the record's unit when none is written.
std::optional<SweepCandidate> scalar_candidate(const FigureInput& info, const engine::InputValue& value,
                                               bool integer, std::string label) {
  const std::optional<std::string> text = scalar_text(value);
  if (!text) return std::nullopt;
  const auto number = leading_number(*text);
  if (!number) return std::nullopt;
  const auto& [v, unit_text] = *number;
  if (integer && (std::fabs(v) > 1e15 || v != std::trunc(v))) return std::nullopt;
  SweepCandidate c;
  c.value = v;
  c.minimum = info.min;
  c.maximum = info.max;
  c.symbol = info.symbol;
  c.label = std::move(label);
  if (integer) {
    c.integer = true;
  } else {
    c.written_unit = unit_text;
    c.unit = unit_text.empty() ? info.unit : unit_text;
  }
  return c;
}

// Takes at most two digit runs from a text of up to 400 characters that is not a boolean
// statement. The candidate keeps the run's span in the text so a sample can rewrite just that
// number. Its minimum is 0 because a bare digit run carries no sign.
void text_candidates(const FigureInput& info, const engine::InputValue& value, std::vector<SweepCandidate>& out) {
  const std::optional<std::string> text = scalar_text(value);
  if (!text || text->size() > 400) return;
  if (parse_bool_assignment(*text) || parse_bool_formula(*text)) return;
  const std::string& t = *text;
  int taken = 0;
  std::size_t i = 0;
  while (i < t.size() && taken < 2) {
    if (!ascii::is_digit(t[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < t.size() && ascii::is_digit(t[i])) ++i;
    const bool after_point = start > 0 && t[start - 1] == '.';
    const bool before_decimal = i + 1 < t.size() && t[i] == '.' && ascii::is_digit(t[i + 1]);
    const std::size_t len = i - start;
    // A run is skipped when it follows a point, when a point and a digit follow it, or when it is
    // longer than six digits, which also keeps stoll in range. In "a 2.5 b 12" only 12 is taken. i
    // already stands past a skipped run, so it is not rescanned.
    if (after_point || before_decimal || len > 6) continue;
    const double n = static_cast<double>(std::stoll(t.substr(start, len)));
    SweepCandidate c;
    c.value = n;
    c.minimum = 0.0;
    c.integer = true;
    c.symbol = info.symbol;
    c.number_in_text = NumberInText{t, start, i};
    c.label = "the number " + num::int_to_text(static_cast<std::int64_t>(n)) + " in " + info.symbol + " (" +
              ellipsize(t, 24) + ")";
    out.push_back(std::move(c));
    ++taken;
  }
}

// Offers the first six entries of a coerced vector of 1 to 64 values, one candidate each. Each
// candidate carries the whole vector so a sample replaces only its own entry. Labels count entries
// from 1.
void vector_candidates(const FigureInput& info, const std::string& label, const engine::InputValue& value,
                       std::vector<SweepCandidate>& out) {
  if (!info.spec) return;
  const engine::CoerceResult r = engine::coerce_input(*info.spec, value);
  if (!r.ok() || engine::tag_of(r.value()) != engine::TypedInputTag::Vector) return;
  const auto& values = std::get<std::vector<double>>(r.value());
  if (values.empty() || values.size() > 64) return;
  for (std::size_t k = 0; k < values.size() && k < 6; ++k) {
    SweepCandidate c;
    c.kind = SweepCandidate::Kind::Entry;
    c.entry = k;
    c.value = values[k];
    c.stored_values = values;
    c.unit = info.unit;
    c.symbol = info.symbol;
    c.label = label + ", entry " + num::int_to_text(static_cast<std::int64_t>(k + 1));
    out.push_back(std::move(c));
  }
}

// Flattens the matrix row by row, taking the first row's length as the column count. It offers the
// first four cells when there are at most 400 in all. With 3 columns, flat index 4 is labelled row
// 2 column 2.
void matrix_candidates(const FigureInput& info, const std::string& label, const engine::InputValue& value,
                       std::vector<SweepCandidate>& out) {
  if (!info.spec) return;
  const engine::CoerceResult r = engine::coerce_input(*info.spec, value);
  if (!r.ok() || engine::tag_of(r.value()) != engine::TypedInputTag::Matrix) return;
  const auto& rows = std::get<std::vector<std::vector<double>>>(r.value());
  if (rows.empty()) return;
  const std::size_t cols = rows.front().size();
  if (cols == 0 || rows.size() * cols > 400) return;
  std::vector<double> flat;
  for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
  for (std::size_t i = 0; i < flat.size() && i < 4; ++i) {
    SweepCandidate c;
    c.kind = SweepCandidate::Kind::Entry;
    c.entry = i;
    c.matrix = true;
    c.columns = cols;
    c.value = flat[i];
    c.stored_values = flat;
    c.unit = info.unit;
    c.symbol = info.symbol;
    c.label = label + ", row " + num::int_to_text(static_cast<std::int64_t>(i / cols + 1)) + " column " +
              num::int_to_text(static_cast<std::int64_t>(i % cols + 1));
    out.push_back(std::move(c));
  }
}

// Collects distinct endpoint names, in first-seen order, from the first 200 edges of every edges
// input that coerces. An empty result turns node filtering off.
std::vector<std::string> node_names_of(const FigureContext& ctx) {
  std::vector<std::string> names;
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || info->type != "edges" || !info->spec) continue;
    const engine::CoerceResult r = engine::coerce_input(*info->spec, value);
    if (!r.ok() || engine::tag_of(r.value()) != engine::TypedInputTag::Edges) continue;
    const auto& edges = std::get<std::vector<engine::Edge>>(r.value());
    for (std::size_t i = 0; i < edges.size() && i < 200; ++i) {
      for (const std::string* end : {&edges[i].from, &edges[i].to}) {
        if (std::find(names.begin(), names.end(), *end) == names.end()) names.push_back(*end);
      }
    }
  }
  return names;
}

std::vector<Probe> probes_for(const SweepCandidate& c) {
  std::vector<Probe> probes;
  const double v = c.value;
  if (c.integer) {
    // Integers move by whole offsets. For v = 20, d = 8, giving the pairs 12/28, 19/21, 18/22,
    // 17/23, 16/24 and 14/26.
    const double d = std::max(std::round(0.4 * std::fabs(v)), 1.0);
    for (double k : {d, 1.0, 2.0, 3.0, 4.0, 6.0}) probes.push_back(Probe{{v - k, v + k}, Probe::Kind::Plain, {}});
    // Whole scalars of size 10 or more that were not taken from text also get a unit-step probe.
    // It alternates v-1, v+1 out to ±40, and probe_candidate stops it after eight answers.
    if (std::fabs(v) >= 10 && c.kind == SweepCandidate::Kind::Whole && !c.number_in_text) {
      Probe unit{{}, Probe::Kind::UnitStep, {}};
      for (int k = 1; k <= 40; ++k) {
        unit.values.push_back(v - k);
        unit.values.push_back(v + k);
      }
      probes.push_back(std::move(unit));
    }
    return probes;
  }
  // Non-integers move relatively, by ±40%, ±10% and then ±1%. Zero has no scale, so fixed offsets
  // of ±0.5 and ±0.05 are used instead.
  if (v != 0) {
    probes.push_back(Probe{{0.6 * v, 1.4 * v}, Probe::Kind::Plain, {}});
    probes.push_back(Probe{{0.9 * v, 1.1 * v}, Probe::Kind::Plain, {}});
    probes.push_back(Probe{{0.99 * v, 1.01 * v}, Probe::Kind::Plain, {}});
  } else {
    probes.push_back(Probe{{-0.5, 0.5}, Probe::Kind::Plain, {}});
    probes.push_back(Probe{{-0.05, 0.05}, Probe::Kind::Plain, {}});
  }
  // A whole-scalar value on the half grid within ±50, such as 2.5, also tries steps of 0.5 and of
  // 1, and the probe records that step.
  if (std::fabs(v) <= 50 && 2 * v == std::trunc(2 * v) && c.kind == SweepCandidate::Kind::Whole && !c.number_in_text) {
    probes.push_back(Probe{{v - 0.5, v + 0.5}, Probe::Kind::Plain, 0.5});
    probes.push_back(Probe{{v - 1, v + 1}, Probe::Kind::Plain, 1.0});
  }
  // The span probe reaches twice the value's size on either side, or ±3 at zero. The log probe
  // goes a factor of 10 and of 3 each way, and it needs a positive value that is neither a text
  // digit run nor a matrix cell.
  const double d = v == 0 ? 3.0 : 2 * std::fabs(v);
  probes.push_back(Probe{{v - d, v + d}, Probe::Kind::Span, {}});
  if (v > 0 && !c.number_in_text && !c.matrix) {
    probes.push_back(Probe{{v / 10, 10 * v, v / 3, 3 * v}, Probe::Kind::Log, {}});
  }
  return probes;
}

// Holds the outputs compared between the first answer and each probe: numeric refs with their base
// values, and short text outputs with their base texts, aligned by index.
struct Watch {
  std::vector<OutputRef> refs;
  std::vector<std::optional<double>> base_numbers;
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> base_texts;
};

Watch watch_of(const FigureContext& ctx) {
  Watch w;
  // When the plotted series point into entries, those refs are watched as they are. Otherwise up
  // to 12 outputs whose value is a finite number are watched.
  if (!ctx.series.empty() && ctx.series.front().entry) {
    w.refs = clone_output_refs(ctx.series);
  } else {
    for (const OutputEntry& e : ctx.outputs) {
      if (w.refs.size() >= 12) break;
      if (finite_number(e.value)) w.refs.push_back(OutputRef{e.symbol, std::nullopt});
    }
  }
  for (const OutputRef& r : w.refs) w.base_numbers.push_back(output_number(ctx.outputs, r));
  // The label output comes first, then short-text outputs whose symbol does not end in "_exact",
  // without duplicates, up to four names in all.
  if (ctx.label_output) w.names.push_back(*ctx.label_output);
  for (const OutputEntry& e : ctx.outputs) {
    if (w.names.size() >= 4) break;
    if (!short_value_text(e.value) || e.symbol.ends_with("_exact")) continue;
    if (std::find(w.names.begin(), w.names.end(), e.symbol) != w.names.end()) continue;
    w.names.push_back(e.symbol);
  }
  for (const std::string& name : w.names) w.base_texts.push_back(output_short_text(ctx.outputs, name));
  return w;
}

struct Row {
  std::vector<std::optional<double>> numbers;
  std::vector<std::optional<std::string>> texts;
};

// The score of a probe's rows; fills the per-reference changes.
double score_rows(const Watch& w, const std::vector<Row>& rows, std::vector<double>& changes) {
  // Each ref's change is its largest relative change over the rows, |a - b| / (|a| + |b|), which
  // lies in 0..1. Base 10 and sample 12 give 2/22 ≈ 0.091. The tiny term keeps 0/0 out when both
  // are zero, NaN from infinities is skipped, and a missing base or sample adds nothing.
  changes.assign(w.refs.size(), 0.0);
  for (std::size_t j = 0; j < w.refs.size(); ++j) {
    const std::optional<double> b = w.base_numbers[j];
    if (!b) continue;
    for (const Row& row : rows) {
      const std::optional<double> a = row.numbers[j];
      if (!a) continue;
      const double q = std::fabs(*a - *b) / (std::fabs(*a) + std::fabs(*b) + 1e-300);
      if (std::isnan(q)) continue;
      changes[j] = std::max(changes[j], q);
    }
  }
  double score = 0;
  for (double c : changes) score = std::max(score, c);
  bool text_changed = false;
  for (std::size_t k = 0; k < w.names.size() && !text_changed; ++k) {
    for (const Row& row : rows) {
      if (row.texts[k] != w.base_texts[k]) {
        text_changed = true;
        break;
      }
    }
  }
  // Any change in a watched text adds 1, so it ranks at least as high as any numeric change, since
  // a numeric change cannot exceed 1.
  return text_changed ? score + 1.0 : score;
}

// Returns the first watched name, in watch order, whose text differs from its base in any row.
std::optional<std::string> changed_label(const Watch& w, const std::vector<Row>& rows) {
  for (std::size_t k = 0; k < w.names.size(); ++k) {
    for (const Row& row : rows) {
      if (row.texts[k] != w.base_texts[k]) return w.names[k];
    }
  }
  return std::nullopt;
}

// Probes one candidate; its score when a probe moved the answer.
std::optional<double> probe_candidate(const FigureContext& ctx, SampleBudget& budget, const Watch& w,
                                      SweepCandidate& c) {
  // These are the integer sweep bounds. Plain integer probes drop values outside them, and also
  // drop the current value.
  const auto [lo, hi] = sweep_range(c);
  int runs = 0;
  for (const Probe& probe : probes_for(c)) {
    const bool unit_step = probe.kind == Probe::Kind::UnitStep;
    // The candidate is left unscored once fewer than three samples remain, or after 14 runs
    // counted across all its probes. The unit-step probe is exempt from the run cap but not from
    // the sample floor, and every run counts whether answered or not.
    if (samples_left(budget) < 3 || (runs >= 14 && !unit_step)) return std::nullopt;
    std::vector<Row> rows;
    int answered = 0;
    for (double x : probe.values) {
      if (c.integer && !unit_step && (x < lo || x > hi || x == c.value)) continue;
      // Unit-step values ignore lo and hi but honour the record's minimum and maximum.
      if (unit_step) {
        if (answered >= 8 || samples_left(budget) < 3) break;
        if ((c.minimum && *c.minimum > x) || (c.maximum && *c.maximum < x)) continue;
      }
      const std::optional<engine::Answer> answer = sample_budget_step(budget, inputs_with_sample(ctx.inputs, c, x));
      ++runs;
      if (!answer) continue;
      ++answered;
      const std::vector<OutputEntry> outputs = answer_outputs(*budget.model, budget.key, *answer);
      Row row;
      for (const OutputRef& r : w.refs) row.numbers.push_back(output_number(outputs, r));
      for (const std::string& name : w.names) row.texts.push_back(output_short_text(outputs, name));
      rows.push_back(std::move(row));
    }
    if (rows.empty()) continue;
    std::vector<double> changes;
    const double score = score_rows(w, rows, changes);
    // A probe with no answers, or whose score is not above 1e-9 (NaN included), passes the
    // candidate on to the next probe.
    if (!(score > 1e-9)) continue;
    // The first probe that moves the answer fixes the sweep style and any half-grid step.
    c.span = probe.kind == Probe::Kind::Span;
    c.log = probe.kind == Probe::Kind::Log;
    c.unit_step = unit_step;
    c.step = probe.step;
    // The context's series is kept when it points into entries, or when its first ref was watched
    // and changed. Otherwise the single ref that changed most is plotted, with ties going to the
    // later ref, and nothing is plotted when no number changed.
    bool keep_series = false;
    if (!ctx.series.empty()) {
      const OutputRef& first = ctx.series.front();
      if (first.entry) keep_series = true;
      for (std::size_t j = 0; j < w.refs.size() && !keep_series; ++j) {
        if (w.refs[j].symbol == first.symbol && w.refs[j].entry == first.entry && changes[j] > 1e-9) keep_series = true;
      }
    }
    if (keep_series) {
      c.series = clone_output_refs(ctx.series);
    } else {
      std::optional<std::size_t> best;
      for (std::size_t j = 0; j < changes.size(); ++j) {
        if (changes[j] > 1e-9 && (!best || changes[j] >= changes[*best])) best = j;
      }
      c.series.clear();
      if (best) c.series.push_back(w.refs[*best]);
    }
    // The label follows a text that changed, or else the context's label.
    c.label_output = changed_label(w, rows);
    if (!c.label_output) c.label_output = ctx.label_output;
    return score;
  }
  return std::nullopt;
}

// Stands in for probing when nine or fewer samples remain. Nothing is run, and the context's
// series and label are kept. A whole integer of 16 or more with at most two samples left gets
// rounded fractions below it, at or above its minimum and deduplicated, on a log scale. For v = 16
// that gives 8, 4, 12, 2, 6, 1, 14, because 0.5 rounds to 1, which is already there. A nonzero
// non-integer with at most five left gets 0.7v and 1.3v.
void apply_low_budget(const FigureContext& ctx, const SampleBudget& budget, SweepCandidate& c) {
  c.series = clone_output_refs(ctx.series);
  c.label_output = ctx.label_output;
  const double v = c.value;
  if (c.kind == SweepCandidate::Kind::Whole && c.integer && v >= 16 && !c.number_in_text && samples_left(budget) <= 2) {
    std::vector<double> preset;
    const double minimum = c.minimum.value_or(0.0);
    for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
      const double x = std::round(f * v);
      if (x >= minimum && x < v && std::find(preset.begin(), preset.end(), x) == preset.end()) preset.push_back(x);
    }
    c.preset_values = std::move(preset);
    c.log = true;
  } else if (!c.integer && v != 0 && samples_left(budget) <= 5) {
    c.preset_values = std::vector<double>{0.7 * v, 1.3 * v};
  }
}

}  // namespace

// Returns a copy of the refs.
std::vector<OutputRef> clone_output_refs(const std::vector<OutputRef>& refs) { return refs; }

// Returns true, keeping the candidate, when the value is NaN or not whole, or when its integer
// text names no node. It also keeps it when the first input record with its symbol is absent or is
// not of type "number" or "vector". Only a whole value that matches a node name on such an input
// is dropped.
bool not_a_node_number(const std::vector<std::string>& node_names, const std::vector<FigureInput>& inputs,
                       const SweepCandidate& c) {
  const double v = c.value;
  if (std::isnan(v) || v != std::trunc(v)) return true;
  const std::string text = num::int_to_text(nearest_integer(v));
  if (std::find(node_names.begin(), node_names.end(), text) == node_names.end()) return true;
  for (const FigureInput& f : inputs) {
    if (f.symbol == c.symbol) return f.type != "number" && f.type != "vector";
  }
  return true;
}

// Walks the request inputs, skipping any without a capability record, into three lists: scalars,
// text and vector candidates, and matrix cells. The label is the input's meaning, or its symbol
// when the meaning is empty.
std::vector<SweepCandidate> build_sweep_candidates(const FigureContext& ctx) {
  std::vector<SweepCandidate> a;
  std::vector<SweepCandidate> b;
  std::vector<SweepCandidate> m;
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr) continue;
    const std::string label = info->meaning.empty() ? info->symbol : info->meaning;
    if (info->type == "number" || info->type == "integer") {
      if (auto c = scalar_candidate(*info, value, info->type == "integer", label)) a.push_back(std::move(*c));
    } else if (info->type == "text") {
      text_candidates(*info, value, b);
    } else if (info->type == "vector") {
      vector_candidates(*info, label, value, b);
    } else if (info->type == "matrix") {
      matrix_candidates(*info, label, value, m);
    }
  }
  if (a.size() < kMaxCandidates) {
    // Text and vector candidates fill the room the scalars leave, but never more than eight. Four
    // scalars with 12 of them give 10 in all.
    const std::size_t room = std::min<std::size_t>(kMaxCandidates - a.size(), 8);
    for (std::size_t i = 0; i < b.size() && i < room; ++i) a.push_back(std::move(b[i]));
  }
  if (!a.empty()) {
    if (a.size() > kMaxCandidates) a.resize(kMaxCandidates);
    return a;
  }
  // Matrix cells are used only when no other candidate exists.
  if (m.size() > kMaxCandidates) m.resize(kMaxCandidates);
  return m;
}

std::vector<SweepCandidate> choose_sweep_candidates(const FigureContext& ctx, SampleBudget& budget) {
  std::vector<SweepCandidate> list = build_sweep_candidates(ctx);
  const std::vector<std::string> nodes = node_names_of(ctx);
  // Node filtering applies only when some edges input yields node names.
  if (!nodes.empty()) {
    std::erase_if(list, [&](const SweepCandidate& c) { return !not_a_node_number(nodes, ctx.inputs_info, c); });
  }
  const std::uint64_t left = samples_left(budget);
  // Keeps a tenth of the samples left, and at least one: 45 left keeps 4 candidates. With nine or
  // fewer left, keep is one and nothing is probed.
  const std::size_t keep = static_cast<std::size_t>(std::max<std::uint64_t>(left / 10, 1));
  if (list.size() > keep) list.resize(keep);
  if (list.empty()) return list;

  if (left <= 9) {
    list.resize(1);
    apply_low_budget(ctx, budget, list.front());
    return list;
  }
  const Watch watch = watch_of(ctx);
  std::vector<std::pair<double, SweepCandidate>> scored;
  // Candidates are probed in list order while three or more samples remain. Those never probed, or
  // whose probes moved nothing, are dropped. The stable sort puts higher scores first and keeps
  // list order on ties.
  for (SweepCandidate& c : list) {
    if (samples_left(budget) < 3) break;
    if (const std::optional<double> score = probe_candidate(ctx, budget, watch, c)) scored.emplace_back(*score, std::move(c));
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<SweepCandidate> out;
  for (auto& [score, c] : scored) out.push_back(std::move(c));
  return out;
}

}  // namespace figures
