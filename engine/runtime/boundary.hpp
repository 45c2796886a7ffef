// Runtime values at the engine boundary: a coerced request input becomes the value a procedure
// receives; a result value becomes JSON. Both always succeed.
#pragma once

#include <span>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/typed_input.hpp"
#include "engine/runtime/value.hpp"

namespace py {

PyValue input_to_value(const engine::TypedInput& input);
json::Value value_to_json(const PyValue& v);
std::vector<json::Value> values_to_json(std::span<const PyValue> values);

}  // namespace py
