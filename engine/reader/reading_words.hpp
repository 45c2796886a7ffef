// The small word and input operations of a capability reading: unfilled inputs by type family,
// the word set of an input, list nouns and content words, hyphen parts, entry words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"
#include "engine/reader/index.hpp"

namespace reader {

using WordSet = std::unordered_set<std::string>;
using ValuesRead = std::unordered_map<std::string, engine::InputValue>;

// Generic words that describe a value or a list ("data", "value", "series" ...).
bool is_list_noun(std::string_view word);

// The inputs of one type family that have no value yet, in the capability's order.
std::vector<const engine::InputSpec*> unfilled_list_inputs(const engine::ProcedureSpec& p, const ValuesRead& values);
std::vector<const engine::InputSpec*> unfilled_number_inputs(const engine::ProcedureSpec& p, const ValuesRead& values);
std::vector<const engine::InputSpec*> unfilled_choice_inputs(const engine::ProcedureSpec& p, const ValuesRead& values);
bool is_list_type(std::string_view type);
bool is_number_type(std::string_view type);

// The index words of the input's meaning and the normalised "_" parts of its symbol.
WordSet input_words(const engine::InputSpec& input);
bool entry_has_word(const std::vector<IndexEntry>& entries, std::size_t entry, const std::string& word);
// The parts of a word between hyphens, each normalised; empty parts kept.
std::vector<std::string> hyphen_parts(std::string_view word);

// The first word from position pos on with at least 3 characters that is no stop word, no
// list noun and not known; pos moves past it. Empty when there is none.
std::string next_new_content_word(const std::vector<std::string>& words, std::size_t& pos, const WordSet& known);
// Index words of a text with at least 3 characters, no hyphen, no list noun.
WordSet content_words(std::string_view text);
void add_content_word(WordSet& set, std::string_view word);

}  // namespace reader
