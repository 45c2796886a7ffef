// The engine's JSON front: reading a compute request and writing the compute reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// A compute request as read from {"key", "inputs", "target"}.
struct ComputeRequest {
  std::string key;                    // "" when "key" is not a string
  RequestInputs inputs;               // from an object (member order) or an array of [name, value]
  std::optional<std::string> target;  // only when "target" is a string
};

// Never fails: missing or mistyped members give the empty defaults. "inputs" as an object
// gives one pair per member; as an array, one pair per element: the name is the element's
// first item when the element is an array starting with a string (else ""), the value the
// second item (null when there is none).
ComputeRequest read_compute_request(const json::Value& request);
// The same request read straight from its text, for the plain texts callers send: an object
// of "key", "inputs" (an object) and "target", no escapes in names. None for any other text,
// which the caller then parses in full; where it gives one, it equals read_compute_request of
// the parsed text.
std::optional<ComputeRequest> read_plain_compute_request(std::string_view text);
// The compute reply to such a plain text whose key, given before the inputs, names a procedure:
// each input read straight into the procedure's inputs. None for any other text and wherever an
// input is refused (but for a list longer than its input allows, refused without keeping its
// entries), which the caller then reads in full; where it gives one, it is the reply to
// read_compute_request of the parsed text.
std::optional<std::string> compute_plain_procedure_request(const ModelPack& model, std::string_view text);

// The compact reply object: "outcome", "message", "value" (number or null), "unit" (text or
// null), then "solved_for" and "target" when present and "si", "values", "phrase",
// "assumptions", "name", "equation" when not empty, in the reply's member order. Numbers of
// "value" and "si" in JSON's shortest spelling ("2.0", "1e-7"), null when not finite; values
// inside "values" keep their exact number texts.
std::string write_compute_reply(const Answer& answer);
void append_compute_reply(std::string& out, const Answer& answer);

// {"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: {}"} for a request text that
// does not parse.
std::string unreadable_request_reply(std::string_view parse_error);

}  // namespace engine
