// Fences: delimiters around a body, plain runs for short bodies and stretched strokes for tall
// ones; the stretched delimiters serve matrices as well.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/typeset/constructs.hpp"

namespace typeset {
namespace {

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends.
float smoothstep(float z) { return z * z * (3.0f - 2.0f * z); }

// A curly brace: straight arms easing into the tips and into the middle point.
std::vector<Point> brace_points(float t, float u, float W, bool mirror) {
  std::vector<Point> points;
  points.reserve(49);
  const float middle = (u + t) / 2.0f;
  for (int i = 0; i <= 48; ++i) {
    const float y = t + (static_cast<float>(i) / 48.0f) * (u - t);
    // `r` is 0 at the middle and 1 at the tips. The arms stay at 0.45·W, ease out to 0.82·W for r
    // above 0.82, and ease in to 0.08·W for r below 0.18; `mirror` flips this for the closing
    // brace.
    const float r = std::min(std::abs(y - middle) / ((u - t) / 2.0f), 1.0f);
    float x = 0.45f * W;
    if (r > 0.82f) x = W * (0.45f + 0.37f * smoothstep((r - 0.82f) / 0.18f));
    if (r < 0.18f) x = W * (0.45f - 0.37f * smoothstep((0.18f - r) / 0.18f));
    points.push_back({mirror ? W - x : x, y});
  }
  return points;
}

}  // namespace

// The bulge follows a half sine that reaches 0.45·width at the middle point, index 8. An opening
// curve runs from 0.7·width at both ends in to 0.25·width, and a mirrored one from 0.3·width out
// to 0.75·width.
std::vector<Point> curve_points(float top, float bottom, float width, bool mirror) {
  std::vector<Point> points;
  points.reserve(17);
  for (int i = 0; i <= 16; ++i) {
    const float bulge = 0.45f * width * std::sin(std::numbers::pi_v<float> * static_cast<float>(i) / 16.0f);
    const float x = mirror ? 0.3f * width + bulge : 0.7f * width - bulge;
    points.push_back({x, top + (static_cast<float>(i) / 16.0f) * (bottom - top)});
  }
  return points;
}

LayoutBox tall_delimiter(const TextMeasurer& fonts, std::uint32_t colour, std::string_view text, float ascent,
                         float descent, float size) {
  // The delimiter is 0.45 of the size wide, and its stroke is at least 1.3 pixels.
  const float W = 0.45f * size;
  const float s = std::max(0.075f * size, 1.3f);
  const float t = -ascent;
  const float u = descent;
  // Vertical midpoint between top `t` and bottom `u`, where the angle brackets turn.
  const float mid = (descent - ascent) / 2.0f;
  std::vector<std::vector<Point>> lines;
  // Texts not listed below fall back to a plain run at normal size, unstretched.
  if (text == "(") lines = {curve_points(t, u, W, false)};
  else if (text == ")") lines = {curve_points(t, u, W, true)};
  else if (text == "[") lines = {{{0.8f * W, t}, {0.35f * W, t}, {0.35f * W, u}, {0.8f * W, u}}};
  else if (text == "]") lines = {{{0.2f * W, t}, {0.65f * W, t}, {0.65f * W, u}, {0.2f * W, u}}};
  else if (text == "⌈") lines = {{{0.8f * W, t}, {0.35f * W, t}, {0.35f * W, u}}};
  else if (text == "⌊") lines = {{{0.35f * W, t}, {0.35f * W, u}, {0.8f * W, u}}};
  else if (text == "⌉") lines = {{{0.2f * W, t}, {0.65f * W, t}, {0.65f * W, u}}};
  else if (text == "⌋") lines = {{{0.65f * W, t}, {0.65f * W, u}, {0.2f * W, u}}};
  else if (text == "{") lines = {brace_points(t, u, W, false)};
  else if (text == "}") lines = {brace_points(t, u, W, true)};
  else if (text == "|") lines = {{{0.5f * W, t}, {0.5f * W, u}}};
  else if (text == "‖") lines = {{{0.35f * W, t}, {0.35f * W, u}}, {{0.65f * W, t}, {0.65f * W, u}}};
  else if (text == "⟨") lines = {{{0.8f * W, t}, {0.25f * W, mid}, {0.8f * W, u}}};
  else if (text == "⟩") lines = {{{0.2f * W, t}, {0.75f * W, mid}, {0.2f * W, u}}};
  else return layout_text(fonts, text, "math", size, colour);
  LayoutBox box;
  for (std::vector<Point>& line : lines) box.shapes.push_back(PolylineShape{std::move(line), s});
  box.width = W;
  // The stretched box takes exactly the requested extents.
  box.ascent = ascent;
  box.descent = descent;
  return box;
}

LayoutBox layout_fence(const TextMeasurer& fonts, std::uint32_t colour, std::string_view opening,
                       std::string_view closing, LayoutBox body, float size) {
  const float S = size;
  // The fence is never shorter than a tall glyph's extents, even around a small body.
  const float a = std::max(0.74f * S, body.ascent);
  const float b = std::max(0.22f * S, body.descent);
  // The body is tall when its total height exceeds 1.15·S, which is 23 at S = 20, so a 30-pixel
  // fraction gets stretched delimiters.
  const bool tall = body.ascent + body.descent > 1.15f * S;
  auto delimiter = [&](std::string_view text) {
    // An empty side still leaves a 0.05·S blank.
    if (text.empty()) {
      LayoutBox blank;
      blank.width = 0.05f * S;
      return blank;
    }
    // Stretched delimiters extend 0.08·S beyond the fence extents, above and below.
    if (tall) return tall_delimiter(fonts, colour, text, a + 0.08f * S, b + 0.08f * S, S);
    return layout_text(fonts, text, "math", S, colour);
  };
  const float gap = (tall ? 0.10f : 0.04f) * S;
  LayoutBox box;
  float x = 0.0f;
  // Each part is placed at the running x, which then advances by its width; the gaps are added
  // between the calls.
  auto place = [&](LayoutBox part) {
    const float w = part.width;
    append_box(box, std::move(part), x, 0.0f);
    x += w;
  };
  place(delimiter(opening));
  x += gap;
  place(std::move(body));
  x += gap;
  place(delimiter(closing));
  box.width = x;
  // A fence is never treated as slanted, so an accent over it stays centred.
  box.slanted = false;
  return box;
}

}  // namespace typeset
