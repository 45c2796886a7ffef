// Documented questions: the model's example questions kept as token patterns with slots, the
// trimming of request phrases, and the positional match of a question against one of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/core/answer.hpp"
#include "engine/reader/tokens.hpp"

namespace reader {

struct PlainNumber {
  bool integer = false;
};
struct Percent {};
struct UnitText {
  std::string unit;
  bool negated = false;
};
struct ScaledUnit {
  std::string unit;
};
struct ListElement {
  std::size_t index = 0;
  bool integer = false;
};
struct WholeList {};
struct ListText {
  bool bracketed = false;
};
using SlotKind = std::variant<PlainNumber, Percent, UnitText, ScaledUnit, ListElement, WholeList, ListText>;

struct Slot {
  SlotKind kind;
  std::size_t position = 0;
};

struct FormBinding {
  std::string name;
  std::variant<json::Value, Slot> value;  // Fixed or Slot

  const Slot* slot() const { return std::get_if<Slot>(&value); }
};

struct DocumentedQuestion {
  Tokens tokens;
  std::vector<bool> unit_flags;
  std::string outcome;
  std::string key;
  std::vector<FormBinding> bindings;
  std::optional<std::string> target;
};

using NamedValues = std::vector<std::pair<std::string, engine::InputValue>>;

// The part [first, second) of the tokens that carries the question: leading request phrases
// ("please", "what is", "the" ...) and trailing end marks cut off.
std::pair<std::size_t, std::size_t> trim_request_words(const Tokens& tokens);
// The trimmed part as its own list.
Tokens trimmed_tokens(const Tokens& tokens);

// Strict comparison of written lists: numbers within 1e-9, arrays item by item.
bool lists_close(const json::Value& a, const json::Value& b);

// The values of the capability's inputs when the question (already trimmed) is written like D.
std::optional<NamedValues> match_documented_question(const DocumentedQuestion& d, const Tokens& question);

json::Value input_value_json(const engine::InputValue& value);
bool is_symbol_like(const Token& token);
std::string strip_white_space(std::string_view text);

}  // namespace reader
