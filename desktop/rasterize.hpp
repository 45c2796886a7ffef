// Figure SVG to RGBA pixels: librsvg on a cairo image surface, with fonts from the program's own
// bytes (a private font configuration; no system font is read).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "desktop/results.hpp"

namespace desktop {

inline constexpr std::uint32_t kMaxRasterSide = 4096;

// The figure's pixels at `scale` (2 for the window, 1 for the self-test), unpremultiplied RGBA,
// drawn in the dark theme's colours when `dark`. Absent for an empty text or one that does not
// parse or draw. Any thread.
std::optional<RasterImage> rasterize_figure(std::string_view svg, bool dark, float scale);

// The dark theme's colours in place of the light ones.
std::string dark_figure_text(std::string_view svg);

// Premultiplied cairo pixels (native-endian ARGB32) to straight RGBA bytes; `rgba` may be `argb`
// itself when the rows are packed (stride = width * 4).
void unpremultiply_argb32(const std::uint8_t* argb, std::size_t stride, std::uint32_t width, std::uint32_t height,
                          std::uint8_t* rgba);

}  // namespace desktop
