// Accents drawn as strokes above a body: hat, bar, vector arrow, dots, ring, and a wave for
// every other name.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/typeset/constructs.hpp"

namespace typeset {

// The body is laid out first and the accent is added in its coordinates, where negative y is above
// the baseline. `c` is the centre, moved 0.08·S right for a slanted (single italic) body; `F` sits
// 0.1·S above the body. Half-width `h` is 0.45 of the body width clamped to [0.18·S, 2·S]: with S
// = 20 and width 10, 4.5 becomes 3.6. The stroke is at least 1 pixel.
LayoutBox layout_accent(const LayoutContext& ctx, std::string_view name, const json::Value& body,
                        const LayoutSize& size) {
  const float S = size.size;
  LayoutBox box = layout_formula(ctx, body, size);
  const float c = box.width / 2.0f + (box.slanted ? 0.08f * S : 0.0f);
  const float F = box.ascent + 0.1f * S;
  const float h = std::clamp(0.45f * box.width, 0.18f * S, 2.0f * S);
  const float s = std::max(0.05f * S, 1.0f);
  std::vector<FormulaShape>& shapes = box.shapes;
  if (name == "hat") {
    shapes.push_back(PolylineShape{{{c - h, -F}, {c, -F - 0.16f * S}, {c + h, -F}}, s});
  } else if (name == "bar") {
    // The bar is a filled rule one stroke thick, from `-F - s` down to `-F`.
    shapes.push_back(RuleShape{{c - h, -F - s}, {c + h, -F}});
  } else if (name == "vec") {
    const float y = -F - 0.08f * S;
    shapes.push_back(PolylineShape{{{c - h, y}, {c + h, y}}, s});
    shapes.push_back(
        PolylineShape{{{c + h - 0.12f * S, y - 0.08f * S}, {c + h, y}, {c + h - 0.12f * S, y + 0.08f * S}}, s});
  } else if (name == "dot") {
    shapes.push_back(DotShape{{c, -F - 0.06f * S}, 0.055f * S});
  } else if (name == "ddot") {
    shapes.push_back(DotShape{{c - 0.12f * S, -F - 0.06f * S}, 0.055f * S});
    shapes.push_back(DotShape{{c + 0.12f * S, -F - 0.06f * S}, 0.055f * S});
  } else if (name == "ring") {
    shapes.push_back(RingShape{{c, -F - 0.09f * S}, 0.08f * S, 0.8f * s});
  } else {
    // Thirteen points trace one full sine period across the accent's width.
    std::vector<Point> wave;
    wave.reserve(13);
    for (int i = 0; i <= 12; ++i) {
      const float t = static_cast<float>(i) / 12.0f;
      wave.push_back({c - h + 2.0f * h * t,
                      -F - 0.08f * S - 0.06f * S * std::sin(2.0f * std::numbers::pi_v<float> * t)});
    }
    shapes.push_back(PolylineShape{std::move(wave), s});
  }
  // The ascent grows to cover the accent. Clearing `slanted` keeps an outer accent from shifting
  // right again.
  box.ascent = std::max(box.ascent, F + 0.22f * S);
  box.slanted = false;
  return box;
}

}  // namespace typeset
