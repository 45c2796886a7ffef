// Throughput of the procedures' output rounding format(x, ".12g") and of a few string methods.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include "engine/runtime/format.hpp"
#include "engine/runtime/methods.hpp"

namespace py {
namespace {

PyValue text(std::string_view s) { return make_str(s); }

// Seed 7 makes every run format the same 1024 values: a mantissa in [1, 10) times a power of ten
// from 1e-12 to 1e12, so magnitudes spread over about 25 decades.
std::vector<PyValue> sample_floats() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  std::vector<PyValue> xs;
  for (int i = 0; i < 1024; ++i) xs.push_back(PyValue::from_float(mantissa(rng) * std::pow(10.0, exponent(rng))));
  return xs;
}

void BM_FormatG12(benchmark::State& state) {
  const std::vector<PyValue> xs = sample_floats();
  std::size_t i = 0;
  for (auto _ : state) {
    // i++ & 1023 cycles through the 1024 samples (1024 is a power of two), so the index never
    // passes the vector however many iterations run.
    auto r = builtin_format(xs[i++ & 1023], ".12g");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FormatG12);

void BM_FormatFixedGrouped(benchmark::State& state) {
  const std::vector<PyValue> xs = sample_floats();
  std::size_t i = 0;
  for (auto _ : state) {
    // Right-aligned in width 16 with thousands separators and two decimals; the width is only a
    // minimum, since a sample near 1e12 prints as 1,000,000,000,000.00, 20 characters.
    auto r = builtin_format(xs[i++ & 1023], ">16,.2f");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FormatFixedGrouped);

void BM_StrMethod(benchmark::State& state, const char* receiver, const char* name, std::vector<PyValue> args) {
  // The receiver is built once, outside the timed loop, so each iteration measures only the method
  // call.
  const PyValue self = text(receiver);
  for (auto _ : state) {
    auto r = call_method(self, name, args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(BM_StrMethod, split_comma, "ATGC,GGCA,TTAG,CCGA,ATAT", "split", {text(",")});
BENCHMARK_CAPTURE(BM_StrMethod, split_white, "  the quick  brown fox  ", "split", {});
BENCHMARK_CAPTURE(BM_StrMethod, upper, "atgcgatcgatcgtagctagctagcatcga", "upper", {});
BENCHMARK_CAPTURE(BM_StrMethod, count, "atgcgatcgatcgtagctagctagcatcga", "count", {text("gc")});
BENCHMARK_CAPTURE(BM_StrMethod, replace, "atgcgatcgatcgtagctagctagcatcga", "replace", {text("t"), text("u")});
BENCHMARK_CAPTURE(BM_StrMethod, strip, "   ATGC   ", "strip", {});

}  // namespace
}  // namespace py
