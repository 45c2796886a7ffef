// Compute to result on screen, without the frame wait: the page's request, the worker thread,
// the engine, the figures, the message on the channel and the frame's drain that puts the result
// on the page.
#include <benchmark/benchmark.h>

#include <chrono>

#include "desktop/capability_page.hpp"
#include "desktop/compute.hpp"
#include "desktop/form.hpp"
#include "desktop/frame.hpp"

namespace desktop {
namespace {

void round_trip(benchmark::State& bench, const char* key) {
  AppState state;
  Ui ui;
  open_capability(state, ui, "cell_molecular_biology", key, false);
  CapabilityPage* page = capability_page(state);
  if (!page) {
    bench.SkipWithError("no such capability");
    return;
  }
  for (auto _ : bench) {
    const std::uint64_t sent = state.results_tx->sent();
    start_compute(state, ui);
    state.results_tx->wait_until_sent(sent + 1, std::chrono::steady_clock::now() + std::chrono::minutes(1));
    drain_results(state);
    if (page->busy || !page->result || !page->result->solved) {
      bench.SkipWithError("the worked example did not solve");
      return;
    }
  }
}

// The engine part alone, on the calling thread: form to request, engine, reply to result.
void compute_only(benchmark::State& bench, const char* key) {
  const auto form = build_form(key);
  for (auto _ : bench) benchmark::DoNotOptimize(compute(cmb::model_entry(), *form));
}

void BM_Compute_GcContent(benchmark::State& s) { compute_only(s, "cmb_gc_content"); }
void BM_Compute_MichaelisMentenFit(benchmark::State& s) { compute_only(s, "cmb_michaelis_menten_nonlinear_fit"); }
BENCHMARK(BM_Compute_GcContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compute_MichaelisMentenFit)->Unit(benchmark::kMillisecond);

// With its figures: the message the page receives carries them, rasterised at scale 2.
void BM_ComputeRoundTrip_GcContent(benchmark::State& s) { round_trip(s, "cmb_gc_content"); }
void BM_ComputeRoundTrip_MichaelisMentenFit(benchmark::State& s) {
  round_trip(s, "cmb_michaelis_menten_nonlinear_fit");
}
BENCHMARK(BM_ComputeRoundTrip_GcContent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeRoundTrip_MichaelisMentenFit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace desktop
