// Printer costs: Python's repr against plain shortest to_chars, and %g-style significant digits.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/num_text.hpp"

namespace {

// Finite doubles of every magnitude, plus everyday values with few digits.
const std::vector<double>& samples() {
  // The lambda runs once; every benchmark shares its samples.
  static const std::vector<double> xs = [] {
    std::mt19937_64 rng(42);
    std::vector<double> v;
    while (v.size() < 2048) {
      // Random bit patterns cover every exponent, subnormals included; NaN and the infinities are
      // skipped.
      const double x = std::bit_cast<double>(rng());
      if (std::isfinite(x)) v.push_back(x);
      // Each pass adds one value of at most two decimals, 0 to 999.99, so the vector may end at
      // 2049 entries.
      v.push_back(static_cast<double>(rng() % 100000) / 100.0);
    }
    return v;
  }();
  return xs;
}

void BM_to_chars_shortest(benchmark::State& state) {
  const auto& xs = samples();
  char buf[40];
  std::size_t i = 0;
  for (auto _ : state) {
    // `& 2047` cycles through the first 2048 samples without a bounds check.
    const auto r = std::to_chars(buf, buf + sizeof buf, xs[i++ & 2047]);
    benchmark::DoNotOptimize(r.ptr);
    // ClobberMemory keeps the writes into buf from being dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_to_chars_shortest);

void BM_append_float_repr(benchmark::State& state) {
  const auto& xs = samples();
  std::string out;
  // Reserved once and cleared each pass, so allocation stays out of the timing.
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    num::append_float_repr(out, xs[i++ & 2047]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_append_float_repr);

void BM_float_repr(benchmark::State& state) {
  const auto& xs = samples();
  std::size_t i = 0;
  for (auto _ : state) {
    // A new string each pass, so its allocation is timed, unlike append_float_repr.
    std::string s = num::float_repr(xs[i++ & 2047]);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_float_repr);

void BM_format_significant(benchmark::State& state) {
  const auto& xs = samples();
  // range(0) is the digit count: 6 and 12.
  const auto n = static_cast<unsigned>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s = num::format_significant(xs[i++ & 2047], n);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_format_significant)->Arg(6)->Arg(12);

void BM_parse_float_text(benchmark::State& state) {
  std::vector<std::string> texts;
  // The inputs are the printer's own texts, so this times reading back what float_repr writes.
  for (const double x : samples()) texts.push_back(num::float_repr(x));
  std::size_t i = 0;
  for (auto _ : state) {
    const auto v = num::parse_float_text(texts[i++ & 2047]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_parse_float_text);

void BM_int_to_text(benchmark::State& state) {
  std::mt19937_64 rng(1);
  std::vector<std::int64_t> vs(1024);
  // Shifts of 0 to 59 bits give integers of many lengths; the signed shift keeps the sign.
  for (auto& v : vs) v = static_cast<std::int64_t>(rng()) >> (rng() % 60);
  std::string out;
  out.reserve(32);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    num::append_int(out, vs[i++ & 1023]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_int_to_text);

}  // namespace
