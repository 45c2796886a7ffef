// The sampling budget of one figure request: samples, runtime steps and 250 ms of wall time,
// shared by every run the figures make. Each run is limited through the runtime's per-thread
// step budget, so a slow run is cut off inside the procedure instead of stalling the figures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace figures {

// What the figures take from outside: the monotonic clock and the compute entry. Tests put
// a frozen clock or a scripted runner here; empty members mean the real ones.
struct FigureServices {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Runner = std::function<engine::Answer(const engine::ModelPack&, std::string_view key,
                                              const engine::RequestInputs&, const std::optional<std::string>&)>;
  Clock now;
  Runner run;

  std::chrono::steady_clock::time_point clock() const;
  engine::Answer compute(const engine::ModelPack& model, std::string_view key, const engine::RequestInputs& inputs,
                         const std::optional<std::string>& target) const;
};

inline constexpr std::uint64_t kMaxSamples = 400;
inline constexpr std::int64_t kTimeLimitUs = 250000;
inline constexpr std::uint64_t kMinFirstRunCost = 2000;

struct SampleBudget {
  std::optional<double> time_factor;          // the request's "ms", only when > 0 and finite
  std::optional<std::uint64_t> first_run_cost;  // c, at least 2000 once set
  std::chrono::steady_clock::time_point start;
  const engine::ModelPack* model = nullptr;
  std::string key;
  std::optional<std::string> target;
  std::uint64_t samples_done = 0;
  std::uint64_t samples_wanted = kMaxSamples;  // 1 to 400
  std::uint64_t total_steps = 0;
  std::uint64_t runs = 0;
  std::uint64_t steps_used = 0;
  bool interrupted = false;
  const FigureServices* services = nullptr;  // null: the real clock and compute entry

  std::uint64_t count_cap() const;
  // B; meaningful once the first-run cost is known.
  std::uint64_t step_budget() const;
  // Whole microseconds since start; 0 when the clock reads earlier.
  std::int64_t elapsed_us() const;
  // The three tests that precede a run.
  bool open() const;
};

// A budget started now for one figure request.
SampleBudget make_sample_budget(const engine::ModelPack& model, std::string key, std::optional<std::string> target,
                                std::optional<double> time_factor, std::uint64_t samples_wanted,
                                const FigureServices* services);

// One run: an answer only when the run took place, was not cut off and is "SOLVED".
std::optional<engine::Answer> sample_budget_step(SampleBudget& budget, const engine::RequestInputs& inputs);

// How many more samples are likely to fit.
std::uint64_t samples_left(const SampleBudget& budget);

}  // namespace figures
