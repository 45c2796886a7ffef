// What the window layer hands to the application each frame besides the GUI toolkit's own state.
#pragma once

namespace desktop {

// Shortcut keys of this frame, taken off the event stream before any widget saw them
// (Ctrl+K and Ctrl+Enter never reach a widget); plain Enter presses are counted and still
// delivered.
struct FrameKeys {
  bool ctrl_k = false;
  bool ctrl_enter = false;
  int enter_presses = 0;
};

struct Ui {
  FrameKeys keys;
};

// Asks the window for one more frame; safe from any thread, a no-op without a window.
void request_repaint();

}  // namespace desktop
