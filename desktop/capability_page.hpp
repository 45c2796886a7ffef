// One open capability: what the central panel shows for it, and opening it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_state.hpp"
#include "desktop/palette.hpp"
#include "desktop/results.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// Shows a capability of the model on the central panel; with `start`, a compute starts at once.
// Opening a page advances the request number so that a result still on its way for the page it
// replaces is dropped.
void open_capability(AppState& state, Ui& ui, std::string_view model_id, std::string_view key, bool start);

// Opens the capability that an ask was read into.
void open_with_reply(AppState& state, Ui& ui, std::string_view model_id, std::string_view key);

// Makes GPU textures of a worker's rasters (user-interface thread only).
std::vector<FigureTexture> upload_figure_textures(std::vector<FigureRaster> figures);

// The central column: the cards of the last ask, then the page.
void page_content(AppState& state, float width, const Palette& palette, Ui& ui);

}  // namespace desktop
