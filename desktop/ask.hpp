// Asking in words: a question read into a capability (`AskReply`) or not (`AskMiss`).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/search.hpp"

namespace desktop {

struct AskReply {
  SearchHit hit;
  std::vector<std::pair<std::string, std::string>> values;  // input symbol, value text
  std::vector<SearchHit> alternatives;
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::string target;
  bool has_answer = false;
};

struct AskMiss {
  std::string message;
  std::vector<SearchHit> closest;
};

using AskOutcome = std::variant<AskReply, AskMiss>;

// Reads a question (already trimmed, not empty). Until the question reader is linked in, every
// question comes back as a miss that says so.
AskOutcome ask_in_words(std::string_view question);

}  // namespace desktop
