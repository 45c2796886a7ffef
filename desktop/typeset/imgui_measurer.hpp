// Text measuring through Dear ImGui's fonts. Needs only a built font atlas, not a window, so
// it serves the views, the self-test and tests alike.
#pragma once

#include <functional>

#include "desktop/typeset/formula.hpp"

struct ImFont;

namespace typeset {

// The font of a family ("math", "math-it", "math-bf", "prose") nearest to a size; null falls
// back to the current context's font.
using FontLookup = std::function<ImFont*(std::string_view family, float size)>;

class ImGuiMeasurer final : public TextMeasurer {
 public:
  explicit ImGuiMeasurer(FontLookup lookup) : lookup_(std::move(lookup)) {}
  TextRun shape(std::string_view text, std::string_view family, float size, std::uint32_t colour) const override;

 private:
  FontLookup lookup_;
};

}  // namespace typeset
