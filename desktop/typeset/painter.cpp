/*
 * Draws laid-out shapes through a Dear ImGui draw list. paint_shapes builds one Painter, holding
 * the list, the fallback colour and the origin, and visits each shape variant in turn; every visit
 * shifts the shape's points by the origin. Text runs use their own colour unless it is zero, while
 * rules, polylines, dots and rings always take the colour passed in.
 */
#include "desktop/typeset/painter.hpp"

#include <imgui.h>

namespace typeset {
namespace {

struct Painter {
  ImDrawList& list;
  ImU32 colour;
  ImVec2 origin;

  ImVec2 at(Point p) const { return {origin.x + p.x, origin.y + p.y}; }

  void operator()(const TextShape& s) const {
    if (!s.run || s.run->text.empty()) return;
    const TextRun& run = *s.run;
    // A run colour of 0 means none and falls back to the painter's colour.
    const ImU32 c = run.colour != 0 ? run.colour : colour;
    const char* begin = run.text.data();
    list.AddText(static_cast<const ImFont*>(run.font), run.size, at(s.at), c, begin, begin + run.text.size());
  }
  void operator()(const RuleShape& s) const {
    const ImVec2 a = at(s.from);
    const ImVec2 b = at(s.to);
    // A rule may name its corners in any order, so they are sorted into top-left and bottom-right.
    list.AddRectFilled({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}, colour);
  }
  void operator()(const PolylineShape& s) const {
    // Polylines are skipped when the stroke is not positive, the colour is fully transparent or
    // there are fewer than two points.
    if (s.stroke <= 0.0f || (colour & IM_COL32_A_MASK) == 0 || s.points.size() < 2) return;
    ImVector<ImVec2> points;
    points.reserve(static_cast<int>(s.points.size()));
    for (Point p : s.points) points.push_back(at(p));
    list.AddPolyline(points.Data, points.Size, colour, ImDrawFlags_None, s.stroke);
  }
  void operator()(const DotShape& s) const { list.AddCircleFilled(at(s.centre), s.radius, colour); }
  void operator()(const RingShape& s) const { list.AddCircle(at(s.centre), s.radius, colour, 0, s.stroke); }
};

}  // namespace

void paint_shapes(ImDrawList& painter, std::span<const FormulaShape> shapes, std::uint32_t colour, float x,
                  float y) {
  const Painter p{painter, colour, {x, y}};
  for (const FormulaShape& s : shapes) std::visit(p, s);
}

}  // namespace typeset
