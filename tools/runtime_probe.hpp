// The runtime probe's call table. runtime_probe.cpp reads one JSON line per case, builds the
// operands and hands the "call" object to the handler registered for its "kind" (or, for
// "kind":"builtin", for its "name"). Other probe_*.cpp files in this folder add their own kinds
// with a static registration:
//
//   static const bool registered = probe::register_call("math", [](probe::Call& c) { ... });
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/runtime/value.hpp"

namespace probe {

using Operands = std::map<std::string, py::PyValue, std::less<>>;
// A case the probe cannot read: the text of its "probe_error".
using ProbeError = std::string;
using Outcome = std::expected<py::PyResult, ProbeError>;

struct Call {
  const json::Value& spec;  // the "call" object
  Operands& operands;

  // The operand named by spec["args"][i].
  std::expected<py::PyValue, ProbeError> arg(std::size_t i) const;
  std::size_t arg_count() const;
  // Every operand named by spec["args"], in order.
  std::expected<std::vector<py::PyValue>, ProbeError> all_args() const;
  // An optional integer member (absent or null gives nothing).
  std::expected<std::optional<std::int64_t>, ProbeError> int_member(std::string_view key) const;
  std::string text_member(std::string_view key) const;  // "" when absent
  // Stores a value back into the operand named by spec["args"][i] (for in-place operators).
  void store(std::size_t i, py::PyValue v);
};

using Handler = std::function<Outcome(Call&)>;

// Builds an operand from the value of an encoding member ({"key": value}).
using Encoding = std::function<std::expected<py::PyValue, ProbeError>(const json::Value&)>;

bool register_call(std::string kind, Handler handler);
bool register_encoding(std::string key, Encoding decode);
bool register_builtin(std::string name, Handler handler);

// Builds a runtime value from its probe encoding.
std::expected<py::PyValue, ProbeError> decode_value(const json::Value& encoding);
// Python's float.hex() spelling: "0x1.8000000000000p+0", "-0x0.0p+0", "inf", "nan".
std::string float_hex(double x);

}  // namespace probe
