// Measuring without painting: the size of a formula, or why it cannot be shown.
#include <charconv>
#include <cmath>
#include <string>

#include "desktop/typeset/formula.hpp"

namespace typeset {
namespace {

// Shortest decimal that reads back as the same float, never in exponent form.
std::string float_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("NaN");
}

}  // namespace

std::expected<FormulaSize, std::string> measure_formula(const TextMeasurer& fonts, const json::Value& node,
                                                        float size) {
  if (auto valid = validate_formula(node); !valid) return std::unexpected(valid.error());
  const LayoutContext ctx{fonts, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const LayoutBox box = layout_formula(ctx, node, {size, size, true});
  if (!std::isfinite(box.width) || !std::isfinite(box.ascent) || box.width <= 0.0f || !std::isfinite(box.descent))
    return std::unexpected("empty or not finite: " + float_text(box.width) + " x " + float_text(box.ascent) + "+" +
                           float_text(box.descent));
  return FormulaSize{box.width, box.ascent, box.descent};
}

}  // namespace typeset
