// Rasterising one figure of a worked example at the window's scale (2: 1040 x 680 pixels) and
// at the self-test's (1: 520 x 340), fonts and coordinate pass included.
#include <benchmark/benchmark.h>

#include "desktop/compute.hpp"
#include "desktop/form.hpp"
#include "desktop/rasterize.hpp"
#include "engine/figures/entry.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

const std::string& figure_svg() {
  static const std::string svg = [] {
    const auto form = build_form("cmb_michaelis_menten_nonlinear_fit");
    const std::string request = compute(cmb::model_entry(), *form).second;
    const auto figures = figures::request_figures(cmb::get_model(), request);
    return figures.empty() ? std::string() : figures.front().svg;
  }();
  return svg;
}

void rasterize(benchmark::State& bench, float scale) {
  const std::string& svg = figure_svg();
  (void)rasterize_figure(svg, false, scale);  // the font configuration is built once per process
  for (auto _ : bench) {
    auto image = rasterize_figure(svg, false, scale);
    if (!image) {
      bench.SkipWithError("the figure did not rasterise");
      return;
    }
    benchmark::DoNotOptimize(image->rgba.data());
  }
}

void BM_RasterizeFigure_Scale2(benchmark::State& s) { rasterize(s, 2.0f); }
void BM_RasterizeFigure_Scale1(benchmark::State& s) { rasterize(s, 1.0f); }
BENCHMARK(BM_RasterizeFigure_Scale2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterizeFigure_Scale1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace desktop
