// The model's worked examples as figure requests, and a frozen clock so that the figures of a
// request are the same on every run whatever the machine's load.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/figures/budget.hpp"

namespace figures::test {

struct WorkedExample {
  std::string key;
  std::string request;  // {"key":...,"inputs":{...}}
};

inline std::vector<WorkedExample> worked_examples() {
  std::ifstream in(OV_BINARY_DIR "/model/data/model_examples.json");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<WorkedExample> out;
  const auto doc = json::parse_json_text(text.str());
  if (!doc || !doc->is_array()) return out;
  for (const json::Value& example : doc->as_array()) {
    const json::Value* key = example.get("key");
    const json::Value* inputs = example.get("inputs");
    if (key == nullptr || !key->is_string() || inputs == nullptr) continue;
    json::Object request;
    request.insert("key", *key);
    request.insert("inputs", *inputs);
    out.push_back({key->as_string(), json::to_json(json::Value(std::move(request)))});
  }
  return out;
}

inline const FigureServices& frozen_clock() {
  static const FigureServices services{[] { return std::chrono::steady_clock::time_point{}; }, {}};
  return services;
}

}  // namespace figures::test
