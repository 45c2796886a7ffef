// The per-thread step budget: + - * / < <= each count one step; past the limit they fail with
// "work limit", so the figure sampler can stop a run that takes too long.
#pragma once

#include <cstdint>

#include "engine/runtime/errors.hpp"

namespace py {

struct StepBudget {
  std::uint64_t steps = 0;                  // counted on this thread so far; never reset
  std::uint64_t step_limit = ~std::uint64_t{0};
  bool interrupted = false;                 // set when an operation failed on the limit
};

inline constinit thread_local StepBudget t_step_budget;

inline StepBudget& step_budget() { return t_step_budget; }

// Counting one step: true when the operation may go on; false after setting `interrupted`.
inline bool take_step() {
  StepBudget& b = t_step_budget;
  if (++b.steps > b.step_limit) [[unlikely]] {
    b.interrupted = true;
    return false;
  }
  return true;
}

// Counting n steps at once when the budget has room for all of them; else none is counted.
inline bool take_steps_if_room(std::uint64_t n) {
  StepBudget& b = t_step_budget;
  if (b.steps > b.step_limit || b.step_limit - b.steps < n) return false;
  b.steps += n;
  return true;
}

// Counting n steps at once, for a loop whose operations do nothing else that could fail or be
// seen: the same answer and the same `steps` and `interrupted` as n calls of take_step (which
// stop at the first failure, so a failure counts the step past the limit and no more).
inline bool take_steps(std::uint64_t n) {
  if (take_steps_if_room(n)) [[likely]] return true;
  // Near the limit (or past it, or with the count about to wrap): one at a time.
  for (; n > 0; --n) {
    if (!take_step()) return false;
  }
  return true;
}

Status count_step();

}  // namespace py
