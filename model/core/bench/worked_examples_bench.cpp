// The whole compute request (request text in, input coercion, the body and its self-check
// re-run, rounding, reply text out) on every worked example of the model, one benchmark each,
// and five of them beside a plain CPython transcription of the same body on the same inputs.
// A worked example whose body is transcribed also shows CPython's time on its inputs and the
// ratio; the last benchmark gives the geometric mean of those ratios.
//
// The body runs alone, as CPython's side is measured: the body's arguments taken from the coerced
// inputs and one run of the body, without the request around it (JSON, coercion, the self-check
// re-run, the answer and the reply), beside the same CPython figure and with its own geometric mean.
//
// CPython's figures come from bench/cpython_bodies.py, run once per process; without python3
// the comparison benchmarks say so and skip.
//
// The whole request as the documented questions write it (each capability's first solved
// documented question: inputs as texts with units, "target": null) is timed beside a careful
// CPython program doing the same job (bench/cpython_requests.py, run as a coprocess and asked
// for each request right after ours, so that both sides see the same load). The last benchmark
// prints every capability's ratio beside its body-alone ratio, the worst five and the
// geometric means.
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/base/json.hpp"
#include "engine/core/compute.hpp"
#include "model/core/dispatch.hpp"
#include "model/core/model.hpp"

namespace {

struct Example {
  std::string key;
  std::string request;
};

std::string read_text(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<Example> read_examples() {
  std::vector<Example> out;
  auto doc = json::parse_json_text(read_text(OV_BINARY_DIR "/model/data/model_examples.json"));
  if (!doc || !doc->is_array()) return out;
  for (const json::Value& e : doc->as_array()) {
    const json::Value* key = e.get("key");
    const json::Value* inputs = e.get("inputs");
    if (key == nullptr || inputs == nullptr) continue;
    out.push_back({key->as_string(), R"({"key": )" + json::to_json(*key) + R"(, "inputs": )" +
                                         json::to_json(*inputs) + "}"});
  }
  return out;
}

// The request of each capability's first solved documented question, by key, in pack order.
std::vector<Example> read_question_requests() {
  std::vector<Example> out;
  auto doc = json::parse_json_text(read_text(OV_BINARY_DIR "/model/data/model_pack.json"));
  const json::Value* forms = doc ? doc->get("forms") : nullptr;
  if (forms == nullptr || !forms->is_array()) return out;
  for (const json::Value& form : forms->as_array()) {
    const json::Value* key = form.get("key");
    const json::Value* outcome = form.get("outcome");
    const json::Value* inputs = form.get("inputs");
    if (key == nullptr || outcome == nullptr || inputs == nullptr || !outcome->is_string() ||
        outcome->as_string() != "SOLVED") {
      continue;
    }
    if (std::ranges::any_of(out, [&](const Example& e) { return e.key == key->as_string(); })) continue;
    out.push_back({key->as_string(), R"({"key": )" + json::to_json(*key) + R"(, "inputs": )" +
                                         json::to_json(*inputs) + R"(, "target": null})"});
  }
  return out;
}

bool solved(const std::string& reply) { return reply.starts_with(R"({"outcome":"SOLVED")"); }

// Seconds per body run of each transcribed body under CPython, by capability key: on the
// benchmark's own inputs ("beside") and on the worked examples' ("example").
struct CpythonSeconds {
  std::map<std::string, double> beside;
  std::map<std::string, double> example;
};

const CpythonSeconds& cpython_seconds() {
  static const CpythonSeconds table = [] {
    CpythonSeconds t;
    const std::string command = "python3 -B " OV_SOURCE_DIR "/model/core/bench/cpython_bodies.py " OV_BINARY_DIR
                                "/model/data/model_examples.json 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return t;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
      char kind[16];
      char key[256];
      double seconds = 0.0;
      if (std::sscanf(line, "%15s %255s %lf", kind, key, &seconds) != 3) continue;
      (std::string_view(kind) == "beside" ? t.beside : t.example)[key] = seconds;
    }
    return t;
  }();
  return table;
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPython's time over ours on each worked example measured so far in this run, by key: the
// whole request, and the body run alone.
std::map<std::string, double>& example_ratios() {
  static std::map<std::string, double> ratios;
  return ratios;
}
std::map<std::string, double>& body_ratios() {
  static std::map<std::string, double> ratios;
  return ratios;
}

void set_cpython_counters(benchmark::State& state, const std::string& key, double ours,
                          std::map<std::string, double>& ratios) {
  const auto& table = cpython_seconds().example;
  if (const auto it = table.find(key); it != table.end()) {
    state.counters["cpython_us"] = it->second * 1e6;
    state.counters["ratio"] = it->second / ours;
    ratios[key] = it->second / ours;
  }
}

// Our CPU seconds per compute of `request`; nothing (the benchmark skipped with `unsolved`) when
// the request is not solved.
std::optional<double> seconds_per_request(benchmark::State& state, const std::string& request, const char* unsolved) {
  const engine::ModelPack& model = cmb::get_model();
  if (!solved(engine::compute_request_text(model, request))) {
    state.SkipWithError(unsolved);
    return std::nullopt;
  }
  const double start = thread_cpu_seconds();
  for (auto _ : state) {
    std::string reply = engine::compute_request_text(model, request);
    benchmark::DoNotOptimize(reply);
  }
  return (thread_cpu_seconds() - start) / static_cast<double>(state.iterations());
}

void run_request(benchmark::State& state, const std::string& key, const std::string& request) {
  const std::optional<double> ours = seconds_per_request(state, request, "the worked example is not solved");
  if (ours) set_cpython_counters(state, key, *ours, example_ratios());
}

// The careful CPython program as a coprocess: a request line in, its CPU seconds (or "error")
// out.
class CpythonRequests {
 public:
  CpythonRequests() {
    int to[2];
    int from[2];
    if (pipe(to) != 0) return;
    if (pipe(from) != 0) {
      close(to[0]);
      close(to[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    for (int fd : {to[0], to[1], from[0], from[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::string script = OV_SOURCE_DIR "/model/core/bench/cpython_requests.py";
    std::string pack = OV_BINARY_DIR "/model/data/model_pack.json";
    std::string display = OV_BINARY_DIR "/model/data/model_display.json";
    std::string python = "python3";
    std::string dash_b = "-B";
    char* argv[] = {python.data(), dash_b.data(), script.data(), pack.data(), display.data(), nullptr};
    const bool spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(to[0]);
    close(from[1]);
    if (!spawned) {
      close(to[1]);
      close(from[0]);
      return;
    }
    in_ = fdopen(to[1], "w");
    out_ = fdopen(from[0], "r");
  }
  ~CpythonRequests() {
    if (in_ != nullptr) std::fclose(in_);
    if (out_ != nullptr) std::fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // CPython's seconds for one whole request, or nothing.
  std::optional<double> seconds(const std::string& request) {
    if (in_ == nullptr || out_ == nullptr) return std::nullopt;
    std::fputs(request.c_str(), in_);
    std::fputc('\n', in_);
    std::fflush(in_);
    char line[512];
    if (std::fgets(line, sizeof line, out_) == nullptr) return std::nullopt;
    double s = 0.0;
    if (std::sscanf(line, "%lf", &s) != 1) return std::nullopt;
    return s;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// Whole-request ratios (CPython's careful program over ours) by key, and the CPython figure
// each was taken with.
std::map<std::string, double>& question_ratios() {
  static std::map<std::string, double> ratios;
  return ratios;
}

void run_question_request(benchmark::State& state, const std::string& key, const std::string& request) {
  static CpythonRequests cpython;
  static std::map<std::string, std::optional<double>> cpython_seconds_by_key;
  const std::optional<double> timed = seconds_per_request(state, request, "the documented question is not solved");
  if (!timed) return;
  const double ours = *timed;
  // Asked once per capability, right after our first run of it.
  auto [it, fresh] = cpython_seconds_by_key.try_emplace(key);
  if (fresh) it->second = cpython.seconds(request);
  if (it->second) {
    state.counters["cpython_us"] = *it->second * 1e6;
    state.counters["ratio"] = *it->second / ours;
    question_ratios()[key] = *it->second / ours;
  }
}

double geometric_mean(const std::map<std::string, double>& ratios) {
  double log_sum = 0.0;
  for (const auto& entry : ratios) log_sum += std::log(entry.second);
  return ratios.empty() ? 0.0 : std::exp(log_sum / static_cast<double>(ratios.size()));
}

// The table of whole-request ratios beside body-alone ratios, the worst five and the means.
void print_request_summary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  const auto& requests = question_ratios();
  const auto& bodies = body_ratios();
  if (requests.empty()) {
    state.SkipWithError("no documented question beside CPython ran before this one");
    return;
  }
  std::fprintf(stderr, "\n%-44s %12s %12s\n", "capability", "request x", "body x");
  for (const auto& [key, ratio] : requests) {
    const auto body = bodies.find(key);
    std::fprintf(stderr, "%-44s %12.2f %12.2f\n", key.c_str(), ratio, body == bodies.end() ? 0.0 : body->second);
  }
  std::vector<std::pair<double, std::string>> worst;
  for (const auto& [key, ratio] : requests) worst.emplace_back(ratio, key);
  std::ranges::sort(worst);
  std::fprintf(stderr, "worst five whole requests:");
  for (std::size_t i = 0; i < worst.size() && i < 5; ++i) {
    std::fprintf(stderr, " %s %.2fx%s", worst[i].second.c_str(), worst[i].first, i + 1 < 5 ? "," : "");
  }
  std::fprintf(stderr, "\ngeometric mean: whole request %.2fx over %zu, body alone %.2fx over %zu\n\n",
               geometric_mean(requests), requests.size(), geometric_mean(bodies), bodies.size());
  state.counters["ratio"] = geometric_mean(requests);
  state.counters["worst"] = worst.front().first;
  state.counters["capabilities"] = static_cast<double>(requests.size());
}

// The coerced inputs the engine hands the model for one request, caught on their way in.
thread_local engine::InputMap t_caught_inputs;

engine::NativeResult catch_inputs(std::string_view capability_id, const engine::InputMap& inputs) {
  t_caught_inputs = inputs;
  return cmb::native_dispatch(capability_id, inputs);
}

void run_body(benchmark::State& state, const std::string& key, const std::string& request) {
  static const engine::ModelPack catching = [] {
    engine::ModelPack pack = cmb::get_model();
    pack.native = &catch_inputs;
    return pack;
  }();
  const cmb::ProcRow* row = cmb::model_dispatcher().find(key);
  t_caught_inputs = {};
  if (row == nullptr || !solved(engine::compute_request_text(catching, request))) {
    state.SkipWithError("the worked example is not solved by a body");
    return;
  }
  const engine::InputMap inputs = std::move(t_caught_inputs);
  std::array<py::PyValue, cmb::kMaxInputs> args;
  std::size_t count = 0;
  if (!cmb::row_arguments(*row, inputs, args, count) || !row->body(std::span(args.data(), count))) {
    state.SkipWithError("the body fails on the worked example's inputs");
    return;
  }
  const double start = thread_cpu_seconds();
  for (auto _ : state) {
    cmb::row_arguments(*row, inputs, args, count);
    py::PyResult result = row->body(std::span(args.data(), count));
    benchmark::DoNotOptimize(result);
  }
  const double ours = (thread_cpu_seconds() - start) / static_cast<double>(state.iterations());
  set_cpython_counters(state, key, ours, body_ratios());
}

// The geometric mean of the ratios measured before it, and their count.
void run_geometric_mean(benchmark::State& state, const std::map<std::string, double>& ratios) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  if (ratios.empty()) {
    state.SkipWithError("no worked example beside CPython ran before this one");
    return;
  }
  double log_sum = 0.0;
  for (const auto& entry : ratios) log_sum += std::log(entry.second);
  state.counters["ratio"] = std::exp(log_sum / static_cast<double>(ratios.size()));
  state.counters["capabilities"] = static_cast<double>(ratios.size());
}

// Our request time beside CPython's body time: the counters cpython_us and ratio (CPython's
// time over ours, so above 1 is faster than CPython). Both sides are CPU times, so that a busy
// machine weighs on them alike.
void run_beside_cpython(benchmark::State& state, const Example& example) {
  const auto& table = cpython_seconds().beside;
  const auto it = table.find(example.key);
  if (it == table.end()) {
    state.SkipWithError("no CPython figure (python3 missing, or the transcription failed)");
    return;
  }
  const engine::ModelPack& model = cmb::get_model();
  if (!solved(engine::compute_request_text(model, example.request))) {
    state.SkipWithError("the example is not solved");
    return;
  }
  const double start = thread_cpu_seconds();
  for (auto _ : state) {
    std::string reply = engine::compute_request_text(model, example.request);
    benchmark::DoNotOptimize(reply);
  }
  const double ours = (thread_cpu_seconds() - start) / static_cast<double>(state.iterations());
  state.counters["cpython_us"] = it->second * 1e6;
  state.counters["ratio"] = it->second / ours;
}

// The sequence examples on 2000 letters: the longest text the model pack accepts.
std::string long_dna() {
  static constexpr char kLetters[] = "ACGT";
  std::uint32_t state = 12345;
  std::string s;
  for (int i = 0; i < 2000; ++i) {
    state = state * 1103515245u + 12345u;
    s += kLetters[(state >> 16) & 3u];
  }
  return s;
}

// Whole requests over growing inputs, written as people type them: each family should grow
// linearly (the counter per_item, the time over the input's size, stays about flat, and the
// complexity fit says N). Sequences of 100 to 2000 letters; fits of 3 to 50 points, the most a
// fit input allows.
std::string series_request(const std::string& key, std::int64_t n) {
  const auto list = [n](auto value_of) {
    std::string out = "[";
    for (std::int64_t i = 0; i < n; ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%s%.6g", i ? ", " : "", value_of(static_cast<double>(i)));
      out += number;
    }
    return out + "]";
  };
  const std::string dna = long_dna().substr(0, static_cast<std::size_t>(n));
  if (key == "cmb_tm_nearest_neighbor") {
    return R"({"key": "cmb_tm_nearest_neighbor", "inputs": {"seq": ")" + dna +
           R"(", "Na": "50 mmol/L", "c1": "250 nmol/L", "c2": "250 nmol/L"}, "target": null})";
  }
  if (key == "cmb_orf_finder") {
    return R"({"key": "cmb_orf_finder", "inputs": {"seq": ")" + dna + R"(", "min_aa": 10}, "target": null})";
  }
  // A Michaelis-Menten curve (Vmax 100, Km 5) with a small alternating deviation.
  const auto S = [](double i) { return 0.5 * (i + 1); };
  const auto v = [&S](double i) {
    return 100.0 * S(i) / (5.0 + S(i)) * (static_cast<std::int64_t>(i) % 2 == 0 ? 1.01 : 0.99);
  };
  return R"({"key": ")" + key + R"(", "inputs": {"S": ")" + list(S) + R"(", "v": ")" + list(v) +
         R"("}, "target": null})";
}

void run_series(benchmark::State& state, const std::string& key) {
  const engine::ModelPack& model = cmb::get_model();
  const std::string request = series_request(key, state.range(0));
  if (!solved(engine::compute_request_text(model, request))) {
    state.SkipWithError("the request is not solved");
    return;
  }
  for (auto _ : state) {
    std::string reply = engine::compute_request_text(model, request);
    benchmark::DoNotOptimize(reply);
  }
  state.SetComplexityN(state.range(0));
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// Requests with a million entries in a list, refused for their length while the list is read; the
// process-level figures (peak memory included) come from scripts/measure_bounds.sh.
void run_overlong(benchmark::State& state, const std::string& request) {
  const engine::ModelPack& model = cmb::get_model();
  if (engine::compute_request_text(model, request).find("allows at most 50 entries, got 1000000") == std::string::npos) {
    state.SkipWithError("the request is not refused for its length");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::compute_request_text(model, request));
  state.counters["MB"] = static_cast<double>(request.size()) / 1e6;
}

// Two JSON lists of a million numbers (about 17 MB).
void BM_OverlongListRequest(benchmark::State& state) {
  std::string numbers;
  for (int i = 0; i < 1000000; ++i) numbers += (i ? "," : "") + std::to_string(i) + ".5";
  run_overlong(state, R"({"key": "cmb_michaelis_menten_nonlinear_fit", "inputs": {"S": [)" + numbers +
                          R"(], "v": [)" + numbers + "]}, \"target\": null}");
}
BENCHMARK(BM_OverlongListRequest)->Unit(benchmark::kMillisecond);

// A list text of a million entries (about 7.5 MB).
void BM_OverlongListTextRequest(benchmark::State& state) {
  std::string numbers;
  for (int i = 0; i < 1000000; ++i) numbers += (i ? ", " : "") + std::to_string(i + 1);
  run_overlong(state, R"({"key": "cmb_michaelis_menten_nonlinear_fit", "inputs": {"S": ")" + numbers +
                          R"(", "v": "1, 2, 3"}, "target": null})");
}
BENCHMARK(BM_OverlongListTextRequest)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  const std::vector<Example> examples = read_examples();
  if (examples.empty()) std::fprintf(stderr, "model_examples.json is missing or unreadable\n");
  for (const Example& e : examples) {
    benchmark::RegisterBenchmark(("BM_WorkedExample/" + e.key).c_str(),
                                 [e](benchmark::State& st) { run_request(st, e.key, e.request); })
        ->Unit(benchmark::kMicrosecond);
  }
  for (const Example& e : examples) {
    benchmark::RegisterBenchmark(("BM_BodyRun/" + e.key).c_str(),
                                 [e](benchmark::State& st) { run_body(st, e.key, e.request); })
        ->Unit(benchmark::kMicrosecond);
  }
  for (const Example& e : read_question_requests()) {
    benchmark::RegisterBenchmark(("BM_QuestionRequest/" + e.key).c_str(),
                                 [e](benchmark::State& st) { run_question_request(st, e.key, e.request); })
        ->Unit(benchmark::kMicrosecond);
  }
  const std::string dna = long_dna();
  const std::vector<Example> beside = {
      {"cmb_michaelis_menten_nonlinear_fit",
       R"({"key": "cmb_michaelis_menten_nonlinear_fit", "inputs": {"S": [1.0, 2.0, 5.0, 10.0, 20.0, 50.0],)"
       R"( "v": [16.0, 29.5, 49.0, 68.0, 79.0, 92.0]}})"},
      {"cmb_frap_diffusion", R"({"key": "cmb_frap_diffusion", "inputs": {"t_half": 0.5, "w": 1e-06}})"},
      {"cmb_tm_nearest_neighbor", R"({"key": "cmb_tm_nearest_neighbor", "inputs": {"Na": 50.0, "c1": 0.00025,)"
                                  R"( "c2": 0.00025, "seq": ")" + dna + R"("}})"},
      {"cmb_orf_finder", R"({"key": "cmb_orf_finder", "inputs": {"min_aa": 10, "seq": ")" + dna + R"("}})"},
      {"cmb_michaelis_menten_rate",
       R"({"key": "cmb_michaelis_menten_rate", "inputs": {"Km": 0.05, "S": 0.1, "Vmax": 0.0016666666666666668}})"},
  };
  for (const Example& e : beside) {
    benchmark::RegisterBenchmark(("BM_BesideCPython/" + e.key).c_str(),
                                 [e](benchmark::State& st) { run_beside_cpython(st, e); })
        ->Unit(benchmark::kMicrosecond);
  }
  for (const char* key : {"cmb_tm_nearest_neighbor", "cmb_orf_finder"}) {
    benchmark::RegisterBenchmark((std::string("BM_RequestSeries/") + key).c_str(),
                                 [key](benchmark::State& st) { run_series(st, key); })
        ->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMicrosecond);
  }
  for (const char* key : {"cmb_michaelis_menten_nonlinear_fit", "cmb_lineweaver_burk_fit"}) {
    benchmark::RegisterBenchmark((std::string("BM_RequestSeries/") + key).c_str(),
                                 [key](benchmark::State& st) { run_series(st, key); })
        ->Arg(3)->Arg(6)->Arg(12)->Arg(25)->Arg(50)->Complexity()->Unit(benchmark::kMicrosecond);
  }
  // Registered last, so that they run after the worked examples they sum up.
  benchmark::RegisterBenchmark("BM_WorkedExampleBesideCPython/geometric_mean",
                               [](benchmark::State& st) { run_geometric_mean(st, example_ratios()); })
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_BodyRunBesideCPython/geometric_mean",
                               [](benchmark::State& st) { run_geometric_mean(st, body_ratios()); })
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_QuestionRequestBesideCPython/summary", print_request_summary)->Iterations(1);
  return true;
}();

}  // namespace
