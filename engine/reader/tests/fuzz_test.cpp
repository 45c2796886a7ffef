// Hostile texts through every reader of text: control characters, huge and deeply bracketed
// texts, malformed numbers and UTF-8, long repetitions. Each must come back, bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/reader/documented.hpp"
#include "engine/reader/question.hpp"
#include "engine/reader/search.hpp"
#include "engine/reader/tests/reader_support.hpp"
#include "engine/reader/values.hpp"
#include "engine/reader/words.hpp"

namespace reader {
namespace {

// The list holds megabyte runs of single bytes, malformed numbers and lists, control bytes and
// invalid UTF-8. Long generated texts and 300 random strings are added after them.
std::vector<std::string> hostile_texts() {
  std::vector<std::string> texts = {
      std::string(1 << 20, 'a'),
      std::string(1 << 20, '['),
      std::string(1 << 20, '(') + std::string(1 << 20, ')'),
      std::string(1 << 20, '\xFF'),
      std::string(1 << 20, '\0'),
      "1e999999 -1e-999999 1.2.3.4.5 .e5 5e 5e+ --5 +-5 0x1F 1_000 nan inf",
      "(1e999, 2) (1, 2e) (., 1) [1e999,] [1, 2,,] [-, +] [1 2]",
      "\x01\x02\x1B[31m\x7F\t\r\n\v\f text \xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
  };
  std::string brackets;
  // 5000 brackets are opened and none is closed.
  for (int i = 0; i < 5000; ++i) brackets += "[1, ";
  texts.push_back(brackets);
  std::string nested;
  // 6000 nested levels test depth handling in the list reader.
  for (int i = 0; i < 3000; ++i) nested += "[[";
  nested += "1";
  for (int i = 0; i < 3000; ++i) nested += "]]";
  texts.push_back(nested);
  std::string list = "[";
  for (int i = 0; i < 100000; ++i) list += "1,";
  texts.push_back(list + "1]");
  std::string repeated;
  for (int i = 0; i < 20000; ++i) repeated += "Kd = 10 nM, T = 298.15 K ";
  texts.push_back(repeated);
  std::string units;
  for (int i = 0; i < 2000; ++i) units += "5 m/s^2/kg*mol^-1 ";
  texts.push_back(units);
  // The fixed seed makes the random texts the same on every run, so a failure repeats.
  std::mt19937 rng(20261212);
  const std::string alphabet = "aZ09.,-+eE()[]{}%^/*\u00B0 \t\xCE\xBC\xE2\x88\x92\xFF'\"?!=:;<>_";
  for (int n = 0; n < 300; ++n) {
    std::string t;
    const std::size_t length = rng() % 600;
    // The alphabet is indexed byte by byte, so its multi-byte characters get split and the random
    // texts include broken UTF-8.
    for (std::size_t i = 0; i < length; ++i) t += alphabet[rng() % alphabet.size()];
    texts.push_back(std::move(t));
  }
  return texts;
}

TEST(Hostile, TokensWordsListsUnitsAndMatching) {
  const SharedIndex index = testing::shipped_index();
  ASSERT_FALSE(index->documented.empty());
  for (const std::string& text : hostile_texts()) {
    const Tokens tokens = tokenize_question(text);
    // The token count stays within kMaxTokens however long the input is.
    EXPECT_LE(tokens.size(), kMaxTokens);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Each number and group token is fed to the unit and list readers at its own position.
      if (tokens[i].kind == TokenKind::Number) (void)read_unit_after_number(tokens, i);
      if (tokens[i].kind == TokenKind::Group) (void)parse_list_text(tokens[i].text);
    }
    (void)normalised_words(text);
    (void)question_words(tokens);
    (void)parse_list_text(text);
    // A text agrees with itself, unless it holds a number too large for a double: numbers agree
    // only when both are finite.
    const bool all_finite = std::all_of(tokens.begin(), tokens.end(), [](const Token& t) {
      return t.kind != TokenKind::Number || std::isfinite(t.number);
    });
    EXPECT_EQ(values_agree(json::Value(text), json::Value(text), false), all_finite) << text.substr(0, 200);
    const Tokens trimmed = trimmed_tokens(tokens);
    for (const DocumentedQuestion& d : index->documented) (void)match_documented_question(d, trimmed);
    // Even for hostile queries, the search answer must parse as JSON.
    const std::string answer = search_json(*index, text, 60);
    EXPECT_TRUE(json::parse_json_text(answer).has_value()) << answer.substr(0, 200);
  }
}

TEST(Hostile, QuestionsOfEveryShape) {
  const engine::ModelPack& pack = testing::shipped_pack();
  std::vector<std::string> texts = hostile_texts();
  // The piece is repeated whole only while it fits, so each text is at most 1990 bytes and never
  // ends in a partial piece.
  const auto repeat = [](std::string_view piece, std::size_t chars) {
    std::string out;
    while (out.size() + piece.size() <= chars) out += piece;
    return out;
  };
  for (const char* piece : {"1, ", "1 and ", "x = 1, ", "Km = 2 mmol/L, ", "(1, 2) ", "[1, 2] ", "what is the ", "not ",
                            "10^5 ", "5 m/s^2/kg ", "A260 = 0.9, ", "seq = ACGT ", "- ", "1e999 ", "% ", "ATP GTP "}) {
    texts.push_back(repeat(piece, 1990));
  }
  for (const std::string& text : texts) {
    // Every question must give an object reply whose outcome is a string other than
    // INTERNAL_ERROR.
    const ReaderReply reply = read_question(pack, text);
    ASSERT_TRUE(reply.is_object());
    const json::Value* outcome = reply.get("outcome");
    ASSERT_TRUE(outcome != nullptr && outcome->is_string()) << text.substr(0, 80);
    EXPECT_NE(outcome->as_string(), "INTERNAL_ERROR") << text.substr(0, 80);
  }
}

}  // namespace
}  // namespace reader
