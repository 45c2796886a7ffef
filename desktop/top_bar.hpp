// The strip across the top of the window, and the About window's contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/app_state.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/palette.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// Decimal digits with a comma between groups of three: 1,234,567.
std::string thousands_text(std::uint64_t n);

// Width of the ask box for the width left in the row after the brand word and its space:
// max(available - 190, 160) - 70.
float ask_box_width(float available);

// The About window's catalogue line for a catalogue list.
std::string catalogue_line(const std::vector<IndexModel>& models);

// The height of the bar's one row, from its fonts and the style's frame padding: the top panel
// takes it before the row is drawn, so that the first frame already has its whole layout.
float top_bar_row_height();

// The brand word (home), the ask box with its button, and at the right the About button and
// the theme switch.
void top_bar(Rgba accent, AppState& state, Ui& ui);

// The About window's body.
void about_window(Rgba muted, Rgba accent);

}  // namespace desktop
