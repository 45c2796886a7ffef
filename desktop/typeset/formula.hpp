// Formula typesetting: trees of JSON arrays are validated, then laid out into boxes of shapes
// placed around a baseline. Layout measures text through `TextMeasurer`, so it runs without a
// window; only the painter (painter.hpp) draws.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/json.hpp"

namespace typeset {

// ---- Trees --------------------------------------------------------------------------------

// Trees nested deeper than this many nodes are refused, so that layout's recursion stays
// shallow whatever a damaged document holds.
inline constexpr std::size_t kMaxFormulaDepth = 100;

using Validation = std::expected<void, std::string>;

// Success, or the first error met walking the tree depth first.
[[nodiscard]] Validation validate_formula(const json::Value& node);
// "s: em".
std::string space_node_error();
// The message for a tree nested deeper than kMaxFormulaDepth.
std::string nesting_error();

// ---- Boxes --------------------------------------------------------------------------------

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// One line of text shaped in a font of a family at a size.
struct TextRun {
  std::string text;
  std::string family;
  float size = 0.0f;
  std::uint32_t colour = 0;  // RGBA as the toolkit packs it
  float width = 0.0f;        // advance width of the whole run
  float baseline = 0.0f;     // the first glyph's baseline, down from the run's top
  const void* font = nullptr;  // the measurer's own handle of the font (an ImFont for the toolkit)
};

struct TextShape {
  std::shared_ptr<const TextRun> run;
  Point at;  // top-left corner of the run
};
struct RuleShape {
  Point from;  // two opposite corners of a filled rectangle
  Point to;
};
struct PolylineShape {
  std::vector<Point> points;
  float stroke = 0.0f;
};
struct DotShape {
  Point centre;
  float radius = 0.0f;
};
struct RingShape {
  Point centre;
  float radius = 0.0f;
  float stroke = 0.0f;
};
using FormulaShape = std::variant<TextShape, RuleShape, PolylineShape, DotShape, RingShape>;

// A laid-out formula. The origin is the left end of the baseline; y grows downwards, ascent
// and descent are both positive.
struct LayoutBox {
  std::vector<FormulaShape> shapes;
  float width = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
  bool slanted = false;  // a single italic letter
};

// Moves `from`'s shapes into `into` at (dx, dy) and widens `into`'s ascent and descent; the
// width and the slant of `into` are left to the caller.
void append_box(LayoutBox& into, LayoutBox from, float dx, float dy);

// ---- Text measuring -----------------------------------------------------------------------

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Shapes `text` as one line in `family` ("math", "math-it", "math-bf" or "prose") at `size`
  // pixels; fills every field of the run.
  virtual TextRun shape(std::string_view text, std::string_view family, float size,
                        std::uint32_t colour) const = 0;
};

// One run with its box: vertical extent from two fixed glyph sets, never the font's metrics, so
// boxes of equal content always stack alike.
LayoutBox layout_text(const TextMeasurer& fonts, std::string_view text, std::string_view family, float size,
                      std::uint32_t colour);

// ---- Layout -------------------------------------------------------------------------------

struct LayoutContext {
  const TextMeasurer& fonts;
  std::uint32_t colour = 0;        // math runs
  std::uint32_t prose_colour = 0;  // t runs
};

struct LayoutSize {
  float size = 0.0f;  // one em at this level
  float base = 0.0f;  // the formula's top-level size: the floor of script sizes
  bool display_style = false;
};

// max(0.71 x size, 0.5 x base).
float script_size(const LayoutSize& s);
// The record scripts, limits and shrunken fraction parts are laid out with.
LayoutSize script_record(const LayoutSize& s);

// Lays out a validated tree; anything that is not a node gives the empty box.
LayoutBox layout_formula(const LayoutContext& ctx, const json::Value& node, const LayoutSize& size);

struct FormulaSize {
  float width = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
};

// Validates and lays out `node` at `size` in display style, without painting: its size, or why
// it cannot be shown.
[[nodiscard]] std::expected<FormulaSize, std::string> measure_formula(const TextMeasurer& fonts,
                                                                      const json::Value& node, float size);

}  // namespace typeset
