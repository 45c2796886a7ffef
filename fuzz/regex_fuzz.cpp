// Regular expressions: the pattern and the subject come from the input (split at a 0xFF byte);
// translation, compilation and every matching operation run under a step limit. One input gets
// the work of at most two operations: once its operations have tried the operation limit's worth
// of pattern items, the rest are skipped (a scan that hit the limit in search would only hit it
// again in findall, split and sub, which start with the same search).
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
    const std::uint64_t start = py::regex_steps_taken();
    const auto spent = [&] { return py::regex_steps_taken() - start >= py::kRegexOperationStepLimit; };
    for (const char* op : {"match", "search", "fullmatch"}) {
      if (!spent()) (void)py::re_match_op(p, op, text, 0);
    }
    if (!spent()) (void)py::re_findall(p, subject, 0);
    if (!spent()) (void)py::re_split(p, subject, 0);
    if (!spent()) (void)py::re_sub(p, py::make_str("<\\g<0>>"), text);
  }
  // A cache growing with every new pattern would look like a leak to the fuzzer.
  py::clear_pattern_cache();
  budget.step_limit = ~std::uint64_t{0};
  return 0;
}
