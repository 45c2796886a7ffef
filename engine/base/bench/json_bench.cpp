// Read and write throughput of the JSON module on a generated document of about 1 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/base/json.hpp"

namespace {

// A model-pack-like document: records with names, texts with escapes and non-ASCII, numbers of
// every spelling, nested lists and objects.
std::string make_document(std::size_t target_bytes) {
  // The fixed seed gives the same document on each run, so timings compare.
  std::mt19937 rng(7);
  std::string doc = "{\"records\":[";
  char buf[64];
  // The size is checked before each record, so the document ends one record past the target.
  for (int i = 0; doc.size() < target_bytes; ++i) {
    if (i > 0) doc += ',';
    doc += "{\"key\":\"record_" + std::to_string(i) + "\",";
    doc += "\"name\":\"Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 \\\"quoted\\\" line\\nnext \\u00b5m\",";
    std::snprintf(buf, sizeof buf, "%.17g", std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    doc += "\"value\":";
    doc += buf;
    doc += ",\"count\":" + std::to_string(rng() % 100000);
    // "big" lies beyond 64-bit integers and "tiny" below the range of doubles; the reader keeps
    // both only as text.
    doc += ",\"big\":123456789012345678901234567890,\"tiny\":1e-400";
    doc += ",\"flags\":[true,false,null],\"dim\":[\"1\",\"0\",\"-2\",\"1/2\",\"0\",\"0\",\"0\",\"0\"]";
    doc += ",\"nested\":{\"a\":{\"b\":[1,2,3,{\"c\":\"deep\"}]},\"unit\":\"kg*m/s^2\"}}";
  }
  doc += "]}";
  return doc;
}

const std::string& document() {
  // Built once on first use, before any timed loop starts.
  static const std::string doc = make_document(1 << 20);
  return doc;
}

void BM_JsonRead(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto v = json::parse_json_text(doc);
    // A failed parse marks the run as an error instead of timing the error path.
    if (!v) state.SkipWithError(v.error().display().c_str());
    benchmark::DoNotOptimize(v);
  }
  // Bytes of input per iteration give the read throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
  // Parsed once outside the loop, so only writing is timed.
  const json::Value v = *json::parse_json_text(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    out.reserve(document().size());
    json::write_json(out, v);
    // Each iteration writes the same value, so the last size stands for all.
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

void BM_JsonWriteString(benchmark::State& state) {
  const std::string text(4096, 'a');
  std::string mixed;
  for (int i = 0; i < 256; ++i) mixed += "plain \xC3\xA9 \"q\" \t\x01 ";
  // Arg 0 times a text with no escape at all; Arg 1 a text whose short pieces mix quotes, a tab, a
  // control byte and high bytes.
  const std::string& in = state.range(0) == 0 ? text : mixed;
  for (auto _ : state) {
    std::string out;
    json::write_json_string(out, in);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_JsonWriteString)->Arg(0)->Arg(1);

}  // namespace
