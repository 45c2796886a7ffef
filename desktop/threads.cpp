#include "desktop/threads.hpp"

#include <pthread.h>

#include <memory>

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

}  // namespace desktop
