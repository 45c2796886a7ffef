#include <gtest/gtest.h>

#include <cstdint>

#include "engine/runtime/budget.hpp"

namespace py::testing {
namespace {

// Each test works on this thread's budget and leaves it as it found it.
class StepBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = step_budget(); }
  void TearDown() override { step_budget() = saved_; }

  static void set(std::uint64_t steps, std::uint64_t limit) {
    step_budget() = StepBudget{steps, limit, false};
  }

 private:
  StepBudget saved_;
};

TEST_F(StepBudgetTest, ManyStepsFailWhereTheLastSingleStepWould) {
  StepBudget& b = step_budget();
  set(100, 105);
  EXPECT_TRUE(take_steps(3));
  EXPECT_EQ(b.steps, 103u);
  EXPECT_TRUE(take_steps(0));
  EXPECT_EQ(b.steps, 103u);
  EXPECT_TRUE(take_steps(2));  // up to the limit itself
  EXPECT_EQ(b.steps, 105u);
  EXPECT_FALSE(b.interrupted);
  set(100, 105);
  EXPECT_FALSE(take_steps(9));  // the sixth step fails; the three after it are never taken
  EXPECT_EQ(b.steps, 106u);
  EXPECT_TRUE(b.interrupted);
  EXPECT_FALSE(take_steps(4));  // past the limit: one more step, failing
  EXPECT_EQ(b.steps, 107u);
}

TEST_F(StepBudgetTest, ManyStepsLeaveTheStateOfSingleSteps) {
  struct Outcome {
    bool ok;
    StepBudget after;
  };
  const std::uint64_t all_ones = ~std::uint64_t{0};
  // (steps, limit) around the limit, past it, and at the top of the counter.
  const std::pair<std::uint64_t, std::uint64_t> states[] = {
      {0, 0},  {10, 20},          {17, 20},           {20, 20},
      {25, 20}, {all_ones - 2, all_ones}, {all_ones - 2, all_ones - 1}, {all_ones, 5}};
  for (const auto& [steps, limit] : states) {
    for (std::uint64_t n = 0; n <= 8; ++n) {
      set(steps, limit);
      bool ok = true;
      for (std::uint64_t k = 0; k < n && ok; ++k) ok = take_step();
      const Outcome single{ok, step_budget()};
      set(steps, limit);
      const Outcome many{take_steps(n), step_budget()};
      SCOPED_TRACE(::testing::Message() << "steps " << steps << ", limit " << limit << ", n " << n);
      EXPECT_EQ(many.ok, single.ok);
      EXPECT_EQ(many.after.steps, single.after.steps);
      EXPECT_EQ(many.after.interrupted, single.after.interrupted);
    }
  }
}

}  // namespace
}  // namespace py::testing
