// The model's display data: what the desktop shows of each capability beyond what the engine
// answers (title, purpose, equation runs and formula trees, conditions, output meanings, the
// worked example and the explanation templates). Parsed once from the embedded document and
// shared read-only by every thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/json.hpp"

namespace desktop {

// One styled run of the plain-text equation: 0 plain, 1 raised, 2 lowered.
struct EqRun {
  std::string text;
  std::uint8_t style = 0;
};

struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;  // empty for a plain number
};

struct Explain {
  std::optional<std::string> standard;
  std::optional<std::string> short_text;
};

struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::optional<json::Value> math;
  std::vector<json::Value> conditions;
  std::vector<std::optional<json::Value>> cond_math;
  std::vector<Output> outputs;
  std::string question;
  std::optional<std::string> target;
  std::unordered_map<std::string, std::pair<std::string, std::string>> example;  // symbol -> (value, unit)
};

struct ModelData {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;
  std::unordered_map<std::string, Explain> explain;
};

// Reads a display document; the failure says why (the callers below drop it).
[[nodiscard]] std::expected<ModelData, std::string> parse_model(std::string_view text);

// The shipped model's display data, parsed on first use; empty when the document does not read.
const ModelData& model_data();

// The capability's record, or null for another model id (which builds nothing) or an unknown key.
const CapData* find_cap_data(std::string_view model_id, std::string_view key);

// The capability's explanation templates, or null.
const Explain* find_explain(std::string_view key);

}  // namespace desktop
