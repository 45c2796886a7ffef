// Worker threads with the large stack that the runtime's recursion needs.
#pragma once

#include <cstddef>
#include <functional>

namespace desktop {

inline constexpr std::size_t kWorkerStackBytes = 64u * 1024u * 1024u;
// Finished detached workers that wait for the next job; the others end.
inline constexpr std::size_t kIdleWorkersKept = 4;

// Runs `fn` on a detached thread with a 64 MiB stack: one whose earlier job is done, or a new
// one. False when no thread can take it (then `fn` never runs).
[[nodiscard]] bool spawn_detached(std::function<void()> fn);

// Detached workers waiting for a job now, and all of them, waiting or working.
std::size_t idle_worker_count();
std::size_t detached_worker_count();

// Runs `fn` on `count` threads with 64 MiB stacks and waits for all of them. False when a thread
// cannot start (those that did are still waited for).
[[nodiscard]] bool run_joined(std::size_t count, const std::function<void()>& fn);

}  // namespace desktop
