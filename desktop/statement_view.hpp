// The statement at the top of a capability page: breadcrumb, title, the equation in a framed
// box, the purpose and the conditions under "Holds when".
#pragma once

#include <string_view>

#include "desktop/display_data.hpp"
#include "desktop/palette.hpp"

namespace desktop {

void statement_view(std::string_view model_id, const CapData* cap, std::string_view name, std::string_view topic,
                    const Palette& palette);

// The equation inside the statement's frame: its formula tree typeset, or the plain runs, raised
// and lowered where styled, when it has no valid tree.
void draw_statement_formula(const CapData& cap, const Palette& palette);

}  // namespace desktop
