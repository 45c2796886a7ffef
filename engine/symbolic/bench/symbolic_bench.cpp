// Costs of the symbolic algebra on its larger inputs: a sum grown term by term through the
// runtime's +, a 10,000-term sum built at once, expansion, derivatives and the formula reader.
#include <benchmark/benchmark.h>

#include "engine/runtime/arith.hpp"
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
