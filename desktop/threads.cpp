#include "desktop/threads.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/sanitizers.hpp"

namespace desktop {
namespace {

// Detached workers wait here for the next job once theirs is done: a fresh thread costs a new
// stack, a new heap arena and a new text layout setup, all of it page faults, on every request.
struct IdleWorkers {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::size_t idle = 0;
  std::size_t live = 0;
};

// Never destroyed: idle workers still wait on it while the process ends.
IdleWorkers& idle_workers() {
  static IdleWorkers* w = new IdleWorkers;
  return *w;
}

void* thread_entry(void* arg) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();
  return nullptr;
}

// A detached worker: its first job, then the jobs handed to it while it waits.
void* detached_entry(void* arg) {
  std::unique_ptr<std::function<void()>> first(static_cast<std::function<void()>*>(arg));
  (*first)();
  first.reset();
  IdleWorkers& w = idle_workers();
  std::unique_lock lock(w.mutex);
  while (true) {
    if (w.jobs.empty()) {
      // More idle workers than a burst of requests needs end instead of waiting.
      if (w.idle >= kIdleWorkersKept) {
        w.live -= 1;
        return nullptr;
      }
      w.idle += 1;
      w.wake.wait(lock, [&w] { return !w.jobs.empty(); });
      w.idle -= 1;
    }
    std::function<void()> job = std::move(w.jobs.front());
    w.jobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
  }
}

}  // namespace

bool spawn_detached(std::function<void()> fn) {
  IdleWorkers& w = idle_workers();
  {
    std::lock_guard lock(w.mutex);
    // Each waiting job has a waiting worker of its own.
    if (w.idle > w.jobs.size()) {
      w.jobs.push_back(std::move(fn));
      w.wake.notify_one();
      return true;
    }
    w.live += 1;
  }
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok) {
    auto* job = new std::function<void()>(std::move(fn));
    pthread_t id;
    ok = pthread_create(&id, &attr, detached_entry, job) == 0;
    if (!ok) delete job;
  }
  pthread_attr_destroy(&attr);
  if (!ok) {
    std::lock_guard lock(w.mutex);
    w.live -= 1;
  }
  return ok;
}

std::size_t idle_worker_count() {
  IdleWorkers& w = idle_workers();
  std::lock_guard lock(w.mutex);
  return w.idle;
}

std::size_t detached_worker_count() {
  IdleWorkers& w = idle_workers();
  std::lock_guard lock(w.mutex);
  return w.live;
}

bool run_joined(std::size_t count, const std::function<void()>& fn) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0;
  std::vector<pthread_t> started;
  for (std::size_t i = 0; ok && i < count; ++i) {
    auto* job = new std::function<void()>(fn);
    pthread_t id;
    if (pthread_create(&id, &attr, thread_entry, job) == 0) {
      started.push_back(id);
    } else {
      delete job;
      ok = false;
    }
  }
  pthread_attr_destroy(&attr);
  for (pthread_t id : started) pthread_join(id, nullptr);
  return ok;
}

}  // namespace desktop

#if defined(OV_ADDRESS_SANITIZER)
// Idle workers live until the process ends, and the runtime's thread-local pools keep boxes
// poisoned while they wait for reuse: the pointers in them still hold their buffers, so the leak
// checker is told to read them.
extern "C" const char* __lsan_default_options() { return "use_poisoned=1"; }
#endif
