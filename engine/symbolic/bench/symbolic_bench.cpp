// Costs of the symbolic algebra on its larger inputs: a sum grown term by term through the
// runtime's +, a 10,000-term sum built at once, expansion, derivatives and the formula reader.
// The expansion of (x + y + z + 1)**30 shows SymPy's time for the same expansion beside its own
// (python3 with sympy, its cache cleared before each of three runs, the fastest kept); without
// them the figure is left out.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/value.hpp"
#include "engine/symbolic/canonical.hpp"
#include "engine/symbolic/formula.hpp"
#include "engine/symbolic/sym_runtime.hpp"

namespace {

using sym::Expr;

// acc = acc + k*x**k for k = 1..n through the operators, as a procedure loop would.
void BM_SumGrownByOperator(benchmark::State& state) {
  const Expr x = Expr::symbol("x");
  for (auto _ : state) {
    py::PyValue acc = sym::sym_value(Expr::integer(0));
    for (long k = 1; k <= state.range(0); ++k) {
      Expr term = sym::make_product({Expr::integer(k), sym::make_power(x, Expr::integer(k))});
      acc = *py::op_add(acc, sym::sym_value(std::move(term)));
    }
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_SumGrownByOperator)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SumBuiltAtOnce(benchmark::State& state) {
  const Expr x = Expr::symbol("x");
  std::vector<Expr> terms;
  for (long k = 0; k < state.range(0); ++k) {
    terms.push_back(sym::make_product({Expr::integer(k + 1), sym::make_power(x, Expr::integer(k))}));
  }
  for (auto _ : state) benchmark::DoNotOptimize(sym::make_sum(terms));
}
BENCHMARK(BM_SumBuiltAtOnce)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExpandPower(benchmark::State& state) {
  const Expr e = *sym::parse_formula("(x + y + 1)^20");
  for (auto _ : state) benchmark::DoNotOptimize(sym::expand_expr(e));
}
BENCHMARK(BM_ExpandPower)->Unit(benchmark::kMillisecond);

// Seconds SymPy takes for expand((x + y + z + 1)**30), or a negative number without it.
double sympy_expand_seconds() {
  static const double seconds = [] {
    const char* command =
        "python3 -c 'import time, sympy\n"
        "from sympy.core.cache import clear_cache\n"
        "x, y, z = sympy.symbols(\"x y z\")\n"
        "best = None\n"
        "for _ in range(3):\n"
        "    clear_cache(); t = time.perf_counter(); sympy.expand((x + y + z + 1)**30)\n"
        "    t = time.perf_counter() - t; best = t if best is None else min(best, t)\n"
        "print(best)' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    double s = -1.0;
    if (pipe && std::fscanf(pipe.get(), "%lf", &s) != 1) s = -1.0;
    return s;
  }();
  return seconds;
}

void BM_ExpandFourTermSumToThe30th(benchmark::State& state) {
  const Expr e = *sym::parse_formula("(x + y + z + 1)^30");
  std::size_t terms = 0;
  for (auto _ : state) {
    Expr r = sym::expand_expr(e);
    terms = r.parts().size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["terms"] = static_cast<double>(terms);
  if (const double s = sympy_expand_seconds(); s > 0) state.counters["sympy_ms"] = s * 1e3;
}
BENCHMARK(BM_ExpandFourTermSumToThe30th)->Unit(benchmark::kMillisecond);

// Past the bound: refused before any product is made.
void BM_ExpandRefusedPower(benchmark::State& state) {
  const Expr e = *sym::parse_formula("(x + y + z + 1)^64");
  for (auto _ : state) benchmark::DoNotOptimize(sym::expand_expr(e));
}
BENCHMARK(BM_ExpandRefusedPower)->Unit(benchmark::kMicrosecond);

// Poly((x + y + z + t)**30, x): refused once the expression coefficients pass their size bound.
void BM_PolyWithGrowingCoefficientsRefused(benchmark::State& state) {
  const std::vector<py::PyValue> args{sym::sym_value(*sym::parse_formula("(x + y + z + t)^30")), py::make_str("x")};
  for (auto _ : state) benchmark::DoNotOptimize(sym::sympy_poly(args));
}
BENCHMARK(BM_PolyWithGrowingCoefficientsRefused)->Unit(benchmark::kMillisecond);

void BM_ParseFormula(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sym::parse_formula("3x^2 + 2sin^2(x)cos(x) - sqrt(8)/e^x"));
}
BENCHMARK(BM_ParseFormula)->Unit(benchmark::kMicrosecond);

void BM_DiffRepeated(benchmark::State& state) {
  const Expr e = *sym::parse_formula("sin(x)*exp(x)*x**3");
  for (auto _ : state) {
    Expr d = e;
    for (int i = 0; i < 8; ++i) d = sym::diff_expr(d, "x");
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DiffRepeated)->Unit(benchmark::kMillisecond);

}  // namespace
