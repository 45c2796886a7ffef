// Compute to result on screen, without the frame wait: the page's request, the worker thread,
// the engine, the figures, the message on the channel and the frame's drain that puts the result
// on the page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/compute.hpp"
#include "desktop/form.hpp"
#include "desktop/frame.hpp"

namespace desktop {
namespace {

// One request's round trip on an open page; false when it did not solve.
bool one_round_trip(AppState& state, Ui& ui, CapabilityPage& page) {
  const std::uint64_t sent = state.results_tx->sent();
  start_compute(state, ui);
  state.results_tx->wait_until_sent(sent + 1, std::chrono::steady_clock::now() + std::chrono::minutes(1));
  drain_results(state);
  return !page.busy && page.result && page.result->solved;
}

void round_trip(benchmark::State& bench, const char* key) {
  AppState state;
  Ui ui;
  open_capability(state, ui, "cell_molecular_biology", key, false);
  CapabilityPage* page = capability_page(state);
  if (!page) {
    bench.SkipWithError("no such capability");
    return;
  }
  // Once untimed: the figure libraries and fonts are set up on the first figure of the process.
  (void)one_round_trip(state, ui, *page);
  for (auto _ : bench) {
    if (!one_round_trip(state, ui, *page)) {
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

// Every worked example's round trip; an iteration is one of each. The median of each over the
// iterations ranks them; the worst five are printed.
void BM_ComputeRoundTrip_AllWorkedExamples(benchmark::State& bench) {
  std::vector<std::string> keys;
  if (const IndexModel* model = find_entry(kModelId)) {
    for (const IndexTopic& topic : model->topics) {
      for (const CapTriple& cap : topic.caps) keys.push_back(cap.key);
    }
  }
  std::map<std::string, std::vector<double>> times;
  AppState state;
  Ui ui;
  for (auto _ : bench) {
    for (const std::string& key : keys) {
      bench.PauseTiming();
      open_capability(state, ui, kModelId, key, false);
      CapabilityPage* page = capability_page(state);
      bench.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      if (!page || !one_round_trip(state, ui, *page)) {
        bench.SkipWithError(("the worked example did not solve: " + key).c_str());
        return;
      }
      times[key].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::vector<std::pair<double, std::string>> medians;
  for (auto& [key, ms] : times) {
    std::sort(ms.begin(), ms.end());
    medians.emplace_back(ms[ms.size() / 2], key);
  }
  std::sort(medians.rbegin(), medians.rend());
  std::printf("round trips of %zu worked examples, median of %zu each; the worst five:\n", medians.size(),
              times.empty() ? std::size_t{0} : times.begin()->second.size());
  for (std::size_t i = 0; i < medians.size() && i < 5; ++i) {
    std::printf("  %8.2f ms  %s\n", medians[i].first, medians[i].second.c_str());
  }
  if (!medians.empty()) bench.counters["worst_ms"] = medians.front().first;
  bench.counters["examples"] = static_cast<double>(medians.size());
}
BENCHMARK(BM_ComputeRoundTrip_AllWorkedExamples)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace desktop
