/*
 * Checks normalised_words, is_stop_word and question_words on short texts, comparing joined word
 * lists.
 */
#include <gtest/gtest.h>

#include "engine/reader/tests/reader_support.hpp"
#include "engine/reader/words.hpp"

namespace reader {
namespace {

using testing::joined;

TEST(Words, NormalisedWords) {
  // Hyphenated words keep the whole form before the parts; both mu signs become "mu" alone; "ies"
  // becomes "y", but "ss", "is", "us" and "times" keep their s; stop words, numbers and "has"
  // drop.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"The Michaelis-Menten rates", "michaelis-menten michaelis menten rate"},
      {"What's the Km?", "km"},
      {"3 kg at 25 \u00B0C", "kg c"},
      {"\u03BC", "mu"},
      {"\u00B5", "mu"},
      {"\u0394", "delta"},
      {"\u03BCm", "\u03BCm"},
      {"times lines ties", "times line tie"},
      {"bodies species cells ions dies", "body specy cell ion die"},
      {"glass analysis gas has virus", "glass analysis gas virus"},
      {"a-b", "a-b b"},
      {"", ""},
      {"the of and", ""},
      {"well-known", "well-known well known"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(joined(normalised_words(text)), expected) << text;
  }
}

TEST(Words, StopWordsAndQuestionWords) {
  // Stop words are matched as given, so "The" is not one; question_words splits hyphens without
  // keeping the whole and keeps plurals.
  EXPECT_TRUE(is_stop_word("whats"));
  EXPECT_TRUE(is_stop_word("answer"));
  EXPECT_FALSE(is_stop_word("The"));
  EXPECT_EQ(joined(question_words(tokenize_question("well-known rate-limiting steps"))), "well known rate limiting steps");
  EXPECT_EQ(joined(question_words(tokenize_question("anti-clockwise cell's 5 kg"))), "anti clockwise cells kg");
}

}  // namespace
}  // namespace reader
