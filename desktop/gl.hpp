// The few OpenGL names the window uses outside Dear ImGui's renderer, reached through the window
// layer's loader: the program does not link libGL, so there is no GL header to take them from.
#pragma once

#include <SDL.h>

namespace desktop::gl {

inline constexpr unsigned kColorBufferBit = 0x00004000;
inline constexpr unsigned kTexture2d = 0x0DE1;
inline constexpr unsigned kTextureMinFilter = 0x2801;
inline constexpr unsigned kTextureMagFilter = 0x2800;
inline constexpr unsigned kTextureWrapS = 0x2802;
inline constexpr unsigned kTextureWrapT = 0x2803;
inline constexpr int kLinear = 0x2601;
inline constexpr int kClampToEdge = 0x812F;
inline constexpr unsigned kRgba = 0x1908;
inline constexpr unsigned kUnsignedByte = 0x1401;
inline constexpr unsigned kUnpackAlignment = 0x0CF5;
inline constexpr unsigned kPackAlignment = 0x0D05;

// The named entry point of the current context, or null where the driver lacks it.
template <typename Fn>
Fn function(const char* name) {
  return reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
}

}  // namespace desktop::gl
