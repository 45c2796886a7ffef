// What every figure's drawing shares: its size in SVG units and its inks. The desktop reads both:
// the size bounds the coordinates it lets through to the rasteriser, and the dark theme swaps each
// neutral ink for its lighter twin (the accents read on both backgrounds and stay).
#pragma once

#include <string_view>

namespace figures {

inline constexpr int kCanvasWidthUnits = 520;
inline constexpr int kCanvasHeightUnits = 340;
inline constexpr double kCanvasWidth = kCanvasWidthUnits;
inline constexpr double kCanvasHeight = kCanvasHeightUnits;

// Neutral inks: tick text, label text, frame and grid lines.
inline constexpr std::string_view kTickInk = "#85828f";
inline constexpr std::string_view kLabelInk = "#7f7c8a";
inline constexpr std::string_view kFrameInk = "#8a8794";
// Accents, in the order of the series they mark.
inline constexpr std::string_view kFirstAccent = "#e0306f";
inline constexpr std::string_view kSecondAccent = "#18a874";
inline constexpr std::string_view kThirdAccent = "#7a5cf0";

struct InkSwap {
  std::string_view light;
  std::string_view dark;
};
inline constexpr InkSwap kDarkInks[] = {{kTickInk, "#b4b1bf"}, {kLabelInk, "#b9b6c4"}, {kFrameInk, "#a19eac"}};

}  // namespace figures
