/*
 * Turns a compute request into a list of figures that all share one sampling budget.
 * request_figures parses the request text, keeps at most kMaxRequestInputs inputs, and reads
 * "budget" and "ms". If this thread's slot, filled by keep_solved_answer, holds a solved answer
 * for the same [key, inputs, target] text, that answer is passed on as the first sample.
 * build_figures gets the first answer, either reused or computed, and derives a FigureContext from
 * it: outputs, primary symbol, plotted series, label output, heading and input info. It then tries
 * the figure kinds in a fixed order and returns early once enough figures are kept.
 * keep_solved_answer must run on the same thread, before request_figures, for the reuse to happen.
 */
#include "engine/figures/entry.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/core/request.hpp"
#include "engine/figures/candidates.hpp"
#include "engine/figures/context.hpp"
#include "engine/figures/kinds.hpp"

namespace figures {
namespace {

// The last solved answer on this thread, with the exact request text it answered and its step
// count; request_figures reuses it only on an exact text match.
struct SolvedSlot {
  engine::Answer answer;
  std::string request_text;
  std::uint64_t steps = 0;
};

// One slot per thread, so answers never cross threads; keep_solved_answer empties it on every call
// before deciding whether to fill it.
thread_local std::optional<SolvedSlot> t_solved_slot;

// Counts code points rather than bytes, so the heading limits below measure visible characters.
std::size_t chars(std::string_view text) { return uni::code_point_count(text); }

// "budget": digits only (one leading "+" allowed), at most 2^64 - 1.
std::optional<std::uint64_t> read_budget(const json::Value* v) {
  // Reads the number's own text rather than its double, so fractions, exponents or signs fail in
  // unsigned_decimal instead of being rounded.
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return unsigned_decimal(v->number_text());
}

std::optional<double> read_time_factor(const json::Value* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const double x = v->as_double();
  // Zero, negatives, infinities and NaN all give no factor.
  if (!std::isfinite(x) || !(x > 0)) return std::nullopt;
  return x;
}

std::vector<FigureInput> inputs_info_of(const engine::ModelPack& model, std::string_view key) {
  std::vector<FigureInput> out;
  // A key that names a procedure is never looked up among the relations.
  if (const engine::ProcedureSpec* spec = engine::find_procedure(model.procedures, key)) {
    for (const engine::InputSpec& in : spec->inputs) {
      FigureInput f;
      if (in.min) f.min = in.min->value;
      if (in.max) f.max = in.max->value;
      f.spec = in;
      f.symbol = in.symbol;
      f.meaning = in.meaning;
      f.type = in.type.empty() ? "number" : in.type;
      // A unit is attached only when the input's kind is not the plain "number" kind and the model
      // knows that kind.
      if (in.kind != "number") {
        if (const engine::QuantityKind* kind = model.find_kind(in.kind)) f.unit = kind->unit;
      }
      // Boolean inputs always get exactly the choices "true" and "false", replacing any listed
      // choices; choice bars rely on these.
      f.choices = f.type == "boolean" ? std::vector<std::string>{"true", "false"} : in.choices;
      out.push_back(std::move(f));
    }
    return out;
  }
  // Each relation symbol becomes a numeric input. Both "nonnegative" and "positive" give a minimum
  // of 0.
  if (const engine::RelationSpec* rel = engine::find_procedure(model.relations, key)) {
    for (const engine::RelationSymbol& sym : rel->symbols) {
      FigureInput f;
      f.symbol = sym.name;
      f.meaning = sym.desc;
      f.type = "number";
      if (const engine::QuantityKind* kind = model.find_kind(sym.kind)) f.unit = kind->unit;
      if (sym.sign == "nonnegative" || sym.sign == "positive") f.min = 0.0;
      out.push_back(std::move(f));
    }
  }
  return out;
}

std::string primary_of(const engine::ModelPack& model, std::string_view key, const engine::Answer& answer) {
  // A procedure names its primary output; for a relation it is the symbol the answer was solved
  // for, or empty.
  if (const engine::ProcedureSpec* spec = engine::find_procedure(model.procedures, key)) return spec->primary;
  return answer.solved_for.value_or("");
}

// Picks either up to three scalar series sharing a unit, or up to four elements of one array
// output.
std::vector<OutputRef> plotted_outputs(const std::vector<OutputEntry>& outputs, std::string_view primary) {
  std::vector<OutputRef> series;
  const OutputEntry* main = nullptr;
  // The main series is a finite primary wherever it sits in the list; without one, it is the first
  // finite output.
  for (const OutputEntry& e : outputs) {
    if (!finite_number(e.value)) continue;
    if (e.symbol == primary) {
      main = &e;
      break;
    }
    if (main == nullptr) main = &e;
  }
  if (main != nullptr) {
    series.push_back(OutputRef{main->symbol, std::nullopt});
    const std::string& u = main->unit;
    const double m = std::fabs(*finite_number(main->value));
    // A unitless or dimensionless main series is plotted alone.
    if (u.empty() || u == "1") return series;
    for (const OutputEntry& e : outputs) {
      if (series.size() >= 3) break;
      if (&e == main) continue;
      const std::optional<double> x = finite_number(e.value);
      // Only other finite outputs in the same unit qualify.
      if (!x || e.symbol == main->symbol || e.unit != u) continue;
      const double a = std::fabs(*x);
      // Zero magnitudes are skipped because their ratio has no meaning.
      if (!(m > 0) || !(a > 0)) continue;
      // Keeps outputs within a factor of 30 of the main value. With m = 120, a = 5 gives r = 24
      // and is kept, while a = 3 gives r = 40 and is dropped.
      const double r = std::isnan(m / a) ? a / m : std::max(m / a, a / m);
      if (r <= 30) series.push_back(OutputRef{e.symbol, std::nullopt});
    }
    return series;
  }
  // With no finite scalar output, an array of 1 to 6 finite numbers is used. Pass 0 considers only
  // the primary output and pass 1 the others, in list order. The first match gives one series per
  // element, four at most, each carrying its element index.
  for (int pass = 0; pass < 2; ++pass) {
    for (const OutputEntry& e : outputs) {
      if ((e.symbol == primary) != (pass == 0)) continue;
      if (!e.value.is_array()) continue;
      const auto& items = e.value.as_array();
      if (items.empty() || items.size() > 6 || !finite_numbers(items)) continue;
      const std::size_t k = std::min<std::size_t>(items.size(), 4);
      for (std::size_t i = 0; i < k; ++i) series.push_back(OutputRef{e.symbol, i});
      return series;
    }
  }
  return series;
}

// The first output with short value text whose symbol neither ends in "_exact" nor contains
// "form"; otherwise none.
std::optional<std::string> label_output_of(const std::vector<OutputEntry>& outputs) {
  for (const OutputEntry& e : outputs) {
    if (!short_value_text(e.value)) continue;
    if (e.symbol.ends_with("_exact") || e.symbol.find("form") != std::string::npos) continue;
    return e.symbol;
  }
  return std::nullopt;
}

std::string joined_heading(const std::string& a, const std::string& b) { return a + ";  " + b; }

std::string heading_of(const std::vector<OutputEntry>& outputs, std::string_view primary,
                       const std::vector<OutputRef>& series) {
  // The heading output is the primary when it has value text, else the first series when that
  // series is a whole scalar, else the first output. outputs is never empty here, because
  // make_figure_context returns before calling this on empty outputs.
  const OutputEntry* h = nullptr;
  for (const OutputEntry& e : outputs) {
    if (e.symbol == primary && output_value_text(e)) {
      h = &e;
      break;
    }
  }
  if (h == nullptr && !series.empty() && !series.front().entry) {
    for (const OutputEntry& e : outputs) {
      if (e.symbol == series.front().symbol) {
        h = &e;
        break;
      }
    }
  }
  if (h == nullptr) h = &outputs.front();
  std::string p = output_value_text(*h).value_or("");
  // A non-numeric heading value is joined with the first other finite output. The pair is ordered
  // heading-first when the total is under 61 characters and reversed otherwise. If that output has
  // no text, nothing is joined.
  if (!finite_number(h->value)) {
    for (const OutputEntry& e : outputs) {
      if (e.symbol == h->symbol || !finite_number(e.value)) continue;
      if (const std::optional<std::string> t = output_value_text(e)) {
        const std::string joined = chars(p) + chars(*t) < 61 ? joined_heading(p, *t) : joined_heading(*t, p);
        return ellipsize(joined, 64);
      }
      break;
    }
  }
  // A heading under 35 characters gets the next output that has text appended, provided the total
  // stays under 56; only that one output is tried.
  if (chars(p) < 35) {
    for (const OutputEntry& e : outputs) {
      if (e.symbol == h->symbol) continue;
      const std::optional<std::string> t = output_value_text(e);
      if (!t) continue;
      if (chars(p) + chars(*t) < 56) p = joined_heading(p, *t);
      break;
    }
  }
  return ellipsize(p, 64);
}

}  // namespace

// Lists at most eight inputs as "name = value", with each value cut to 28 characters and
// non-scalar values shown as "(list)". For example, (a, 2), (b, x) gives " Your inputs: a = 2, b =
// x."; no inputs give an empty string.
std::string caption_suffix(const engine::RequestInputs& inputs) {
  std::string items;
  for (std::size_t i = 0; i < inputs.size() && i < 8; ++i) {
    if (i != 0) items += ", ";
    items += inputs[i].first;
    items += " = ";
    items += ellipsize(scalar_text(inputs[i].second).value_or("(list)"), 28);
  }
  if (inputs.empty()) return "";
  return " Your inputs: " + items + ".";
}

FigureContext make_figure_context(const engine::ModelPack& model, std::string_view key, const engine::Answer& first,
                                  engine::RequestInputs inputs) {
  FigureContext ctx;
  ctx.outputs = answer_outputs(model, key, first);
  // With no outputs the context keeps its defaults, and build_figures stops on the empty outputs.
  if (ctx.outputs.empty()) return ctx;
  ctx.primary = primary_of(model, key, first);
  ctx.series = plotted_outputs(ctx.outputs, ctx.primary);
  ctx.label_output = label_output_of(ctx.outputs);
  ctx.heading = heading_of(ctx.outputs, ctx.primary, ctx.series);
  ctx.inputs_info = inputs_info_of(model, key);
  ctx.inputs = std::move(inputs);
  return ctx;
}

namespace {

// For example, "heat_flow" becomes "heat-flow".
std::string slug_of(std::string_view key) {
  std::string slug(key);
  std::replace(slug.begin(), slug.end(), '_', '-');
  return slug;
}

// Takes max(min(left, 9), 0.4 × left), capped at 41. left = 5 gives 5, left = 50 gives 20, and
// left = 200 gives 80, which is capped to 41.
std::size_t first_sweep_points(std::uint64_t left) {
  const std::uint64_t p = std::max(std::min<std::uint64_t>(left, 9), static_cast<std::uint64_t>(0.4 * static_cast<double>(left)));
  return static_cast<std::size_t>(std::min<std::uint64_t>(p, 41));
}

// The two-input map needs both of its candidates to pass this test.
bool is_scalar(const SweepCandidate& c) {
  return c.kind == SweepCandidate::Kind::Whole && !c.number_in_text;
}

// Uses 0.6 × left, capped at 29, and gives none below 5. left = 4 gives none; left = 30 gives 18.
std::optional<std::size_t> later_sweep_points(std::uint64_t left) {
  const std::uint64_t p = std::max(std::min<std::uint64_t>(left, 9), static_cast<std::uint64_t>(0.6 * static_cast<double>(left)));
  if (p < 5) return std::nullopt;
  return static_cast<std::size_t>(std::min<std::uint64_t>(p, 29));
}

}  // namespace

const FigureInput* find_input_info(const FigureContext& ctx, std::string_view symbol) {
  for (const FigureInput& f : ctx.inputs_info) {
    if (f.symbol == symbol) return &f;
  }
  return nullptr;
}

// Checks before multiplying, so n × 10 + d never exceeds UINT64_MAX: "18446744073709551615" is
// read, while one more fails. A lone "+" leaves empty text and fails.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

std::optional<double> finite_number(const json::Value& value) {
  if (!value.is_number()) return std::nullopt;
  const double x = value.as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// For a procedure, one entry per answer row in row order, with the meaning taken from the matching
// output spec or left empty. Otherwise a single entry is made from answer.value, or none when
// there is no value.
std::vector<OutputEntry> answer_outputs(const engine::ModelPack& model, std::string_view key,
                                        const engine::Answer& answer) {
  std::vector<OutputEntry> out;
  if (const engine::ProcedureSpec* spec = engine::find_procedure(model.procedures, key)) {
    for (const engine::OutputRow& row : answer.values) {
      std::string meaning;
      for (const engine::OutputSpec& o : spec->outputs) {
        if (o.symbol == row.name) {
          meaning = o.meaning;
          break;
        }
      }
      out.push_back(OutputEntry{row.name, row.unit, std::move(meaning), row.value});
    }
    return out;
  }
  if (!answer.value) return out;
  OutputEntry e;
  e.symbol = answer.solved_for.value_or("");
  e.unit = answer.unit.value_or("");
  if (const engine::RelationSpec* rel = engine::find_procedure(model.relations, key)) {
    for (const engine::RelationSymbol& sym : rel->symbols) {
      if (sym.name == e.symbol) {
        e.meaning = sym.desc;
        break;
      }
    }
  }
  e.value = json::Value::from_double(*answer.value);
  out.push_back(std::move(e));
  return out;
}

std::string request_json_text(const json::Value& request) {
  json::Array triple;
  // Absent members become a default json::Value, so requests missing a member still produce a key.
  // The text is compared exactly, so member order inside "inputs" matters.
  for (std::string_view member : {"key", "inputs", "target"}) {
    const json::Value* v = request.get(member);
    triple.push_back(v != nullptr ? *v : json::Value());
  }
  return json::to_json(json::Value(std::move(triple)));
}

void keep_solved_answer(const json::Value& request, const engine::Answer& answer, std::uint64_t steps) {
  // Cleared first, so an unsolved compute never leaves an older answer behind for the next
  // request.
  t_solved_slot.reset();
  // An empty request text never fills the slot: it could not tell two requests apart.
  std::string text = request_json_text(request);
  if (answer.outcome != engine::status::kSolved || text.empty()) return;
  t_solved_slot = SolvedSlot{engine::clone_answer(answer), std::move(text), steps};
}

std::vector<Figure> request_figures(const engine::ModelPack& model, std::string_view request_text,
                                    const FigureServices* services) {
  const auto doc = json::parse_json_text(request_text);
  if (!doc) return {};
  engine::ComputeRequest read = engine::read_compute_request(*doc);
  FigureRequest request;
  request.key = std::move(read.key);
  request.inputs = std::move(read.inputs);
  // Only the first kMaxRequestInputs inputs are used. The slot key below is built from the full
  // document, so truncated inputs still match the text keep_solved_answer saw.
  if (request.inputs.size() > kMaxRequestInputs) request.inputs.erase(request.inputs.begin() + kMaxRequestInputs, request.inputs.end());
  request.target = std::move(read.target);
  request.samples_wanted = read_budget(doc->get("budget"));
  request.time_factor = read_time_factor(doc->get("ms"));
  const std::string text = request_json_text(*doc);
  if (t_solved_slot && !text.empty() && t_solved_slot->request_text == text) {
    // The answer is cloned so the slot keeps its own copy for later requests.
    request.cached = CachedAnswer{engine::clone_answer(t_solved_slot->answer), t_solved_slot->steps};
  }
  return build_figures(model, std::move(request), services);
}

std::vector<Figure> build_figures(const engine::ModelPack& model, FigureRequest request,
                                  const FigureServices* services) {
  // A missing budget means kMaxSamples; 0 becomes 1 and larger values fall to kMaxSamples.
  std::uint64_t wanted = request.samples_wanted.value_or(kMaxSamples);
  wanted = std::clamp<std::uint64_t>(wanted, 1, kMaxSamples);
  SampleBudget budget = make_sample_budget(model, request.key, request.target, request.time_factor, wanted, services);

  std::optional<engine::Answer> first;
  if (request.cached && request.cached->answer.outcome == engine::status::kSolved) {
    // Reusing the cached answer skips the first run. Its recorded steps, raised to at least
    // kMinFirstRunCost, stand in as the first-run cost.
    budget.first_run_cost = std::max(request.cached->steps, kMinFirstRunCost);
    first = std::move(request.cached->answer);
  } else {
    first = sample_budget_step(budget, request.inputs);
  }
  if (!first) return {};

  const FigureContext ctx = make_figure_context(model, request.key, *first, std::move(request.inputs));
  if (ctx.outputs.empty()) return {};
  const std::string slug = slug_of(request.key);
  const std::string suffix = caption_suffix(ctx.inputs);

  std::vector<Figure> figures;
  auto push = [&](std::optional<FigureDraft> draft) { push_figure(suffix, slug, figures, std::move(draft)); };

  std::vector<SweepCandidate> candidates = choose_sweep_candidates(ctx, budget);

  // 1. The first sweep.
  std::size_t swept_ok = 0;
  if (!candidates.empty()) {
    if (budget.open()) {
      // When the budget is already closed, the candidates are cleared so the complex-roots trace,
      // the map and the later sweeps do not use them.
      std::optional<FigureDraft> draft = sweep_figure(budget, ctx, candidates[0], first_sweep_points(samples_left(budget)));
      // swept_ok is 1 only after a successful first sweep. If the first sweep failed, the later
      // sweep retries candidates[0].
      if (draft) swept_ok = 1;
      push(std::move(draft));
    } else {
      candidates.clear();
    }
  }
  // 2. Choice bars.
  if (!ctx.series.empty()) push(choice_bars_figure(budget, ctx));
  // 3. Boolean values written in text inputs.
  push(truth_table_figure(ctx, budget));
  // 4. Genotypes written as letter pairs.
  for (FigureDraft& draft : genotype_figures(budget, ctx)) push(std::move(draft));
  // 5. The shape figures: at most two of them.
  {
    std::vector<std::optional<FigureDraft>> shapes;
    shapes.push_back(network_figure(ctx));
    shapes.push_back(plane_figure(ctx));
    shapes.push_back(complex_roots_figure(budget, ctx, candidates.empty() ? nullptr : &candidates.front()));
    shapes.push_back(plotted_values_figure(ctx));
    shapes.push_back(matrix_heat_map_figure(ctx));
    shapes.push_back(answer_bars_figure(ctx, 2));
    shapes.push_back(letter_shift_figure(ctx));
    // All seven drafts are built, and complex_roots_figure may spend samples. Only the first two
    // non-empty drafts are pushed, in list order.
    int handed = 0;
    for (auto& draft : shapes) {
      if (!draft || handed >= 2) continue;
      push(std::move(draft));
      ++handed;
    }
  }
  // 6. The two-input map over the first two candidates when both are whole inputs.
  if (candidates.size() >= 2 && is_scalar(candidates[0]) && is_scalar(candidates[1]) && candidates[0].label_output) {
    push(map2d_figure(budget, ctx, candidates[0], candidates[1]));
  }
  // 7 and 8. Further sweeps.
  if (figures.size() >= 3) return figures;
  if (candidates.size() > swept_ok) {
    if (const auto points = later_sweep_points(samples_left(budget))) {
      std::optional<FigureDraft> draft = sweep_figure(budget, ctx, candidates[swept_ok], *points);
      const bool failed = !draft;
      push(std::move(draft));
      // A failed later sweep tries the next candidate once, unless more than two figures are
      // already kept.
      if (failed && candidates.size() > swept_ok + 1) {
        if (figures.size() > 2) return figures;
        if (const auto again = later_sweep_points(samples_left(budget))) {
          push(sweep_figure(budget, ctx, candidates[swept_ok + 1], *again));
        }
      }
    }
  }
  // 9 to 12. Fallbacks while few figures are kept.
  if (figures.size() >= 2) return figures;
  push(prefix_figure(budget, ctx));
  if (figures.size() >= 2) return figures;
  push(side_by_side_figure(ctx, 2));
  // The single-output fallbacks run only while nothing has been kept.
  if (figures.empty()) push(answer_bars_figure(ctx, 1));
  if (figures.empty()) push(side_by_side_figure(ctx, 1));
  return figures;
}

}  // namespace figures
