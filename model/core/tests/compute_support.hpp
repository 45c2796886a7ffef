// Computing a capability of the model in a test: the inputs as JSON object text, as a request
// carries them ({"seq": "ACGT", "Na": "50 mmol/L", "n": 3}); bare numbers are SI values.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/core/compute.hpp"
#include "model/core/model.hpp"

namespace cmb::test {

inline engine::Answer compute(std::string_view key, std::string_view inputs_json) {
  engine::RequestInputs inputs;
  auto doc = json::parse_json_text(inputs_json);
  if (doc && doc->is_object()) {
    for (const auto& [name, value] : doc->as_object().members()) {
      inputs.emplace_back(name, engine::json_to_input(value));
    }
  }
  return engine::compute_capability(get_model(), key, inputs, std::nullopt);
}

// The output's JSON text ("0.25", "\"AUG\"", "[1.0, 2.0]"), or "missing".
inline std::string output(const engine::Answer& answer, std::string_view name) {
  for (const engine::OutputRow& row : answer.values) {
    if (row.name == name) return json::to_json(row.value);
  }
  return "missing";
}

}  // namespace cmb::test
