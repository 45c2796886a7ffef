// The formula path of the compute entry: a formula capability solved for its target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// Solves relation for the request; always an Answer.
Answer solve_relation_request(const ModelPack& model, const RelationSpec& relation, const RequestInputs& inputs,
                              const std::optional<std::string>& target);

// The symbol a request name stands for: its exact name; else "kind/role"; else a kind, a label
// of the pack or a description, each only when it picks exactly one symbol.
const RelationSymbol* resolve_relation_symbol(const RelationSpec& relation, const ModelPack& model,
                                              std::string_view name);

}  // namespace engine
