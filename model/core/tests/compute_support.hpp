// Computing a capability of the model in a test: the inputs as JSON object text, as a request
// carries them ({"seq": "ACGT", "Na": "50 mmol/L", "n": 3}); bare numbers are SI values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/num_text.hpp"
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

// The value of the answer's output of this name, or nullptr.
inline const json::Value* output_value(const engine::Answer& answer, std::string_view name) {
  for (const engine::OutputRow& row : answer.values) {
    if (row.name == name) return &row.value;
  }
  return nullptr;
}

// The output's JSON text ("0.25", "\"AUG\"", "[1.0, 2.0]"), or "missing".
inline std::string output(const engine::Answer& answer, std::string_view name) {
  const json::Value* value = output_value(answer, name);
  return value != nullptr ? json::to_json(*value) : "missing";
}

// A value as Python prints it: an integer's digits ("24"), a float's shortest repr ("48.0",
// "2.98918500378e-09"), a list item by item ("[1.0, 0.1]"), a text quoted ("\"AUG\"").
inline std::string printed(const json::Value& value) {
  if (value.is_number()) {
    const std::string& digits = value.number_text();
    if (digits.find_first_of(".eE") == std::string::npos) return digits;
    return num::float_repr(value.as_double());
  }
  if (value.is_array()) {
    std::string out = "[";
    for (const json::Value& item : value.as_array()) {
      if (out.size() > 1) out += ", ";
      out += printed(item);
    }
    return out + "]";
  }
  return json::to_json(value);
}

// The output as printed(), or "missing".
inline std::string printed(const engine::Answer& answer, std::string_view name) {
  const json::Value* value = output_value(answer, name);
  return value != nullptr ? printed(*value) : "missing";
}

// The answer's output names in answer order.
inline std::vector<std::string> output_names(const engine::Answer& answer) {
  std::vector<std::string> names;
  for (const engine::OutputRow& row : answer.values) names.push_back(row.name);
  return names;
}

}  // namespace cmb::test
