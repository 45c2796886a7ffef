// Small drawing pieces shared by the regions and pages: cards, links and styled text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/fonts.hpp"
#include "desktop/palette.hpp"

struct ImFont;

namespace desktop {

inline constexpr float kCardMargin = 16.0f;
inline constexpr float kCardRadius = 10.0f;

// A card: filled with the palette's `card`, a 1-point `border` stroke, corner radius 10 and an
// inner margin of 16, `width` wide, as high as its content. Cards may nest.
void begin_card(const Palette& palette, float width);
// Ends the innermost card; returns its height.
float end_card();

// Text in a family and size, optionally coloured, wrapping at the region's edge.
void styled_text(std::string_view text, Family family, float size);
void styled_text(std::string_view text, Family family, float size, Rgba color);
void styled_text(std::string_view text, TextStyle style);
void styled_text(std::string_view text, TextStyle style, Rgba color);

// A text link in the theme's hyperlink colour, wrapping within the region; true when clicked.
// `id` makes links with equal texts distinct.
bool link(std::string_view text, const void* id, Rgba color);

// Where a line of text that starts at `line` ends when it may be `width` wide at `size` points:
// at a blank where the line has one, so that a number such as 8.826 is never split after its
// point; a word wider than the line is cut where it must be.
const char* wrap_stop(const ImFont* f, float size, const char* line, const char* end, float width);
// The text with a line break at every place it wraps (blanks at the breaks dropped).
std::string wrapped_lines(std::string_view text, const ImFont* f, float size, float width);

// The width the current card or column lays out at (the toolkit's own region may be wider).
float region_width();

// Vertical space in points.
void space(float points);

// Where a named control was drawn in the last frame (screen rectangle: x, y, width, height), so
// that scripted runs and tests can press it as a user would.
struct ItemRect {
  float x = 0, y = 0, width = 0, height = 0;
};
void remember_item(std::string_view name);
std::optional<ItemRect> item_rect(std::string_view name);

}  // namespace desktop
