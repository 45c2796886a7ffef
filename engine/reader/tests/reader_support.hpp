// Shared helpers of the reader tests: tokens written out compactly, and the shipped pack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/reader/index.hpp"
#include "engine/reader/tokens.hpp"
#include "model/core/model.hpp"

namespace reader::testing {

// "W:text", "N:text", "G:text", "M:text" per token, space separated.
inline std::string kinds_and_texts(const Tokens& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    out += "WNGM"[static_cast<int>(t.kind)];
    out += ':';
    out += t.text;
  }
  return out;
}

inline std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// The shipped pack, registered as the reader's loaded pack.
inline const engine::ModelPack& shipped_pack() {
  set_pack_source(&cmb::get_model);
  return cmb::get_model();
}

inline SharedIndex shipped_index() { return shared_question_index(shipped_pack()); }

}  // namespace reader::testing
