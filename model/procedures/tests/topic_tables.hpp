// The table rows of the topic tests: a request with the outputs it must print, a request with the
// message it must be refused with, and the bodies' own refusals of values that the engine's input
// checks keep out, reached past the engine through the dispatcher.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "model/core/dispatch.hpp"
#include "model/core/tests/compute_support.hpp"
#include "model/core/tests/support.hpp"

namespace cmb::test {

// (output, text as printed()); "missing" for an output the answer must not carry.
using Outputs = std::vector<std::pair<std::string, std::string>>;

struct Solved {
  std::string key;
  std::string inputs;
  Outputs outputs;
};

// How much of the answer a Solved row states.
enum class Listed {
  every_output,  // all its outputs, in answer order
  some_outputs,  // only the outputs named, in any order
};

inline void expect_solved(const Solved& c, Listed listed = Listed::every_output) {
  SCOPED_TRACE(c.key + " " + c.inputs);
  const engine::Answer answer = compute(c.key, c.inputs);
  ASSERT_EQ(answer.outcome, "SOLVED") << answer.message;
  std::vector<std::string> present;
  for (const auto& [name, text] : c.outputs) {
    EXPECT_EQ(printed(answer, name), text) << name;
    if (text != "missing") present.push_back(name);
  }
  if (listed == Listed::every_output) {
    EXPECT_EQ(output_names(answer), present) << "outputs in answer order";
  }
}

inline void expect_solved(const std::vector<Solved>& cases, Listed listed = Listed::every_output) {
  for (const Solved& c : cases) expect_solved(c, listed);
}

// The message is the engine's whole message, or with a table of capability names the sentence
// that follows the name.
struct Refused {
  std::string key;
  std::string inputs;
  std::string message;
};

// Capability id -> the name its refusals start with.
using CapabilityNames = std::map<std::string, std::string, std::less<>>;

// The engine's refusal of a capability: "{name}: {sentence}."
inline std::string refusal_message(const CapabilityNames& names, std::string_view key, std::string_view sentence) {
  const auto it = names.find(key);
  if (it == names.end()) {
    ADD_FAILURE() << "no capability name for " << key;
    return "?";
  }
  return it->second + ": " + std::string(sentence) + ".";
}

namespace detail {

inline void expect_refused_with(const Refused& c, const std::string& message) {
  SCOPED_TRACE(c.key + " " + c.inputs);
  const engine::Answer answer = compute(c.key, c.inputs);
  EXPECT_EQ(answer.outcome, "INVALID_INPUT");
  EXPECT_EQ(answer.message, message);
  EXPECT_TRUE(answer.values.empty());
}

}  // namespace detail

inline void expect_refused(const Refused& c) { detail::expect_refused_with(c, c.message); }

inline void expect_refused(const std::vector<Refused>& cases) {
  for (const Refused& c : cases) expect_refused(c);
}

inline void expect_refused(const Refused& c, const CapabilityNames& names) {
  detail::expect_refused_with(c, refusal_message(names, c.key, c.message));
}

inline void expect_refused(const std::vector<Refused>& cases, const CapabilityNames& names) {
  for (const Refused& c : cases) expect_refused(c, names);
}

// The refusal sentence of the dispatcher's call, or "not refused".
inline std::string dispatch_refusal(std::string_view id, const engine::InputMap& inputs) {
  const engine::NativeResult result = model_dispatcher().dispatch(id, inputs);
  const auto* refused = std::get_if<engine::Refused>(&result);
  return refused != nullptr ? refused->message : "not refused";
}

// Coerced inputs as the engine would never pass them, and the body's sentence.
struct DispatchRefusal {
  std::string id;
  engine::InputMap inputs;
  std::string sentence;
};

inline void expect_dispatch_refused(const std::vector<DispatchRefusal>& cases) {
  for (const DispatchRefusal& c : cases) EXPECT_EQ(dispatch_refusal(c.id, c.inputs), c.sentence) << c.id;
}

// The body of a capability called as its row calls it, on arguments in row order.
inline py::PyResult run_body(std::string_view id, std::vector<py::PyValue> args) {
  const ProcRow* row = model_dispatcher().find(id);
  if (row == nullptr || row->body == nullptr) return py::other_error("no body");
  return row->body(std::span<py::PyValue>(args));
}

// Arguments as the engine would never pass them, and the body's sentence.
struct BodyRefusal {
  std::string id;
  std::vector<py::PyValue> args;
  std::string sentence;
};

inline void expect_body_refused(const BodyRefusal& c) {
  EXPECT_EQ(refusal(run_body(c.id, c.args)), c.sentence) << c.id;
}

}  // namespace cmb::test
