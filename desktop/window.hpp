// The platform shell: one SDL window with an OpenGL context and the GUI toolkit on it.
// It redraws on input and on a worker's repaint request and otherwise sleeps in the event wait.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/app_state.hpp"
#include "desktop/icon.hpp"
#include "desktop/ui.hpp"

namespace desktop {

struct WindowOptions {
  std::string title;
  std::string app_id;
  int width = 1320;
  int height = 860;
  int min_width = 760;
  int min_height = 520;
  std::optional<RgbaPixels> icon;
};

// Called once on the user-interface thread when the window and its GUI context are ready.
using AppCreator = std::function<std::unique_ptr<AppState>(Ui&)>;

// Opens the window, runs frames until it is closed, and closes it. An error (no display, no
// OpenGL context) comes back as its text.
[[nodiscard]] std::expected<void, std::string> run_window(const WindowOptions& options, AppCreator create);

}  // namespace desktop
