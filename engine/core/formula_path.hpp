// The formula path of the compute entry: a formula capability solved for its target.
#pragma once

#include <optional>
#include <string>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// Solves relation for the request; always an Answer.
Answer solve_relation_request(const ModelPack& model, const RelationSpec& relation, const RequestInputs& inputs,
                              const std::optional<std::string>& target);

}  // namespace engine
