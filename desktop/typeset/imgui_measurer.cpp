#include "desktop/typeset/imgui_measurer.hpp"

#include <imgui.h>

#include <cfloat>

namespace typeset {

TextRun ImGuiMeasurer::shape(std::string_view text, std::string_view family, float size,
                             std::uint32_t colour) const {
  TextRun run;
  run.text = std::string(text);
  run.family = std::string(family);
  run.size = size;
  run.colour = colour;
  ImFont* font = lookup_ ? lookup_(family, size) : nullptr;
  if (!font && ImGui::GetCurrentContext()) font = ImGui::GetFont();
  if (!font || font->FontSize <= 0.0f) return run;
  run.font = font;
  // Glyphs are scaled from the baked size; every glyph of a line shares the font's baseline.
  run.baseline = font->Ascent * size / font->FontSize;
  const char* begin = run.text.data();
  run.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, begin + run.text.size()).x;
  return run;
}

}  // namespace typeset
