// read_question over the shipped model's 94 display questions: one benchmark per question
// (each reported on its own) and one pass over all of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/reader/index.hpp"
#include "engine/reader/question.hpp"
#include "model/core/model.hpp"

namespace {

// Collects (key, question) pairs in member order from the "caps" object of the model's display
// JSON, keeping only records whose "question" is a string. Unparsable text, or a "caps" that is
// missing or not an object, gives an empty list, and then no per-question benchmarks are
// registered.
std::vector<std::pair<std::string, std::string>> display_questions() {
  std::vector<std::pair<std::string, std::string>> out;
  const auto display = json::parse_json_text(cmb::model_display_text());
  if (!display) return out;
  const json::Value* caps = display->get("caps");
  if (caps == nullptr || !caps->is_object()) return out;
  for (const auto& [key, record] : caps->as_object().members()) {
    const json::Value* q = record.get("question");
    if (q != nullptr && q->is_string()) out.emplace_back(key, q->as_string());
  }
  return out;
}

void BM_ReadDisplayQuestion(benchmark::State& state, std::string question) {
  // The pack source is set and one untimed read is done before the loop, so one-time setup stays
  // out of the timed iterations.
  reader::set_pack_source(&cmb::get_model);
  benchmark::DoNotOptimize(reader::read_question(question));
  for (auto _ : state) benchmark::DoNotOptimize(reader::read_question(question));
}

void BM_ReadAllDisplayQuestions(benchmark::State& state) {
  reader::set_pack_source(&cmb::get_model);
  const auto questions = display_questions();
  for (auto _ : state) {
    for (const auto& [key, q] : questions) benchmark::DoNotOptimize(reader::read_question(q));
  }
  // The label gives the number of questions, so the time for one iteration can be divided into a
  // time per question.
  state.SetLabel(std::to_string(questions.size()) + " questions per iteration");
}

void BM_ReadFreeQuestion(benchmark::State& state) {
  reader::set_pack_source(&cmb::get_model);
  const std::string q = "What is the osmotic pressure of a 150 mmol/L NaCl solution at 310 K with i = 2?";
  for (auto _ : state) benchmark::DoNotOptimize(reader::read_question(q));
}

// Runs during static initialization, before the benchmark runner starts. It registers one
// benchmark per display question, named after its caps key and given the question text as its
// argument.
const int registered = [] {
  for (const auto& [key, q] : display_questions()) {
    benchmark::RegisterBenchmark(("BM_ReadDisplayQuestion/" + key).c_str(), BM_ReadDisplayQuestion, q)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK(BM_ReadAllDisplayQuestions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFreeQuestion)->Unit(benchmark::kMicrosecond);
