// The coordinate pass over figure SVG, and rasterising figures (hostile documents included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>

#include "desktop/figures.hpp"
#include "desktop/icon.hpp"
#include "desktop/pixels.hpp"
#include "desktop/rasterize.hpp"
#include "desktop/svg_coords.hpp"
#include "desktop/tests/waits.hpp"
#include "desktop/threads.hpp"

namespace desktop {
namespace {

std::string attr(std::string_view name, std::string_view value) {
  return "<rect " + std::string(name) + "=\"" + std::string(value) + "\"/>";
}

TEST(CoordinatePass, LimitsNumbersOfCoordinateAttributes) {
  struct Case {
    const char* name;
    const char* value;
    const char* result;
  };
  const Case cases[] = {
      {"x", "250000", "100000"},
      {"x", "-1e9", "-100000"},
      {"x", "1e400", "0"},
      {"x", "99999.999", "99999.999"},
      {"x", "100000.001", "100000"},
      {"points", "0,0 200000,5", "0,0 100000,5"},
      {"width", "3-400000", "3-100000"},
      {"cy", "1e5e5", "1e5e5"},
      {"data-x", "250000", "250000"},
      {"X", "250000", "250000"},
      {"fill", "250000", "250000"},
      {"d", "M0,0 L5000,100", "M0,0 L4520,90.4 "},
      {"d", "M0,0 L100,100", "M0,0 L100,100"},
      {"d", "M0,0 C5000,1 2,3 4,250000", "M0,0 C5000,1 2,3 4,100000"},
      {"d", "m0,0 l5000,100", "m0,0 l5000,100"},
      {"d", "M-9000,0 L100,0", "M-4000,0 L100,0 "},
      {"d", "M0,0 5000,0 5000,5000", "M0,0 L4520,0 "},
      {"d", "M0,0 L5000", "M0,0 L5000"},
      {"d", "M9000,9000 L9500,9500", ""},
      {"d", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(limit_svg_coordinates(attr(c.name, c.value)), attr(c.name, c.result)) << c.name << "=" << c.value;
  }
  // Only after a plain space: at the very start, or after a tab, a value is left alone.
  EXPECT_EQ(limit_svg_coordinates("x=\"250000\""), "x=\"250000\"");
  EXPECT_EQ(limit_svg_coordinates("<rect\tx=\"250000\"/>"), "<rect\tx=\"250000\"/>");
  // A value without its closing quote ends the pass; the rest is copied unchanged.
  EXPECT_EQ(limit_svg_coordinates("<a x=\"1\" y=\"250000"), "<a x=\"1\" y=\"250000");
  EXPECT_EQ(coord_text(2.5), "2.5");
  EXPECT_EQ(coord_text(3.0), "3");
  EXPECT_EQ(coord_text(100000), "100000");
  EXPECT_EQ(coord_text(0.004), "0");
  EXPECT_EQ(coord_text(-0.001), "-0");
}

const char* kFigure =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340">)"
    R"(<style>.axis{stroke:#85828f}.t{font-family:sans-serif;font-size:12px;fill:#7f7c8a}</style>)"
    R"(<rect x="0" y="0" width="520" height="340" fill="#ffffff"/>)"
    R"(<path class="axis" d="M96,278 L504,278"/><text class="t" x="100" y="20">Tm = 51.99</text>)"
    R"(<rect x="200" y="100" width="50" height="50" fill="#ff0000" fill-opacity="0.5"/></svg>)";

TEST(Rasterize, SizesScaleAndUnpremultipliedPixels) {
  auto image = rasterize_figure(kFigure, false, 2.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1040u);
  EXPECT_EQ(image->height, 680u);
  ASSERT_EQ(image->rgba.size(), 1040u * 680u * 4u);
  // The half-transparent red square over white: an opaque pinkish pixel.
  const std::uint8_t* p = &image->rgba[(250u * 1040u + 450u) * 4u];
  EXPECT_EQ(p[3], 255);
  EXPECT_GT(p[0], 240);
  EXPECT_LT(p[1], 140);
  // Some text was set: the title's row holds pixels darker than the background.
  bool ink = false;
  for (std::uint32_t y = 20; y < 44 && !ink; ++y) {
    for (std::uint32_t x = 200; x < 400 && !ink; ++x) ink = image->rgba[(y * 1040u + x) * 4u] < 200;
  }
  EXPECT_TRUE(ink);

  auto small = rasterize_figure(kFigure, true, 1.0f);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 520u);
  EXPECT_EQ(small->height, 340u);

  const std::uint32_t premultiplied[2] = {(128u << 24) | (64u << 16), 0};
  std::uint8_t rgba[8];
  unpremultiply_argb32(reinterpret_cast<const std::uint8_t*>(premultiplied), 8, 2, 1, rgba);
  EXPECT_EQ(std::vector<int>(rgba, rgba + 8), (std::vector<int>{128, 0, 0, 128, 0, 0, 0, 0}));
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(OV_SOURCE_DIR) + "/desktop/tests/figure_rasters/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Figures drawn now against the pixels a plain cairo canvas gave for them, saved as PNG: every
// channel of every pixel within one step of rounding.
TEST(Rasterize, SamePixelsAsTheReferenceRasters) {
  struct Case {
    const char* svg;
    bool dark;
    float scale;
    const char* png;
  };
  const Case cases[] = {
      {"curve_with_marker.svg", false, 1.0f, "curve_with_marker.png"},
      {"shaded_bands.svg", true, 1.0f, "shaded_bands_dark.png"},
      {"bars.svg", false, 2.0f, "bars_x2.png"},
  };
  for (const Case& c : cases) {
    const std::string svg = fixture(c.svg);
    ASSERT_FALSE(svg.empty()) << c.svg;
    const auto reference = decode_png(fixture(c.png));
    ASSERT_TRUE(reference) << c.png;
    // Twice: the second figure is drawn into a buffer the first one used.
    for (int round = 0; round < 2; ++round) {
      const auto image = rasterize_figure(svg, c.dark, c.scale);
      ASSERT_TRUE(image) << c.svg;
      ASSERT_EQ(image->width, reference->width) << c.svg;
      ASSERT_EQ(image->height, reference->height) << c.svg;
      ASSERT_EQ(image->rgba.size(), reference->rgba.size()) << c.svg;
      std::size_t off = 0;
      std::size_t first = image->rgba.size();
      for (std::size_t i = 0; i < image->rgba.size(); ++i) {
        if (std::abs(int{image->rgba[i]} - int{reference->rgba[i]}) > 1) {
          off += 1;
          first = std::min(first, i);
        }
      }
      EXPECT_EQ(off, 0u) << c.svg << ": first at pixel " << first / 4 << " channel " << first % 4;
    }
  }
}

// The integer conversion gives the bytes of c * 255 / a + 0.5 in real numbers, for every pair,
// in place as well.
TEST(Rasterize, UnpremultipliesEveryAlphaAndChannelExactly) {
  std::vector<std::uint32_t> argb;
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c) argb.push_back(a << 24 | c << 16 | (255 - c) << 8 | (c * 7 % 256));
  }
  std::vector<std::uint8_t> rgba(argb.size() * 4);
  unpremultiply_argb32(reinterpret_cast<const std::uint8_t*>(argb.data()), 256 * 4, 256, 256, rgba.data());
  std::vector<std::uint32_t> same = argb;
  auto* in_place = reinterpret_cast<std::uint8_t*>(same.data());
  unpremultiply_argb32(in_place, 256 * 4, 256, 256, in_place);
  const auto expected = [](std::uint32_t c, std::uint32_t a) {
    if (a == 0) return 0;
    const double v = static_cast<double>(c) * 255.0 / static_cast<double>(a) + 0.5;
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
  };
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t p = argb[i];
    const std::uint32_t a = p >> 24;
    const int want[4] = {expected((p >> 16) & 0xFF, a), expected((p >> 8) & 0xFF, a), expected(p & 0xFF, a),
                         static_cast<int>(a)};
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(rgba[i * 4 + k], want[k]) << "alpha " << a << " pixel " << i << " channel " << k;
      ASSERT_EQ(in_place[i * 4 + k], want[k]) << "in place, alpha " << a << " pixel " << i;
    }
  }
}

// Figure-sized buffers go back to the store when freed and come out again for the next figure;
// small ones, and more than the store holds, go back to the heap.
TEST(PixelStore, KeepsFreedFigureBuffersUpToItsLimit) {
  const std::size_t size = 3 * kKeptPixelBlockMin + 64;
  const std::size_t before = kept_pixel_bytes();
  void* first = acquire_pixel_block(size);
  release_pixel_block(first, size);
  EXPECT_EQ(kept_pixel_bytes(), before + size);
  void* again = acquire_pixel_block(size);
  EXPECT_EQ(again, first);
  EXPECT_EQ(kept_pixel_bytes(), before);
  release_pixel_block(again, size);

  void* small = acquire_pixel_block(1000);
  release_pixel_block(small, 1000);
  EXPECT_EQ(kept_pixel_bytes(), before + size);

  std::vector<void*> many;
  for (std::size_t i = 0; i < kKeptPixelBytesMax / size + 2; ++i) many.push_back(acquire_pixel_block(size));
  for (void* block : many) release_pixel_block(block, size);
  EXPECT_LE(kept_pixel_bytes(), kKeptPixelBytesMax);
  EXPECT_GT(kept_pixel_bytes(), kKeptPixelBytesMax / 2);
  {
    PixelBytes bytes(size, 7);
    EXPECT_EQ(bytes[size - 1], 7);
  }
}

TEST(Rasterize, DarkColours) {
  EXPECT_EQ(dark_figure_text("a #85828f b #8a879455 #7f7c8a #85828f"), "a #b4b1bf b #a19eac55 #b9b6c4 #b4b1bf");
  EXPECT_EQ(dark_figure_text("#85828F"), "#85828F");
}

TEST(Rasterize, HostileDocumentsGiveNoFigureOrABoundedOne) {
  EXPECT_FALSE(rasterize_figure("", false, 2.0f));
  EXPECT_FALSE(rasterize_figure("not xml at all <", false, 2.0f));
  EXPECT_FALSE(rasterize_figure("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", false, 2.0f));
  const auto svg = [](std::string size, std::string body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>";
  };
  // A huge canvas is limited to 4096 pixels a side.
  auto wide = rasterize_figure(svg("width=\"10000\" height=\"340\"", ""), false, 1.0f);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 4096u);
  EXPECT_EQ(wide->height, 340u);
  // Numbers beyond any sense, NaN and a 10 MB path draw (or not) without a crash.
  const std::string size = "width=\"520\" height=\"340\"";
  for (const std::string& body : {
           std::string(R"(<rect x="1e308" y="-1e308" width="1e308" height="1e400"/>)"),
           std::string(R"(<circle cx="NaN" cy="nan" r="inf"/><line x1="-inf" y1="0" x2="1e999" y2="5"/>)"),
           std::string(R"(<path d="M0,0 L1e300,1e300 L-1e300,5 Z"/><path d="M1e30,1e30 L-1e30,-1e30"/>)"),
       }) {
    auto image = rasterize_figure(svg(size, body), false, 2.0f);
    if (image) {
      EXPECT_EQ(image->width, 1040u) << body;
    }
  }
  std::string path = "<path d=\"M0,0";
  while (path.size() < 10u * 1024u * 1024u) path += " L99999.5,-88888.25 L3,4";
  path += "\" stroke=\"#000\"/>";
  auto big = rasterize_figure(svg(size, path), false, 1.0f);
  if (big) {
    EXPECT_EQ(big->rgba.size(), 520u * 340u * 4u);
  }
}

// The drawer of the test below: this thread's figure ("first") fails once both workers are
// drawing theirs, which are held until the failure has left rasterize_all.
struct HeldDrawing {
  std::mutex mutex;
  std::condition_variable changed;
  int drawing = 0;
  bool go = false;
};
HeldDrawing& held_drawing() {
  static HeldDrawing h;
  return h;
}
std::optional<RasterImage> fail_first_hold_others(std::string_view svg, bool, float) {
  HeldDrawing& h = held_drawing();
  std::unique_lock lock(h.mutex);
  if (svg == "first") {
    h.changed.wait(lock, [&] { return h.drawing == 2; });
    throw std::bad_alloc();
  }
  h.drawing += 1;
  h.changed.notify_all();
  h.changed.wait(lock, [&] { return h.go; });
  return RasterImage{.width = 1, .height = 1, .rgba = {0, 0, 0, 255}};
}

// Out of memory while this thread draws its figure leaves rasterize_all at once; the workers
// still drawing store their figures where they live on (under AddressSanitizer, a store into
// the freed figures is reported).
TEST(Rasterize, AFailureOnTheCallingThreadLeavesTheWorkersTheirFigures) {
  std::vector<FigureRaster> figures(3);
  figures[0].svg = "first";
  figures[1].svg = figures[2].svg = "second";
  EXPECT_THROW((void)rasterize_all(std::move(figures), false, 1.0f, true, fail_first_hold_others), std::bad_alloc);
  {
    std::lock_guard lock(held_drawing().mutex);
    held_drawing().go = true;
    held_drawing().changed.notify_all();
  }
  // Done once every worker waits for its next job.
  EXPECT_TRUE(testing::eventually([] { return idle_worker_count() == detached_worker_count(); }));
}

}  // namespace
}  // namespace desktop
