// Fitting formulas to the width the statement card offers, without painting: the equation broken
// into lines and shrunk, a condition shrunk.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "desktop/typeset/formula.hpp"

namespace typeset {

inline constexpr float kEquationSize = 21.0f;
inline constexpr float kConditionSize = 15.5f;
// Narrower regions are treated as this wide.
inline constexpr float kMinimumWidth = 80.0f;

// The equation's lines: the whole tree when it fits `available`; else the root row cut at its
// spaces of about an em, the pieces packed greedily into lines, and a line still too wide shrunk,
// though not below 0.7 of the size.
std::vector<LayoutBox> equation_lines(const LayoutContext& ctx, const json::Value& math, float available);

// A condition's box, shrunk to fit `available` but not below 0.75 of its size.
LayoutBox condition_box(const LayoutContext& ctx, const json::Value& tree, float available);

// The tree of condition `index` when the list has one there that validates.
const json::Value* condition_tree(std::span<const std::optional<json::Value>> cond_math, std::size_t index);

}  // namespace typeset
