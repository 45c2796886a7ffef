// Fractions: numerator over denominator, centred on the maths axis, with or without a rule.
#include <algorithm>

#include "desktop/typeset/constructs.hpp"

namespace typeset {

LayoutBox layout_fraction(const LayoutContext& ctx, const json::Value& numerator, const json::Value& denominator,
                          bool rule, const LayoutSize& size) {
  const float S = size.size;
  const bool display = size.display_style;
  // Parts keep the full size in display style and take the script size otherwise; they are never
  // display style, so a nested fraction shrinks.
  const LayoutSize parts{display ? S : script_size(size), size.base, false};
  LayoutBox num = layout_formula(ctx, numerator, parts);
  LayoutBox den = layout_formula(ctx, denominator, parts);
  const float thickness = std::max(1.0f, 0.055f * S);
  const float h = thickness / 2.0f;
  const float gap = (display ? 0.16f : 0.1f) * S;
  const float margin = 0.12f * S;
  const float axis = 0.3f * S;
  const float W = std::max(num.width, den.width) + 2.0f * margin;
  LayoutBox box;
  box.width = W;
  const float num_x = (W - num.width) / 2.0f;
  // Negative y is upwards: the numerator's bottom sits `gap` above the rule's top edge, which lies
  // half a thickness above the axis at 0.3 em.
  const float num_y = -(axis + h + gap + num.descent);
  const float den_x = (W - den.width) / 2.0f;
  const float den_y = -axis + h + gap + den.ascent;
  append_box(box, std::move(num), num_x, num_y);
  append_box(box, std::move(den), den_x, den_y);
  // The rule is inset by half the margin at each end, so it overhangs the wider part by half a
  // margin.
  if (rule) box.shapes.push_back(RuleShape{{margin / 2.0f, -axis - h}, {W - margin / 2.0f, -axis + h}});
  return box;
}

}  // namespace typeset
