// Index words: the one canonical form in which questions, queries and the model's texts are
// compared (lower case, no apostrophes, Greek letters by name, light plural stripping, no
// function words), and the plain question words the readers match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/reader/tokens.hpp"

namespace reader {

// The index form of one lower-case word.
std::string normalise_word(std::string_view word);
// The index words of a text in order, repeats kept; stop words left out.
std::vector<std::string> normalised_words(std::string_view text);
bool is_stop_word(std::string_view word);
// Lower-case Word tokens cut at hyphens, apostrophes removed, not normalised.
std::vector<std::string> question_words(const Tokens& tokens);

// The text without any apostrophe.
std::string without_apostrophes(std::string_view text);

}  // namespace reader
