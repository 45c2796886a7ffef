// Worker threads with the large stack that the runtime's recursion needs.
#pragma once

#include <cstddef>
#include <functional>

namespace desktop {

inline constexpr std::size_t kWorkerStackBytes = 64u * 1024u * 1024u;

// Starts `fn` on a detached thread with a 64 MiB stack. False when the thread cannot start
// (then `fn` never runs).
[[nodiscard]] bool spawn_detached(std::function<void()> fn);

}  // namespace desktop
