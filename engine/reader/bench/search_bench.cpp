// Capability search over the shipped model: a query as typed into the search box, and the
// one-time build of the question index.
#include <benchmark/benchmark.h>

#include "engine/reader/index.hpp"
#include "engine/reader/search.hpp"
#include "model/core/model.hpp"

namespace {

// Installs the model as the reader's pack source and returns that same model, so building the
// index and running the search both work on one pack.
const engine::ModelPack& pack() {
  reader::set_pack_source(&cmb::get_model);
  return cmb::get_model();
}

void run_query(benchmark::State& state, const char* query, std::size_t limit) {
  pack();
  benchmark::DoNotOptimize(reader::search_json(query, limit));  // builds the index once
  for (auto _ : state) benchmark::DoNotOptimize(reader::search_json(query, limit));
}

// The four queries are three whole words, a last word cut short as if still being typed, misspelt
// words, and one word with a limit of a single result.
void BM_SearchThreeWords(benchmark::State& state) { run_query(state, "enzyme inhibition constant", 60); }
void BM_SearchThreeWordsTyping(benchmark::State& state) { run_query(state, "melting temperature prim", 60); }
void BM_SearchMisspelt(benchmark::State& state) { run_query(state, "osmotic presure of solutoin", 20); }
void BM_SearchOneWord(benchmark::State& state) { run_query(state, "energy", 1); }

// Builds the index straight from the pack, with no search involved. The label's count of
// documented questions is the size of pack.forms.
void BM_BuildQuestionIndex(benchmark::State& state) {
  const engine::ModelPack& p = pack();
  for (auto _ : state) benchmark::DoNotOptimize(reader::build_question_index(p));
  state.SetLabel("94 capabilities, " + std::to_string(p.forms.size()) + " documented questions");
}

}  // namespace

BENCHMARK(BM_SearchThreeWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchThreeWordsTyping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchMisspelt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildQuestionIndex)->Unit(benchmark::kMillisecond);
