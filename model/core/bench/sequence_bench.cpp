// Throughput of the helpers the sequence bodies lean on, on a 2000-letter sequence.
#include <string>

#include <benchmark/benchmark.h>

#include "model/core/numeric.hpp"
#include "model/core/sequence.hpp"

namespace {

// The sequence is deterministic: letter i is kLetters[(i*7 + i/5) % 12]. For example, i = 5 gives
// (35 + 1) % 12 = 0, which is 'A'.
std::string sequence_of(std::size_t n, bool lower_with_spaces) {
  static constexpr char kLetters[] = "ACGTTGCAAGCT";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    char c = kLetters[(i * 7 + i / 5) % 12];
    // The lower-case form also puts a space before letters 0, 10, 20 and so on, so 2000 letters
    // become a 2200-character text.
    if (lower_with_spaces) {
      c = static_cast<char>(c - 'A' + 'a');
      if (i % 10 == 0) s += ' ';
    }
    s += c;
  }
  return s;
}

void BM_CleanSequence(benchmark::State& state) {
  const py::PyValue seq = py::make_str(sequence_of(2000, true));
  const py::PyValue yes = py::PyValue::boolean(true);
  for (auto _ : state) benchmark::DoNotOptimize(cmb::clean_sequence(seq, yes, yes));
}
BENCHMARK(BM_CleanSequence);

void BM_ReverseComplementSeq(benchmark::State& state) {
  const py::PyValue seq = py::make_str(sequence_of(2000, false));
  // The boolean argument is built inside the loop, so its construction is part of each timed
  // iteration.
  for (auto _ : state) benchmark::DoNotOptimize(cmb::reverse_complement_seq(seq, py::PyValue::boolean(false)));
}
BENCHMARK(BM_ReverseComplementSeq);

void BM_NearestNeighbourSums(benchmark::State& state) {
  const py::PyValue seq = py::make_str(sequence_of(static_cast<std::size_t>(state.range(0)), false));
  for (auto _ : state) benchmark::DoNotOptimize(cmb::nn_duplex_sums(seq));
}
// The sequence length comes from state.range(0), so these two arguments time the same sums on 20
// and on 2000 letters.
BENCHMARK(BM_NearestNeighbourSums)->Arg(20)->Arg(2000);

void BM_OligoMass(benchmark::State& state) {
  const py::PyValue seq = py::make_str(sequence_of(2000, false));
  for (auto _ : state) benchmark::DoNotOptimize(cmb::oligo_mass(seq, py::PyValue::boolean(false)));
}
BENCHMARK(BM_OligoMass);

void BM_FrapRoot(benchmark::State& state) {
  // The closure and all three arguments are rebuilt on every iteration, so their construction is
  // timed together with the root search.
  for (auto _ : state) {
    benchmark::DoNotOptimize(cmb::bisect_root(cmb::frap_closure(), py::PyValue::from_float(0.1),
                                              py::PyValue::from_float(10.0), py::PyValue::from_int(400)));
  }
}
BENCHMARK(BM_FrapRoot);

}  // namespace
