// The runtime's hot paths through PyValue: small-integer add, float multiply, mixed int * float,
// list append, dictionary lookup, and a short text and a one-element list repeated to the bound.
#include <benchmark/benchmark.h>

#include "engine/runtime/methods.hpp"
#include "engine/runtime/runtime.hpp"

namespace py {
namespace {

void BM_IntAdd(benchmark::State& state) {
  PyValue a = PyValue::from_int(12345);
  PyValue b = PyValue::from_int(678);
  for (auto _ : state) {
    PyResult r = op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntAdd);

void BM_IntAddOverflowToBig(benchmark::State& state) {
  PyValue a = PyValue::from_int(INT64_MAX);
  PyValue b = PyValue::from_int(1);
  for (auto _ : state) {
    PyResult r = op_add(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_IntAddOverflowToBig);

void BM_FloatMul(benchmark::State& state) {
  PyValue a = PyValue::from_float(1.0000001);
  PyValue b = PyValue::from_float(0.9999999);
  for (auto _ : state) {
    PyResult r = op_mul(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FloatMul);

void BM_MixedIntTimesFloat(benchmark::State& state) {
  PyValue a = PyValue::from_int(3);
  PyValue b = PyValue::from_float(2.5);
  for (auto _ : state) {
    PyResult r = op_mul(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MixedIntTimesFloat);

// A loop that sums 1000 floats read back from a list, as procedure bodies do.
void BM_FloatAccumulate(benchmark::State& state) {
  std::vector<double> xs(1000, 0.5);
  PyValue list = make_float_list(xs);
  for (auto _ : state) {
    PyValue sum = PyValue::from_float(0.0);
    auto it = iter_start(list);
    while (auto v = iter_next(*it)) sum = *op_add(sum, *v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FloatAccumulate);

void BM_ListAppend(benchmark::State& state) {
  PyValue item = PyValue::from_int(7);
  for (auto _ : state) {
    PyValue list = make_list({});
    for (int i = 0; i < 1000; ++i) {
      PyResult r = call_method(list, "append", std::span<const PyValue>(&item, 1));
      benchmark::DoNotOptimize(r);
    }
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListAppend);

// Lookups scan the keys with value_eq (nothing is hashed): the cost grows with the position.
void BM_DictLookup(benchmark::State& state) {
  std::vector<PyPair> pairs;
  for (int i = 0; i < state.range(0); ++i) {
    pairs.emplace_back(make_str("key" + std::to_string(i)), PyValue::from_int(i));
  }
  PyValue dict = make_dict(std::move(pairs));
  PyValue key = make_str("key" + std::to_string(state.range(0) - 1));
  for (auto _ : state) {
    PyResult r = get_item(dict, key);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DictLookup)->Arg(4)->Arg(16)->Arg(64);

void BM_FloatRepr(benchmark::State& state) {
  PyValue x = PyValue::from_float(0.1 + 0.2);
  for (auto _ : state) {
    std::string s = value_repr(x);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FloatRepr);

// "ab" * 33219281, the largest count of this text within the repetition bound.
void BM_TextRepetition(benchmark::State& state) {
  PyValue text = make_str("ab");
  PyValue count = PyValue::from_int(33219281);
  for (auto _ : state) {
    PyResult r = op_mul(text, count);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TextRepetition)->Unit(benchmark::kMillisecond);

// [0.0] * 8388608, the largest count of a one-element list within the bound.
void BM_ListRepetition(benchmark::State& state) {
  PyValue list = make_list({PyValue::from_float(0.0)});
  PyValue count = PyValue::from_int(8388608);
  for (auto _ : state) {
    PyResult r = op_mul(list, count);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ListRepetition)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace py
