// The coordinate pass over a figure's SVG text before it is rasterised: numbers of coordinate
// attributes beyond +-100000 are limited, non-finite ones become 0, and straight-line paths
// reaching far outside the figure canvas are clipped to a box around it. Works on the text
// alone; every other byte is copied unchanged.
#pragma once

#include <string>
#include <string_view>

namespace desktop {

std::string limit_svg_coordinates(std::string_view svg);

// One attribute value with its numbers limited to +-100000.
std::string clamp_numbers(std::string_view value);

// Two decimals, trailing zeros and point removed: 2.5, 3, -0.
std::string coord_text(double x);

}  // namespace desktop
