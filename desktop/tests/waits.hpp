// Waits of the tests on other threads' work.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "desktop/results.hpp"

namespace desktop::testing {

// Returns once a worker has sent its `count`th message on the results channel. Nothing to
// check: the clock only paces the wait, so a slow machine never fails a test and a hang is the
// test runner's timeout.
inline void wait_for_sent(ResultsChannel& channel, std::uint64_t count) {
  while (!channel.wait_until_sent(count, std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
  }
}

// For the workers' own state, which changes without a signal to the test: looked at until it
// holds, false after a minute.
template <typename Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 60000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace desktop::testing
