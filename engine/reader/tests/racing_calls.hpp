// Makes threads meet on an index's first build: a latch lets them all call at once, and the
// build is held open until every one of them has missed the cache, so each one either builds or
// waits for the build under way. The hook counts the builds.
#pragma once

#include <atomic>
#include <cstddef>
#include <latch>
#include <thread>

#include "engine/reader/index.hpp"

namespace reader::testing {

class RacingFirstCalls {
 public:
  static inline std::atomic<int> builds{0};

  explicit RacingFirstCalls(std::size_t threads) : start_(static_cast<std::ptrdiff_t>(threads)) {
    builds = 0;
    missed = 0;
    expected = static_cast<int>(threads);
    set_index_build_hook(&hold_build);
  }
  ~RacingFirstCalls() { set_index_build_hook(nullptr); }
  RacingFirstCalls(const RacingFirstCalls&) = delete;
  RacingFirstCalls& operator=(const RacingFirstCalls&) = delete;

  // Runs f in this thread once every thread has arrived.
  template <class F>
  auto call(F&& f) {
    start_.arrive_and_wait();
    return f();
  }

 private:
  static inline std::atomic<int> missed{0};
  static inline int expected = 0;

  // A builder waits until every caller has missed: the others then wait on the build, or, were
  // the build not guarded, would each build too.
  static void hold_build(reader::IndexBuildStep step) {
    if (step == reader::IndexBuildStep::Missed) {
      missed.fetch_add(1);
      return;
    }
    builds.fetch_add(1);
    while (missed.load() < expected) std::this_thread::yield();
  }

  std::latch start_;
};

}  // namespace reader::testing
