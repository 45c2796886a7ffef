#include "desktop/threads.hpp"

#include <pthread.h>

#include <memory>
#include <vector>

namespace desktop {
namespace {

void* thread_entry(void* arg) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();
  return nullptr;
}

}  // namespace

bool spawn_detached(std::function<void()> fn) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0 &&
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok) {
    auto* job = new std::function<void()>(std::move(fn));
    pthread_t id;
    ok = pthread_create(&id, &attr, thread_entry, job) == 0;
    if (!ok) delete job;
  }
  pthread_attr_destroy(&attr);
  return ok;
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
