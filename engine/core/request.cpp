#include "engine/core/request.hpp"

#include <cmath>
#include <cstring>

#include "engine/base/num_text.hpp"

namespace engine {

ComputeRequest read_compute_request(const json::Value& request) {
  ComputeRequest out;
  if (const json::Value* key = request.get("key"); key && key->is_string()) out.key = key->as_string();
  if (const json::Value* target = request.get("target"); target && target->is_string()) {
    out.target = target->as_string();
  }
  const json::Value* inputs = request.get("inputs");
  if (!inputs) return out;
  if (inputs->is_object()) {
    for (const json::Member& m : inputs->as_object().members()) out.inputs.emplace_back(m.first, json_to_input(m.second));
  } else if (inputs->is_array()) {
    for (const json::Value& element : inputs->as_array()) {
      std::string name;
      json::Value value;
      if (element.is_array()) {
        const json::Array& items = element.as_array();
        if (!items.empty() && items[0].is_string()) name = items[0].as_string();
        if (items.size() >= 2) value = items[1];
      }
      out.inputs.emplace_back(std::move(name), json_to_input(value));
    }
  }
  return out;
}

namespace {

void append_number_or_null(std::string& out, double x) {
  if (std::isfinite(x)) {
    num::append_json_number(out, x);
  } else {
    out += "null";
  }
}

// The primary value is mostly one of the rows, already written as text: reuse the text.
void append_primary_value(std::string& out, const Answer& a) {
  const double x = *a.value;
  for (const OutputRow& row : a.values) {
    if (!row.value.is_number()) continue;
    const std::optional<double> written = row.value.written_double();
    if (written && *written == x && std::signbit(*written) == std::signbit(x)) {
      out += row.value.number_text();
      return;
    }
  }
  append_number_or_null(out, x);
}

// The reply's keys are plain ASCII names: written as they are, with no escaping pass.
void append_key(std::string& out, std::string_view key) {
  const std::size_t at = out.size();
  out.append(key.size() + 4, ':');  // ,"key":
  char* p = out.data() + at;
  p[0] = ',';
  p[1] = '"';
  std::memcpy(p + 2, key.data(), key.size());
  p[key.size() + 2] = '"';
}

void append_text_member(std::string& out, std::string_view key, std::string_view text) {
  append_key(out, key);
  json::write_json_string(out, text);
}

}  // namespace

void append_compute_reply(std::string& out, const Answer& a) {
  out += "{\"outcome\":";
  json::write_json_string(out, a.outcome);
  append_text_member(out, "message", a.message);
  append_key(out, "value");
  if (a.value) {
    append_primary_value(out, a);
  } else {
    out += "null";
  }
  append_key(out, "unit");
  if (a.unit) {
    json::write_json_string(out, *a.unit);
  } else {
    out += "null";
  }
  if (a.solved_for) append_text_member(out, "solved_for", *a.solved_for);
  if (!a.si.empty()) {
    append_key(out, "si");
    out += '[';
    for (std::size_t i = 0; i < a.si.size(); ++i) {
      if (i) out += ',';
      out += '[';
      json::write_json_string(out, a.si[i].first);
      out += ',';
      append_number_or_null(out, a.si[i].second);
      out += ']';
    }
    out += ']';
  }
  if (!a.values.empty()) {
    append_key(out, "values");
    out += '[';
    for (std::size_t i = 0; i < a.values.size(); ++i) {
      if (i) out += ',';
      out += '[';
      json::write_json_string(out, a.values[i].name);
      out += ',';
      json::write_json(out, a.values[i].value);
      out += ',';
      json::write_json_string(out, a.values[i].unit);
      out += ']';
    }
    out += ']';
  }
  if (a.target) append_text_member(out, "target", *a.target);
  if (!a.phrase.empty()) append_text_member(out, "phrase", a.phrase);
  if (!a.assumptions.empty()) {
    append_key(out, "assumptions");
    out += '[';
    for (std::size_t i = 0; i < a.assumptions.size(); ++i) {
      if (i) out += ',';
      json::write_json_string(out, a.assumptions[i]);
    }
    out += ']';
  }
  if (!a.name.empty()) append_text_member(out, "name", a.name);
  if (!a.equation.empty()) append_text_member(out, "equation", a.equation);
  out += '}';
}

std::string write_compute_reply(const Answer& answer) {
  std::string out;
  out.reserve(1024);  // a typical reply, written without growing
  append_compute_reply(out, answer);
  return out;
}

std::string unreadable_request_reply(std::string_view parse_error) {
  std::string out = "{\"outcome\":";
  json::write_json_string(out, status::kUnrecognizedFormat);
  out += ",\"message\":";
  json::write_json_string(out, "not a JSON request: " + std::string(parse_error));
  out += '}';
  return out;
}

}  // namespace engine
