// Radicals: the sign as one stroke ending in the overbar, with an optional degree in its crook.
#include <algorithm>

#include "desktop/typeset/constructs.hpp"

namespace typeset {

LayoutBox layout_radical(const LayoutContext& ctx, const json::Value& radicand, const json::Value* degree,
                         const LayoutSize& size) {
  const float F = size.size;
  const float G = size.base;
  LayoutBox R = layout_formula(ctx, radicand, size);
  const float w = 0.62f * F;
  const float top = R.ascent + 0.16f * F;
  const float bottom = R.descent + 0.04f * F;
  LayoutBox box;
  float x0 = 0.0f;
  if (degree) {
    // The script size taken twice.
    const float degree_size = std::max(0.71f * std::max(0.71f * F, 0.5f * G), 0.5f * G);
    LayoutBox D = layout_formula(ctx, *degree, {degree_size, G, false});
    // The degree's bottom sits 0.1 em plus 0.15 of the sign's height above the baseline.
    const float dy = -(0.15f * top + D.descent + 0.1f * F);
    // A wide degree pushes the sign right: at F = 20 the sign is 12.4 wide, so a 10-wide degree
    // moves it by 10 - 4.34 = 5.66.
    x0 = std::max(D.width - 0.35f * w, 0.0f);
    append_box(box, std::move(D), 0.0f, dy);
  }
  const float stroke = std::max(0.06f * F, 1.0f);
  // One stroke: a short rising tick, down to the bottom, up to the top, then the overbar across
  // the radicand plus 0.1 em.
  box.shapes.push_back(PolylineShape{{{x0, -0.3f * top},
                                      {x0 + 0.18f * w, -0.4f * top},
                                      {x0 + 0.48f * w, bottom},
                                      {x0 + w, -top},
                                      {x0 + w + R.width + 0.1f * F, -top}},
                                     stroke});
  const float r_width = R.width;
  // The radicand starts 0.05 em past the sign's peak, under the bar.
  append_box(box, std::move(R), x0 + w + 0.05f * F, 0.0f);
  // Ascent covers the stroke's width above the bar's line.
  box.ascent = std::max(box.ascent, top + stroke);
  box.descent = std::max(box.descent, bottom);
  box.width = x0 + w + r_width + 0.16f * F;
  return box;
}

}  // namespace typeset
