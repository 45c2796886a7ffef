#include "desktop/window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "desktop/fonts.hpp"
#include "desktop/frame.hpp"
#include "desktop/palette.hpp"
#include "desktop/test_hook.hpp"

namespace desktop {
namespace {

// Repaint requests from workers: a registered SDL user event, pushed under a lock so that no
// push races the shutdown of the event queue.
std::mutex g_repaint_mutex;
Uint32 g_repaint_event = 0;  // 0: no window

struct GlChoice {
  int major, minor, profile;
  const char* glsl;
};

constexpr GlChoice kGlChoices[] = {
    {3, 3, SDL_GL_CONTEXT_PROFILE_CORE, "#version 150"},
    {3, 0, 0, "#version 130"},
    {2, 1, 0, "#version 120"},
};

struct Shell {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool sdl = false;
  bool imgui = false;
  bool sdl_backend = false;
  bool gl_backend = false;

  ~Shell() {
    {
      std::lock_guard lock(g_repaint_mutex);
      g_repaint_event = 0;
    }
    if (gl_backend) ImGui_ImplOpenGL3_Shutdown();
    if (sdl_backend) ImGui_ImplSDL2_Shutdown();
    if (imgui) ImGui::DestroyContext();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (sdl) SDL_Quit();
  }
};

bool wayland_possible() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  return dir && dir[0] == '/' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// The software renderer's font texture and frame buffers are large blocks written once; on
// ordinary pages every 4 KiB of them is a page fault, some six thousand before the first frame.
// Large blocks are kept on the heap instead of mappings of their own (the allocator's own
// ceilings for its moving thresholds), and the heap grows once by a span the kernel may back
// with huge pages, which the renderer's first blocks then take.
void huge_pages_for_large_blocks() {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  constexpr int kSpan = 48 << 20;
  constexpr int kDefaultTopPad = 128 << 10;
  if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 64 << 20) != 1 ||
      mallopt(M_TOP_PAD, kSpan) != 1)
    return;
  const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* volatile block = std::malloc(kHuge);  // volatile: the heap must really grow
  std::free(block);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, kDefaultTopPad);
  const std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
  if (end > from + kHuge) madvise(reinterpret_cast<void*>(from), (end - from) & ~(kHuge - 1), MADV_HUGEPAGE);
}

std::unexpected<std::string> sdl_failure() { return std::unexpected(std::string(SDL_GetError())); }

// Takes one event: shortcuts are taken off here so that no widget sees them.
bool handle_event(const SDL_Event& e, SDL_Window* window, FrameKeys& keys) {
  if (e.type == SDL_QUIT) return false;
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
      e.window.windowID == SDL_GetWindowID(window))
    return false;
  if (e.type == g_repaint_event) return true;
  if (e.type == SDL_KEYDOWN) {
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    const SDL_Scancode sc = e.key.keysym.scancode;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (ctrl && sc == SDL_SCANCODE_K) {
      keys.ctrl_k = true;
      return true;
    }
    if (ctrl && enter) {
      keys.ctrl_enter = true;
      return true;
    }
    if (enter) keys.enter_presses += 1;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
  return true;
}

}  // namespace

void request_repaint() {
  std::lock_guard lock(g_repaint_mutex);
  if (g_repaint_event == 0) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = g_repaint_event;
  SDL_PushEvent(&e);
}

namespace {

// The window with an OpenGL context: the newest context the driver gives, from a short list.
std::expected<const GlChoice*, std::string> open_window(Shell& shell, const WindowOptions& options) {
  // A missing display must fail, not fall back to an offscreen driver. Wayland is tried only
  // where its runtime directory exists: its client library prints its own complaint otherwise,
  // ahead of the program's message.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland_possible() ? "x11,wayland" : "x11");
  // An ordinary application window: leave the desktop's compositor on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // With no session bus named, the bus library would spawn a helper to start one, for input
  // methods only (none of which sits on a bus started that way), before the window may open.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return sdl_failure();
  shell.sdl = true;

  const GlChoice* chosen = nullptr;
  for (const GlChoice& c : kGlChoices) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, c.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, c.minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, c.profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    if (!shell.window) {
      shell.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!shell.window) return sdl_failure();
    }
    shell.gl = SDL_GL_CreateContext(shell.window);
    if (shell.gl) {
      chosen = &c;
      break;
    }
  }
  if (!chosen) return sdl_failure();
  SDL_SetWindowMinimumSize(shell.window, options.min_width, options.min_height);
  if (options.icon && options.icon->width > 0) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(options.icon->rgba.data()), static_cast<int>(options.icon->width),
        static_cast<int>(options.icon->height), 32, static_cast<int>(options.icon->width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SDL_SetWindowIcon(shell.window, surface);
      SDL_FreeSurface(surface);
    }
  }
  SDL_GL_MakeCurrent(shell.window, shell.gl);
  SDL_GL_SetSwapInterval(1);
  return chosen;
}

// Frames until the window closes. Idle, it sleeps in the event wait; input or a repaint request
// brings a few frames, over which the toolkit settles its layout.
void run_frames(Shell& shell, AppState& state, Ui& ui, WarmUpHold& warm_up_hold) {
  ImGuiIO& io = ImGui::GetIO();
  TestHook hook = TestHook::from_environment();
  constexpr int kSettleFrames = 3;
  bool running = true;
  int frames_left = kSettleFrames;
  std::uint64_t frame = 0;
  while (running) {
    SDL_Event e;
    if (frames_left <= 0 && !hook.active()) {
      // Wake now and then only while a text box shows a blinking caret.
      const bool blink = io.WantTextInput;
      const int got = blink ? SDL_WaitEventTimeout(&e, 400) : SDL_WaitEvent(&e);
      if (got) running = handle_event(e, shell.window, ui.keys);
      frames_left = got ? kSettleFrames : 1;
    }
    while (running && SDL_PollEvent(&e)) {
      running = handle_event(e, shell.window, ui.keys);
      frames_left = kSettleFrames;
    }
    if (!running) break;

    hook.before_frame(frame, state);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    update(state, ui);
    ImGui::Render();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(shell.window, &w, &h);
    const Rgba bg = palette_for(state.dark).background;
    gl_clear_viewport(w, h, bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    running = hook.after_frame(frame, shell.window, w, h);
    SDL_GL_SwapWindow(shell.window);
    warm_up_hold.release();  // the first frame is on screen
    hook.after_swap(frame);
    ui.keys = FrameKeys{};
    frames_left -= 1;
    if (!hook.holds(frame, state)) frame += 1;
  }
}

}  // namespace

std::expected<void, std::string> run_window(const WindowOptions& options, AppCreator create) {
  huge_pages_for_large_blocks();
  Shell shell;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  shell.imgui = true;
  // The fonts are rasterised while the window and its OpenGL context come up.
  install_fonts_in_background();
  struct FontsJoined {
    ~FontsJoined() { wait_for_fonts(); }
  } fonts_joined;
  auto gl = open_window(shell, options);
  if (!gl) return std::unexpected(gl.error());

  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is kept between runs
  io.LogFilename = nullptr;
  shell.sdl_backend = ImGui_ImplSDL2_InitForOpenGL(shell.window, shell.gl);
  if (!shell.sdl_backend) return std::unexpected(std::string("the window's input could not be set up"));
  {
    std::lock_guard lock(g_repaint_mutex);
    g_repaint_event = SDL_RegisterEvents(1);
    if (g_repaint_event == static_cast<Uint32>(-1)) g_repaint_event = 0;
  }

  Ui ui;
  // The warm-up's model and index building waits for the first frame instead of competing with it.
  WarmUpHold warm_up_hold;
  std::unique_ptr<AppState> state = create(ui);
  {
    // The theme's background at once, so the window is never black while the fonts finish.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(shell.window, &w, &h);
    const Rgba bg = palette_for(state->dark).background;
    gl_clear_viewport(w, h, bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f);
    SDL_GL_SwapWindow(shell.window);
  }
  shell.gl_backend = ImGui_ImplOpenGL3_Init((*gl)->glsl);
  if (!shell.gl_backend) return std::unexpected(std::string("the OpenGL renderer could not be set up"));
  wait_for_fonts();
  run_frames(shell, *state, ui, warm_up_hold);
  state.reset();
  return {};
}

}  // namespace desktop
