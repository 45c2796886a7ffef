// Cost of the nonlinear Michaelis-Menten fit, the heaviest body of the enzyme-kinetics topic:
// 800 slope evaluations for the scan plus a bisection per bracket, each a pass over the points.
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/answer.hpp"
#include "model/core/dispatch.hpp"

namespace {

engine::InputMap fit_inputs(std::size_t n) {
  std::vector<double> S;
  std::vector<double> v;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = 0.5 * static_cast<double>(i + 1);
    S.push_back(s);
    // A Michaelis-Menten curve (Vmax 100, Km 5) with a small alternating deviation.
    v.push_back(100.0 * s / (5.0 + s) * (i % 2 == 0 ? 1.01 : 0.99));
  }
  engine::InputMap inputs;
  engine::insert_typed_input(inputs, "S", S);
  engine::insert_typed_input(inputs, "v", v);
  return inputs;
}

// The dispatch of one capability, after checking once that it solves.
void run(benchmark::State& state, const char* id, const engine::InputMap& inputs) {
  if (!std::holds_alternative<engine::Solved>(cmb::native_dispatch(id, inputs))) {
    state.SkipWithError("the fit is not solved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(cmb::native_dispatch(id, inputs));
}

void BM_NonlinearFitWorkedExample(benchmark::State& state) {
  engine::InputMap inputs;
  engine::insert_typed_input(inputs, "S", std::vector<double>{1, 2, 5, 10, 20, 50});
  engine::insert_typed_input(inputs, "v", std::vector<double>{16, 29.5, 49, 68, 79, 92});
  run(state, "cmb_michaelis_menten_nonlinear_fit", inputs);
}
BENCHMARK(BM_NonlinearFitWorkedExample);

// The record allows up to 50 points.
void BM_NonlinearFitPoints(benchmark::State& state) {
  run(state, "cmb_michaelis_menten_nonlinear_fit", fit_inputs(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_NonlinearFitPoints)->Arg(3)->Arg(12)->Arg(50);

void BM_LineweaverBurk50(benchmark::State& state) {
  run(state, "cmb_lineweaver_burk_fit", fit_inputs(50));
}
BENCHMARK(BM_LineweaverBurk50);

}  // namespace
