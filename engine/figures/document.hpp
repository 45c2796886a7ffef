// A figure kind's draft and the finished figure: one self-contained SVG document with the
// style sheet, accessible title and description, and ids unique within an answer's figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figures {

// What a kind returns. The body may hold "CLIPID" wherever a clip-path id is needed.
struct FigureDraft {
  std::string title;    // plain text
  std::string body;     // SVG elements, no wrapper
  std::string caption;  // plain text
};

struct Figure {
  std::string slug;     // "{answer slug}-live-{n}"
  std::string title;    // unescaped
  std::string svg;      // the whole document
  std::string caption;  // unescaped, with the inputs suffix
};

inline constexpr std::size_t kMaxFigures = 4;

// The one style sheet every document carries (30 rules, no blanks).
std::string_view style_sheet();

// Wraps the draft and appends it, unless it is absent or four figures are already kept.
void push_figure(std::string_view caption_suffix, std::string_view slug, std::vector<Figure>& figures,
                 std::optional<FigureDraft> draft);

}  // namespace figures
