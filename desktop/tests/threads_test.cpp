// Detached workers: a finished one takes the next job; a burst leaves at most a few waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "desktop/tests/waits.hpp"
#include "desktop/threads.hpp"

namespace desktop {
namespace {

// A gate the jobs wait at and a count of the jobs that passed it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int started = 0;
  int done = 0;

  void job() {
    std::unique_lock lock(mutex);
    started += 1;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
    done += 1;
    changed.notify_all();
  }
  template <typename Pred>
  bool wait_for(Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::minutes(1), [&] { return pred(*this); });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

using testing::eventually;

TEST(Workers, AFinishedWorkerTakesTheNextJob) {
  Gate first;
  ASSERT_TRUE(spawn_detached([&first] { first.job(); }));
  first.release();
  ASSERT_TRUE(first.wait_for([](const Gate& g) { return g.done == 1; }));
  // Every worker waits, this test's and any an earlier test left: none comes or goes unasked.
  ASSERT_TRUE(eventually([] {
    const std::size_t idle = idle_worker_count();
    return idle >= 1 && idle == detached_worker_count();
  }));

  const std::size_t idle = idle_worker_count();
  Gate second;
  ASSERT_TRUE(spawn_detached([&second] { second.job(); }));
  ASSERT_TRUE(second.wait_for([](const Gate& g) { return g.started == 1; }));
  // No new thread: one of the waiting workers runs it.
  EXPECT_EQ(idle_worker_count(), idle - 1);
  second.release();
  ASSERT_TRUE(second.wait_for([](const Gate& g) { return g.done == 1; }));
  EXPECT_TRUE(eventually([&] { return idle_worker_count() == idle; }));
}

TEST(Workers, ABurstLeavesAtMostTheKeptNumberWaiting) {
  Gate burst;
  constexpr int jobs = static_cast<int>(kIdleWorkersKept) + 3;
  for (int i = 0; i < jobs; ++i) ASSERT_TRUE(spawn_detached([&burst] { burst.job(); }));
  // Every job runs at once: none waits for another to finish.
  ASSERT_TRUE(burst.wait_for([](const Gate& g) { return g.started == jobs; }));
  burst.release();
  ASSERT_TRUE(burst.wait_for([](const Gate& g) { return g.done == jobs; }));
  // The others end: none is left working, and the kept ones wait.
  EXPECT_TRUE(eventually([] { return detached_worker_count() == kIdleWorkersKept; }));
  EXPECT_TRUE(eventually([] { return idle_worker_count() == kIdleWorkersKept; }));
}

}  // namespace
}  // namespace desktop
