// Guards for the recursive walks over containers (printing, equality, ordering, JSON): a list can
// hold itself through append, and a walk must neither loop for ever nor exhaust the stack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/runtime/value.hpp"

namespace py {

// Deeper nesting than this is refused (printing shows "...", equality is false, ordering fails).
inline constexpr std::size_t kMaxNesting = 1000;  // Python's default recursion limit

// Marks one payload as being walked on this thread for the guard's lifetime.
class WalkGuard {
 public:
  explicit WalkGuard(const Box* box) {
    auto& s = stack();
    cycle_ = s.size() >= kMaxNesting || std::find(s.begin(), s.end(), box) != s.end();
    if (!cycle_) s.push_back(box);
  }
  ~WalkGuard() {
    if (!cycle_) stack().pop_back();
  }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  // True when the payload is already being walked (a cycle) or the walk is too deep.
  bool refused() const { return cycle_; }

 private:
  static std::vector<const Box*>& stack() {
    thread_local std::vector<const Box*> s;
    return s;
  }
  bool cycle_ = false;
};

// A depth counter for walks that may visit the same payload twice legitimately (x == x).
class DepthGuard {
 public:
  DepthGuard() { ++depth(); }
  ~DepthGuard() { --depth(); }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool too_deep() const { return depth() > kMaxNesting; }

 private:
  static std::size_t& depth() {
    thread_local std::size_t d = 0;
    return d;
  }
};

}  // namespace py
