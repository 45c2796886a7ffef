// The left column: the search box with its hits, or the model overview while the box is empty;
// and the handler of the ask box.
#pragma once

#include "desktop/app_state.hpp"
#include "desktop/palette.hpp"
#include "desktop/ui.hpp"

namespace desktop {

void side_panel(AppState& state, Ui& ui, const Palette& palette);

// Submits the ask box's text (trimmed; an empty text does nothing) and stores the outcome.
void ask_from_box(AppState& state, Ui& ui);

}  // namespace desktop
