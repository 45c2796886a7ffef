// Files linked into the executable at build time (see ov_embed in cmake/ov.cmake).
#pragma once

#include <string_view>

// The lambda declares the start and end symbols through asm labels and returns the bytes between
// them, end minus start long, as a string_view.
#define OV_EMBEDDED(symbol)                                                              \
  ([]() -> std::string_view {                                                            \
    extern const char ov_embed_##symbol[] asm("ov_embed_" #symbol);                     \
    extern const char ov_embed_##symbol##_end[] asm("ov_embed_" #symbol "_end");        \
    return std::string_view(ov_embed_##symbol,                                           \
                            static_cast<std::size_t>(ov_embed_##symbol##_end - ov_embed_##symbol)); \
  }())
