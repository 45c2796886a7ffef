// Boxes, text runs and the node readers every construct shares.
#include <cmath>

#include "desktop/typeset/constructs.hpp"
#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"

namespace typeset {
namespace {

// Characters that reach the cap height or go below the baseline; together with capitals and
// digits they decide a run's extent.
constexpr std::string_view kTallGlyphs = "bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::string_view kDescendingGlyphs = "gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";

// Decodes the set from the start on each call, so the cost grows with the set's length.
bool contains_code_point(std::string_view set, char32_t c) {
  std::size_t pos = 0;
  while (pos < set.size())
    if (uni::next_code_point(set, pos) == c) return true;
  return false;
}

// One overload per shape alternative moves every point by (dx, dy). A new shape type needs an
// overload here or `std::visit` will not compile.
struct Shift {
  float dx, dy;
  void operator()(TextShape& s) const { move(s.at); }
  void operator()(RuleShape& s) const {
    move(s.from);
    move(s.to);
  }
  void operator()(PolylineShape& s) const {
    for (Point& p : s.points) move(p);
  }
  void operator()(DotShape& s) const { move(s.centre); }
  void operator()(RingShape& s) const { move(s.centre); }
  void move(Point& p) const {
    p.x += dx;
    p.y += dy;
  }
};

// The larger of the two unless the candidate is not a number.
float widen(float current, float candidate) { return std::isnan(candidate) ? current : std::max(current, candidate); }

}  // namespace

// The child's shapes are moved in, offset, and the parent's extents widen to cover it. Positive dy
// moves it down, so with `into.ascent` 10, `from.ascent` 8 and dy -5 the ascent becomes 13. Width
// is left to the caller.
void append_box(LayoutBox& into, LayoutBox from, float dx, float dy) {
  const Shift shift{dx, dy};
  into.shapes.reserve(into.shapes.size() + from.shapes.size());
  for (FormulaShape& s : from.shapes) {
    std::visit(shift, s);
    into.shapes.push_back(std::move(s));
  }
  into.ascent = widen(into.ascent, from.ascent - dy);
  into.descent = widen(into.descent, from.descent + dy);
}

LayoutBox layout_text(const TextMeasurer& fonts, std::string_view text, std::string_view family, float size,
                      std::uint32_t colour) {
  // Shared, so copies of the box point at one shaped run.
  auto run = std::make_shared<TextRun>(fonts.shape(text, family, size, colour));
  // An empty run has no measured baseline, so 0.93 of the size is used.
  const float baseline = text.empty() ? 0.93f * size : run->baseline;
  LayoutBox box;
  box.width = run->width;
  // The run is placed at y = -baseline so that its baseline lies on y = 0.
  box.shapes.push_back(TextShape{std::move(run), {0.0f, -baseline}});
  bool tall = false;
  bool descending = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    tall = tall || uni::is_uppercase(c) || ascii::is_digit(c) || contains_code_point(kTallGlyphs, c);
    descending = descending || contains_code_point(kDescendingGlyphs, c);
  }
  // Extents come from character classes, not glyph metrics. "x" gets 0.54/0.02 of the size, "g"
  // 0.54/0.22 and "A" 0.74/0.02, so "Ag" at 20 has ascent 14.8 and descent 4.4.
  box.ascent = (tall ? 0.74f : 0.54f) * size;
  box.descent = (descending ? 0.22f : 0.02f) * size;
  return box;
}

// Scripts shrink to 0.71 but never below half the base size. At base 20: 20 → 14.2 → 10.08 → 10,
// then it stays at 10.
float script_size(const LayoutSize& s) { return std::fmax(0.71f * s.size, 0.5f * s.base); }

LayoutSize script_record(const LayoutSize& s) { return {script_size(s), s.base, false}; }

// A node is an array whose first element is a text.
const std::string* node_tag(const json::Value& value) {
  if (!value.is_array() || value.as_array().empty() || !value.as_array()[0].is_string()) return nullptr;
  return &value.as_array()[0].as_string();
}

const json::Value* node_arg(const json::Value& node, std::size_t i) {
  if (!node.is_array() || i >= node.as_array().size()) return nullptr;
  return &node.as_array()[i];
}

std::string_view text_arg(const json::Value& node, std::size_t i) {
  const json::Value* v = node_arg(node, i);
  return v && v->is_string() ? std::string_view(v->as_string()) : std::string_view();
}

const json::Value* optional_arg(const json::Value& node, std::size_t i) {
  const json::Value* v = node_arg(node, i);
  return v && !v->is_null() ? v : nullptr;
}

bool is_text_tag(std::string_view tag) {
  return tag.size() == 1 && std::string_view("iknoprt").find(tag[0]) != std::string_view::npos;
}

// True only when decoding one code point consumes the whole text.
bool is_one_of(std::string_view text, std::string_view choices) {
  std::size_t pos = 0;
  if (text.empty()) return false;
  const char32_t c = uni::next_code_point(text, pos);
  return pos == text.size() && contains_code_point(choices, c);
}

}  // namespace typeset
