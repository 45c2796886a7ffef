// What a question asks for: its asking clause, the head phrase and tail of a span of words,
// and the output of a capability that the question asks for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/pack.hpp"
#include "engine/reader/tokens.hpp"

namespace reader {

struct FillerStripped {
  std::vector<std::string> head;  // at most 8 plain words
  std::vector<std::string> tail;  // at most 6 plain words
};

bool is_asking_word(std::string_view word);
std::pair<std::size_t, std::size_t> find_asked_verb(const Tokens& tokens);
FillerStripped strip_filler_words(const Tokens& tokens, std::size_t start, std::size_t end);
std::vector<std::string> find_asked_phrase(const Tokens& tokens);
std::optional<std::string> find_asked_target(const engine::ProcedureSpec& capability, const Tokens& tokens);

}  // namespace reader
