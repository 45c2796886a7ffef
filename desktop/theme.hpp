// The dark and light looks of the toolkit's widgets, the section-heading label and the theme
// switch of the top bar.
#pragma once

#include <string_view>

#include "desktop/palette.hpp"

struct ImVec4;

namespace desktop {

struct AppState;
struct Ui;

// Sets every widget, window and selection colour, stroke, corner radius and the spacing of the
// chosen theme in the current GUI context.
void apply_theme(bool dark);

// Whether the current style is a dark one (the toolkit starts dark).
bool current_style_dark();

ImVec4 to_imvec4(Rgba c);
unsigned to_imu32(Rgba c);

// The selection fill: the accent scaled by 0.45 (dark) or 0.25 (light), alpha included.
Rgba selection_fill(bool dark);

// A section heading: the text in capitals, bold at 11.5 points, in `color`. True when clicked.
bool bold_label(Rgba color, std::string_view text);

// "☀ Light" while dark, "☾ Dark" while light.
const char* theme_switch_label(bool dark);

// The top bar's theme button: flips the state's theme; the frame applies it after drawing.
void theme_switch(AppState& state, Ui& ui);

}  // namespace desktop
