// Input coercion: a request input turned into the typed value its input type asks for, with
// forgiving readings of how people write lists and numbers, and the Python-literal displays
// that every message about an input uses.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/typed_input.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// Why an input was refused. Without a message the caller words the refusal itself
// ("{symbol}: expected a {type}, got {display}.").
struct CoerceRefusal {
  std::optional<std::string> message;
};

// A typed input or a refusal; never anything else.
class [[nodiscard]] CoerceResult {
 public:
  CoerceResult(TypedInput value) : value_(std::move(value)) {}
  CoerceResult(CoerceRefusal refusal) : refusal_(std::move(refusal)) {}

  bool ok() const { return value_.has_value(); }
  const TypedInput& value() const { return *value_; }
  TypedInput& value() { return *value_; }
  const CoerceRefusal& refusal() const { return refusal_; }

 private:
  std::optional<TypedInput> value_;
  CoerceRefusal refusal_;
};

// Reads value by spec's type word ("text", "boolean", "integer", "choice", "vector", "matrix",
// "edges"); any other word, "number" included, is refused as an unknown input type.
CoerceResult coerce_input(const InputSpec& spec, const InputValue& value);

// A finite number from an Int, Float, text or JSON value, or the refusal message (which begins
// with the symbol).
[[nodiscard]] std::expected<double, std::string> read_input_number(const InputValue& value,
                                                                   std::string_view symbol);

// float() of a text; the value may be infinite or not a number.
using num::parse_float_text;

// The items of a JSON array (converted as request values are) or the keys of a JSON object;
// nothing for any other value.
std::optional<std::vector<InputValue>> json_input_items(const InputValue& value);

// A typed list: one pair of outer brackets dropped, then split at white space, "," and ";".
std::vector<std::string> split_list_text(std::string_view text);

// Displays: texts quoted as Python quotes them, numbers as Python prints them, JSON values as
// Python literals (None, True, [..], {..}).
std::string input_display_text(const InputValue& value);
// Like input_display_text, but a text stands unquoted.
std::string input_plain_text(const InputValue& value);
std::string input_literal_text(const json::Value& value);
// "[" + displays joined with ", " + "]".
std::string input_list_display(const std::vector<InputValue>& items);

}  // namespace engine
