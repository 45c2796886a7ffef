#include "engine/core/formula_path.hpp"

namespace engine {

// The formula solver is not part of this build yet: a formula capability is answered as a
// key the engine cannot compute.
Answer solve_relation_request(const ModelPack&, const RelationSpec& relation, const RequestInputs&,
                              const std::optional<std::string>&) {
  return error_answer(status::kInvalidInput, "unknown capability '" + relation.key + "'");
}

}  // namespace engine
