/*
 * Runs a scripted session of the window for tests, taken from the TAVREL_TEST_HOOK environment
 * variable. parse turns the script into Steps, each tied to a frame number, and adds derived
 * steps: a key release two frames after each key and a button press one frame after each click.
 * before_frame pushes synthetic SDL input and changes AppState. holds decides whether the same
 * frame number is drawn again. after_frame queries the window, writes screenshots and asks to
 * quit, and after_swap prints timestamps. All of them share held_frame_: while a frame is being
 * held, the other three skip every step of that frame, so its steps are not repeated on each
 * redraw.
 */
#include "desktop/test_hook.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "desktop/app_state.hpp"
#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/gl.hpp"
#include "desktop/icon.hpp"
#include "desktop/search.hpp"
#include "desktop/text.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {
namespace {

// Reads back the current framebuffer from (0,0) at width x height, flips it to top-to-bottom row
// order, makes every pixel opaque and writes it as PNG. GL entry points are looked up at run time,
// and a missing one or an empty size writes nothing.
void screenshot(const std::string& path, int width, int height) {
  using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
  using PixelStore = void (*)(unsigned, int);
  auto read = gl::function<ReadPixels>("glReadPixels");
  auto store = gl::function<PixelStore>("glPixelStorei");
  if (!read || !store || width <= 0 || height <= 0) {
    std::fprintf(stderr, "screenshot: no pixels to read\n");
    return;
  }
  RgbaPixels img;
  img.width = static_cast<std::uint32_t>(width);
  img.height = static_cast<std::uint32_t>(height);
  // Four bytes per pixel, with no row padding because of the pack alignment set next.
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Pack alignment 1 makes GL place rows back to back, which matches the stride `row` used in the
  // flip below.
  store(gl::kPackAlignment, 1);
  read(0, 0, width, height, gl::kRgba, gl::kUnsignedByte, raw.data());
  // OpenGL rows run bottom to top; the window is opaque.
  img.rgba.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // Output row y comes from raw row height-1-y. With height 3, output row 0 is raw row 2 and
    // output row 2 is raw row 0.
    std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                img.rgba.data() + static_cast<std::size_t>(y) * row);
  }
  // Sets only the alpha bytes, at offsets 3, 7, 11 and so on, to 255.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  if (auto ok = write_png(path, img); !ok) std::fprintf(stderr, "screenshot: %s\n", ok.error().c_str());
}

// Synthetic input, delivered through the event queue like real keys.
void push_key(std::string_view name, bool down) {
  // Only the eight names below map to a scancode. An unknown name, or a modifier other than
  // "ctrl+", leaves the scancode unknown, and nothing is pushed.
  SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
  Uint16 mod = KMOD_NONE;
  std::string_view key = name;
  // "ctrl+k" becomes left Ctrl plus the K scancode. A release clears every modifier.
  if (key.starts_with("ctrl+")) {
    mod = KMOD_LCTRL;
    key.remove_prefix(5);
  }
  if (key == "k") sc = SDL_SCANCODE_K;
  if (key == "enter") sc = SDL_SCANCODE_RETURN;
  if (key == "escape") sc = SDL_SCANCODE_ESCAPE;
  if (key == "down") sc = SDL_SCANCODE_DOWN;
  if (key == "up") sc = SDL_SCANCODE_UP;
  if (key == "a") sc = SDL_SCANCODE_A;
  if (key == "tab") sc = SDL_SCANCODE_TAB;
  if (key == "backspace") sc = SDL_SCANCODE_BACKSPACE;
  if (sc == SDL_SCANCODE_UNKNOWN) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod;
  // The toolkit's backend reads the modifiers from SDL's state, not from the event.
  SDL_SetModState(down ? static_cast<SDL_Keymod>(mod) : KMOD_NONE);
  SDL_PushEvent(&e);
}

// A click as a user makes it: the pointer moves over the control, then the button goes down
// and up a frame later. The toolkit reads the pointer from the X server, so it is really moved.
void point_at(const std::string& name) {
  // Uses the rectangle the control had in the last drawn frame. The pointer goes to its centre,
  // truncated to whole pixels: x 10 with width 25 warps to x 22.
  const auto r = item_rect(name);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!r || !window) {
    std::fprintf(stderr, "test hook: no control named %s\n", name.c_str());
    return;
  }
  SDL_WarpMouseInWindow(window, static_cast<int>(r->x + r->width / 2), static_cast<int>(r->y + r->height / 2));
}

// Pushes both events in one call, left button down and then up as a single click. The pointer must
// already be over the control, which is why the click step runs on an earlier frame.
void push_press() {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
  }
}

void push_text(const std::string& text) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  // SDL_strlcpy cuts the text to the event's fixed-size buffer and always ends it with a
  // terminator, so a long text is delivered only in part.
  SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
  SDL_PushEvent(&e);
}

void print_state(AppState& state) {
  // The label defaults to "home", becomes "model:ID" on a model page, and a capability page
  // overrides it with "capability:KEY".
  std::string page = "home";
  if (auto* m = std::get_if<ModelPage>(&state.page)) page = cat("model:", m->model_id);
  const CapabilityPage* cap = capability_page(state);
  if (cap) page = cat("capability:", cap->key);
  // Busy is 0 and the result is empty whenever no capability page is open. The line is flushed so
  // that a process reading stdout sees it at once.
  std::printf("state page=%s request=%llu busy=%d result=%s search=%s about=%d dark=%d\n", page.c_str(),
              static_cast<unsigned long long>(state.request_id), cap && cap->busy ? 1 : 0,
              cap && cap->result ? cap->result->outcome.c_str() : "", state.search_query.c_str(),
              state.about_open ? 1 : 0, state.dark ? 1 : 0);
  std::fflush(stdout);
}

void print_facts(SDL_Window* window) {
  int w = 0, h = 0, mw = 0, mh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowMinimumSize(window, &mw, &mh);
  // The class printed is whatever the environment variable says, or empty when it is unset.
  const char* cls = std::getenv("SDL_VIDEO_X11_WMCLASS");
  std::printf("window title=%s\nwindow size=%dx%d\nwindow minimum=%dx%d\nwindow class=%s\nwindow driver=%s\n",
              SDL_GetWindowTitle(window), w, h, mw, mh, cls ? cls : "", SDL_GetCurrentVideoDriver());
  std::fflush(stdout);
}

}  // namespace

TestHook TestHook::from_environment() {
  const char* script = std::getenv("TAVREL_TEST_HOOK");
  // With the variable unset the hook has no steps, so active() is false.
  return script ? parse(script) : TestHook{};
}

TestHook TestHook::parse(const std::string& script) {
  TestHook hook;
  std::string_view rest = script;
  while (!rest.empty()) {
    // Each semicolon-separated item is handled on its own. Empty items and items without '=' are
    // dropped.
    const std::size_t semi = rest.find(';');
    std::string_view item = rest.substr(0, semi);
    // The last item has no semicolon after it, and this empties `rest` to end the loop.
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    Step step;
    step.action = std::string(item.substr(0, eq));
    std::string_view value = item.substr(eq + 1);
    const std::size_t colon = value.find(':');
    // The argument is everything after the first colon. "click=5:Copy:Tm" gives frame 5 and
    // argument "Copy:Tm".
    if (colon != std::string_view::npos) step.argument = std::string(value.substr(colon + 1));
    std::string_view number = value.substr(0, colon);
    // from_chars parses only the leading digits, so "5x" still reads as frame 5. An item whose
    // frame does not start with a digit is skipped.
    if (std::from_chars(number.data(), number.data() + number.size(), step.frame).ec != std::errc()) continue;
    // The toolkit reads key states once a frame: a key is released two frames after its press.
    if (step.action == "key") hook.steps_.push_back(Step{"keyup", step.frame + 2, step.argument});
    // The pointer moves first; the button goes down and up on the next frame.
    if (step.action == "click") hook.steps_.push_back(Step{"press", step.frame + 1, step.argument});
    // Derived steps sit before their source step. "key=10:enter" stores keyup at 12 and then key
    // at 10, and steps of one frame run in this stored order.
    hook.steps_.push_back(std::move(step));
  }
  return hook;
}

// Runs every step scheduled for this frame, unless the frame is a held redraw whose steps already
// ran.
void TestHook::before_frame(std::uint64_t frame, AppState& state) {
  if (frame == held_frame_) return;
  for (const Step& s : steps_) {
    if (s.frame != frame) continue;
    if (s.action == "click") point_at(s.argument);
    if (s.action == "press") push_press();
    if (s.action == "about") state.about_open = true;
    if (s.action == "noabout") state.about_open = false;
    if (s.action == "scroll") {
      if (ImGuiWindow* w = ImGui::FindWindowByName("##central_panel")) {
        // The argument is read as a float, and text that is not a number scrolls to 0. If no
        // window has that name, nothing happens.
        ImGui::SetScrollY(w, std::strtof(s.argument.c_str(), nullptr));
      }
    }
    if (s.action == "theme") state.dark = !state.dark;  // applied by the frame, as the switch is
    if (s.action == "key") push_key(s.argument, true);
    if (s.action == "keyup") push_key(s.argument, false);
    if (s.action == "type") push_text(s.argument);
    if (s.action == "state") print_state(state);
    if (s.action == "open" || s.action == "page") {
      // A fresh Ui serves only this call. "open" asks open_capability to compute, while "page"
      // only opens.
      Ui ui;
      open_capability(state, ui, kModelId, s.argument, s.action == "open");
    }
  }
}

// Combines every hold step at this frame. A true result means the same frame number is drawn
// again.
bool TestHook::holds(std::uint64_t frame, const AppState& state) {
  bool hold = false;
  for (const Step& s : steps_) {
    if (s.frame != frame) continue;
    if (s.action == "ready") {
      const auto* page = std::get_if<CapabilityPagePtr>(&state.page);
      // Computing, or figures still in the other theme's colours.
      hold = hold || (page && *page && ((*page)->busy || ((*page)->textures_dark != state.dark &&
                                                          !(*page)->textures.empty())));
      // Or a search typed before the question index was built.
      hold = hold || (!uni::trim_white_space(state.search_query).empty() && !search_index_ready());
    }
    // Holds until the named file exists.
    if (s.action == "wait") hold = hold || !std::filesystem::exists(s.argument);
  }
  const std::uint64_t now = SDL_GetTicks64();
  // The one-minute timer starts only when a hold begins on a frame that is not already held.
  if (hold && frame != held_frame_) hold_started_ms_ = now;
  // If the hold began at 1000 ms, at 61001 ms the difference of 60001 exceeds 60000 and the frame
  // goes on.
  if (hold && now - hold_started_ms_ > 60'000) {
    std::fprintf(stderr, "test hook: frame %llu held for a minute, going on\n", static_cast<unsigned long long>(frame));
    hold = false;
  }
  if (hold) {
    held_frame_ = frame;
    SDL_Delay(5);  // a held frame is redrawn now and then, not in a tight loop
  } else {
    // Clearing the held frame lets this frame's after_frame and after_swap steps run, and lets a
    // later hold restart the timer.
    held_frame_ = UINT64_MAX;
  }
  return hold;
}

bool TestHook::after_frame(std::uint64_t frame, SDL_Window* window, int width, int height) {
  bool keep = true;
  // On a held redraw the window is kept open and no step runs.
  if (frame == held_frame_) return keep;
  for (const Step& s : steps_) {
    if (s.frame != frame) continue;
    if (s.action == "facts") print_facts(window);
    if (s.action == "clipboard") {
      char* text = SDL_GetClipboardText();
      std::printf("clipboard %s\n", text ? text : "");
      std::fflush(stdout);
      SDL_free(text);
    }
    if (s.action == "size") {
      int w = 0, h = 0;
      // The argument must read as two integers like "800x600". Anything else leaves the size
      // unchanged.
      if (std::sscanf(s.argument.c_str(), "%dx%d", &w, &h) == 2) SDL_SetWindowSize(window, w, h);
    }
    if (s.action == "shot") screenshot(s.argument, width, height);
    // Later steps of the same frame still run. Only the returned value closes the window.
    if (s.action == "quit") keep = false;
  }
  return keep;
}

void TestHook::after_swap(std::uint64_t frame) {
  if (frame == held_frame_) return;
  for (const Step& s : steps_) {
    if (s.frame != frame) continue;
    if (s.action == "stamp") {
      // Wall-clock time once the frame is handed to the window, for launch measurements.
      timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      // Seconds are printed and then nanoseconds padded to nine digits, so tv_sec 12 and tv_nsec 5
      // print as "12000000005", one nanosecond count.
      std::printf("stamp %llu %lld%09ld\n", static_cast<unsigned long long>(frame), static_cast<long long>(ts.tv_sec),
                  ts.tv_nsec);
      std::fflush(stdout);
    }
  }
}

void gl_clear_viewport(int width, int height, float r, float g, float b) {
  using Viewport = void (*)(int, int, int, int);
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  // The lookups are static, so they happen once, on the first call. A missing function skips its
  // part of the work.
  static const auto viewport = gl::function<Viewport>("glViewport");
  static const auto clear_color = gl::function<ClearColor>("glClearColor");
  static const auto clear = gl::function<Clear>("glClear");
  if (viewport) viewport(0, 0, width, height);
  if (clear_color && clear) {
    // Alpha is always 1.
    clear_color(r, g, b, 1.0f);
    clear(gl::kColorBufferBit);
  }
}

}  // namespace desktop
