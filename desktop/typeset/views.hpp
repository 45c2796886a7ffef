// The statement card's formula views: the equation in its frame and one line per condition.
// They draw into the current Dear ImGui window and keep nothing between frames. `right` is the
// screen x a view keeps within (the inner edge of the card or frame it is drawn in): the
// toolkit's region reaches past a card's margin.
#pragma once

#include <cfloat>
#include <optional>
#include <span>
#include <string_view>

#include "desktop/typeset/imgui_measurer.hpp"

namespace typeset {

// One run of an equation's plain text: style 0 plain, 1 raised, 2 lowered.
struct PlainRun {
  std::string_view text;
  int style = 0;
};

// The equation: `math` typeset when it is a valid tree, else the plain runs.
void paint_formula(const ImGuiMeasurer& fonts, const json::Value* math, std::span<const PlainRun> plain,
                   std::uint32_t text_colour, float right = FLT_MAX);

// One condition line: a bullet, then the tree when it is given (validated by the caller, see
// condition_tree), else the condition's text.
void formula_view(const ImGuiMeasurer& fonts, std::uint32_t formula_colour, std::uint32_t bullet_colour,
                  const json::Value* tree, const json::Value& condition, float right = FLT_MAX);

// Every condition on its own line, with the tree of the same position in `cond_math` where it
// has a valid one.
void condition_lines(const ImGuiMeasurer& fonts, std::uint32_t formula_colour, std::uint32_t bullet_colour,
                     std::span<const json::Value> conditions, std::span<const std::optional<json::Value>> cond_math,
                     float right = FLT_MAX);

}  // namespace typeset
