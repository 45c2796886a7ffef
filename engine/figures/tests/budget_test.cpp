#include <gtest/gtest.h>

#include "engine/figures/budget.hpp"
#include "engine/runtime/budget.hpp"

namespace figures {
namespace {

using namespace std::chrono_literals;

// A runner that spends a scripted number of steps per run, stopping where the step limit
// stops the runtime, and a clock the test moves by hand.
struct Scripted {
  std::uint64_t steps_per_run = 1000;
  std::chrono::steady_clock::time_point now{};
  int calls = 0;
  FigureServices services;

  Scripted() {
    services.now = [this] { return now; };
    services.run = [this](const engine::ModelPack&, std::string_view, const engine::RequestInputs&,
                          const std::optional<std::string>&) {
      ++calls;
      for (std::uint64_t i = 0; i < steps_per_run; ++i) {
        if (!py::take_step()) return engine::error_answer("INTERNAL_ERROR", "work limit");
      }
      engine::Answer a;
      a.outcome = "SOLVED";
      return a;
    };
  }
};

const engine::ModelPack& empty_model() {
  static const engine::ModelPack model;
  return model;
}

SampleBudget budget_for(Scripted& s, std::uint64_t wanted, std::optional<double> factor = std::nullopt) {
  return make_sample_budget(empty_model(), "k", std::nullopt, factor, wanted, &s.services);
}

TEST(SampleBudget, FirstRunSetsTheCostAndCountsAsASample) {
  Scripted s;
  SampleBudget b = budget_for(s, 1);
  ASSERT_TRUE(sample_budget_step(b, {}));
  EXPECT_EQ(b.first_run_cost, 2000u);  // 1000 steps, raised to the floor
  EXPECT_EQ(b.steps_used, 2000u);
  EXPECT_EQ(b.samples_done, 1u);
  EXPECT_EQ(b.runs, 0u);
  // n = 1: nothing more.
  EXPECT_FALSE(sample_budget_step(b, {}));
  EXPECT_EQ(s.calls, 1);
}

TEST(SampleBudget, CachedFirstSampleLeavesOneMoreRun) {
  Scripted s;
  SampleBudget b = budget_for(s, 1);
  b.first_run_cost = 2000;
  ASSERT_TRUE(sample_budget_step(b, {}));
  EXPECT_FALSE(sample_budget_step(b, {}));
  EXPECT_EQ(b.runs, 1u);
  EXPECT_EQ(b.total_steps, 1000u);
}

TEST(SampleBudget, DerivedLimits) {
  Scripted s;
  struct Case {
    std::optional<double> factor;
    std::uint64_t wanted;
    std::uint64_t cost;
    std::uint64_t cap;
    std::uint64_t steps;
  };
  const Case cases[] = {
      {std::nullopt, 400, 2000, 400, 1200000},
      {1.0, 5, 20000, 400, 400 * 20000},
      {1.0, 5, 19999, 5, 400 * 19999},
      {2.0, 5, 2000, 5, 225 * 2000},
      {0.5, 5, 2000, 5, 400 * 2000},
      {std::nullopt, 400, ~std::uint64_t{0}, 400, (~std::uint64_t{0}) / 2},
  };
  for (const Case& c : cases) {
    SampleBudget b = budget_for(s, c.wanted, c.factor);
    b.first_run_cost = c.cost;
    EXPECT_EQ(b.count_cap(), c.cap);
    EXPECT_EQ(b.step_budget(), c.steps);
  }
  // A time factor that is not positive and finite counts as absent.
  EXPECT_FALSE(budget_for(s, 5, 0.0).time_factor);
  EXPECT_FALSE(budget_for(s, 5, -1.0).time_factor);
}

TEST(SampleBudget, RunPastItsAllowanceIsCutOffAndStillCounts) {
  Scripted s;
  SampleBudget b = budget_for(s, 400);
  b.first_run_cost = 2000;  // B = 1,200,000; allowance max(3000, 150000) = 150000
  s.steps_per_run = 200000;
  EXPECT_FALSE(sample_budget_step(b, {}));
  EXPECT_TRUE(b.interrupted);
  EXPECT_EQ(b.total_steps, 150001u);  // the failing step counts, nothing after it
  EXPECT_EQ(b.steps_used, 150001u);
  EXPECT_EQ(b.runs, 1u);
  EXPECT_FALSE(py::step_budget().interrupted);
  EXPECT_EQ(py::step_budget().step_limit, ~std::uint64_t{0});
  s.steps_per_run = 10;
  ASSERT_TRUE(sample_budget_step(b, {}));
  EXPECT_FALSE(b.interrupted);
}

TEST(SampleBudget, UnsolvedRunIsNoSampleButNotInterrupted) {
  Scripted s;
  s.services.run = [](const engine::ModelPack&, std::string_view, const engine::RequestInputs&,
                      const std::optional<std::string>&) { return engine::error_answer("INVALID_INPUT", "no"); };
  SampleBudget b = budget_for(s, 10);
  b.first_run_cost = 2000;
  EXPECT_FALSE(sample_budget_step(b, {}));
  EXPECT_FALSE(b.interrupted);
  EXPECT_EQ(b.samples_done, 1u);
}

TEST(SampleBudget, TimeClosesTheBudget) {
  Scripted s;
  SampleBudget b = budget_for(s, 400);
  b.first_run_cost = 2000;
  s.now += 249999us;
  EXPECT_TRUE(b.open());
  s.now += 1us;
  EXPECT_FALSE(b.open());
  EXPECT_FALSE(sample_budget_step(b, {}));
  EXPECT_EQ(s.calls, 0);
  EXPECT_EQ(samples_left(b), 0u);
  // A clock that reads earlier than the start counts as no time passed.
  s.now = b.start - 5s;
  EXPECT_EQ(b.elapsed_us(), 0);
}

TEST(SampleBudget, SamplesLeft) {
  Scripted s;
  SampleBudget b = budget_for(s, 400);
  EXPECT_EQ(samples_left(b), 400u);  // no cost known, no sample done
  b.first_run_cost = 2000;
  EXPECT_EQ(samples_left(b), 400u);  // 1,200,000 / 2000 = 600 steps' worth
  b.samples_done = 10;
  b.runs = 10;
  b.total_steps = 10 * 4000;
  b.steps_used = 10 * 4000;
  s.now += 100ms;
  // by count 390, by steps 1,160,000 / 4000 = 290, by time 150,000 / 10,000 = 15
  EXPECT_EQ(samples_left(b), 15u);
}

}  // namespace
}  // namespace figures
