// A GUI context without a window for frame tests: fonts baked, a fixed display size, and
// synthetic keys, text and mouse clicks fed to the toolkit between frames.
#pragma once

#include <imgui.h>

#include <functional>
#include <string_view>
#include <thread>

#include "desktop/app_state.hpp"
#include "desktop/fonts.hpp"
#include "desktop/frame.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"

namespace desktop::testing {

inline constexpr int kEnterKey = 13;

class HeadlessGui {
 public:
  HeadlessGui() {
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1320.0f, 860.0f);
    io.KeyMap[ImGuiKey_Enter] = kEnterKey;
    io.KeyMap[ImGuiKey_KeyPadEnter] = kEnterKey + 1;
    install_fonts();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    apply_theme(true);
  }
  ~HeadlessGui() { ImGui::DestroyContext(ctx_); }
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;

  // One whole frame of the application.
  void frame(AppState& state, Ui& ui) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    update(state, ui);
    ImGui::Render();
    ui.keys = FrameKeys{};
  }

  void key(int index, bool down) { ImGui::GetIO().KeysDown[index] = down; }
  void type(std::string_view text) { ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str()); }

  // Presses and releases the left button over a control drawn in the last frame.
  bool click(AppState& state, Ui& ui, std::string_view item) {
    frame(state, ui);  // a settled layout: the first frame of a page may still move
    auto r = item_rect(item);
    if (!r) return false;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(r->x + r->width / 2, r->y + r->height / 2);
    frame(state, ui);
    io.MouseDown[0] = true;
    frame(state, ui);
    io.MouseDown[0] = false;
    frame(state, ui);
    return true;
  }

  // Draws frames until `done` holds. It waits on the condition alone, so there is nothing to
  // check: a worker that never answers is the test runner's timeout.
  void frames_until(AppState& state, Ui& ui, const std::function<bool()>& done) {
    while (!done()) {
      frame(state, ui);
      std::this_thread::yield();
    }
  }

 private:
  ImGuiContext* ctx_ = nullptr;
};

}  // namespace desktop::testing
