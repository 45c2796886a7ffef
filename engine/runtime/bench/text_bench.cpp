// Loops over the letters of a 2000-letter text, as the sequence procedures write them: for c in
// s, s[i], s[i:i+3], a short table read by letter, and the same on a text with one non-ASCII
// letter (the general path).
#include <string>

#include <benchmark/benchmark.h>

#include "engine/runtime/runtime.hpp"

namespace py {
namespace {

std::string letters(std::size_t n, bool ascii) {
  static constexpr char kLetters[] = "ACGT";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += kLetters[(i * 7 + i / 3) % 4];
  if (!ascii) s += "\xC3\xA9";  // é at the end
  return s;
}

void BM_TextIterate(benchmark::State& state) {
  const PyValue s = make_str(letters(2000, state.range(0) != 0));
  for (auto _ : state) {
    auto values = iterate_values(s);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_TextIterate)->Arg(1)->Arg(0);

void BM_TextIndexLoop(benchmark::State& state) {
  const PyValue s = make_str(letters(2000, state.range(0) != 0));
  for (auto _ : state) {
    for (std::int64_t i = 0; i < 2000; ++i) {
      PyResult c = get_item(s, PyValue::from_int(i));
      benchmark::DoNotOptimize(c);
    }
  }
}
BENCHMARK(BM_TextIndexLoop)->Arg(1)->Arg(0);

void BM_TextCodonSlices(benchmark::State& state) {
  const PyValue s = make_str(letters(2000, state.range(0) != 0));
  for (auto _ : state) {
    for (std::int64_t i = 0; i + 3 <= 2000; i += 3) {
      PyResult codon = get_slice(s, i, i + 3, std::nullopt);
      benchmark::DoNotOptimize(codon);
    }
  }
}
BENCHMARK(BM_TextCodonSlices)->Arg(1)->Arg(0);

void BM_TextTableByLetter(benchmark::State& state) {
  const PyValue s = make_str(letters(2000, true));
  auto text = [](std::string_view t) { return make_str(t); };
  const PyValue table = make_dict({{text("A"), text("T")}, {text("C"), text("G")}, {text("G"), text("C")}, {text("T"), text("A")}});
  for (auto _ : state) {
    auto values = iterate_values(s);
    for (const PyValue& c : *values) {
      PyResult partner = get_item(table, c);
      benchmark::DoNotOptimize(partner);
    }
  }
}
BENCHMARK(BM_TextTableByLetter);

}  // namespace
}  // namespace py
