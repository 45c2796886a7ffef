// The statement at the top of a capability page: breadcrumb, title, the equation in a framed
// box, the purpose and the conditions under "Holds when".
#pragma once

#include <string_view>

#include "desktop/display_data.hpp"
#include "desktop/palette.hpp"
#include "desktop/typeset/imgui_measurer.hpp"

namespace desktop {

void statement_view(std::string_view model_id, const CapData* cap, std::string_view name, std::string_view topic,
                    const Palette& palette);

// Formula text measured and shaped with the application's families ("math", "math-it",
// "math-bf", "bold", "prose") in the current GUI context.
typeset::ImGuiMeasurer formula_measurer();

// The equation inside the statement's frame: its formula tree typeset, or the plain runs, raised
// and lowered where styled, when it has no valid tree; kept left of the screen x `right`.
void draw_statement_formula(const CapData& cap, const Palette& palette, float right);

}  // namespace desktop
