// Waits for a worker's message on the results channel on the condition alone: the clock only
// paces the wait, so a slow machine never fails a test and a hang is the test runner's timeout.
#pragma once

#include <chrono>
#include <cstdint>

#include "desktop/results.hpp"

namespace desktop::testing {

inline bool wait_for_sent(ResultsChannel& channel, std::uint64_t count) {
  while (!channel.wait_until_sent(count, std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
  }
  return true;
}

}  // namespace desktop::testing
