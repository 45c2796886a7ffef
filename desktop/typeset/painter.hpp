// The one painter of laid-out formulas: every shape through Dear ImGui's draw list.
#pragma once

#include <span>

#include "desktop/typeset/formula.hpp"

struct ImDrawList;

namespace typeset {

// Draws `shapes` with their origin at (x, y) in screen pixels, clipped by the list's current clip
// rectangle. Text runs keep their own colour; every other shape takes `colour`.
void paint_shapes(ImDrawList& painter, std::span<const FormulaShape> shapes, std::uint32_t colour, float x,
                  float y);

}  // namespace typeset
