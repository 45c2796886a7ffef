/*
 * Decodes PNG bytes into 8-bit RGBA and writes RGBA pixels to a PNG file, both through libpng's
 * simplified interface. The window icon is the embedded PNG run through the same decoder, and
 * every failure returns libpng's own message.
 */
#include "desktop/icon.hpp"

#include <png.h>

#include <cstring>

#include "engine/base/embed.hpp"

namespace desktop {

std::expected<RgbaPixels, std::string> decode_png(std::string_view bytes) {
  png_image image;
  // The simplified interface needs a zeroed control record with its version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return std::unexpected(std::string(image.message));
  // Setting the format after the header is read makes finish_read convert any PNG into RGBA, and
  // PNG_IMAGE_SIZE then sizes the buffer for it.
  image.format = PNG_FORMAT_RGBA;
  RgbaPixels out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows of width × 4 bytes.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(message);
  }
  return out;
}

std::expected<RgbaPixels, std::string> window_icon() { return decode_png(OV_EMBEDDED(icon_png)); }

std::expected<void, std::string> write_png(const std::string& path, const RgbaPixels& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = pixels.width;
  image.height = pixels.height;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.rgba.data(), 0, nullptr))
    return std::unexpected(std::string(image.message));
  return {};
}

}  // namespace desktop
