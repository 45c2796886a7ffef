/*
 * Checks tokenize_question: the one-letter kind and text of each token as printed by
 * kinds_and_texts, lowercase forms, parsed numbers, space_before flags, the length caps, and how
 * ill-formed UTF-8 is read. Each case pairs input text with the expected rendering, and the input
 * is streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/reader/tests/reader_support.hpp"
#include "engine/reader/tokens.hpp"

namespace reader {
namespace {

using testing::kinds_and_texts;

TEST(Tokens, KindsAndTexts) {
  // A minus joins a number only at the start or after a mark; an exponent needs digits; comma
  // lists in brackets are rewritten with ", " separators, but a lone number, words or an unclosed
  // bracket stay separate tokens; Unicode minus, times and dash become ASCII marks and "≤" becomes
  // two.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {" \t\n ", ""},
      {"A 3 kg object moves at 4 m/s.", "W:A N:3 W:kg W:object W:moves W:at N:4 W:m M:/ W:s M:."},
      {"5kg", "N:5 W:kg"},
      {"-5", "N:-5"},
      {"x=-2", "W:x M:= N:-2"},
      {"(-3", "M:( N:-3"},
      {"3-5", "N:3 M:- N:5"},
      {"1e-3", "N:1e-3"},
      {"2e3m", "N:2 W:e3m"},
      {"5.", "N:5 M:."},
      {".5", "N:.5"},
      {"1.2.3", "N:1.2 N:.3"},
      {"1,000", "N:1 M:, N:000"},
      {"(1, 2)", "G:(1, 2)"},
      {"(1,2)", "G:(1, 2)"},
      {"( 1 , 2 )", "G:(1, 2)"},
      {"(1, 2, 3)", "G:(1, 2, 3)"},
      {"(5)", "M:( N:5 M:)"},
      {"(a, b)", "M:( W:a M:, W:b M:)"},
      {"()", "M:( M:)"},
      {"((1, 2))", "M:( G:(1, 2) M:)"},
      {"(", "M:("},
      {"(1, 2e)", "M:( N:1 M:, N:2 W:e M:)"},
      {"[[1, 2], [3, 4]] x", "G:[[1, 2], [3, 4]] W:x"},
      {"[1, 2", "M:[ N:1 M:, N:2"},
      {"x-ray cell's", "W:x-ray W:cell's"},
      {"T-4", "W:T M:- N:4"},
      {"m/s\u00B2", "W:m M:/ W:s\u00B2"},
      {"\u00B5m", "W:\u00B5m"},
      {"\u2264 5", "M:< M:= N:5"},
      {"\u201Cword\u201D", "M:\" W:word M:\""},
      {"a\u2212b 3\u00D74 2\u20135", "W:a-b N:3 M:* N:4 N:2 M:- N:5"},
      {"37 \u00B0C 25%", "N:37 M:\u00B0 W:C N:25 M:%"},
      {"1e5e", "N:1 W:e5e"},
      {"2E+3 k", "N:2E+3 W:k"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(kinds_and_texts(tokenize_question(text)), expected) << text;
  }
}

TEST(Tokens, NumbersLowerAndSpaces) {
  const Tokens t = tokenize_question("A 3 kg object moves at 4 m/s.");
  ASSERT_EQ(t.size(), 11u);
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Only "/", "s" and "." follow their neighbours with no space.
    const bool attached = i == 8 || i == 9 || i == 10;
    EXPECT_EQ(t[i].space_before, !attached) << i;
  }
  EXPECT_EQ(t[0].lower, "a");
  // Number tokens hold their parsed value and words hold NaN; "000" parses as 0 and an overflowing
  // exponent gives infinity.
  EXPECT_EQ(t[1].number, 3.0);
  EXPECT_TRUE(std::isnan(t[0].number));
  EXPECT_EQ(tokenize_question("5kg")[1].space_before, false);
  EXPECT_EQ(tokenize_question("1e-3")[0].number, 0.001);
  EXPECT_EQ(tokenize_question("1.2.3")[1].number, 0.3);
  EXPECT_EQ(tokenize_question("1,000")[2].number, 0.0);
  EXPECT_EQ(tokenize_question("2E3")[0].lower, "2e3");
  EXPECT_TRUE(std::isinf(tokenize_question("1e999")[0].number));
  EXPECT_EQ(tokenize_question("[A, B]")[0].lower, "[a, b]");
  const Tokens greek = tokenize_question("\u0394G \u039F\u0394\u039F\u03A3");
  // Greek capitals are lowercased, and a sigma ending the word takes the final form.
  EXPECT_EQ(greek[0].lower, "\u03B4g");
  EXPECT_EQ(greek[1].lower, "\u03BF\u03B4\u03BF\u03C2");  // final sigma
}

TEST(Tokens, Limits) {
  // A 2001-character word is cut to 2000, and 1000 words are cut to 400 tokens.
  std::string text(2001, 'a');
  Tokens t = tokenize_question(text);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text.size(), 2000u);
  // The limit counts characters before "≤" doubles them.
  std::string wide;
  for (int i = 0; i < 1000; ++i) wide += "\u2264 ";
  EXPECT_EQ(tokenize_question(wide + "x").size(), 400u);
  std::string words;
  for (int i = 0; i < 1000; ++i) words += "a ";
  EXPECT_EQ(tokenize_question(words).size(), 400u);
}

TEST(Tokens, IllFormedUtf8ReadsAsReplacement) {
  // A byte that starts no valid sequence, or a cut-off sequence, reads as one U+FFFD mark.
  EXPECT_EQ(kinds_and_texts(tokenize_question("a\xFF b")), "W:a M:\uFFFD W:b");
  EXPECT_EQ(kinds_and_texts(tokenize_question("\xE2\x88")), "M:\uFFFD");
  EXPECT_EQ(sanitize_utf8("ok\xC0\x80"), "ok\uFFFD\uFFFD");
}

}  // namespace
}  // namespace reader
