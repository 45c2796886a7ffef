// Layout time of the model's formulas in the DejaVu faces: every equation at 21 pixels and
// every condition tree at 15.5, as the statement cards and the self-test lay them out.
#include <benchmark/benchmark.h>

#include "desktop/typeset/fit.hpp"
#include "desktop/typeset/tests/measurers.hpp"
#include "model/core/model.hpp"

namespace {

// Points into the static display document, which lives for the whole process, so the pointer stays
// valid across every benchmark.
struct Formula {
  const json::Value* tree;
  float size;
};

const json::Value& display() {
  // Parsed on the first call only, so no benchmark times the parsing.
  static const json::Value doc = *json::parse_json_text(cmb::model_display_text());
  return doc;
}

// For each capability, its `math` tree is taken at equation size, and each non-null entry of
// `cond_math` at condition size. Capabilities that lack either are skipped for that kind.
std::vector<Formula> model_formulas(bool equations, bool conditions) {
  std::vector<Formula> out;
  for (const auto& [key, cap] : display().get("caps")->as_object().members()) {
    if (const json::Value* math = cap.get("math"); equations && math) out.push_back({math, typeset::kEquationSize});
    const json::Value* cond = cap.get("cond_math");
    if (!conditions || !cond) continue;
    for (const json::Value& t : cond->as_array())
      if (!t.is_null()) out.push_back({&t, typeset::kConditionSize});
  }
  return out;
}

void run(benchmark::State& state, const std::vector<Formula>& formulas) {
  // Static, so the fonts load once and the load is never timed.
  static const typeset::testing::DejaVuFonts dejavu;
  const typeset::ImGuiMeasurer fonts = dejavu.measurer();
  for (auto _ : state) {
    for (const Formula& f : formulas) {
      auto size = typeset::measure_formula(fonts, *f.tree, f.size);
      // Keeps the measured size live so the measuring call is not dropped from the loop.
      benchmark::DoNotOptimize(size);
    }
  }
  // Inverting an iteration-invariant rate over the formula count reports time per formula rather
  // than per iteration.
  state.counters["formulas"] = static_cast<double>(formulas.size());
  state.counters["per_formula"] = benchmark::Counter(static_cast<double>(formulas.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Validation and layout of every formula of the model, once per iteration.
void BM_LayoutAllModelFormulas(benchmark::State& state) { run(state, model_formulas(true, true)); }
void BM_LayoutModelEquations(benchmark::State& state) { run(state, model_formulas(true, false)); }
void BM_LayoutModelConditions(benchmark::State& state) { run(state, model_formulas(false, true)); }

// The statement card's fitting of every equation into a narrow frame (cut, packed, shrunk).
void BM_FitModelEquationsNarrow(benchmark::State& state) {
  static const typeset::testing::DejaVuFonts dejavu;
  const typeset::ImGuiMeasurer fonts = dejavu.measurer();
  // Both colour values are fixed here, because the benchmark measures only how each equation is
  // fitted into lines.
  const typeset::LayoutContext ctx{fonts, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const std::vector<Formula> formulas = model_formulas(true, false);
  // Each equation is fitted into a 300-pixel width, so long ones must be cut, packed or shrunk.
  for (auto _ : state)
    for (const Formula& f : formulas) benchmark::DoNotOptimize(typeset::equation_lines(ctx, *f.tree, 300.0f));
  state.counters["per_formula"] = benchmark::Counter(static_cast<double>(formulas.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Results are reported in microseconds.
BENCHMARK(BM_LayoutAllModelFormulas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutModelEquations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutModelConditions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitModelEquationsNarrow)->Unit(benchmark::kMicrosecond);

}  // namespace
