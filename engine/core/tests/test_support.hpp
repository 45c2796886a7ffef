// Shared helpers of the engine core tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/dimension.hpp"

namespace engine::testing {

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(OV_SOURCE_DIR) + "/engine/core/tests/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "kg m s A K mol cd rad" exponents written as eight texts, e.g. "0 1 -2 0 0 0 0 0" or
// "0 1/2 0 0 0 0 0 0".
inline Dimension dim_of(const std::string& spaced) {
  Dimension d;
  std::istringstream in(spaced);
  std::string part;
  for (std::size_t i = 0; i < kBaseCount && in >> part; ++i) d.exps[i] = *parse_exponent(part);
  return d;
}

inline std::string dim_text(const Dimension& d) {
  std::string out;
  for (std::size_t i = 0; i < kBaseCount; ++i) {
    if (i) out += ' ';
    out += exponent_text(d.exps[i]);
  }
  return out;
}

}  // namespace engine::testing
