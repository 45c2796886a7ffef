/*
 * Rasterises result figures and turns them into OpenGL textures. figures_for copies the engine's
 * figures into FigureRaster records and hands them to rasterize_all, which may spread them over
 * detached workers. figure_worker does the same after a theme switch, sends the figures through
 * the results channel and asks for a repaint. upload_figure_textures and release_figure_textures
 * go through a table of GL entry points that is loaded once, by the first call made while a
 * context is current.
 */
#include "desktop/figures.hpp"

#include <SDL.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "desktop/app_state.hpp"
#include "desktop/gl.hpp"
#include "desktop/rasterize.hpp"
#include "desktop/threads.hpp"
#include "desktop/ui.hpp"
#include "engine/figures/entry.hpp"

namespace desktop {
namespace {

// Theme redraws use this scale whatever scale the first drawing used.
constexpr float kWindowScale = 2.0f;

struct Gl {
  void (*gen)(int, unsigned*) = nullptr;
  void (*del)(int, const unsigned*) = nullptr;
  void (*bind)(unsigned, unsigned) = nullptr;
  void (*param)(unsigned, unsigned, int) = nullptr;
  void (*store)(unsigned, int) = nullptr;
  void (*image)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
  bool ready() const { return gen && del && bind && param && store && image; }
};

template <typename Fn>
void load(Fn& fn, const char* name) {
  fn = gl::function<Fn>(name);
}

const Gl* gl_table() {
  // With no current context the static table is not built yet, so a later call that has a context
  // can still load it. Once built, it is never loaded again.
  if (!SDL_GL_GetCurrentContext()) return nullptr;
  static const Gl table = [] {
    Gl g;
    load(g.gen, "glGenTextures");
    load(g.del, "glDeleteTextures");
    load(g.bind, "glBindTexture");
    load(g.param, "glTexParameteri");
    load(g.store, "glPixelStorei");
    load(g.image, "glTexImage2D");
    return g;
  }();
  // If any entry point failed to load, every call gets null: uploads then give texture 0 and
  // releases delete nothing.
  return table.ready() ? &table : nullptr;
}

void rasterize_one(FigureRaster& f, bool dark, float scale, FigureDrawer draw) {
  auto image = draw(f.svg, dark, scale);
  // A failed drawing sets image to null rather than keeping an image from an earlier drawing.
  f.image = image ? std::make_shared<const RasterImage>(std::move(*image)) : nullptr;
}

}  // namespace

// With `spread`, every figure after the first is drawn on a worker of its own while this thread
// draws the first: the answer waits for the slowest figure, not for their sum. A figure no
// worker takes is drawn here. The figures live with the workers: when this thread's drawing
// throws, the workers still running draw into storage that outlives this call.
std::vector<FigureRaster> rasterize_all(std::vector<FigureRaster> figures, bool dark, float scale, bool spread,
                                        FigureDrawer draw) {
  // This thread and every worker hold this block through a shared_ptr, so the figures and the
  // counter outlive this call even when it leaves by an exception.
  struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t left = 0;
    std::vector<FigureRaster> figures;
  };
  auto pending = std::make_shared<Pending>();
  pending->figures = std::move(figures);
  // Each index has one writer: index 0 and any figure no worker took are written here, and each
  // other figure by its own worker.
  std::vector<FigureRaster>& shared = pending->figures;
  if (spread) {
    for (std::size_t i = 1; i < shared.size(); ++i) {
      {
        std::lock_guard lock(pending->mutex);
        // The count rises before the spawn, so a worker that finishes at once cannot take the
        // unsigned counter below zero.
        pending->left += 1;
      }
      const bool started = spawn_detached([pending, i, dark, scale, draw] {
        FigureRaster& figure = pending->figures[i];
        try {
          rasterize_one(figure, dark, scale, draw);
        } catch (const std::exception&) {
          // Out of memory on a worker: that figure stays undrawn, the others are shown.
          figure.image = nullptr;
        }
        std::lock_guard lock(pending->mutex);
        pending->left -= 1;
        pending->done.notify_all();
      });
      // A worker that could not start has its figure drawn here, before the next spawn.
      if (!started) {
        {
          std::lock_guard lock(pending->mutex);
          pending->left -= 1;
        }
        rasterize_one(shared[i], dark, scale, draw);
      }
    }
  }
  for (std::size_t i = 0; i < shared.size(); ++i) {
    // Without spread every figure is drawn here. With spread only index 0 is, e.g. three figures:
    // 1 and 2 go to workers, 0 is drawn here.
    if (i == 0 || !spread) rasterize_one(shared[i], dark, scale, draw);
  }
  std::unique_lock lock(pending->mutex);
  // left counts only the workers that started, so the wait ends once each of them has finished.
  pending->done.wait(lock, [&] { return pending->left == 0; });
  // Every worker has finished by now, so none still writes the vector being moved out.
  return std::move(shared);
}

std::vector<FigureRaster> figures_for(const engine::ModelPack& model, std::string_view request_text, bool dark,
                                      float scale, bool spread) {
  std::vector<FigureRaster> out;
  for (figures::Figure& f : figures::request_figures(model, request_text)) {
    FigureRaster r;
    r.slug = std::move(f.slug);
    r.title = std::move(f.title);
    r.caption = std::move(f.caption);
    r.svg = std::move(f.svg);
    out.push_back(std::move(r));
  }
  return rasterize_all(std::move(out), dark, scale, spread, rasterize_figure);
}

void figure_worker(FigureJob job) {
  job.figures = rasterize_all(std::move(job.figures), job.dark, kWindowScale, true, rasterize_figure);
  job.results_tx->send(Refigured{.figures = std::move(job.figures), .request_id = job.request_id, .dark = job.dark});
  request_repaint();
}

void redraw_figures_for_theme(AppState& state) {
  CapabilityPage* page = capability_page(state);
  // Nothing to do off a capability page, on a page with no figures, or when the textures were
  // already drawn for the current theme.
  if (!page || page->textures.empty() || page->textures_dark == state.dark) return;
  FigureJob job{.results_tx = state.results_tx, .figures = {}, .request_id = state.request_id, .dark = state.dark};
  // The rasters are copied, so the page keeps its textures until the redrawn figures arrive.
  for (const FigureTexture& t : page->textures) job.figures.push_back(t.raster);
  // A worker that cannot start leaves the figures in the other theme's colours.
  (void)spawn_detached([job = std::move(job)]() mutable { figure_worker(std::move(job)); });
}

std::vector<FigureTexture> upload_figure_textures(std::vector<FigureRaster> figures) {
  std::vector<FigureTexture> out;
  out.reserve(figures.size());
  const Gl* g = gl_table();
  for (FigureRaster& f : figures) {
    unsigned texture = 0;
    // A figure without a GL table, an image or a non-zero size gets texture 0 but still keeps its
    // raster, so the output has one entry per input figure.
    if (g && f.image && f.image->width > 0 && f.image->height > 0) {
      g->gen(1, &texture);
      g->bind(gl::kTexture2d, texture);
      g->param(gl::kTexture2d, gl::kTextureMinFilter, gl::kLinear);
      g->param(gl::kTexture2d, gl::kTextureMagFilter, gl::kLinear);
      g->param(gl::kTexture2d, gl::kTextureWrapS, gl::kClampToEdge);
      g->param(gl::kTexture2d, gl::kTextureWrapT, gl::kClampToEdge);
      // The RGBA rows are tightly packed, so an alignment of 1 reads rows of any width without
      // padding.
      g->store(gl::kUnpackAlignment, 1);
      g->image(gl::kTexture2d, 0, static_cast<int>(gl::kRgba), static_cast<int>(f.image->width),
               static_cast<int>(f.image->height), 0, gl::kRgba, gl::kUnsignedByte, f.image->rgba.data());
    }
    out.push_back(FigureTexture{.raster = std::move(f), .texture = texture});
  }
  return out;
}

// If no context is current when the page is destroyed, the texture ids are dropped without being
// deleted.
CapabilityPage::~CapabilityPage() { release_figure_textures(textures); }

void release_figure_textures(std::vector<FigureTexture>& textures) {
  const Gl* g = gl_table();
  for (FigureTexture& t : textures) {
    // Id 0 marks a figure that never got a texture and is skipped.
    if (g && t.texture != 0) g->del(1, &t.texture);
    t.texture = 0;
  }
  textures.clear();
}

}  // namespace desktop
