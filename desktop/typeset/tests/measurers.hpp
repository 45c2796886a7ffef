// Measurers for headless tests: a fake with simple metrics for geometry, and the DejaVu faces
// from their font files for the real thing.
#pragma once

#include <imgui.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/typeset/formula.hpp"
#include "desktop/typeset/imgui_measurer.hpp"
#include "engine/base/unicode.hpp"

namespace typeset::testing {

// Every character advances half the size; the baseline lies 0.8 of the size down.
class FakeMeasurer final : public TextMeasurer {
 public:
  TextRun shape(std::string_view text, std::string_view family, float size, std::uint32_t colour) const override {
    ++calls;
    TextRun run;
    run.text = std::string(text);
    run.family = std::string(family);
    run.size = size;
    run.colour = colour;
    run.width = 0.5f * size * static_cast<float>(uni::code_point_count(text));
    run.baseline = 0.8f * size;
    return run;
  }
  mutable int calls = 0;
};

inline float advance(std::string_view text, float size) {
  return 0.5f * size * static_cast<float>(uni::code_point_count(text));
}

// The DejaVu faces loaded from the system's font files into an atlas of their own (no GUI
// context): "math" Serif, "math-it" Serif Italic, "math-bf" Serif Bold, "prose" Sans, each
// falling back to Serif and Sans, baked at the two formula sizes.
class DejaVuFonts {
 public:
  static bool installed() { return std::filesystem::exists(std::string(kDir) + "DejaVuSerif-Italic.ttf"); }

  DejaVuFonts() {
    static const ImWchar kRanges[] = {0x0020, 0x017F, 0x0391, 0x03D6, 0x2010, 0x2044, 0x2070, 0x209C, 0x2102,
                                      0x2135, 0x2190, 0x21D5, 0x2200, 0x22C5, 0x2300, 0x2312, 0x27E8, 0x27E9, 0};
    const std::map<std::string, std::vector<std::string>> families = {
        {"math", {"DejaVuSerif.ttf", "DejaVuSans.ttf"}},
        {"math-it", {"DejaVuSerif-Italic.ttf", "DejaVuSerif.ttf", "DejaVuSans.ttf"}},
        {"math-bf", {"DejaVuSerif-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSans.ttf"}},
        {"prose", {"DejaVuSans.ttf"}},
    };
    for (const auto& [family, files] : families) {
      for (float size : {15.5f, 21.0f}) {
        ImFont* first = nullptr;
        for (const std::string& file : files) {
          ImFontConfig cfg;
          cfg.MergeMode = first != nullptr;
          ImFont* f = atlas_.AddFontFromFileTTF((std::string(kDir) + file).c_str(), size, &cfg,
                                                kRanges);
          if (!f) {
            ok_ = false;
            return;
          }
          if (!first) first = f;
        }
        fonts_[family].emplace_back(size, first);
      }
    }
    ok_ = atlas_.Build();
  }
  bool ok() const { return ok_; }
  ImFont* font(std::string_view family, float size) const {
    auto it = fonts_.find(std::string(family));
    if (it == fonts_.end()) return nullptr;
    return size > 18.0f ? it->second[1].second : it->second[0].second;
  }
  ImGuiMeasurer measurer() const {
    return ImGuiMeasurer([this](std::string_view family, float size) { return font(family, size); });
  }

 private:
  static constexpr const char* kDir = "/usr/share/fonts/truetype/dejavu/";
  ImFontAtlas atlas_;
  std::map<std::string, std::vector<std::pair<float, ImFont*>>> fonts_;
  bool ok_ = true;
};

}  // namespace typeset::testing
