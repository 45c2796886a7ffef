// The window icon: an embedded PNG decoded into RGBA pixels; and PNG writing for screenshots.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct RgbaPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Any PNG the decoder reads, converted to 8-bit RGBA.
[[nodiscard]] std::expected<RgbaPixels, std::string> decode_png(std::string_view bytes);

// The embedded window icon, decoded.
[[nodiscard]] std::expected<RgbaPixels, std::string> window_icon();

[[nodiscard]] std::expected<void, std::string> write_png(const std::string& path, const RgbaPixels& image);

}  // namespace desktop
