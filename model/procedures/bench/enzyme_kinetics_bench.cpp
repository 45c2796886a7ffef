// Cost of the nonlinear Michaelis-Menten fit, the heaviest body of the enzyme-kinetics topic:
// 800 slope evaluations for the scan plus a bisection per bracket, each a pass over the points.
#include <cstddef>
#include <string>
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

void BM_NonlinearFitWorkedExample(benchmark::State& state) {
  engine::InputMap inputs;
  engine::insert_typed_input(inputs, "S", std::vector<double>{1, 2, 5, 10, 20, 50});
  engine::insert_typed_input(inputs, "v", std::vector<double>{16, 29.5, 49, 68, 79, 92});
  for (auto _ : state) {
    benchmark::DoNotOptimize(cmb::native_dispatch("cmb_michaelis_menten_nonlinear_fit", inputs));
  }
}
BENCHMARK(BM_NonlinearFitWorkedExample);

// The record allows up to 50 points.
void BM_NonlinearFitPoints(benchmark::State& state) {
  const engine::InputMap inputs = fit_inputs(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(cmb::native_dispatch("cmb_michaelis_menten_nonlinear_fit", inputs));
  }
}
BENCHMARK(BM_NonlinearFitPoints)->Arg(3)->Arg(12)->Arg(50);

void BM_LineweaverBurk50(benchmark::State& state) {
  const engine::InputMap inputs = fit_inputs(50);
  for (auto _ : state) benchmark::DoNotOptimize(cmb::native_dispatch("cmb_lineweaver_burk_fit", inputs));
}
BENCHMARK(BM_LineweaverBurk50);

}  // namespace
