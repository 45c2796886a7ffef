// Every worked example of the model gets figures, each a valid document that the desktop's
// renderer draws without error; with the clock frozen, the figures are reproducible.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <gtest/gtest.h>

#include "engine/figures/entry.hpp"
#include "engine/figures/tests/svg_check.hpp"
#include "engine/figures/tests/worked_examples_support.hpp"
#include "model/core/model.hpp"

// Fontconfig keeps its font cache for the life of the process; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace figures {
namespace {

// Renders the document on a 520 x 340 surface; the error text, empty on success.
std::string render(const std::string& svg) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    std::string message = error != nullptr ? error->message : "no handle";
    if (error != nullptr) g_error_free(error);
    return message;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 340);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 520, 340};
  std::string message;
  if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
    message = error != nullptr ? error->message : "render failed";
    if (error != nullptr) g_error_free(error);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return message;
}

TEST(WorkedExampleFigures, EveryExampleGetsValidRenderableFigures) {
  const auto examples = test::worked_examples();
  ASSERT_EQ(examples.size(), 94u);
  const engine::ModelPack& model = cmb::get_model();
  std::size_t total = 0;
  for (const auto& example : examples) {
    const std::vector<Figure> figures = request_figures(model, example.request, &test::frozen_clock());
    EXPECT_FALSE(figures.empty()) << example.key;
    EXPECT_LE(figures.size(), 4u);
    total += figures.size();
    for (const Figure& f : figures) {
      for (const std::string& problem : test::check_svg(f.svg)) ADD_FAILURE() << f.slug << ": " << problem;
      const std::string error = render(f.svg);
      EXPECT_EQ(error, "") << f.slug;
      EXPECT_NE(f.caption.find(" Your inputs: "), std::string::npos) << f.slug;
    }
  }
  std::printf("worked examples: %zu figures\n", total);
}

TEST(WorkedExampleFigures, FrozenClockMakesThemReproducible) {
  const auto examples = test::worked_examples();
  ASSERT_FALSE(examples.empty());
  const engine::ModelPack& model = cmb::get_model();
  for (std::size_t i = 0; i < examples.size(); i += 7) {
    const auto a = request_figures(model, examples[i].request, &test::frozen_clock());
    const auto b = request_figures(model, examples[i].request, &test::frozen_clock());
    ASSERT_EQ(a.size(), b.size()) << examples[i].key;
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].svg, b[k].svg) << examples[i].key;
  }
}

}  // namespace
}  // namespace figures
