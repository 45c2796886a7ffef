// The ten colours the application paints its own regions, cards and results with.
#pragma once

#include <cstdint>

namespace desktop {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Palette {
  Rgba background;  // central panel
  Rgba panel;       // top and side panels
  Rgba card;        // cards of the central panel
  Rgba border;      // 1-point strokes of panels and cards
  Rgba text;
  Rgba muted;       // secondary text
  Rgba accent;
  Rgba good;        // a solved result
  Rgba bad;         // an unsolved or failed result
  Rgba inset;       // recessed areas; equals the text-box background of the theme
};

Palette palette_for(bool dark);

// Each channel, alpha included, times f, rounded to nearest and kept within 0..255.
Rgba scaled(Rgba c, double f);

// A colour given premultiplied by its alpha as the toolkit blends it: straight alpha, each
// colour channel c becoming c * 255 / a rounded to nearest (a fully transparent one is 0, 0, 0, 0).
Rgba straight_alpha(Rgba premultiplied);

}  // namespace desktop
