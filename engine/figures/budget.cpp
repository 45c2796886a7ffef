/*
 * Bounds repeated sampling runs of one capability by sample count, interpreter steps and elapsed
 * time. make_sample_budget records the start time, and each sample_budget_step first asks open().
 * The first run goes unbounded to measure its step cost. Every later run gets an absolute limit
 * set on the shared step counter, which is reset to the maximum afterwards. samples_left estimates
 * how many more runs fit, from the mean step cost and the time taken per sample. FigureServices
 * can replace the clock and the compute call; a null pointer selects a static default instance.
 */
#include "engine/figures/budget.hpp"

#include <cmath>
#include <limits>

#include "engine/core/compute.hpp"
#include "engine/runtime/budget.hpp"

namespace figures {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Clamps at the largest count instead of wrapping round.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  // A zero factor gives 0 without dividing by it.
  if (a != 0 && b > kMax / a) return kMax;
  return a * b;
}

// Float to count: negative or NaN gives 0, at or past 2^64 the largest count.
std::uint64_t to_count(double x) {
  if (!(x > 0.0)) return 0;
  if (x >= 18446744073709551616.0) return kMax;
  return static_cast<std::uint64_t>(x);
}

const FigureServices& services_of(const FigureServices* services) {
  static const FigureServices real;
  return services ? *services : real;
}

}  // namespace

std::chrono::steady_clock::time_point FigureServices::clock() const {
  return now ? now() : std::chrono::steady_clock::now();
}

engine::Answer FigureServices::compute(const engine::ModelPack& model, std::string_view key,
                                       const engine::RequestInputs& inputs,
                                       const std::optional<std::string>& target) const {
  return run ? run(model, key, inputs, target) : engine::compute_capability(model, key, inputs, target);
}

// With a time factor and a costly first run (20000 steps or more), the count cap is lifted to
// kMaxSamples, so only the step budget and the time limit end the sampling.
std::uint64_t SampleBudget::count_cap() const {
  if (time_factor && first_run_cost && *first_run_cost >= 20000) return kMaxSamples;
  return samples_wanted;
}

// Example: a first cost of 1000 with time factor 1.5 gives min(300, 400) * 1000 = 300000 steps.
// Without a time factor, 100 wanted samples give 1000 * 100 * 3 / 2 = 150000 steps. Before the
// first run the cost is 0, so the budget is 0; open() only checks steps once a cost exists.
std::uint64_t SampleBudget::step_budget() const {
  const std::uint64_t c = first_run_cost.value_or(0);
  if (time_factor) return to_count(std::min(450.0 / *time_factor, 400.0) * static_cast<double>(c));
  return saturating_mul(saturating_mul(c, samples_wanted), 3) / 2;
}

// A clock at or before start reads 0; nanoseconds are truncated to whole microseconds.
std::int64_t SampleBudget::elapsed_us() const {
  const auto now = services_of(services).clock();
  if (now < start) return 0;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
  return ns / 1000;
}

bool SampleBudget::open() const {
  if (samples_done >= count_cap()) return false;
  if (first_run_cost && steps_used >= step_budget()) return false;
  return elapsed_us() < kTimeLimitUs;
}

SampleBudget make_sample_budget(const engine::ModelPack& model, std::string key, std::optional<std::string> target,
                                std::optional<double> time_factor, std::uint64_t samples_wanted,
                                const FigureServices* services) {
  SampleBudget b;
  // A non-finite, zero or negative factor is dropped, which selects the count-based step budget.
  if (time_factor && std::isfinite(*time_factor) && *time_factor > 0.0) b.time_factor = time_factor;
  b.services = services;
  b.start = services_of(services).clock();
  b.model = &model;
  b.key = std::move(key);
  b.target = std::move(target);
  b.samples_wanted = samples_wanted;
  return b;
}

std::optional<engine::Answer> sample_budget_step(SampleBudget& budget, const engine::RequestInputs& inputs) {
  // Cleared first, so a refusal because the budget is closed is not read as an interruption.
  budget.interrupted = false;
  if (!budget.open()) return std::nullopt;
  // Counted before the run, so failed and interrupted runs also use up the count.
  ++budget.samples_done;
  const FigureServices& services = services_of(budget.services);
  py::StepBudget& steps = py::step_budget();
  const std::uint64_t s0 = steps.steps;
  std::optional<engine::Answer> answer;
  if (!budget.first_run_cost) {
    answer = services.compute(*budget.model, budget.key, inputs, budget.target);
    // The cost is the measured step count, raised to at least kMinFirstRunCost. It seeds
    // steps_used, but not runs or total_steps, which track only bounded runs.
    const std::uint64_t c = std::max(steps.steps - s0, kMinFirstRunCost);
    budget.first_run_cost = c;
    budget.steps_used = c;
  } else {
    const std::uint64_t c = *budget.first_run_cost;
    const std::uint64_t b = budget.step_budget();
    // Example: cost 1000, budget 150000 and 10000 steps used give max(1500, 18750) = 18750. The
    // remaining 140000 leaves that unchanged, and an exhausted budget still allows one step.
    std::uint64_t allowance = std::max(c + c / 2, b / 8);
    allowance = std::min(allowance, budget.steps_used > b ? 0 : b - budget.steps_used);
    allowance = std::max<std::uint64_t>(allowance, 1);
    steps.step_limit = saturating_add(s0, allowance);
    steps.interrupted = false;
    answer = services.compute(*budget.model, budget.key, inputs, budget.target);
    // The limit is lifted right after the run, so later computations on the same counter are not
    // cut off.
    steps.step_limit = kMax;
    const std::uint64_t d = steps.steps - s0;
    budget.steps_used = saturating_add(budget.steps_used, d);
    budget.total_steps = saturating_add(budget.total_steps, d);
    budget.interrupted = steps.interrupted;
    steps.interrupted = false;
    ++budget.runs;
    if (budget.interrupted) return std::nullopt;
  }
  // Only solved answers are samples; any other outcome gives none.
  if (answer->outcome != engine::status::kSolved) return std::nullopt;
  return answer;
}

// Takes the smallest of three bounds: the count left, the steps left divided by the mean
// bounded-run cost (or the first cost before any bounded run), and the time left divided by the
// mean time per sample. Example: 200000 us over 4 samples is 50000 per sample, so 300000 us still
// left allows 6 more.
std::uint64_t samples_left(const SampleBudget& budget) {
  const std::uint64_t cap = budget.count_cap();
  std::uint64_t left = cap > budget.samples_done ? cap - budget.samples_done : 0;
  if (budget.first_run_cost) {
    const std::uint64_t mean =
        budget.runs != 0 ? std::max<std::uint64_t>(budget.total_steps / budget.runs, 1) : *budget.first_run_cost;
    const std::uint64_t b = budget.step_budget();
    const std::uint64_t steps_left = budget.steps_used < b ? b - budget.steps_used : 0;
    left = std::min(left, steps_left / mean);
  }
  const std::int64_t e = budget.elapsed_us();
  // Elapsed time at or past the limit leaves no samples.
  if (e > kTimeLimitUs - 1) return 0;
  if (budget.samples_done == 0) return left;
  const std::uint64_t per_sample =
      std::max<std::uint64_t>(static_cast<std::uint64_t>(e) / budget.samples_done, 1);
  return std::min(left, static_cast<std::uint64_t>(kTimeLimitUs - e) / per_sample);
}

}  // namespace figures
