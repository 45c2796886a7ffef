// The step budget's fallible form.
#include "engine/runtime/budget.hpp"

namespace py {

Status count_step() {
  if (!take_step()) return work_limit();
  return {};
}

}  // namespace py
