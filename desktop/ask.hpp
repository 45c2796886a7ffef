// Asking in words: a question read into a capability (`AskReply`) or not (`AskMiss`).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/search.hpp"
#include "engine/base/json.hpp"

namespace desktop {

// One input value read from the question.
struct ReadValue {
  std::string name;
  std::string value;
  std::string unit;
};

struct AskReply {
  SearchHit hit;
  std::vector<ReadValue> values;
  std::vector<SearchHit> alternatives;  // at most 6, never the chosen capability
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;
};

struct AskMiss {
  std::string message;
  std::vector<SearchHit> closest;  // at most 6
};

using AskOutcome = std::variant<AskReply, AskMiss>;

inline constexpr std::string_view kEmptyQuestion = "Type a question, e.g. one of the worked examples.";
inline constexpr std::string_view kNotRead =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// Reads a question on the calling thread (the reader computes a complete reading before it
// returns).
AskOutcome ask_in_words(std::string_view question);

// What the page does with one reader reply to the (trimmed) question.
AskOutcome outcome_of_reply(std::string_view question, const json::Value& reply);

// One input value of a reply as (value text, unit text): "50 mM" splits, "5kg" does not.
std::pair<std::string, std::string> value_and_unit(const json::Value& value);

// The other readings of an ask: the leading hit, then the list, skipping every hit of the shown
// capability. `cursor` starts at 0; the end gives null.
const SearchHit* next_other_hit(const SearchHit* leading, std::span<const SearchHit> hits, std::string_view model_id,
                                std::string_view key, std::size_t& cursor);

}  // namespace desktop
