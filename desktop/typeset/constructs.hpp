// The constructs `layout_formula` dispatches to, one file each, and the node readers they share.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/typeset/formula.hpp"

namespace typeset {

// ---- Node readers -------------------------------------------------------------------------

// The node's tag, or null when the value is not a node.
const std::string* node_tag(const json::Value& value);
// Element i of a node (the tag is element 0), or null past its end.
const json::Value* node_arg(const json::Value& node, std::size_t i);
// Element i when it is a text, else the empty text.
std::string_view text_arg(const json::Value& node, std::size_t i);
// Element i unless it is missing or null.
const json::Value* optional_arg(const json::Value& node, std::size_t i);
// The tags whose one argument is a text run: i, k, n, o, p, r and t.
bool is_text_tag(std::string_view tag);
// Whether `text` is exactly one of `choices` (code points, each whole).
bool is_one_of(std::string_view text, std::string_view choices);

// ---- Constructs ---------------------------------------------------------------------------

LayoutBox layout_row(const LayoutContext& ctx, std::span<const json::Value> items, const LayoutSize& size);
LayoutBox layout_fraction(const LayoutContext& ctx, const json::Value& numerator, const json::Value& denominator,
                          bool rule, const LayoutSize& size);
// Either script may be null.
LayoutBox layout_scripts(const LayoutContext& ctx, const json::Value& base, const json::Value* subscript,
                         const json::Value* superscript, const LayoutSize& size);
LayoutBox layout_radical(const LayoutContext& ctx, const json::Value& radicand, const json::Value* degree,
                         const LayoutSize& size);
// Either limit may be null.
LayoutBox layout_big_operator(const LayoutContext& ctx, std::string_view symbol, const json::Value* lower,
                              const json::Value* upper, const LayoutSize& size);
LayoutBox layout_accent(const LayoutContext& ctx, std::string_view name, const json::Value& body,
                        const LayoutSize& size);
LayoutBox layout_fence(const TextMeasurer& fonts, std::uint32_t colour, std::string_view opening,
                       std::string_view closing, LayoutBox body, float size);
// A delimiter drawn to exactly the target ascent and descent; a text it cannot stretch is a
// plain run.
LayoutBox tall_delimiter(const TextMeasurer& fonts, std::uint32_t colour, std::string_view text, float ascent,
                         float descent, float size);
// The 17 points of a stretched parenthesis from `top` to `bottom` in a width `width`.
std::vector<Point> curve_points(float top, float bottom, float width, bool mirror);
LayoutBox layout_matrix(const LayoutContext& ctx, const json::Value& rows, std::string_view opening,
                        std::string_view closing, std::string_view alignment, const LayoutSize& size);

}  // namespace typeset
