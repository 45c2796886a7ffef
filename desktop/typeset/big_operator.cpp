// Big operators (sums, integrals, "min") with limits stacked or at the side.
#include <algorithm>

#include "desktop/typeset/constructs.hpp"
#include "engine/base/unicode.hpp"

namespace typeset {
namespace {

// `is_one_of` matches the symbol only when it is exactly one of these code points, so "∫∫" is not
// an integral.
constexpr std::string_view kIntegrals = "∫∬∭∮∯";

}  // namespace

LayoutBox layout_big_operator(const LayoutContext& ctx, std::string_view symbol, const json::Value* lower,
                              const json::Value* upper, const LayoutSize& size) {
  const float S = size.size;
  // Both limits are laid out at script size and without display style.
  const LayoutSize script = script_record(size);
  LayoutBox Lo;
  LayoutBox Up;
  if (lower) Lo = layout_formula(ctx, *lower, script);
  if (upper) Up = layout_formula(ctx, *upper, script);
  const bool integral = is_one_of(symbol, kIntegrals);

  LayoutBox op;
  bool stacked = true;
  // A word such as "min" is drawn at normal size and keeps `stacked`, so its limits go above and
  // below it.
  if (uni::code_point_count(symbol) >= 2) {
    op = layout_text(ctx.fonts, symbol, "math", S, ctx.colour);
  } else {
    // Enlarged glyph whose nominal extent is centred on the axis; the run's own extent is not
    // used.
    const float k = integral ? (size.display_style ? 1.75f : 1.25f) : (size.display_style ? 1.45f : 1.1f);
    LayoutBox glyph = layout_text(ctx.fonts, symbol, "math", k * S, ctx.colour);
    const float d = (integral ? 0.93f : 0.77f) * k * S;
    const float e = (integral ? 0.26f : 0.25f) * k * S;
    const float f = (d - e) / 2.0f - 0.3f * S;
    const float w = glyph.width;
    append_box(op, std::move(glyph), 0.0f, f);
    op.width = w;
    op.ascent = d - f;
    op.descent = e + f;
    // Single glyphs stack their limits only in display style and never for integrals.
    stacked = size.display_style && !integral;
  }
  const float op_width = op.width;
  const float op_ascent = op.ascent;
  const float op_descent = op.descent;

  LayoutBox box;
  if (stacked) {
    // The operator and each limit are centred in the widest of the three, with a 0.12·S gap
    // between them, and 0.1·S is added after the operator.
    const float w = std::max({op_width, lower ? Lo.width : 0.0f, upper ? Up.width : 0.0f});
    append_box(box, std::move(op), (w - op_width) / 2.0f, 0.0f);
    if (upper) {
      const float y = -(op_ascent + 0.12f * S + Up.descent);
      const float x = (w - Up.width) / 2.0f;
      append_box(box, std::move(Up), x, y);
    }
    if (lower) {
      const float y = op_descent + 0.12f * S + Lo.ascent;
      const float x = (w - Lo.width) / 2.0f;
      append_box(box, std::move(Lo), x, y);
    }
    box.width = w + 0.1f * S;
    return box;
  }
  // At the side, both limits start at the operator's right edge. The upper one is raised near its
  // top and moved 0.04·S right for non-integrals; the lower one is moved 0.18·S left under an
  // integral's slant. `m` is the wider limit.
  const float G = op_width;
  append_box(box, std::move(op), 0.0f, 0.0f);
  float m = 0.0f;
  if (upper) {
    m = std::max(Up.width, 0.0f);
    const float j = integral ? 0.0f : 0.04f * S;
    const float y = -(op_ascent - 0.35f * S + std::min(Up.descent, 0.1f * S));
    append_box(box, std::move(Up), G + j, y);
  }
  if (lower) {
    m = std::max(m, Lo.width);
    const float i = integral ? 0.18f * S : 0.0f;
    const float y = 0.5f * Lo.ascent + op_descent - 0.1f * S;
    append_box(box, std::move(Lo), G - i, y);
  }
  box.width = G + m + 0.12f * S;
  return box;
}

}  // namespace typeset
