#include "desktop/rasterize.hpp"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "desktop/svg_coords.hpp"
#include "engine/base/embed.hpp"
#include "engine/base/sanitizers.hpp"
#include "engine/figures/canvas.hpp"

namespace desktop {

// Outside the unnamed namespace: the embedded symbols they declare must keep external linkage.
static std::string_view sans_bytes() { return OV_EMBEDDED(font_sans); }
static std::string_view bold_bytes() { return OV_EMBEDDED(font_bold); }
static std::string_view mono_bytes() { return OV_EMBEDDED(font_mono); }

namespace {

constexpr std::string_view kFontAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
)";

// The SVG library, its drawing and font libraries and theirs are a third of the program's
// shared libraries: bound at start, they delay the first frame. They are opened with the first
// figure instead, by their stable names.
struct FigureLibraries {
  decltype(&rsvg_handle_new_from_data) handle_new_from_data = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) handle_size = nullptr;
  decltype(&rsvg_handle_render_document) handle_render = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&cairo_image_surface_create_for_data) surface_for_data = nullptr;
  decltype(&cairo_format_stride_for_width) stride_for_width = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&FcConfigCreate) config_create = nullptr;
  decltype(&FcConfigAppFontAddFile) config_add_font = nullptr;
  decltype(&FcConfigParseAndLoadFromMemory) config_parse = nullptr;
  decltype(&FcConfigSetCurrent) config_set_current = nullptr;
  bool complete = false;
};

template <typename Fn>
bool bind(void* library, const char* name, Fn& fn) {
  fn = library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
  return fn != nullptr;
}

// Opened once, for the life of the process; incomplete when a library or a symbol is missing.
const FigureLibraries& figure_libraries() {
  static const FigureLibraries libs = [] {
    FigureLibraries l;
    void* rsvg = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    void* fc = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    l.complete = bind(rsvg, "rsvg_handle_new_from_data", l.handle_new_from_data) &&
                 bind(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", l.handle_size) &&
                 bind(rsvg, "rsvg_handle_render_document", l.handle_render) &&
                 bind(gobject, "g_object_unref", l.object_unref) &&
                 bind(glib, "g_error_free", l.error_free) &&
                 bind(cairo, "cairo_image_surface_create_for_data", l.surface_for_data) &&
                 bind(cairo, "cairo_format_stride_for_width", l.stride_for_width) &&
                 bind(cairo, "cairo_surface_status", l.surface_status) &&
                 bind(cairo, "cairo_surface_flush", l.surface_flush) &&
                 bind(cairo, "cairo_surface_destroy", l.surface_destroy) &&
                 bind(cairo, "cairo_create", l.create) &&
                 bind(cairo, "cairo_destroy", l.destroy) &&
                 bind(cairo, "cairo_scale", l.scale) &&
                 bind(fc, "FcConfigCreate", l.config_create) &&
                 bind(fc, "FcConfigAppFontAddFile", l.config_add_font) &&
                 bind(fc, "FcConfigParseAndLoadFromMemory", l.config_parse) &&
                 bind(fc, "FcConfigSetCurrent", l.config_set_current);
    return l;
  }();
  return libs;
}

// A font's bytes as a file the font configuration can open: an anonymous memory file.
bool add_font(FcConfig* config, const char* name, std::string_view bytes) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The descriptor stays open for the life of the process: the configuration reads it lazily.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return figure_libraries().config_add_font(config, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

// Built once: the three faces the figures use, the generic families pointing at them, and the
// configuration made current for every thread's text layout.
void figure_font_db() {
  static std::once_flag once;
  std::call_once(once, [] {
    const FigureLibraries& fc = figure_libraries();
    FcConfig* config = fc.config_create();
    if (!config) return;
    add_font(config, "DejaVuSans.ttf", sans_bytes());
    add_font(config, "DejaVuSans-Bold.ttf", bold_bytes());
    add_font(config, "DejaVuSansMono.ttf", mono_bytes());
    fc.config_parse(config, reinterpret_cast<const FcChar8*>(std::string(kFontAliases).c_str()), FcFalse);
    fc.config_set_current(config);
  });
}

std::uint32_t side(double user_units, float scale) {
  const float v = std::ceil(static_cast<float>(user_units) * scale);
  std::uint32_t n = 0;
  if (v >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
    n = std::numeric_limits<std::uint32_t>::max();
  } else if (v > 0.0f) {
    n = static_cast<std::uint32_t>(v);
  }
  return std::max<std::uint32_t>(std::min(n, kMaxRasterSide), 1);
}

struct Handle {
  RsvgHandle* h = nullptr;
  ~Handle() {
    if (h) figure_libraries().object_unref(h);
  }
};

struct Surface {
  cairo_surface_t* s = nullptr;
  cairo_t* cr = nullptr;
  ~Surface() {
    if (cr) figure_libraries().destroy(cr);
    if (s) figure_libraries().surface_destroy(s);
  }
};

}  // namespace

std::string dark_figure_text(std::string_view svg) {
  std::string text(svg);
  for (const auto& [light, dark] : figures::kDarkInks) {
    for (std::size_t at = text.find(light); at != std::string::npos; at = text.find(light, at + dark.size())) {
      text.replace(at, light.size(), dark);
    }
  }
  return text;
}

void unpremultiply_argb32(const std::uint8_t* argb, std::size_t stride, std::uint32_t width, std::uint32_t height,
                          std::uint8_t* rgba) {
  assert(stride >= static_cast<std::size_t>(width) * 4);
  assert((argb != nullptr && rgba != nullptr) || width == 0 || height == 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = argb + y * stride;
    std::uint8_t* out = rgba + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      // Read whole before any byte is written: the two buffers may be one.
      std::uint32_t p;
      std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, sizeof p);
      const std::uint32_t a = p >> 24;
      std::uint32_t c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
      if (a == 0) {
        c[0] = c[1] = c[2] = 0;
      } else if (a != 255) {
        // c * 255 / a rounded half up, in integers: the same bytes as in real numbers.
        for (std::uint32_t& v : c) v = std::min<std::uint32_t>((v * 510 + a) / (2 * a), 255);
      }
      out[0] = static_cast<std::uint8_t>(c[0]);
      out[1] = static_cast<std::uint8_t>(c[1]);
      out[2] = static_cast<std::uint8_t>(c[2]);
      out[3] = static_cast<std::uint8_t>(a);
      out += 4;
    }
  }
}

std::optional<RasterImage> rasterize_figure(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return std::nullopt;
  std::string text = limit_svg_coordinates(svg);
  if (dark) text = dark_figure_text(text);
  const FigureLibraries& lib = figure_libraries();
  if (!lib.complete) return std::nullopt;
  figure_font_db();

  Handle handle;
  GError* error = nullptr;
  handle.h = lib.handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (!handle.h) {
    if (error) lib.error_free(error);
    return std::nullopt;
  }
  gdouble w = 0.0, h = 0.0;
  // A figure always states its size; a document without one is not a figure.
  if (!lib.handle_size(handle.h, &w, &h) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  RasterImage image;
  image.width = side(w, scale);
  image.height = side(h, scale);

  // Drawn straight into the image's own bytes (kept buffers, zeroed: a clear canvas), then turned
  // into straight RGBA in place.
  const int stride = lib.stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width));
  if (stride != static_cast<int>(image.width) * 4) return std::nullopt;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  {
    Surface surface;
    surface.s = lib.surface_for_data(image.rgba.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                     static_cast<int>(image.height), stride);
    if (lib.surface_status(surface.s) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    surface.cr = lib.create(surface.s);
    lib.scale(surface.cr, scale, scale);
    const RsvgRectangle viewport{0.0, 0.0, w, h};
    if (!lib.handle_render(handle.h, surface.cr, &viewport, &error)) {
      if (error) lib.error_free(error);
      return std::nullopt;
    }
    lib.surface_flush(surface.s);
  }
  unpremultiply_argb32(image.rgba.data(), static_cast<std::size_t>(stride), image.width, image.height,
                       image.rgba.data());
  return image;
}

}  // namespace desktop

#if defined(OV_ADDRESS_SANITIZER)
// The font configuration made for the figures, and the caches the font library keeps beside
// it, live for the whole process by design; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
