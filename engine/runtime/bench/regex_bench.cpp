// Regex costs: the limits stopping an exponential and a quadratic pattern on 100 kB, a cached
// compile, and the walks over all matches of a 100 kB text; and one big-float division.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/runtime/match.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/pattern.hpp"

namespace {

using namespace py;

// The phrase is repeated until the text holds at least 100000 bytes, so it may overshoot by up to
// one phrase; size counts UTF-8 bytes, and the two non-ASCII letters take two bytes each.
std::string words_text() {
  std::string t;
  while (t.size() < 100'000) t += "alpha 12 béta, gamma-3 δelta 456; ";
  return t;
}

// The trailing '!' means $ can never match, so (a+)+ keeps retrying splits of the run of a's; the
// call must fail on its limit, and any success, even one reporting no match, marks the run as an
// error.
void BM_CatastrophicPatternHitsLimit(benchmark::State& state) {
  std::string text(100'000, 'a');
  text += '!';
  PyValue subject = make_str(std::string_view(text));
  PyValue p = *re_compile("(a+)+$");
  for (auto _ : state) {
    auto r = re_match_op(pattern_of(p), "search", subject, 0);
    if (r) state.SkipWithError("the limit did not stop the search");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CatastrophicPatternHitsLimit)->Unit(benchmark::kMillisecond);

// A scan that costs a little at each of many start positions, stopped by the operation's total.
void BM_QuadraticScanHitsLimit(benchmark::State& state) {
  PyValue subject = make_str(std::string_view(std::string(100'000, 'a')));
  // No digit occurs, so from each of the 100000 start positions \w* runs to the end and then backs
  // off: about n²/2 character steps in all.
  PyValue p = *re_compile("\\w*\\d");
  for (auto _ : state) {
    auto r = re_match_op(pattern_of(p), "search", subject, 0);
    if (r) state.SkipWithError("the limit did not stop the search");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_QuadraticScanHitsLimit)->Unit(benchmark::kMillisecond);

void BM_CompileFromCache(benchmark::State& state) {
  (void)re_compile("^\\s*([-+]?\\d+(?:\\.\\d*)?)\\s*,\\s*(\\w+)$");
  for (auto _ : state) {
    auto r = re_compile("^\\s*([-+]?\\d+(?:\\.\\d*)?)\\s*,\\s*(\\w+)$");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CompileFromCache);

void BM_FindallWords100k(benchmark::State& state) {
  const std::string text = words_text();
  PyValue p = *re_compile("\\w+");
  for (auto _ : state) {
    auto r = re_findall(pattern_of(p), text, 0);
    benchmark::DoNotOptimize(r);
  }
  // Throughput is reported as subject bytes per second, from the text's byte size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindallWords100k)->Unit(benchmark::kMillisecond);

void BM_SubTemplate100k(benchmark::State& state) {
  PyValue subject = make_str(std::string_view(words_text()));
  PyValue p = *re_compile("(\\d+)");
  // Group 1 in the template wraps each run of digits in angle brackets, e.g. 456 becomes <456>.
  PyValue repl = make_str(std::string_view("<\\1>"));
  for (auto _ : state) {
    auto r = re_sub(pattern_of(p), repl, subject);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SubTemplate100k)->Unit(benchmark::kMillisecond);

void BM_SplitList(benchmark::State& state) {
  PyValue p = *re_compile("\\s*[,;]\\s*");
  const std::string text = "1.5, 2.25 ;3, 4e-3 ,5, 6, 7.125, 8 , 9;10";
  for (auto _ : state) {
    auto r = re_split(pattern_of(p), text, 0);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SplitList);

void BM_MpfDivide(benchmark::State& state) {
  PyValue a = make_mpf(1.0);
  PyValue b = PyValue::from_int(3);
  for (auto _ : state) {
    HookResult h = mpf_arith(a, b, "/");
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_MpfDivide);

}  // namespace
