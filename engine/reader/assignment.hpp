// Which stated value goes to which input: the weighted words around a value, their score
// against an input's words, and the greedy pairing that refuses a pair without a clear margin.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/reader/reading_words.hpp"
#include "engine/reader/tokens.hpp"

namespace reader {

struct ContextWord {
  std::string word;
  float weight = 0.0f;
};

using ScoreTable = std::vector<std::vector<float>>;

struct Assignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (row, column), in the order accepted
  std::vector<std::size_t> open_rows;
  std::vector<std::size_t> open_columns;
};

// The words before the value (nearest first), then those after it; s further tokens belong
// to the value (its unit or "%").
std::vector<ContextWord> value_context_words(const Tokens& tokens, std::size_t p, std::size_t s);
float input_context_score(const std::vector<ContextWord>& context, const WordSet& words,
                          const std::unordered_map<std::string, float>& term_weights);
Assignment assign_values_to_inputs(const ScoreTable& table, float factor);
std::vector<std::string> text_phrase_words(std::string_view text);
WordSet word_set_from_list(std::vector<std::string> words);
std::size_t count_shared_words(const WordSet& a, const WordSet& b);
engine::InputValue clone_input_value(const engine::InputValue& value);

}  // namespace reader
