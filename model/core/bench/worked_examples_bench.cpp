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
// for each request right after ours, so that both sides see the same load). The same requests
// are timed again with inputs that change every iteration (BM_QuestionRequestVaried: up to eight
// variants of each request, one input scaled or one letter changed, taken in turn on both sides),
// so that no memo of ours serves a repeat. The last benchmark prints every capability's ratio
// beside its body-alone ratio, the worst five and the geometric means, with and without repeats.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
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
#include "model/core/bench/fit_data.hpp"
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

bool solved(const std::string& reply) { return reply.starts_with(R"({"outcome":"SOLVED")"); }

// Each number in text scaled: the leading number of a quantity's text ("20 (umol/L)"), or every
// entry of a list ("[1, 2, 5]"), the entry at place e by factor^(e + 1) so that a list's span
// changes too.
std::string scaled_numbers(std::string_view text, double factor, bool list) {
  std::string out;
  double f = factor;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && std::string_view("0123456789+-.eE").find(text[i]) != std::string_view::npos) ++i;
    double x = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, x);
    if (i > start && ec == std::errc() && end == text.data() + i) {
      char number[32];
      out.append(number, std::to_chars(number, number + sizeof number, x * f).ptr);
      f *= factor;
      if (!list) return out + std::string(text.substr(i));
    } else {
      out += text.substr(start, i - start);
    }
    if (i < text.size()) out += text[i++];
  }
  return out;
}

// One letter of a sequence changed to the next of its alphabet.
std::string changed_letter(std::string text, std::size_t place) {
  if (text.empty()) return text;
  const bool rna = text.find_first_of("Uu") != std::string::npos;
  const std::string_view order = rna ? "ACGUA" : "ACGTA";
  char& c = text[place % text.size()];
  const std::size_t at = order.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (at != std::string_view::npos) c = order[at + 1];
  return text;
}

// The variant k (1, 2, ...) of a request's inputs: one number, list or sequence input changed
// (they take turns), numbers scaled down by a few parts in a thousand.
json::Value varied_inputs(const json::Value& inputs, const std::map<std::string, std::string>& types,
                          std::size_t k) {
  std::vector<std::size_t> variable;
  const auto& members = inputs.as_object().members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto type = types.find(members[i].first);
    if (type != types.end() && (type->second == "number" || type->second == "vector" || type->second == "text")) {
      variable.push_back(i);
    }
  }
  json::Value out = inputs;
  if (variable.empty()) return out;
  auto& [name, value] = out.as_object().members()[variable[(k - 1) % variable.size()]];
  const std::string& type = types.at(name);
  const double factor = 1.0 - 0.004 * static_cast<double>((k - 1) / variable.size() + 1);
  if (type == "text" && value.is_string()) {
    value = json::Value(changed_letter(value.as_string(), k - 1));
  } else if (value.is_string()) {
    value = json::Value(scaled_numbers(value.as_string(), factor, type == "vector"));
  } else if (value.is_number()) {
    value = json::Value::from_double(value.as_double() * factor);
  } else if (value.is_array()) {
    double f = factor;
    for (json::Value& x : value.as_array()) {
      if (x.is_number()) x = json::Value::from_double(x.as_double() * f);
      f *= factor;
    }
  }
  return out;
}

std::string question_request(const std::string& key, const json::Value& inputs) {
  return R"({"key": )" + json::to_json(json::Value(key)) + R"(, "inputs": )" + json::to_json(inputs) +
         R"(, "target": null})";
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
    out.push_back({key->as_string(), question_request(key->as_string(), *inputs)});
  }
  return out;
}

// The input types of every capability, by key and symbol.
std::map<std::string, std::map<std::string, std::string>> read_input_types() {
  std::map<std::string, std::map<std::string, std::string>> out;
  auto doc = json::parse_json_text(read_text(OV_BINARY_DIR "/model/data/model_pack.json"));
  const json::Value* procedures = doc ? doc->get("procedures") : nullptr;
  if (procedures == nullptr || !procedures->is_array()) return out;
  for (const json::Value& p : procedures->as_array()) {
    const json::Value* inputs = p.get("inputs");
    if (p.get("key") == nullptr || inputs == nullptr || !inputs->is_array()) continue;
    auto& types = out[p.get("key")->as_string()];
    for (const json::Value& in : inputs->as_array()) {
      if (in.get("symbol") != nullptr && in.get("type") != nullptr) {
        types[in.get("symbol")->as_string()] = in.get("type")->as_string();
      }
    }
  }
  return out;
}

// The question's request and up to seven variants of it that our side solves.
std::vector<std::string> question_variants(const Example& question) {
  static const auto input_types = read_input_types();
  std::vector<std::string> out = {question.request};
  const auto request = json::parse_json_text(question.request);
  const json::Value* inputs = request ? request->get("inputs") : nullptr;
  const auto types = input_types.find(question.key);
  if (inputs == nullptr || !inputs->is_object() || types == input_types.end()) return out;
  for (std::size_t k = 1; k <= 16 && out.size() < 8; ++k) {
    std::string text = question_request(question.key, varied_inputs(*inputs, types->second, k));
    if (std::ranges::find(out, text) != out.end()) continue;
    if (solved(engine::compute_request_text(cmb::get_model(), text))) out.push_back(std::move(text));
  }
  return out;
}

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

// Our CPU seconds per compute of the requests, taken in turn; nothing (the benchmark skipped
// with `unsolved`) when one is not solved.
std::optional<double> seconds_per_request(benchmark::State& state, std::span<const std::string> requests,
                                          const char* unsolved) {
  const engine::ModelPack& model = cmb::get_model();
  for (const std::string& request : requests) {
    if (!solved(engine::compute_request_text(model, request))) {
      state.SkipWithError(unsolved);
      return std::nullopt;
    }
  }
  std::size_t next = 0;
  const double start = thread_cpu_seconds();
  for (auto _ : state) {
    std::string reply = engine::compute_request_text(model, requests[next]);
    benchmark::DoNotOptimize(reply);
    if (++next == requests.size()) next = 0;
  }
  return (thread_cpu_seconds() - start) / static_cast<double>(state.iterations());
}

void run_request(benchmark::State& state, const std::string& key, const std::string& request) {
  const std::optional<double> ours =
      seconds_per_request(state, std::span(&request, 1), "the worked example is not solved");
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

  // CPython's seconds for one whole request, or nothing; for several, the mean over them taken
  // in turn.
  std::optional<double> seconds(std::span<const std::string> requests) {
    if (in_ == nullptr || out_ == nullptr || requests.empty()) return std::nullopt;
    if (requests.size() == 1) {
      std::fputs(requests.front().c_str(), in_);
    } else {
      json::Array texts;
      for (const std::string& r : requests) texts.emplace_back(r);
      std::fputs(json::to_json(json::Value(std::move(texts))).c_str(), in_);
    }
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

// Whole-request ratios (CPython's careful program over ours) by key: the request repeated, and
// its variants taken in turn.
std::map<std::string, double>& question_ratios() {
  static std::map<std::string, double> ratios;
  return ratios;
}
std::map<std::string, double>& varied_question_ratios() {
  static std::map<std::string, double> ratios;
  return ratios;
}

void run_question_requests(benchmark::State& state, const std::string& key, std::span<const std::string> requests,
                           std::map<std::string, double>& ratios) {
  static CpythonRequests cpython;
  static std::map<std::pair<std::string, std::size_t>, std::optional<double>> cpython_seconds_by_key;
  const std::optional<double> timed = seconds_per_request(state, requests, "the documented question is not solved");
  if (!timed) return;
  const double ours = *timed;
  // Asked once per capability and variant count, right after our first run of them.
  auto [it, fresh] = cpython_seconds_by_key.try_emplace(std::pair(key, requests.size()));
  if (fresh) it->second = cpython.seconds(requests);
  state.counters["requests"] = static_cast<double>(requests.size());
  if (it->second) {
    state.counters["cpython_us"] = *it->second * 1e6;
    state.counters["ratio"] = *it->second / ours;
    ratios[key] = *it->second / ours;
  }
}

void run_question_request(benchmark::State& state, const Example& question) {
  run_question_requests(state, question.key, std::span(&question.request, 1), question_ratios());
}

void run_varied_question_request(benchmark::State& state, const Example& question) {
  static std::map<std::string, std::vector<std::string>> variants;
  auto [it, fresh] = variants.try_emplace(question.key);
  if (fresh) it->second = question_variants(question);
  run_question_requests(state, question.key, it->second, varied_question_ratios());
}

double geometric_mean(const std::map<std::string, double>& ratios) {
  double log_sum = 0.0;
  for (const auto& entry : ratios) log_sum += std::log(entry.second);
  return ratios.empty() ? 0.0 : std::exp(log_sum / static_cast<double>(ratios.size()));
}

std::vector<std::pair<double, std::string>> worst_first(const std::map<std::string, double>& ratios) {
  std::vector<std::pair<double, std::string>> worst;
  for (const auto& [key, ratio] : ratios) worst.emplace_back(ratio, key);
  std::ranges::sort(worst);
  return worst;
}

void print_worst_five(const char* what, const std::map<std::string, double>& ratios) {
  const auto worst = worst_first(ratios);
  std::fprintf(stderr, "worst five whole requests%s:", what);
  for (std::size_t i = 0; i < worst.size() && i < 5; ++i) {
    std::fprintf(stderr, " %s %.2fx%s", worst[i].second.c_str(), worst[i].first, i + 1 < 5 ? "," : "");
  }
  std::fprintf(stderr, "\n");
}

// The table of whole-request ratios (repeated and varied) beside body-alone ratios, the worst
// five and the means.
void print_request_summary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
  const auto& requests = question_ratios();
  const auto& varied = varied_question_ratios();
  const auto& bodies = body_ratios();
  if (requests.empty() && varied.empty()) {
    state.SkipWithError("no documented question beside CPython ran before this one");
    return;
  }
  const auto ratio_of = [](const std::map<std::string, double>& ratios, const std::string& key) {
    const auto it = ratios.find(key);
    return it == ratios.end() ? 0.0 : it->second;
  };
  std::fprintf(stderr, "\n%-44s %12s %12s %12s\n", "capability", "request x", "varied x", "body x");
  for (const auto& [key, ratio] : requests.empty() ? varied : requests) {
    std::fprintf(stderr, "%-44s %12.2f %12.2f %12.2f\n", key.c_str(), ratio_of(requests, key), ratio_of(varied, key),
                 ratio_of(bodies, key));
  }
  print_worst_five(" (repeated)", requests);
  print_worst_five(" (varied)", varied);
  std::fprintf(stderr,
               "geometric mean: whole request repeated %.2fx over %zu, varied %.2fx over %zu, body alone %.2fx over "
               "%zu\n\n",
               geometric_mean(requests), requests.size(), geometric_mean(varied), varied.size(),
               geometric_mean(bodies), bodies.size());
  if (!requests.empty()) {
    state.counters["ratio"] = geometric_mean(requests);
    state.counters["worst"] = worst_first(requests).front().first;
  }
  if (!varied.empty()) {
    state.counters["varied_ratio"] = geometric_mean(varied);
    state.counters["varied_worst"] = worst_first(varied).front().first;
  }
  state.counters["capabilities"] = static_cast<double>(std::max(requests.size(), varied.size()));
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

// Our request time beside CPython's body time (the requests taken in turn on both sides): the
// counters cpython_us and ratio (CPython's time over ours, so above 1 is faster than CPython).
// Both sides are CPU times, so that a busy machine weighs on them alike.
void run_beside_cpython(benchmark::State& state, const std::string& name, std::span<const std::string> requests) {
  const auto& table = cpython_seconds().beside;
  const auto it = table.find(name);
  if (it == table.end()) {
    state.SkipWithError("no CPython figure (python3 missing, or the transcription failed)");
    return;
  }
  const std::optional<double> ours = seconds_per_request(state, requests, "the example is not solved");
  if (!ours) return;
  state.counters["cpython_us"] = it->second * 1e6;
  state.counters["ratio"] = it->second / *ours;
}

std::string fit_request(const fit_bench::RateData& data) {
  const auto list = [](const std::vector<double>& xs) {
    json::Array out;
    for (double x : xs) out.push_back(json::Value::from_double(x));
    return json::to_json(json::Value(std::move(out)));
  };
  return R"({"key": "cmb_michaelis_menten_nonlinear_fit", "inputs": {"S": )" + list(data.S) + R"(, "v": )" +
         list(data.v) + "}}";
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
// fit input allows, on the curve's variant `variant`.
std::string series_request(const std::string& key, std::int64_t n, std::size_t variant) {
  const auto list = [](const std::vector<double>& xs) {
    std::string out = "[";
    for (std::size_t i = 0; i < xs.size(); ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%s%.6g", i ? ", " : "", xs[i]);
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
  const fit_bench::RateData data = fit_bench::curve(static_cast<std::size_t>(n), variant);
  return R"({"key": ")" + key + R"(", "inputs": {"S": ")" + list(data.S) + R"(", "v": ")" + list(data.v) +
         R"("}, "target": null})";
}

// With `varied`, a fit's curve changes every iteration (its variants in turn).
void run_series(benchmark::State& state, const std::string& key, bool varied) {
  std::vector<std::string> requests;
  const std::size_t variants = varied ? fit_bench::kCurveVariants : 1;
  for (std::size_t k = 0; k < variants; ++k) requests.push_back(series_request(key, state.range(0), k));
  if (!seconds_per_request(state, requests, "the request is not solved")) return;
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
                                 [e](benchmark::State& st) { run_question_request(st, e); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_QuestionRequestVaried/" + e.key).c_str(),
                                 [e](benchmark::State& st) { run_varied_question_request(st, e); })
        ->Unit(benchmark::kMicrosecond);
  }
  const std::string dna = long_dna();
  const std::vector<Example> beside = {
      {"cmb_michaelis_menten_nonlinear_fit", fit_request({{1, 2, 5, 10, 20, 50}, {16, 29.5, 49, 68, 79, 92}})},
      {"cmb_frap_diffusion", R"({"key": "cmb_frap_diffusion", "inputs": {"t_half": 0.5, "w": 1e-06}})"},
      {"cmb_tm_nearest_neighbor", R"({"key": "cmb_tm_nearest_neighbor", "inputs": {"Na": 50.0, "c1": 0.00025,)"
                                  R"( "c2": 0.00025, "seq": ")" + dna + R"("}})"},
      {"cmb_orf_finder", R"({"key": "cmb_orf_finder", "inputs": {"min_aa": 10, "seq": ")" + dna + R"("}})"},
      {"cmb_michaelis_menten_rate",
       R"({"key": "cmb_michaelis_menten_rate", "inputs": {"Km": 0.05, "S": 0.1, "Vmax": 0.0016666666666666668}})"},
  };
  for (const Example& e : beside) {
    benchmark::RegisterBenchmark(("BM_BesideCPython/" + e.key).c_str(),
                                 [e](benchmark::State& st) { run_beside_cpython(st, e.key, std::span(&e.request, 1)); })
        ->Unit(benchmark::kMicrosecond);
  }
  // The fit on the six assays in turn (the first is the worked example above, repeated).
  benchmark::RegisterBenchmark("BM_BesideCPython/cmb_michaelis_menten_nonlinear_fit/assays", [](benchmark::State& st) {
    std::vector<std::string> requests;
    for (const fit_bench::RateData& d : fit_bench::assays()) requests.push_back(fit_request(d));
    run_beside_cpython(st, "cmb_michaelis_menten_nonlinear_fit/assays", requests);
  })->Unit(benchmark::kMicrosecond);
  for (const char* key : {"cmb_tm_nearest_neighbor", "cmb_orf_finder"}) {
    benchmark::RegisterBenchmark((std::string("BM_RequestSeries/") + key).c_str(),
                                 [key](benchmark::State& st) { run_series(st, key, false); })
        ->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMicrosecond);
  }
  for (const bool varied : {false, true}) {
    for (const char* key : {"cmb_michaelis_menten_nonlinear_fit", "cmb_lineweaver_burk_fit"}) {
      benchmark::RegisterBenchmark((std::string(varied ? "BM_RequestSeriesVaried/" : "BM_RequestSeries/") + key).c_str(),
                                   [key, varied](benchmark::State& st) { run_series(st, key, varied); })
          ->Arg(3)->Arg(6)->Arg(12)->Arg(25)->Arg(50)->Complexity()->Unit(benchmark::kMicrosecond);
    }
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
