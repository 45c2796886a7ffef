// The edge inputs the figure tests drive: every worked example with each of its number inputs
// set to 1e-300, 1e300, 0 and -1 in turn (its unit kept), and each letter input grown to 400
// letters, with a budget of 60.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/figures/tests/worked_examples_support.hpp"
#include "engine/figures/text_rules.hpp"

namespace figures::test {

inline bool letters_only(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// The request with one input's value replaced.
inline std::string with_input(const json::Value& request, std::string_view name, json::Value value) {
  json::Value copy = request;
  json::Object& inputs = copy.as_object().find("inputs")->as_object();
  inputs.insert(std::string(name), std::move(value));
  json::Object& object = copy.as_object();
  object.insert("budget", json::Value::from_int(60));
  return json::to_json(copy);
}

// The variants of one input value at its edges.
inline std::vector<json::Value> edge_values(const json::Value& value) {
  std::vector<json::Value> out;
  const char* numbers[] = {"1e-300", "1e300", "0", "-1"};
  if (value.is_number()) {
    for (const char* n : numbers) out.push_back(json::Value::from_number_text(n));
  } else if (value.is_string()) {
    const std::string& text = value.as_string();
    if (letters_only(text)) {
      std::string grown;
      while (grown.size() < 400) grown += text;
      grown.resize(400);
      out.emplace_back(grown);
    } else if (const auto number = leading_number(text)) {
      for (const char* n : numbers) out.emplace_back(std::string(n) + (number->second.empty() ? "" : " " + number->second));
    }
  }
  return out;
}

struct EdgeRequest {
  std::string label;  // "key/input/variant"
  std::string request;
};

// Every edge request of every worked example, in a fixed order.
inline std::vector<EdgeRequest> edge_requests() {
  std::vector<EdgeRequest> out;
  for (const auto& example : worked_examples()) {
    const auto request = json::parse_json_text(example.request);
    if (!request) continue;
    for (const auto& [name, value] : request->get("inputs")->as_object().members()) {
      std::size_t k = 0;
      for (json::Value edge : edge_values(value)) {
        out.push_back({example.key + "/" + name + "/" + std::to_string(k++), with_input(*request, name, std::move(edge))});
      }
    }
  }
  return out;
}

}  // namespace figures::test
