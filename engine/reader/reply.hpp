// The reader's reply: a JSON object whose keys keep the order they were set in, built from a
// refusal or from one capability reading (a complete one carries the computed answer).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/core/pack.hpp"
#include "engine/reader/index.hpp"
#include "engine/reader/reading.hpp"

namespace reader {

using ReaderReply = json::Value;

ReaderReply make_reply(std::string_view outcome, std::string_view message);
// The name and kind of a key: formula capabilities first, then procedures; an empty name and
// Unknown when the pack has neither.
struct CapabilityNameKind {
  std::string name;
  CapabilityKind kind = CapabilityKind::Unknown;
};
CapabilityNameKind capability_name_kind(const engine::ModelPack& pack, std::string_view key);
json::Value alternatives_json(const engine::ModelPack& pack, const std::vector<std::string>& keys);
ReaderReply reply_from_reading(const engine::ModelPack& pack, const Reading& reading, std::string_view source,
                               json::Value alternatives);
json::Value answer_json(const engine::Answer& answer);

// Sets a key in its place, or appends it.
void set_reply_key(ReaderReply& reply, std::string key, json::Value value);
// Removes a key; the last key takes its place.
void remove_reply_key(ReaderReply& reply, std::string_view key);

}  // namespace reader
