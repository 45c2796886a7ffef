// Module constants: a value built on first use once in every thread that reads it, kept in that
// thread until it ends and handed out as a shared runtime value. Runtime values are counted
// without atomics, so each thread needs its own copy; no lock is taken.
#pragma once

#include <cstdint>

#include "engine/runtime/value.hpp"

namespace cmb {

using ConstInit = py::PyResult (*)();

// Slot states of one constant in one thread.
enum class SlotState : std::uint8_t { Unset, Alive, Destroyed };

template <ConstInit Init>
class ModuleConst {
 public:
  // The stored result of the calling thread, copied (a shared payload gains one reference).
  static py::PyResult get() {
    if (state_ == SlotState::Alive) [[likely]] return holder()->value;
    if (state_ == SlotState::Destroyed) {
      return py::other_error("a model constant was read while its thread was ending");
    }
    Holder& h = build();
    return h.value;
  }
  static SlotState state() { return state_; }

 private:
  struct Holder {
    py::PyResult value;
    ~Holder() { state_ = SlotState::Destroyed; }
  };
  static Holder*& holder() {
    static constinit thread_local Holder* h = nullptr;
    return h;
  }
  static Holder& build() {
    // Constructed once per thread; its destructor runs when the thread ends.
    thread_local Holder h{Init()};
    holder() = &h;
    state_ = SlotState::Alive;
    return h;
  }
  static inline constinit thread_local SlotState state_ = SlotState::Unset;
};

}  // namespace cmb
