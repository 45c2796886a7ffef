// The compute fixture pack with a native entry written for the tests: "demo_native" doubles its
// concentration and lets its "mode" choice pick the model's behaviour; "demo_types" counts its
// inputs. The last input map the entry saw is kept per thread.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/compute.hpp"
#include "engine/core/pack.hpp"
#include "engine/core/tests/test_support.hpp"

namespace engine::testing {

inline thread_local InputMap last_native_inputs;

inline NativeResult fake_native(std::string_view id, const InputMap& inputs) {
  last_native_inputs = inputs;
  if (id == "demo_types") {
    return Solved{{{"count_of_inputs", json::Value::from_int(static_cast<std::int64_t>(inputs.size()))}}, 0.0};
  }
  if (id != "demo_native") return NoNativeAnswer{};
  auto c = inputs.find("c");
  if (c == inputs.end()) return NoNativeAnswer{};
  const double twice = 2 * std::get<double>(c->second);
  std::string mode = "solved";
  if (auto m = inputs.find("mode"); m != inputs.end()) mode = std::get<std::string>(m->second);
  double residual = 0.0;
  if (auto x = inputs.find("x"); x != inputs.end()) residual = std::get<double>(x->second);
  if (mode == "refused") return Refused{"c must be a positive number"};
  if (mode == "none") return NoNativeAnswer{};
  if (mode == "nonfinite") {
    return Solved{{{"doubled", json::Value::from_number_text("1e400")}, {"scaled", json::Value::from_double(twice)}}, 0.0};
  }
  if (mode == "nan") return Solved{{{"doubled", json::Value()}, {"scaled", json::Value()}}, 0.0};
  return Solved{{{"doubled", json::Value::from_double(twice)}, {"scaled", json::Value::from_double(twice)}}, residual};
}

inline const ModelPack& compute_fixture() {
  static const ModelPack pack = [] {
    auto loaded = load_pack(read_fixture("pack_compute.json"));
    EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error());
    ModelPack p = loaded ? std::move(*loaded) : ModelPack{};
    p.native = fake_native;
    return p;
  }();
  return pack;
}

}  // namespace engine::testing
