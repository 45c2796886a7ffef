// A compute request text through the real model: every reply is JSON with an outcome, no
// internal error, and the same reply as reading the text in full as a JSON document (the plain
// texts callers send are read without one).
#include "engine/base/json.hpp"
#include "engine/core/compute.hpp"
#include "engine/core/request.hpp"
#include "fuzz/fuzz_text.hpp"
#include "model/core/model.hpp"

// The model loads once, before the first timed input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)cmb::get_model();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::ModelPack& model = cmb::get_model();
  const std::string reply = engine::compute_request_text(model, fuzz::as_text(data, size));
  auto doc = json::parse_json_text(reply);
  if (!doc || !doc->is_object()) fuzz::broken("reply is no JSON object");
  const json::Value* outcome = doc->get("outcome");
  if (!outcome || !outcome->is_string()) fuzz::broken("reply without an outcome");
  if (outcome->as_string() == "INTERNAL_ERROR") fuzz::broken("internal error");
  std::string full;
  if (const auto document = json::parse_json_text(fuzz::as_text(data, size))) {
    const engine::ComputeRequest request = engine::read_compute_request(*document);
    full = engine::write_compute_reply(engine::compute_capability(model, request.key, request.inputs, request.target));
  } else {
    full = engine::unreadable_request_reply(document.error().display());
  }
  if (full != reply) fuzz::broken("the reply differs from the reply of the full reading");
  return 0;
}
