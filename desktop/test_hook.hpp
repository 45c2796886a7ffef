// A scripted run of the window for tests and screenshots, read from TAVREL_TEST_HOOK:
// semicolon-separated steps, each "ACTION=FRAME" or "ACTION=FRAME:ARGUMENT":
//   facts=N         print the window's title, size, minimum size, class and video driver
//   about=N         open the About window        noabout=N close it
//   theme=N         flip the theme               scroll=N:Y scroll the page to Y points
//   open=N:KEY      open a capability of the model and compute it
//   page=N:KEY      open a capability of the model without computing
//   key=N:NAME      press a key: k, a, enter, escape, up, down, tab, backspace, each optionally "ctrl+"
//   type=N:TEXT     type text into the focused widget
//   state=N         print the page, request number, busy flag, result, search text, About, theme
//   size=N:WxH      ask for a new inner size of the window
//   shot=N:PATH     write what frame N drew as a PNG
//   click=N:NAME    click a named control (Compute, Reset, Theme, Copy:SYMBOL,
//                   Value:SYMBOL and Unit:SYMBOL of a form field) drawn in the last frame
//   ready=N         hold at frame N, drawing, until no compute is running, the figures are
//                   drawn in the current theme and a typed search has its index (at most a minute)
//   wait=N:PATH     hold at frame N, drawing, until the file PATH exists (at most a minute)
//   clipboard=N     print the clipboard's text
//   stamp=N         print the wall-clock time in nanoseconds after frame N was drawn
//   quit=N          close the window after frame N
// While a hook is set the window draws continuously instead of waiting for input.
#pragma once

#include <cstdint>
#include <climits>
#include <string>
#include <vector>

struct SDL_Window;

namespace desktop {

struct AppState;

class TestHook {
 public:
  static TestHook from_environment();
  static TestHook parse(const std::string& script);

  bool active() const { return !steps_.empty(); }
  void before_frame(std::uint64_t frame, AppState& state);
  // False once the hook wants the window closed.
  bool after_frame(std::uint64_t frame, SDL_Window* window, int width, int height);
  void after_swap(std::uint64_t frame);
  // Whether frame N is to be drawn again (a hold step waits); its other steps run once.
  bool holds(std::uint64_t frame, const AppState& state);

  struct Step {
    std::string action;
    std::uint64_t frame = 0;
    std::string argument;
  };
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
  std::uint64_t held_frame_ = UINT64_MAX;  // the frame being drawn again, its steps done
  std::uint64_t hold_started_ms_ = 0;
};

// OpenGL calls the shell makes itself, looked up through the window layer (no link to libGL).
void gl_clear_viewport(int width, int height, float r, float g, float b);

}  // namespace desktop
