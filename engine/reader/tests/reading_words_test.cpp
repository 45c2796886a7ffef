/*
 * Checks the helpers that tie question words to procedure inputs and outputs: list nouns, unfilled
 * inputs by type, input word sets, weighted context words around a number, the context score,
 * greedy value-to-input assignment with a margin, and the asked phrase and target. Builders make
 * InputSpec and ProcedureSpec fixtures, and each result is flattened to one string so every check
 * is a single comparison.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/reader/asked.hpp"
#include "engine/reader/assignment.hpp"
#include "engine/reader/reading_words.hpp"
#include "engine/reader/search.hpp"
#include "engine/reader/tests/reader_support.hpp"

namespace reader {
namespace {

using testing::joined;

std::string sorted_words(const WordSet& set) {
  std::vector<std::string> v(set.begin(), set.end());
  std::sort(v.begin(), v.end());
  return joined(v);
}

engine::InputSpec input(std::string symbol, std::string type, std::string meaning = "", bool required = true) {
  engine::InputSpec in;
  in.symbol = std::move(symbol);
  in.type = std::move(type);
  in.meaning = std::move(meaning);
  in.required = required;
  return in;
}

TEST(ReadingWords, ListNounsFiltersAndWordSets) {
  for (const char* w : {"set", "data", "value", "measurement", "following", "dataset"}) EXPECT_TRUE(is_list_noun(w)) << w;
  for (const char* w : {"values", "sets", "glucose", ""}) EXPECT_FALSE(is_list_noun(w)) << w;
  engine::ProcedureSpec p;
  // Per the expectations below, only lowercase "vector" and "edges" count as list types, an empty
  // type and "integer" as number types, and "choice" as a choice type; "Vector" counts as none of
  // them.
  p.inputs = {input("a", "Vector"), input("b", "vector"), input("c", ""), input("d", "integer"), input("e", "choice"),
              input("f", "edges")};
  ValuesRead values;
  const auto symbols = [](const std::vector<const engine::InputSpec*>& ins) {
    std::string out;
    for (const auto* in : ins) out += in->symbol;
    return out;
  };
  EXPECT_EQ(symbols(unfilled_list_inputs(p, values)), "bf");
  EXPECT_EQ(symbols(unfilled_number_inputs(p, values)), "cd");
  EXPECT_EQ(symbols(unfilled_choice_inputs(p, values)), "e");
  // Any value under "b", even an integer, removes it from the unfilled list inputs.
  values.insert_or_assign("b", engine::InputValue::integer(1));
  EXPECT_EQ(symbols(unfilled_list_inputs(p, values)), "f");

  // Underscores split the symbol and empty pieces vanish; the meaning adds its words lowercased,
  // without "of the", and the set keeps "acid" once.
  EXPECT_EQ(sorted_words(input_words(input("_x__y_", "number"))), "x y");
  EXPECT_EQ(sorted_words(input_words(input("MW_acid", "number", "molar mass of the acid"))), "acid mass molar mw");
  // "-a" yields two parts, so the empty piece before the hyphen is kept, and a lone word comes
  // back singular.
  EXPECT_EQ(joined(hyphen_parts("a-b")), "a b");
  EXPECT_EQ(hyphen_parts("-a").size(), 2u);
  EXPECT_EQ(joined(hyphen_parts("cells")), "cell");
  const std::vector<std::string> words = {"ph", "the", "data", "glucose"};
  std::size_t pos = 0;
  EXPECT_EQ(next_new_content_word(words, pos, {}), "glucose");
  pos = 0;
  EXPECT_EQ(next_new_content_word(words, pos, {"glucose"}), "");
  // Of this sentence only the hyphen parts "half" and "life" survive: stop words, "data", "ph" and
  // the number are all dropped.
  EXPECT_EQ(sorted_words(content_words("The half-life of the sample data, pH 7")), "half life");
  WordSet set;
  add_content_word(set, "values");
  add_content_word(set, "ph");
  add_content_word(set, "the");
  EXPECT_EQ(sorted_words(set), "ph");
}

// Renders the context words of the number at token p as "word:weight", with weights printed by
// append_score_json; s is passed through unchanged.
std::string context_text(std::string_view text, std::size_t p, std::size_t s) {
  std::string out;
  for (const ContextWord& c : value_context_words(tokenize_question(text), p, s)) {
    if (!out.empty()) out += ' ';
    std::string weight;
    append_score_json(weight, c.weight);
    out += c.word + ":" + weight;
  }
  return out;
}

TEST(ValueAssignment, ContextWords) {
  EXPECT_EQ(context_text("K_m of 2 mM, V_max 10 uM/min", 2, 1), "k_m:1.0");
  EXPECT_EQ(context_text("5 mg glucose", 0, 1), "glucose:1.5");
  EXPECT_EQ(context_text("the half-life is 5 h and more", 3, 1), "half:1.0 life:1.0");
  // The number is token 7: the two nearest words before it weigh 1.0, the next four 0.8, and "one"
  // is out of reach; after it "b" and "c" weigh 0.5 while "a" and "d" are absent.
  EXPECT_EQ(context_text("one two three four five six seven 5 a b c d", 7, 0),
            "seven:1.0 six:1.0 five:0.8 four:0.8 three:0.8 two:0.8 b:0.5 c:0.5");
  EXPECT_EQ(context_text("rate (of) = 5. next", 5, 0), "rate:1.0");
}

TEST(ValueAssignment, InputScore) {
  const std::unordered_map<std::string, float> weights = {{"low", 0.2f}, {"high", 3.0f}};
  const std::vector<ContextWord> context = {{"high", 1.0f}, {"low", 1.0f}, {"free", 0.5f}, {"high", 1.5f}};
  // The expected total is written as one part per listed word, so the second "high" in the context
  // adds no further part; either list empty gives zero.
  EXPECT_EQ(input_context_score(context, {"high", "low", "free"}, weights), 3.0f + 0.5f + 0.5f);
  EXPECT_EQ(input_context_score(context, {}, weights), 0.0f);
  EXPECT_EQ(input_context_score({}, {"high"}, weights), 0.0f);
}

std::string assignment_text(const ScoreTable& table, float factor) {
  const Assignment a = assign_values_to_inputs(table, factor);
  std::string out = "pairs";
  for (const auto& [r, c] : a.pairs) out += " " + std::to_string(r) + std::to_string(c);
  out += " rows";
  for (const auto r : a.open_rows) out += " " + std::to_string(r);
  out += " columns";
  for (const auto c : a.open_columns) out += " " + std::to_string(c);
  return out;
}

TEST(ValueAssignment, GreedyPairsWithAMargin) {
  // 2.0 against 1.9 falls short of the 1.25 margin, so nothing is paired.
  EXPECT_EQ(assignment_text({{2.0f, 0.0f}, {1.9f, 0.0f}}, 1.25f), "pairs rows 0 1 columns 0 1");
  EXPECT_EQ(assignment_text({{3.0f, 0.5f}, {0.4f, 2.0f}}, 1.5f), "pairs 00 11 rows columns");
  // Row 0's 3.0 against its own 2.5 misses the 1.5 margin, and row 1 stays open too, although its
  // only positive score is in column 1.
  EXPECT_EQ(assignment_text({{3.0f, 2.5f}, {0.0f, 1.0f}}, 1.5f), "pairs rows 0 1 columns 0 1");
  // 5.0 over 4.0 is exactly 1.25, which is enough to pair; 4.5 in the next case is not.
  EXPECT_EQ(assignment_text({{5.0f, 4.0f}}, 1.25f), "pairs 00 rows columns 1");
  EXPECT_EQ(assignment_text({{5.0f, 4.5f}}, 1.25f), "pairs rows 0 columns 0 1");
  EXPECT_EQ(assignment_text({{1.0f, 0.0f}, {1.0f, 0.0f}}, 1.0f), "pairs 00 rows 1 columns 1");
  EXPECT_EQ(assignment_text({{0.0f, -1.0f}, {std::nanf(""), 0.0f}}, 1.5f), "pairs rows 0 1 columns 0 1");
  EXPECT_EQ(assignment_text({}, 1.5f), "pairs rows columns");
  EXPECT_EQ(assignment_text({{}, {}}, 1.5f), "pairs rows 0 1 columns");
  EXPECT_EQ(joined(text_phrase_words("Strong-base_x it's")), "strong base x its");
}

engine::ProcedureSpec ph_capability() {
  engine::ProcedureSpec p;
  p.key = "demo_buffer";
  p.name = "Buffer pH after addition";
  p.primary = "pH";
  engine::OutputSpec a;
  a.symbol = "pH";
  a.meaning = "new pH";
  engine::OutputSpec b;
  b.symbol = "delta_pH";
  b.meaning = "change in pH";
  p.outputs = {a, b};
  return p;
}

std::string target(const engine::ProcedureSpec& p, std::string_view question) {
  const auto t = find_asked_target(p, tokenize_question(question));
  return t ? *t : "none";
}

TEST(AskedTarget, PhrasesAndTargets) {
  const engine::ProcedureSpec p = ph_capability();
  // "change" appears only in delta_pH's meaning and picks it; "new pH" leaves the phrase "ph",
  // which both meanings hold, and no target is chosen.
  EXPECT_EQ(joined(find_asked_phrase(tokenize_question("What is the change in pH after adding 1 mmol of base?"))), "change");
  EXPECT_EQ(target(p, "What is the change in pH after adding 1 mmol of base?"), "delta_pH");
  EXPECT_EQ(joined(find_asked_phrase(tokenize_question("What is the new pH after adding 1 mmol of base?"))), "ph");
  EXPECT_EQ(target(p, "What is the new pH after adding 1 mmol of base?"), "none");
  EXPECT_EQ(joined(find_asked_phrase(tokenize_question("Find the rate. What is the yield?"))), "yield");
  // Checks, conditions, givens, yes-or-no questions, a number before the word and a bracketed word
  // all yield no phrase.
  for (const char* q : {"Check that pH = 7", "If pH = 7", "Given pH = 7", "Suppose pH", "Is it 7", "5 pH", "(pH)"}) {
    EXPECT_EQ(joined(find_asked_phrase(tokenize_question(q))), "") << q;
  }
  EXPECT_EQ(joined(find_asked_phrase(tokenize_question("Buffer pH after adding base"))), "buffer ph");
  const auto strip = [](std::string_view text) {
    const Tokens t = tokenize_question(text);
    const FillerStripped s = strip_filler_words(t, 0, t.size());
    return joined(s.head) + "|" + joined(s.tail);
  };
  EXPECT_EQ(strip("the total mass of the insert"), "mass|insert");
  EXPECT_EQ(strip("the 3 samples"), "samples|");
  EXPECT_EQ(strip("rate 3 times"), "rate|");
  // Long runs are cut: here the head keeps the eight words b to i and the tail is empty, while in
  // the next case a one-word head leaves a six-word tail.
  EXPECT_EQ(strip("a b c d e f g h i j of k l m n o p q"), "b c d e f g h i|");
  EXPECT_EQ(strip("a b of c d e f g h i j"), "b|c d e f g h");
  EXPECT_EQ(strip("cell's half-life of each sample"), "cells half-life|sample");
  // The asking clause decides without a head word; the name decides when no output holds it.
  EXPECT_EQ(target(p, "What is the change?"), "delta_pH");
  EXPECT_EQ(target(p, "What is the buffer?"), "none");
  engine::ProcedureSpec q = p;
  q.name = "Buffer titration";
  // With the name "Buffer titration", "titration" leads to the primary output; once primary names
  // no output, the target is "none".
  EXPECT_EQ(target(q, "What is the titration?"), "pH");
  q.primary = "other";
  EXPECT_EQ(target(q, "What is the titration?"), "none");
  EXPECT_EQ(target(p, "Which x y?"), "none");
}

}  // namespace
}  // namespace reader
