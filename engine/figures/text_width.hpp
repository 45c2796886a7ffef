// How wide a figure text is drawn: the advance widths of the DejaVu faces the figures are
// rendered in (read from the font files by tools/font_widths.py), and the fitting of a text
// into the width that is left for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace figures {

enum class Face { kSans, kSansBold, kMono };

struct TextFont {
  Face face = Face::kSans;
  double size = 12;  // pixels
};

// The fonts of the style sheet's text classes.
inline constexpr TextFont kTickFont{Face::kMono, 14};           // ovp-t
inline constexpr TextFont kAxisTitleFont{Face::kSansBold, 15};  // ovp-l
inline constexpr TextFont kHeadingFont{Face::kMono, 15};        // ovp-mt
inline constexpr TextFont kMarkFont{Face::kMono, 15};           // ovp-mt

// The sum of the advances, in pixels. A character the face lacks is measured in DejaVu Sans
// (the renderer's fallback), one no face holds as a whole em.
double text_width(std::string_view text, TextFont font);

// ellipsize(text, limit) when that is at most max_width wide and keeps the text's closing
// parenthesis (a unit such as "(mol/m^3)"), or the text had none; otherwise the text cut by
// the same rule at the width that fits, with the parenthesis kept whole where there is room
// for it beside a few characters of the rest (the width alone then bounds the length).
std::string fit_text(std::string_view text, std::size_t limit, TextFont font, double max_width);

}  // namespace figures
