// Cost of the nonlinear Michaelis-Menten fit, the heaviest body of the enzyme-kinetics topic:
// 800 slope evaluations for the scan plus a bisection per bracket, each a pass over the points;
// and of the Lineweaver-Burk line fit beside it. Each fit runs on data that change every
// iteration (the argument repeats is 1) and on each data set repeated 16 times in a
// row, so that what a memo saves on repeats shows as the difference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/answer.hpp"
#include "model/core/bench/fit_data.hpp"
#include "model/core/dispatch.hpp"

namespace {

std::vector<engine::InputMap> fit_inputs(const std::vector<fit_bench::RateData>& sets) {
  std::vector<engine::InputMap> out;
  for (const fit_bench::RateData& d : sets) {
    engine::InputMap inputs;
    engine::insert_typed_input(inputs, "S", d.S);
    engine::insert_typed_input(inputs, "v", d.v);
    out.push_back(std::move(inputs));
  }
  return out;
}

std::vector<engine::InputMap> curve_inputs(std::size_t n) {
  std::vector<fit_bench::RateData> sets;
  for (std::size_t k = 0; k < fit_bench::kCurveVariants; ++k) sets.push_back(fit_bench::curve(n, k));
  return fit_inputs(sets);
}

// The dispatch of one capability, after checking once that every data set solves: each data set
// `repeats` times in a row, then the next.
void run(benchmark::State& state, const char* id, const std::vector<engine::InputMap>& inputs,
         std::int64_t repeats) {
  if (inputs.empty()) {
    state.SkipWithError("no data sets");
    return;
  }
  for (const engine::InputMap& in : inputs) {
    if (!std::holds_alternative<engine::Solved>(cmb::native_dispatch(id, in))) {
      state.SkipWithError("the fit is not solved");
      return;
    }
  }
  std::size_t set = 0;
  std::int64_t run_of = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cmb::native_dispatch(id, inputs[set]));
    if (++run_of == repeats) {
      run_of = 0;
      if (++set == inputs.size()) set = 0;
    }
  }
  state.counters["data_sets"] = static_cast<double>(inputs.size());
}

// The worked example, repeated.
void BM_NonlinearFitWorkedExample(benchmark::State& state) {
  run(state, "cmb_michaelis_menten_nonlinear_fit",
      fit_inputs({{{1, 2, 5, 10, 20, 50}, {16, 29.5, 49, 68, 79, 92}}}), 1);
}
BENCHMARK(BM_NonlinearFitWorkedExample);

// The six assays.
void BM_NonlinearFitAssays(benchmark::State& state) {
  run(state, "cmb_michaelis_menten_nonlinear_fit", fit_inputs(fit_bench::assays()), state.range(0));
}
BENCHMARK(BM_NonlinearFitAssays)->ArgName("repeats")->Arg(1)->Arg(16);

// The record allows up to 50 points.
void BM_NonlinearFitPoints(benchmark::State& state) {
  run(state, "cmb_michaelis_menten_nonlinear_fit", curve_inputs(static_cast<std::size_t>(state.range(0))),
      state.range(1));
}
BENCHMARK(BM_NonlinearFitPoints)->ArgNames({"points", "repeats"})->ArgsProduct({{3, 12, 50}, {1, 16}});

void BM_LineweaverBurkAssays(benchmark::State& state) {
  run(state, "cmb_lineweaver_burk_fit", fit_inputs(fit_bench::assays()), state.range(0));
}
BENCHMARK(BM_LineweaverBurkAssays)->ArgName("repeats")->Arg(1)->Arg(16);

void BM_LineweaverBurk50(benchmark::State& state) {
  run(state, "cmb_lineweaver_burk_fit", curve_inputs(50), state.range(0));
}
BENCHMARK(BM_LineweaverBurk50)->ArgName("repeats")->Arg(1)->Arg(16);

}  // namespace
