// Cost of reading unit texts: a plain symbol, a prefixed one, a compound SI unit and a
// refusal (the question reader tries a unit after every number it meets).
#include <benchmark/benchmark.h>

#include "engine/core/units.hpp"

namespace {

void parse(benchmark::State& state, const char* text) {
  for (auto _ : state) {
    auto u = engine::parse_unit(text);
    benchmark::DoNotOptimize(u);
  }
}

BENCHMARK_CAPTURE(parse, symbol, "m");
BENCHMARK_CAPTURE(parse, prefixed, "umol");
BENCHMARK_CAPTURE(parse, compound, "J/(mol*K)");
BENCHMARK_CAPTURE(parse, powers, "kg*m^2/(s^3*A^(1/2))");
BENCHMARK_CAPTURE(parse, celsius, "\u00B0C");
BENCHMARK_CAPTURE(parse, unknown, "mM");
BENCHMARK_CAPTURE(parse, not_a_unit, "per second");

}  // namespace
