/*
 * Dispatches a capability by its key. compute_capability searches the model's procedures first,
 * then model.relations, and turns an unknown key into an invalid-input Answer that quotes the key.
 * compute_request_text tries its readers from cheapest to fullest: a ready reply for plain
 * procedure requests, then a plain request reader, then a full JSON parse. It writes the resulting
 * Answer as reply text.
 */
#include "engine/core/compute.hpp"

#include "engine/core/formula_path.hpp"
#include "engine/core/procedure.hpp"
#include "engine/core/request.hpp"
#include "engine/core/shown_text.hpp"

namespace engine {

Answer compute_capability(const ModelPack& model, std::string_view key, const RequestInputs& inputs,
                          const std::optional<std::string>& target) {
  // A procedure shadows a relation with the same key, because procedures are searched first.
  if (const ProcedureSpec* spec = find_procedure(model, key)) return run_procedure(model, *spec, inputs);
  if (const RelationSpec* relation = find_procedure(model.relations, key)) {
    return solve_relation_request(model, *relation, inputs, target);
  }
  return error_answer(status::kInvalidInput, "unknown capability " + quoted_text(key));
}

std::string compute_request_text(const ModelPack& model, std::string_view request_json) {
  if (std::optional<std::string> reply = compute_plain_procedure_request(model, request_json)) return std::move(*reply);
  std::optional<ComputeRequest> request = read_plain_compute_request(request_json);
  if (!request) {
    auto document = json::parse_json_text(request_json);
    // Only a text that is not JSON stops here. A JSON document of another shape goes on to
    // read_compute_request.
    if (!document) return unreadable_request_reply(document.error().display());
    request = read_compute_request(*document);
  }
  return write_compute_reply(compute_capability(model, request->key, request->inputs, request->target));
}

}  // namespace engine
