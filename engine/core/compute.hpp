// The engine's one entry for computing a capability, and its JSON front for callers that speak
// request and reply texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// Runs the capability named by key: a procedure first, then a formula capability. Always
// returns an Answer; every refusal and every defect is one. Reentrant: it only reads the model.
Answer compute_capability(const ModelPack& model, std::string_view key, const RequestInputs& inputs,
                          const std::optional<std::string>& target);

// A request text {"key", "inputs", "target"} in, the compute reply JSON out; a text that is no
// JSON gives the UNRECOGNIZED_FORMAT reply.
std::string compute_request_text(const ModelPack& model, std::string_view request_json);

}  // namespace engine
