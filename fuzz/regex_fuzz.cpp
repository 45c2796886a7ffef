// Regular expressions: the pattern and the subject come from the input (split at a 0xFF byte);
// translation, compilation and every matching operation run under a step limit.
#include "engine/runtime/budget.hpp"
#include "engine/runtime/match.hpp"
#include "engine/runtime/pattern.hpp"
#include "engine/runtime/value.hpp"
#include "fuzz/fuzz_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [pattern, subject] = fuzz::split_two(fuzz::as_text(data, size));
  if (!fuzz::usable_text(pattern) || !fuzz::usable_text(subject)) return 0;
  py::StepBudget& budget = py::step_budget();
  budget.step_limit = budget.steps + 100000;
  budget.interrupted = false;
  py::PyResult compiled = py::re_compile(pattern);
  if (compiled) {
    const py::CompiledPattern& p = py::pattern_of(*compiled);
    const py::PyValue text = py::make_str(subject);
    for (const char* op : {"match", "search", "fullmatch"}) (void)py::re_match_op(p, op, text, 0);
    (void)py::re_findall(p, subject, 0);
    (void)py::re_split(p, subject, 0);
    (void)py::re_sub(p, py::make_str("<\\g<0>>"), text);
  }
  budget.step_limit = ~std::uint64_t{0};
  return 0;
}
