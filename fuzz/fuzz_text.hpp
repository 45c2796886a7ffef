// Shared by the fuzz targets: the input as text, and a stop that the fuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/base/unicode.hpp"

namespace fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Runtime texts are valid UTF-8 by construction; inputs that are not cannot reach them.
inline bool usable_text(std::string_view text) { return uni::is_valid_utf8(text); }

// Two texts from one input, split at the first 0xFF byte (a byte no UTF-8 text holds).
inline std::pair<std::string_view, std::string_view> split_two(std::string_view text) {
  const std::size_t cut = text.find('\xFF');
  if (cut == std::string_view::npos) return {text, {}};
  return {text.substr(0, cut), text.substr(cut + 1)};
}

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
