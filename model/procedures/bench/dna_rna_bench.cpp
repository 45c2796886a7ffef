// Cost of each DNA and RNA capability through the engine's compute entry (input checks, the
// body, the self-check re-run and the answer), the sequence capabilities on a 2000-letter
// sequence, the longest the model pack accepts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/compute.hpp"
#include "model/core/model.hpp"

namespace {

using engine::InputValue;

// A fixed pseudo-random DNA text: every codon, stops and ATGs in all six frames.
std::string random_dna(std::size_t n) {
  static constexpr char kLetters[] = "ACGT";
  // The seed is fixed, so every run and every benchmark sees the same sequence.
  std::uint32_t state = 12345;
  std::string s;
  s.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // This is a linear congruential step modulo 2^32; the unsigned arithmetic wraps by definition,
    // so the overflow is intended.
    state = state * 1103515245u + 12345u;
    // Bits 16 and 17 choose the letter from 0 to 3, so the closing NUL of kLetters is never
    // picked. The low bits of a power-of-two generator repeat with short periods, which is why
    // higher bits are used.
    s += kLetters[(state >> 16) & 3u];
  }
  return s;
}

// The parameter is taken by value, so the caller's text is left alone. Only T becomes U; every
// other letter passes through unchanged.
std::string rna_of(std::string dna) {
  for (char& c : dna) {
    if (c == 'T') c = 'U';
  }
  return dna;
}

// These three helpers only shorten the input tables below.
InputValue text(std::string s) { return InputValue::text(std::move(s)); }
InputValue real(double d) { return InputValue::real(d); }
InputValue integer(std::int64_t i) { return InputValue::integer(i); }

// Each benchmark times one capability key with fixed inputs. The inputs are built once, outside
// the timed loop.
void run(benchmark::State& state, const char* key, const engine::RequestInputs& inputs) {
  const engine::ModelPack& model = cmb::get_model();
  // One untimed call checks that the inputs really solve. Without it, the loop could time a
  // refusal and report it as the capability's cost.
  if (engine::compute_capability(model, key, inputs, std::nullopt).outcome != "SOLVED") {
    state.SkipWithError("the request is not solved");
    // The function returns before the timing loop, so a skipped benchmark never times anything.
    return;
  }
  // DoNotOptimize keeps each result alive, so the compiler cannot drop the call.
  for (auto _ : state) benchmark::DoNotOptimize(engine::compute_capability(model, key, inputs, std::nullopt));
}

// A function-local static builds the 2000-letter sequence once, on first use, and every benchmark
// shares it. text(dna()) copies it into each request.
const std::string& dna() {
  static const std::string s = random_dna(2000);
  return s;
}

void BM_TmBasic(benchmark::State& st) { run(st, "cmb_tm_basic", {{"seq", text(dna())}}); }
void BM_TmWallace(benchmark::State& st) { run(st, "cmb_tm_wallace", {{"seq", text(dna())}}); }
void BM_TmSaltAdjusted(benchmark::State& st) {
  run(st, "cmb_tm_salt_adjusted", {{"seq", text(dna())}, {"Na", real(50.0)}});
}
void BM_TmNearestNeighbor(benchmark::State& st) {
  run(st, "cmb_tm_nearest_neighbor",
      {{"seq", text(dna())}, {"Na", real(50.0)}, {"c1", real(0.00025)}, {"c2", real(0.00025)}});
}
void BM_ReverseComplement(benchmark::State& st) { run(st, "cmb_reverse_complement", {{"seq", text(dna())}}); }
void BM_Transcribe(benchmark::State& st) {
  // The transcription input is the same DNA, with its strand given as "template".
  run(st, "cmb_transcribe", {{"seq", text(dna())}, {"strand", text("template")}});
}
// Translation gets the RNA form of the same sequence, with each T changed to U.
void BM_Translate(benchmark::State& st) { run(st, "cmb_translate", {{"seq", text(rna_of(dna()))}}); }
void BM_OrfFinder(benchmark::State& st) {
  // With min_aa set to 1, even the shortest open reading frames count.
  run(st, "cmb_orf_finder", {{"seq", text(dna())}, {"min_aa", integer(1)}});
}
void BM_GcContent(benchmark::State& st) { run(st, "cmb_gc_content", {{"seq", text(dna())}}); }
void BM_OligoMolecularWeight(benchmark::State& st) {
  run(st, "cmb_oligo_molecular_weight", {{"seq", text(dna())}, {"strands", text("double")}});
}
void BM_OligoExtinction(benchmark::State& st) {
  run(st, "cmb_oligo_extinction_coefficient", {{"seq", text(dna())}});
}
void BM_AbsorbanceRatios(benchmark::State& st) {
  run(st, "cmb_absorbance_ratios", {{"A260", real(0.9)}, {"A280", real(0.5)}, {"A230", real(0.42)}});
}
void BM_NucleicAcidA260(benchmark::State& st) {
  run(st, "cmb_nucleic_acid_a260",
      {{"A260", real(0.25)}, {"molecule", text("RNA")}, {"dilution", real(50.0)}, {"V", real(5e-08)}});
}
void BM_ProteinA280(benchmark::State& st) {
  run(st, "cmb_protein_concentration_a280", {{"A280", real(0.75)}, {"eps", real(4357.0)}, {"MW", real(66.43)}});
}
void BM_WarburgChristian(benchmark::State& st) {
  run(st, "cmb_warburg_christian", {{"A280", real(0.8)}, {"A260", real(0.5)}});
}
void BM_DnaCopyNumber(benchmark::State& st) {
  run(st, "cmb_dna_copy_number", {{"m", real(1e-12)}, {"n", integer(3000)}, {"molecule", text("dsDNA")}});
}
void BM_LigationInsertMass(benchmark::State& st) {
  run(st, "cmb_ligation_insert_mass",
      {{"m_vector", real(5e-11)}, {"L_vector", integer(3000)}, {"L_insert", integer(1000)}, {"ratio", real(3.0)}});
}
void BM_LibrarySize(benchmark::State& st) {
  run(st, "cmb_library_size", {{"G", real(3e9)}, {"I", real(40000.0)}, {"P", real(0.99)}});
}
void BM_GenomeCoverage(benchmark::State& st) {
  run(st, "cmb_genome_coverage", {{"L", integer(150)}, {"N", integer(2000000)}, {"G", real(5e6)}});
}
void BM_MutationRateP0(benchmark::State& st) {
  run(st, "cmb_mutation_rate_p0", {{"n0", integer(11)}, {"n", integer(20)}, {"Nt", real(2e8)}});
}

// Times are reported in microseconds. The number of iterations is left to the library.
BENCHMARK(BM_TmBasic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TmWallace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TmSaltAdjusted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TmNearestNeighbor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverseComplement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transcribe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrfFinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GcContent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OligoMolecularWeight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OligoExtinction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AbsorbanceRatios)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NucleicAcidA260)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProteinA280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarburgChristian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DnaCopyNumber)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LigationInsertMass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibrarySize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenomeCoverage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MutationRateP0)->Unit(benchmark::kMicrosecond);

}  // namespace
