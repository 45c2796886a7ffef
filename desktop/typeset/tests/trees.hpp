// Formula trees written as JSON text in tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/json.hpp"

namespace typeset::testing {

inline json::Value parse_tree(std::string_view text) {
  auto v = json::parse_json_text(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

}  // namespace typeset::testing
