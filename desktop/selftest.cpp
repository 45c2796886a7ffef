/*
 * Runs the program's self-test from the command line. Every capability of every registered model
 * is computed from its built form, and figures are made for the solved ones. Side stages check
 * that example questions are read back as their own capability and that formulas typeset with the
 * window's fonts. Worker threads (two when the processor count is unknown, otherwise at most
 * eight) take items through a shared atomic counter, and the first thread in also runs the side
 * stages once. The per-capability rows are then folded into per-model rows and a total and printed
 * to stdout; the return value is 0 only on a pass.
 */
#include "desktop/selftest.hpp"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/ask.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/compute.hpp"
#include "desktop/display_data.hpp"
#include "desktop/figures.hpp"
#include "desktop/fonts.hpp"
#include "desktop/form.hpp"
#include "desktop/statement_view.hpp"
#include "desktop/text.hpp"
#include "desktop/threads.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

// At most this many "not answered" and "figure not drawn" lines are printed; crashes are all
// listed.
constexpr std::size_t kListedLines = 40;
constexpr std::size_t kFormulaLines = 20;
// Font sizes at which the equations and conditions are measured.
constexpr float kEquationSize = 21.0f;
constexpr float kConditionSize = 15.5f;

// The models the program carries, in registry order.
std::vector<const cmb::ModelEntry*> model_registry() { return {&cmb::model_entry()}; }

// Counters and failure labels for one capability, or summed over a model or over everything;
// `slowest_*` keeps the single slowest capability seen.
struct SelftestRow {
  std::size_t model_index = 0;
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0.0;
  std::string slowest_label;
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  double elapsed_ms = 0.0;
};

using Clock = std::chrono::steady_clock;

// One capability of one model: the unit of work the self-test's threads share.
struct SelftestItem {
  std::size_t model_index = 0;
  std::string key;
  // Marks the first item of each model, for the verbose "start" line.
  bool first_of_model = false;
  SelftestRow row;  // this capability alone
  Clock::time_point start;
  Clock::time_point end;
};

struct SelftestShared {
  // Each fetch_add hands out a distinct index, so every item is taken by exactly one thread.
  std::atomic<std::size_t> next_item{0};
  bool verbose = false;
  std::vector<SelftestItem> items;
  // The question and formula stages: run by the first thread that comes for them, beside the
  // capabilities rather than after them.
  std::atomic<bool> side_taken{false};
  // Written before the threads start and only read by them.
  std::function<void()> side_stages;
};

double ms_since(Clock::time_point start) {
  // The duration is clamped so it is never below 0.
  return std::max(std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0.0);
}

void out(const std::string& line) { std::fputs(line.c_str(), stdout); }

void one_capability(const cmb::ModelEntry& entry, std::string_view key, SelftestRow& row) {
  row.capabilities += 1;
  const std::string label = cat(entry.id, "/", key);
  const auto start = Clock::now();
  // The result starts as Crashed, so any exception leaves it there. Undeclared means build_form
  // gave no form, and Result means compute returned.
  enum class End { Crashed, Undeclared, Result } end = End::Crashed;
  ComputeResult result;
  std::vector<FigureRaster> figures;
  try {
    if (auto form = build_form(key)) {
      std::string request;
      std::tie(result, request) = compute(entry, *form);
      // Figures are only made for a solved result, from the request text that compute returned.
      if (result.solved) figures = figures_for(entry.accessor(), request, false, 1.0f);
      end = End::Result;
    } else {
      end = End::Undeclared;
    }
  } catch (const std::exception&) {
    end = End::Crashed;
  } catch (...) {
    end = End::Crashed;
  }
  const double ms = ms_since(start);
  // The time is taken before the outcome is classified, so a crash can also be the slowest.
  if (ms > row.slowest_ms) {
    row.slowest_ms = ms;
    row.slowest_label = label;
  }
  if (end == End::Crashed) {
    row.crashed.push_back(label);
    return;
  }
  if (end == End::Undeclared) {
    row.not_answered.push_back(cat(label, ": not in the model's data"));
    return;
  }
  if (result.solved) {
    row.solved += 1;
    if (result.explanation) row.explained += 1;
  } else {
    // An unsolved result is listed with its outcome code and message.
    row.not_answered.push_back(cat(label, ": ", result.outcome, " ", result.message));
  }
  if (!figures.empty()) row.capabilities_with_figures += 1;
  for (const FigureRaster& f : figures) {
    row.figures += 1;
    // A figure without an image still counts toward `figures` and is listed as label#slug.
    if (!f.image) row.figures_not_drawn.push_back(cat(label, "#", f.slug));
  }
}

// Every capability of every model, in registry and catalogue order.
std::vector<SelftestItem> selftest_items() {
  std::vector<SelftestItem> items;
  const auto registry = model_registry();
  // A model that the catalogue does not list gives no items. std::exchange makes `first_of_model`
  // true only for each model's first capability.
  for (std::size_t index = 0; index < registry.size(); ++index) {
    const IndexModel* model = find_entry(registry[index]->id);
    if (!model) continue;
    bool first = true;
    for (const auto& topic : model->topics) {
      for (const auto& cap : topic.caps) {
        SelftestItem item;
        item.model_index = index;
        item.key = cap.key;
        item.first_of_model = std::exchange(first, false);
        items.push_back(std::move(item));
      }
    }
  }
  return items;
}

// A thread's share: the next capability not yet taken, until none is left. Each item is
// written by the one thread that took it.
void selftest_worker(SelftestShared& shared) {
  // exchange lets exactly one thread, the first to arrive, run the side stages; it then joins the
  // capability work. The others go straight to the items.
  if (shared.side_stages && !shared.side_taken.exchange(true)) shared.side_stages();
  const auto registry = model_registry();
  while (true) {
    const std::size_t index = shared.next_item.fetch_add(1);
    // `items` is never resized during the run, so the reference taken below stays valid.
    if (index >= shared.items.size()) return;
    SelftestItem& item = shared.items[index];
    const cmb::ModelEntry& entry = *registry[item.model_index];
    if (shared.verbose && item.first_of_model) {
      std::fprintf(stderr, "start %.*s\n", static_cast<int>(entry.id.size()), entry.id.data());
    }
    item.start = Clock::now();
    one_capability(entry, item.key, item.row);
    item.end = Clock::now();
  }
}

// The model rows, in registry order (a model without capabilities too): each model's
// capabilities in catalogue order, its time from its first capability's start to its last one's end.
std::vector<SelftestRow> model_rows(std::size_t models, const std::vector<SelftestItem>& items) {
  // A row is made for every model up front, so a model with no items still gets a zero row.
  std::vector<SelftestRow> rows(models);
  for (std::size_t i = 0; i < models; ++i) rows[i].model_index = i;
  // A model's time is its wall-clock span, not the sum of its capabilities: items running 0–50 ms
  // and 10–30 ms in parallel give 50 ms.
  std::vector<std::optional<std::pair<Clock::time_point, Clock::time_point>>> spans(models);
  for (const SelftestItem& item : items) {
    SelftestRow& row = rows[item.model_index];
    const SelftestRow& one = item.row;
    row.capabilities += one.capabilities;
    row.solved += one.solved;
    row.figures += one.figures;
    row.capabilities_with_figures += one.capabilities_with_figures;
    row.explained += one.explained;
    row.not_answered.insert(row.not_answered.end(), one.not_answered.begin(), one.not_answered.end());
    row.crashed.insert(row.crashed.end(), one.crashed.begin(), one.crashed.end());
    row.figures_not_drawn.insert(row.figures_not_drawn.end(), one.figures_not_drawn.begin(),
                                 one.figures_not_drawn.end());
    if (one.slowest_ms > row.slowest_ms) {
      row.slowest_ms = one.slowest_ms;
      row.slowest_label = one.slowest_label;
    }
    auto& span = spans[item.model_index];
    span = span ? std::pair(std::min(span->first, item.start), std::max(span->second, item.end))
                : std::pair(item.start, item.end);
    // Recomputed for every item, so the value left after the last item is the full span.
    row.elapsed_ms = std::max(std::chrono::duration<double, std::milli>(span->second - span->first).count(), 0.0);
  }
  return rows;
}

struct AskCounts {
  std::uint64_t questions = 0;
  std::uint64_t own = 0;
  std::uint64_t top6 = 0;
};

// Only capabilities with an example question are counted. A reply that is not an AskReply still
// counts as a question, but as neither own nor top6. A top hit on the same model id and key counts
// toward both own and top6; a match only among the alternatives counts toward top6 only.
AskCounts ask_stage() {
  AskCounts c;
  for (const cmb::ModelEntry* entry : model_registry()) {
    if (!find_entry(entry->id)) continue;
    for (const auto& [key, cap] : model_data().caps) {
      if (cap.question.empty()) continue;
      c.questions += 1;
      const AskOutcome reply = ask_in_words(cap.question);
      const auto* r = std::get_if<AskReply>(&reply);
      if (!r) continue;
      if (r->hit.model_id == entry->id && r->hit.key == key) {
        c.own += 1;
        c.top6 += 1;
      } else if (std::any_of(r->alternatives.begin(), r->alternatives.end(),
                             [&](const SearchHit& h) { return h.model_id == entry->id && h.key == key; })) {
        c.top6 += 1;
      }
    }
  }
  return c;
}

struct MathCounts {
  std::uint64_t formulas = 0;
  std::uint64_t typeset = 0;
  std::uint64_t conditions = 0;
  std::uint64_t conditions_typeset = 0;
  std::vector<std::string> failures;
};

// Formulas are laid out with the window's own fonts, in a GUI context of the self-test's own.
MathCounts math_stage() {
  MathCounts c;
  // The current context is saved here and restored at the end, so a context already in use is left
  // as it was.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No ini file or log file is read or written for this context.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // NewFrame needs a display size; measuring runs inside the frame opened here, which EndFrame
  // closes before the context is destroyed.
  io.DisplaySize = ImVec2(1320.0f, 860.0f);
  install_fonts();
  // Glyph metrics only: the atlas is built, no texture is made of it.
  io.Fonts->Build();
  ImGui::NewFrame();
  const typeset::ImGuiMeasurer fonts = formula_measurer();
  for (const cmb::ModelEntry* entry : model_registry()) {
    const IndexModel* model = find_entry(entry->id);
    if (!model) continue;
    for (const auto& [key, cap] : model_data().caps) {
      // A formula counts when it has equation text or a math tree, but only trees are measured. So
      // `formulas - typeset` is printed as shown_as_text, and it also includes any failures.
      if (!cap.eq.empty() || cap.math) c.formulas += 1;
      if (cap.math) {
        auto size = typeset::measure_formula(fonts, *cap.math, kEquationSize);
        if (size) {
          c.typeset += 1;
        } else {
          c.failures.push_back(cat(model->id, "/", key, ": ", size.error()));
        }
      }
      // Conditions are counted by text; condition trees that are null are skipped rather than
      // counted as failures.
      c.conditions += cap.conditions.size();
      for (const auto& tree : cap.cond_math) {
        if (!tree) continue;
        auto size = typeset::measure_formula(fonts, *tree, kConditionSize);
        if (size) {
          c.conditions_typeset += 1;
        } else {
          c.failures.push_back(cat(model->id, "/", key, " (condition): ", size.error()));
        }
      }
    }
  }
  ImGui::EndFrame();
  ImGui::DestroyContext(ctx);
  ImGui::SetCurrentContext(previous);
  return c;
}

std::string percent(std::uint64_t n, std::uint64_t of, int decimals) {
  // The denominator is raised to at least 1, so 0 of 0 gives 0. 3 of 4 with one decimal gives
  // 75.0.
  return fixed(static_cast<double>(n) * 100.0 / static_cast<double>(std::max<std::uint64_t>(of, 1)), decimals);
}

}  // namespace

int selftest() {
  const auto start = Clock::now();
  const auto registry = model_registry();
  out(cat(window_title(), " ", kAppVersion, " self-test: ", registry.size(), " models\n"));

  SelftestShared shared;
  // Any value of the variable, even an empty one, turns on the per-model "start" lines on stderr.
  shared.verbose = std::getenv("TAVREL_SELFTEST_VERBOSE") != nullptr;
  shared.items = selftest_items();
  AskCounts ask;
  MathCounts math;
  // Captures `ask` and `math` by reference. The one thread that runs this writes them, and they
  // are read only after run_joined returns.
  shared.side_stages = [&ask, &math] {
    ask = ask_stage();
    math = math_stage();
  };
  const unsigned processors = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; 2 threads are used then,
  // otherwise the processor count capped at 8.
  const std::size_t threads = processors == 0 ? 2 : std::min<std::size_t>(processors, 8);
  if (!run_joined(threads, [&shared] { selftest_worker(shared); })) {
    std::fputs("a self-test thread starts\n", stderr);
    std::abort();
  }
  // Folded only after every worker has finished.
  const std::vector<SelftestRow> rows = model_rows(registry.size(), shared.items);

  out(cat(pad_right("model", 26), " ", pad_left("caps", 5), " ", pad_left("solved", 7), " ", pad_left("figures", 8), " ",
          pad_left("explain", 8), " ", pad_left("ms", 9), "\n"));
  SelftestRow total;
  for (const SelftestRow& row : rows) {
    out(cat(pad_right(registry[row.model_index]->id, 26), " ", pad_left(cat(row.capabilities), 5), " ",
            pad_left(cat(row.solved), 7), " ", pad_left(cat(row.figures), 8), " ", pad_left(cat(row.explained), 8), " ",
            pad_left(fixed(row.elapsed_ms, 0), 9), "\n"));
    total.capabilities += row.capabilities;
    total.solved += row.solved;
    total.figures += row.figures;
    total.capabilities_with_figures += row.capabilities_with_figures;
    total.explained += row.explained;
    total.not_answered.insert(total.not_answered.end(), row.not_answered.begin(), row.not_answered.end());
    total.crashed.insert(total.crashed.end(), row.crashed.begin(), row.crashed.end());
    total.figures_not_drawn.insert(total.figures_not_drawn.end(), row.figures_not_drawn.begin(),
                                   row.figures_not_drawn.end());
    if (row.slowest_ms > total.slowest_ms) {
      total.slowest_ms = row.slowest_ms;
      total.slowest_label = row.slowest_label;
    }
  }
  for (std::size_t i = 0; i < total.not_answered.size() && i < kListedLines; ++i) {
    out(cat("  not answered: ", total.not_answered[i], "\n"));
  }
  for (const std::string& label : total.crashed) out(cat("  crashed: ", label, "\n"));
  for (std::size_t i = 0; i < total.figures_not_drawn.size() && i < kListedLines; ++i) {
    out(cat("  figure not drawn: ", total.figures_not_drawn[i], "\n"));
  }

  out(cat("ASK example_questions=", ask.questions, " read_as_own_capability=", ask.own, " (",
          percent(ask.own, ask.questions, 1), "%) own_in_top6=", ask.top6, " (", percent(ask.top6, ask.questions, 1),
          "%)\n"));
  for (std::size_t i = 0; i < math.failures.size() && i < kFormulaLines; ++i) {
    out(cat("  formula not typeset: ", math.failures[i], "\n"));
  }
  out(cat("MATH formulas=", math.formulas, " typeset=", math.typeset, " (", percent(math.typeset, math.formulas, 2),
          "%) shown_as_text=", math.formulas - math.typeset, " conditions=", math.conditions,
          " conditions_with_typeset_math=", math.conditions_typeset, " failed=", math.failures.size(), "\n"));

  // A stage that tested nothing is no pass: questions that no reading reached, or capabilities,
  // figures or formulas that there were none of to check.
  std::vector<std::string> untested;
  if (total.capabilities == 0) untested.push_back("COMPUTE (no capability was tried)");
  if (total.solved > 0 && total.figures == 0) untested.push_back("FIGURES (no solved result brought a figure)");
  // A stage that checked nothing counts as a failure.
  if (ask.questions == 0 || ask.top6 == 0) untested.push_back("ASK (no example question was read into a capability)");
  if (math.formulas == 0 || math.typeset == 0) untested.push_back("MATH (no formula was typeset)");
  for (const std::string& stage : untested) out(cat("  not tested: ", stage, "\n"));

  // A pass needs every capability solved, with no crash, no missing figure, no formula failure and
  // no untested stage. 120 capabilities with 119 solved is a FAIL.
  const bool pass = total.solved == total.capabilities && total.crashed.empty() && total.figures_not_drawn.empty() &&
                    math.failures.empty() && untested.empty();
  const double seconds = ms_since(start) / 1000.0;
  out(cat("SUMMARY models=", registry.size(), " capabilities=", total.capabilities, " solved=", total.solved,
          " not_answered=", total.not_answered.size(), " crashed=", total.crashed.size(), " figures=", total.figures,
          " (capabilities with figures ", total.capabilities_with_figures, ") figures_not_drawn=",
          total.figures_not_drawn.size(), " explained=", total.explained, " slowest=", fixed(total.slowest_ms, 0),
          "ms (", total.slowest_label, ") total=", fixed(seconds, 1), "s threads=", threads, " => ",
          pass ? "PASS" : "FAIL", "\n"));
  // Flushed so that the summary is fully written before the exit code is returned.
  std::fflush(stdout);
  return pass ? 0 : 1;
}

}  // namespace desktop
