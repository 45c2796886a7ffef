// One compute through the JSON front: request text in, reply text out, on the compute fixture
// pack with a small native entry.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/compute.hpp"
#include "engine/core/pack.hpp"

namespace {

// The capability id is ignored. A missing "c" gives 0, and a present one must hold the double
// alternative for std::get. Both outputs carry the same doubled value, and the residual is 0.
engine::NativeResult doubling_native(std::string_view, const engine::InputMap& inputs) {
  auto c = inputs.find("c");
  const double twice = c == inputs.end() ? 0.0 : 2 * std::get<double>(c->second);
  return engine::Solved{{{"doubled", json::Value::from_double(twice)}, {"scaled", json::Value::from_double(twice)}},
                        0.0};
}

// The compute test fixture's procedures, inline so that the benchmark needs no files.
constexpr const char* kPack =
    R"pack({"distribution":"compute-fixture","model":"compute_fixture","version":"0.1","kinds":{"molar_concentr)pack"
    R"pack(ation":{"dim":["0","-3","0","0","0","1","0","0"],"unit":"mol/m^3"},"temperature":{"dim":["0","0","0")pack"
    R"pack(,"0","1","0","0","0"],"unit":"K"},"temperature_difference":{"dim":["0","0","0","0","1","0","0","0"],)pack"
    R"pack("unit":"K","difference":true},"length":{"dim":["0","1","0","0","0","0","0","0"],"unit":"m"},"area":{)pack"
    R"pack("dim":["0","2","0","0","0","0","0","0"],"unit":"m^2"}},"labels":{},"relations":[],"procedures":[{"ke)pack"
    R"pack(y":"demo_native","name":"Scaled concentration","method":"scaled = 2 c","primary":"scaled","inputs":[)pack"
    R"pack({"symbol":"c","kind":"molar_concentration","type":"number","meaning":"concentration"},{"symbol":"T",)pack"
    R"pack("kind":"temperature","type":"number","meaning":"temperature","required":false},{"symbol":"dT","kind")pack"
    R"pack(:"temperature_difference","type":"number","meaning":"warming","required":false},{"symbol":"copies",")pack"
    R"pack(kind":"integer","type":"number","meaning":"copy number","required":false},{"symbol":"x","kind":"numb)pack"
    R"pack(er","meaning":"residual to report","required":false},{"symbol":"mode","kind":"number","type":"choice)pack"
    R"pack(","choices":["solved","refused","none","nonfinite","nan"],"meaning":"what the model does","required")pack"
    R"pack(:false}],"outputs":[{"symbol":"doubled","kind":"number","meaning":"twice the concentration, as a num)pack"
    R"pack(ber"},{"symbol":"scaled","kind":"molar_concentration","meaning":"scaled concentration"}],"conditions)pack"
    R"pack(":[{"text":"c > 0","diff":{"s":"c"},"op":">"}],"equations":[],"assumptions":["ideal solution"],"stru)pack"
    R"pack(ctured_example":"solve('demo_native', c='2.5 mmol/L')","native":true},{"key":"demo_types","name":"Ty)pack"
    R"pack(ped inputs","method":"echo","primary":"count_of_inputs","inputs":[{"symbol":"seq","kind":"number","t)pack"
    R"pack(ype":"text","meaning":"sequence","min_length":1,"max_length":10,"required":false},{"symbol":"flag",")pack"
    R"pack(type":"boolean","meaning":"a switch","required":false},{"symbol":"count","type":"integer","meaning":)pack"
    R"pack("a count","min":1,"max":12,"required":false},{"symbol":"vec","type":"vector","meaning":"values","max)pack"
    R"pack(_length":4,"required":false},{"symbol":"mat","type":"matrix","meaning":"rows","required":false},{"sy)pack"
    R"pack(mbol":"net","type":"edges","meaning":"a graph","required":false},{"symbol":"pick","type":"choice","c)pack"
    R"pack(hoices":["dsDNA","ssDNA","RNA"],"meaning":"strand kind","required":false}],"outputs":[{"symbol":"cou)pack"
    R"pack(nt_of_inputs","kind":"number","meaning":"number of inputs read"}],"structured_example":"solve('demo_)pack"
    R"pack(types', seq='ATGC')","native":true},{"key":"demo_expr","name":"Rectangle","method":"area = a b","pri)pack"
    R"pack(mary":"area","inputs":[{"symbol":"a","kind":"length","type":"number","meaning":"side a"},{"symbol":")pack"
    R"pack(b","kind":"length","type":"number","meaning":"side b"},{"symbol":"label","type":"text","meaning":"a )pack"
    R"pack(label","required":false}],"outputs":[{"symbol":"area","kind":"area","meaning":"area of the rectangle)pack"
    R"pack(","expr":{"*":[{"s":"a"},{"s":"b"}]}},{"symbol":"root","kind":"number","meaning":"root of the differ)pack"
    R"pack(ence","expr":{"^":[{"+":[{"s":"a"},{"*":[{"n":-1},{"s":"b"}]}]},{"q":[1,2]}]}},{"symbol":"tiny","kin)pack"
    R"pack(d":"number","meaning":"decay","expr":{"f":"exp","a":[{"*":[{"n":-1},{"s":"a"}]}]}}],"conditions":[{")pack"
    R"pack(text":"a > 0","diff":{"s":"a"},"op":">"}],"equations":[{"lhs":{"s":"area"},"rhs":{"*":[{"s":"a"},{"s)pack"
    R"pack(":"b"}]}}],"assumptions":["flat"],"structured_example":"solve('demo_expr', a='2 m', b='1 m')","nativ)pack"
    R"pack(e":false}]})pack";

const engine::ModelPack& fixture_pack() {
  // Built once, on the first call, as a function-local static. If the pack text does not load, an
  // empty ModelPack is used, and the native entry is attached either way.
  static const engine::ModelPack pack = [] {
    auto loaded = engine::load_pack(kPack);
    engine::ModelPack p = loaded ? std::move(*loaded) : engine::ModelPack{};
    // The pack text holds no code, so the native entry is set after loading.
    p.native = doubling_native;
    return p;
  }();
  return pack;
}

void run(benchmark::State& state, const char* request) {
  const engine::ModelPack& pack = fixture_pack();
  // Checked once before timing, so a request that fails to solve is reported as a skip instead of
  // timing the error path. The reply must begin with exactly this outcome field.
  if (!engine::compute_request_text(pack, request).starts_with(R"({"outcome":"SOLVED")")) {
    state.SkipWithError("the request does not compute");
    return;
  }
  // Each iteration times the whole round trip: reading the request, coercing units, computing and
  // writing the reply text. DoNotOptimize keeps the reply from being discarded.
  for (auto _ : state) {
    std::string reply = engine::compute_request_text(pack, request);
    benchmark::DoNotOptimize(reply);
  }
}

void BM_ComputeNative(benchmark::State& state) {
  // Takes the native path through doubling_native, with a concentration and a Celsius temperature
  // to convert; "solved" selects the solved mode.
  run(state, R"({"key": "demo_native", "inputs": {"c": "2.5 mmol/L", "T": "25 °C", "mode": "solved"}})");
}
BENCHMARK(BM_ComputeNative);

void BM_ComputeExpression(benchmark::State& state) {
  // The expression procedure with sides in metres and centimetres, evaluating area, root and tiny
  // from their expression trees.
  run(state, R"({"key": "demo_expr", "inputs": {"a": "2 m", "b": "150 cm"}})");
}
BENCHMARK(BM_ComputeExpression);

void BM_ComputeTypedInputs(benchmark::State& state) {
  // Covers text, vector, matrix, edge-list and choice coercion. "rna" is written in lower case
  // where the pack lists "RNA", and the solved check above requires this request to compute.
  run(state, R"({"key": "demo_types", "inputs": {"seq": "ATGC", "vec": "1, 2, 3", "mat": [[1, 2], [3, 4]],)"
             R"( "net": "A-B 4, B-C 2", "pick": "rna"}})");
}
BENCHMARK(BM_ComputeTypedInputs);

}  // namespace
