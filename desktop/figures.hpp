// Figures of a solved result: built by the engine's figures entry on the thread that computed
// the answer, rasterised there, redrawn on a worker after a theme switch, and turned into GPU
// textures on the user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/page_types.hpp"
#include "desktop/results.hpp"
#include "engine/core/pack.hpp"

namespace desktop {

struct AppState;

// The figures of a compute request just computed on this thread (its answer is reused). With
// `spread`, they are drawn side by side on workers (for the window; the self-test's threads are
// busy already).
std::vector<FigureRaster> figures_for(const engine::ModelPack& model, std::string_view request_text, bool dark,
                                      float scale, bool spread = false);

// Draws the figures, side by side on workers with `spread`; `draw` is rasterize_figure but for
// tests, which give a failing one. What `draw` throws on this thread leaves this call; a
// worker's out-of-memory leaves its figure undrawn.
using FigureDrawer = std::optional<RasterImage> (*)(std::string_view svg, bool dark, float scale);
std::vector<FigureRaster> rasterize_all(std::vector<FigureRaster> figures, bool dark, float scale, bool spread,
                                        FigureDrawer draw);

// The job of a figure worker: the page's figures drawn again for another theme.
struct FigureJob {
  ResultsSender results_tx;
  std::vector<FigureRaster> figures;
  std::uint64_t request_id = 0;
  bool dark = false;
};
void figure_worker(FigureJob job);

// Starts a figure worker when the page shows figures drawn for the other theme.
void redraw_figures_for_theme(AppState& state);

// Textures of a message's figures (user-interface thread; none without an OpenGL context).
std::vector<FigureTexture> upload_figure_textures(std::vector<FigureRaster> figures);
// Frees the textures of figures no longer shown.
void release_figure_textures(std::vector<FigureTexture>& textures);

}  // namespace desktop
