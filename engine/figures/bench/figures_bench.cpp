// Figure time of the model's worked examples with the clock frozen, so that only the sample,
// step and count budgets bound the work: all 94 together, and each one on its own.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/figures/entry.hpp"
#include "model/core/model.hpp"

namespace {

// One worked example: its key, and a request text holding only its key and inputs.
struct Example {
  std::string key;
  std::string request;
};

// Reads the examples from the build tree; a missing file or a text that is not a JSON array gives
// an empty list.
std::vector<Example> examples() {
  std::ifstream in(OV_BINARY_DIR "/model/data/model_examples.json");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Example> out;
  const auto doc = json::parse_json_text(text.str());
  if (!doc || !doc->is_array()) return out;
  for (const json::Value& e : doc->as_array()) {
    json::Object request;
    request.insert("key", *e.get("key"));
    request.insert("inputs", *e.get("inputs"));
    out.push_back({e.get("key")->as_string(), json::to_json(json::Value(std::move(request)))});
  }
  return out;
}

// Shared by every benchmark. The clock always returns the same time point, so elapsed_us stays 0
// and only the sample and step budgets stop the sampling.
const figures::FigureServices& frozen() {
  static const figures::FigureServices services{[] { return std::chrono::steady_clock::time_point{}; }, {}};
  return services;
}

void BM_AllWorkedExampleFigures(benchmark::State& state) {
  const auto list = examples();
  const engine::ModelPack& model = cmb::get_model();
  std::size_t figures = 0;
  for (auto _ : state) {
    for (const Example& e : list) figures += figures::request_figures(model, e.request, &frozen()).size();
  }
  state.counters["examples"] = static_cast<double>(list.size());
  // The counter sums figures over every timed iteration, so dividing by the iteration count gives
  // the mean per pass over all examples.
  state.counters["figures_per_run"] = static_cast<double>(figures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AllWorkedExampleFigures)->Unit(benchmark::kMillisecond);

void BM_WorkedExampleFigures(benchmark::State& state, std::string request) {
  const engine::ModelPack& model = cmb::get_model();
  for (auto _ : state) benchmark::DoNotOptimize(figures::request_figures(model, request, &frozen()));
}

// Runs during static initialisation, registering one benchmark per example, named by its key; each
// gets its own copy of the request text.
const bool registered = [] {
  for (const Example& e : examples()) {
    benchmark::RegisterBenchmark(("BM_WorkedExampleFigures/" + e.key).c_str(), BM_WorkedExampleFigures, e.request)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
