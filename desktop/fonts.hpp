// The six embedded DejaVu faces and the font families built from them.
// The toolkit bakes fonts at fixed sizes: each family is baked at the sizes the interface and
// the typesetting use, and `font` answers the nearest baked size.
#pragma once

#include <span>

struct ImFont;
struct ImFontAtlas;

namespace desktop {

enum class Family { Proportional, Monospace, Bold, Math, MathIt, MathBf };

enum class TextStyle { Heading, Body, Button, Small, Monospace };

struct TextStyleSpec {
  Family family;
  float size;
};
TextStyleSpec text_style_spec(TextStyle style);

// Registers the fonts and families with the current GUI context's atlas (before its first
// frame); the body style's font becomes the default. Once per context.
void install_fonts();
// The same on another thread: the faces added, the atlas rasterised and widened to the RGBA
// pixels the renderer uploads. Nothing may touch the atlas until wait_for_fonts, which
// registers the fonts with the context; install_fonts meanwhile does nothing.
void install_fonts_in_background();
void wait_for_fonts();

// The font of `family` baked nearest to `size`, in the current context.
ImFont* font(Family family, float size);
ImFont* font(TextStyle style);

// The sizes each family is baked at.
std::span<const float> baked_sizes(Family family);

}  // namespace desktop
