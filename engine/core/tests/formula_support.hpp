// The formula fixture pack and short spellings of formula requests and their answers.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/num_text.hpp"
#include "engine/core/compute.hpp"
#include "engine/core/pack.hpp"
#include "engine/core/tests/test_support.hpp"

namespace engine::testing {

inline const ModelPack& formula_fixture() {
  static const ModelPack pack = [] {
    auto loaded = load_pack(read_fixture("pack_formulas.json"));
    EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error());
    return loaded ? std::move(*loaded) : ModelPack{};
  }();
  return pack;
}

inline const RelationSpec& fixture_relation(std::string_view key) {
  const RelationSpec* r = find_procedure(formula_fixture().relations, key);
  EXPECT_NE(r, nullptr) << key;
  static const RelationSpec none;
  return r ? *r : none;
}

inline Answer formula(std::string_view key, const RequestInputs& inputs, std::optional<std::string> target = {}) {
  return compute_capability(formula_fixture(), key, inputs, target);
}

// "OUTCOME value message" with the value by its float repr, or "OUTCOME message".
inline std::string answer_line(const Answer& a) {
  std::string out = a.outcome;
  if (a.value) out += " " + num::float_repr(*a.value);
  if (!a.message.empty()) out += " " + a.message;
  return out;
}

}  // namespace engine::testing
