/*
 * Supplies the fixed dark and light palettes and two per-channel colour conversions. Both
 * conversions round with floor(x + 0.5) and clamp to 0..255 before narrowing, so no result can
 * wrap.
 */
#include "desktop/palette.hpp"

#include <algorithm>
#include <cmath>

namespace desktop {

Palette palette_for(bool dark) {
  if (dark) {
    return Palette{
        .background = {18, 17, 23},
        .panel = {23, 22, 29},
        .card = {29, 28, 37},
        .border = {48, 46, 59},
        .text = {232, 230, 239},
        .muted = {160, 157, 172},
        .accent = {255, 92, 147},
        .good = {61, 214, 155},
        .bad = {255, 138, 122},
        .inset = {20, 19, 26},
    };
  }
  return Palette{
      .background = {245, 244, 248},
      .panel = {238, 236, 243},
      .card = {255, 255, 255},
      .border = {224, 222, 232},
      .text = {29, 27, 38},
      .muted = {107, 104, 120},
      .accent = {224, 48, 111},
      .good = {18, 138, 94},
      .bad = {180, 58, 42},
      .inset = {250, 249, 252},
  };
}

Rgba scaled(Rgba c, double f) {
  auto ch = [f](std::uint8_t v) {
    // For example 200 × 1.5 = 300 gives 255; 101 × 0.5 = 50.5 gives 51.
    double x = std::floor(static_cast<double>(v) * f + 0.5);
    return static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0));
  };
  return Rgba{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Rgba straight_alpha(Rgba c) {
  if (c.a == 255) return c;
  // A zero alpha returns early, before the division by it below.
  if (c.a == 0) return Rgba{0, 0, 0, 0};
  auto ch = [a = static_cast<double>(c.a)](std::uint8_t v) {
    // With alpha 128, a channel of 64 becomes 64 × 255 / 128 = 127.5, rounded to 128.
    double x = std::floor(static_cast<double>(v) * 255.0 / a + 0.5);
    return static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0));
  };
  return Rgba{ch(c.r), ch(c.g), ch(c.b), c.a};
}

}  // namespace desktop
