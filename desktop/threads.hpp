// Worker threads with the large stack that the runtime's recursion needs.
#pragma once

#include <cstddef>
#include <functional>

namespace desktop {

inline constexpr std::size_t kWorkerStackBytes = 64u * 1024u * 1024u;

// Starts `fn` on a detached thread with a 64 MiB stack. False when the thread cannot start
// (then `fn` never runs).
[[nodiscard]] bool spawn_detached(std::function<void()> fn);

// Runs `fn` on `count` threads with 64 MiB stacks and waits for all of them. False when a thread
// cannot start (those that did are still waited for).
[[nodiscard]] bool run_joined(std::size_t count, const std::function<void()>& fn);

}  // namespace desktop
