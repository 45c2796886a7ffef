// Turning one documented question of the pack (a form) into the record the index keeps: its
// trimmed tokens, the slots its checks confirm, and a fixed value for every other input.
#pragma once

#include <optional>

#include "engine/base/json.hpp"
#include "engine/core/pack.hpp"
#include "engine/reader/documented.hpp"

namespace reader {

// Nothing when the form is not accepted (no "q"; a solved form without key or inputs; a formula
// form whose unslotted input has no "si" number).
std::optional<DocumentedQuestion> index_documented_questions(const engine::ModelPack& pack, const json::Value& form);

}  // namespace reader
