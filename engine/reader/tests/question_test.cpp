/*
 * Tests the reader's question layer in three parts. The first builds replies with make_reply,
 * reply_from_reading, answer_json and remove_reply_key. The second ranks hand-built Readings with
 * rank_and_decide. The third reads whole questions with read_question, on the shipped pack and on
 * a small forms fixture. Hand-built readings are ranked against the shipped pack's shared index,
 * so the expected messages quote that pack's capability names. The debug test sets OV_ASK_DEBUG in
 * the process environment and unsets it at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/reader/question.hpp"
#include "engine/reader/tests/reader_support.hpp"

namespace reader {
namespace {

// Joins the member keys in their stored order. The tests therefore check both which keys a reply
// has and the order they are in. The argument must be a JSON object.
std::string keys_of(const json::Value& object) {
  std::string out;
  for (const auto& [key, value] : object.as_object().members()) out += (out.empty() ? "" : " ") + key;
  return out;
}

// Strings come back bare and other values as JSON text. A missing key gives "(absent)", so it is
// told apart from a JSON null, which gives "null".
std::string text_at(const json::Value& reply, std::string_view key) {
  const json::Value* v = reply.get(key);
  return v == nullptr ? "(absent)" : v->is_string() ? v->as_string() : json::to_json(*v);
}

// An incomplete reading is made by giving it the single need "x". The tests read completeness from
// needs being empty, as the debug line's "complete false needs ["x"]" shows.
Reading reading(std::string key, float score, bool complete, std::optional<std::string> target = std::nullopt) {
  Reading r;
  r.key = std::move(key);
  r.score = score;
  if (!complete) r.needs = {"x"};
  r.target = std::move(target);
  return r;
}

// The question is tokenized and passed along, because its words can change the decision, as in the
// negation test. The two brace arguments are passed empty.
ReaderReply decide(std::vector<Reading> readings, std::string_view question = "question") {
  const engine::ModelPack& pack = testing::shipped_pack();
  return rank_and_decide(pack, *shared_question_index(pack), std::move(readings), {}, {}, tokenize_question(question));
}

TEST(ReaderReply, Forms) {
  // A plain reply has a fixed key order, with null capability and target and empty inputs.
  const ReaderReply plain = make_reply("UNRECOGNIZED_FORMAT", "m");
  EXPECT_EQ(json::to_json(plain), R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"m"})");
  const engine::ModelPack& pack = testing::shipped_pack();
  // An incomplete reading keeps a "needs" key. Its message lists the needs, the count of values
  // that could not be placed, and each doubt, in that order.
  Reading r = reading("cmb_tm_wallace", 1.0f, true);
  r.needs = {"Na", "Tm"};
  r.unread = 2;
  r.doubt = {"d"};
  const ReaderReply open = reply_from_reading(pack, r, "reader", json::Value(json::Array{}));
  EXPECT_EQ(keys_of(open), "capability name kind inputs target request reading outcome needs message");
  EXPECT_EQ(text_at(open, "message"),
            "This looks like Primer melting temperature by the Wallace rule, but the question could not be read completely "
            "(it needs: Na, Tm; 2 stated value(s) could not be placed; d). Check the inputs and solve it from the form.");
  // With no needs and nothing unread, the "needs" key is still written, as an empty array.
  r.needs.clear();
  r.unread = 0;
  EXPECT_EQ(text_at(reply_from_reading(pack, r, "reader", json::Value(json::Array{})), "needs"), "[]");

  // A complete reading with values is solved by the engine. The reply carries the capability's own
  // message, a nested "answer" and the alternatives given. Its "request" echoes the key and inputs
  // with a null target, even though the reply's own target is set.
  Reading done = reading("cmb_absorbance_ratios", 1.0f, true, "ratio_260_280");
  done.values = {{"A260", engine::InputValue::real(0.9)}, {"A280", engine::InputValue::real(0.5)}};
  const ReaderReply solved = reply_from_reading(pack, done, "form", alternatives_json(pack, {"cmb_x"}));
  EXPECT_EQ(keys_of(solved), "capability name kind inputs target request reading alternatives outcome message answer");
  EXPECT_EQ(text_at(solved, "outcome"), "SOLVED");
  EXPECT_EQ(text_at(solved, "message"), "A260/A280 and A260/A230 purity ratios.");
  EXPECT_EQ(text_at(solved, "target"), "ratio_260_280");
  EXPECT_EQ(text_at(solved, "request"), R"({"key":"cmb_absorbance_ratios","inputs":{"A260":0.9,"A280":0.5},"target":null})");
  // An alternative whose key is not in the pack gets an empty name.
  EXPECT_EQ(text_at(solved, "alternatives"), R"([{"capability":"cmb_x","name":""}])");
  EXPECT_EQ(text_at(*solved.get("answer"), "outcome"), "SOLVED");

  // A negative A260 makes the engine refuse. The reply's outcome is then not SOLVED, and its
  // message is the nested answer's message.
  done.values[0].second = engine::InputValue::real(-1.0);
  const ReaderReply refused = reply_from_reading(pack, done, "reader", json::Value(json::Array{}));
  EXPECT_NE(text_at(refused, "outcome"), "SOLVED");
  EXPECT_EQ(text_at(refused, "message"), text_at(*refused.get("answer"), "message"));

  EXPECT_EQ(keys_of(answer_json(engine::error_answer("INVALID_INPUT", "m"))), "outcome message value unit");
  // Removing "b" from a, b, c, d leaves a, d, c. The last member moves into the freed slot, so the
  // order after it is not kept.
  json::Value object = *json::parse_json_text(R"({"a":1,"b":2,"c":3,"d":4})");
  remove_reply_key(object, "b");
  EXPECT_EQ(keys_of(object), "a d c");
  remove_reply_key(object, "c");
  EXPECT_EQ(keys_of(object), "a d");
}

TEST(RankAndDecide, OrderRivalsAndStrongerIncompleteReadings) {
  // With equal scores, both the winner and the alternatives follow key order: cmb_a, then cmb_ab,
  // then cmb_b.
  const ReaderReply order = decide({reading("cmb_b", 1, false), reading("cmb_ab", 1, false), reading("cmb_a", 1, false)});
  EXPECT_EQ(text_at(order, "capability"), "cmb_a");
  EXPECT_EQ(text_at(order, "alternatives"), R"([{"capability":"cmb_ab","name":""},{"capability":"cmb_b","name":""}])");

  // Two complete readings without targets, scored 10 and 8.4, are rivals. The outcome is AMBIGUOUS
  // and the message lists both keys.
  const ReaderReply rivals = decide({reading("cmb_tm_basic", 10.0f, true), reading("cmb_tm_wallace", 8.4f, true)});
  EXPECT_EQ(text_at(rivals, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_at(rivals, "message"), "This question can be read by several capabilities (cmb_tm_basic, cmb_tm_wallace): choose one.");
  EXPECT_EQ(keys_of(rivals), "capability name kind inputs target request reading alternatives outcome message");

  // With different targets, 10 against 8.3 is no contest: the top reading wins and the reply has
  // no "alternatives" key at all.
  const ReaderReply apart = decide({reading("cmb_tm_basic", 10.0f, true, "Tm"), reading("cmb_gc_content", 8.3f, true, "GC")});
  EXPECT_EQ(text_at(apart, "capability"), "cmb_tm_basic");
  EXPECT_EQ(apart.get("alternatives"), nullptr);

  // With the same target, 5.0 against 10 is still a rival, but 4.9 against 10 is not.
  EXPECT_EQ(text_at(decide({reading("cmb_tm_basic", 10.0f, true, "Tm"), reading("cmb_tm_wallace", 5.0f, true, "Tm")}), "outcome"),
            "AMBIGUOUS");
  EXPECT_EQ(text_at(decide({reading("cmb_tm_basic", 10.0f, true, "Tm"), reading("cmb_tm_wallace", 4.9f, true, "Tm")}), "capability"),
            "cmb_tm_basic");

  // An incomplete reading can outrank a complete one: at 15 against 10 the reply is AMBIGUOUS. It
  // names both capabilities and carries the top reading's needs. At 14.9 against 10, the complete
  // reading wins.
  const ReaderReply could = decide({reading("cmb_tm_wallace", 15.0f, false), reading("cmb_tm_basic", 10.0f, true)});
  EXPECT_EQ(text_at(could, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_at(could, "message"),
            "This could be Primer melting temperature by the Wallace rule or Basic GC melting temperature of an "
            "oligonucleotide: choose one.");
  EXPECT_EQ(text_at(could, "needs"), R"(["x"])");
  EXPECT_EQ(keys_of(could), "capability name kind inputs target request reading alternatives outcome needs message");
  EXPECT_EQ(text_at(decide({reading("cmb_tm_wallace", 14.9f, false), reading("cmb_tm_basic", 10.0f, true)}), "capability"),
            "cmb_tm_basic");

  // Seven readings scored 10 down to 4 list only the next four, cmb_k1 to cmb_k4, as alternatives.
  std::vector<Reading> seven;
  for (int i = 0; i < 7; ++i) seven.push_back(reading("cmb_k" + std::to_string(i), static_cast<float>(10 - i), false));
  EXPECT_EQ(text_at(decide(seven), "alternatives"),
            R"([{"capability":"cmb_k1","name":""},{"capability":"cmb_k2","name":""},{"capability":"cmb_k3","name":""},{"capability":"cmb_k4","name":""}])");
}

TEST(RankAndDecide, NegationAndOutOfScope) {
  // The negating word is found inside "anti-clockwise", and the message names 'clockwise'. The
  // bare "not" later in the question is not named.
  const ReaderReply negated = decide({reading("cmb_tm_basic", 10.0f, true)}, "anti-clockwise or not");
  EXPECT_EQ(text_at(negated, "outcome"), "NEEDS_INPUT");
  EXPECT_NE(text_at(negated, "message").find("the word 'clockwise' changes the meaning in a way this reader does not read"),
            std::string::npos);
  EXPECT_EQ(text_at(negated, "message").find("'not'"), std::string::npos);
  // With no readings the outcome is OUT_OF_SCOPE, and "alternatives" is present as an empty array.
  const ReaderReply none = decide({});
  EXPECT_EQ(text_at(none, "outcome"), "OUT_OF_SCOPE");
  EXPECT_EQ(text_at(none, "message"), "No capability of this model reads this question. Search the capabilities, or use a documented example.");
  EXPECT_EQ(text_at(none, "alternatives"), "[]");
}

TEST(RankAndDecide, DebugLines) {
  // In the debug line the key is padded to 40 columns (12 characters plus 28 spaces). The score is
  // printed to three decimals, needs and doubts as escaped JSON, and the target as Some("...").
  Reading r = reading("cmb_tm_basic", 1.5f, false, "Tm");
  r.doubt = {"a \"b\"\\"};
  r.unread = 2;
  EXPECT_EQ(reading_debug_line(r), std::string("cmb_tm_basic") + std::string(28, ' ') +
                                       " score   1.500 complete false needs [\"x\"] unread 2 doubt [\"a \\\"b\\\"\\\\\"] target Some(\"Tm\")");
  std::vector<Reading> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(reading("cmb_k" + std::to_string(i), 1.0f, false));
  // Only the value "1" turns on debug output. For ten readings it prints eight lines, while "true"
  // and "01" print nothing.
  for (const char* value : {"1", "true", "01"}) {
    setenv("OV_ASK_DEBUG", value, 1);
    ::testing::internal::CaptureStderr();
    decide(ten);
    const std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), std::string_view(value) == "1" ? 8 : 0) << value;
  }
  // The variable is cleared so that later tests in the same process print no debug lines.
  unsetenv("OV_ASK_DEBUG");
}

TEST(ReadQuestion, Limits) {
  const engine::ModelPack& pack = testing::shipped_pack();
  // The limit is 2000 characters. One more is refused, while exactly 2000 goes on to be read, and
  // fails only as an unrecognized format.
  EXPECT_EQ(text_at(read_question(pack, std::string(2001, 'a')), "message"), "The question is longer than 2000 characters.");
  EXPECT_EQ(text_at(read_question(pack, std::string(2000, 'a')), "outcome"), "UNRECOGNIZED_FORMAT");
  // 2000 two-byte characters, 4000 bytes in all, are not refused, so the length limit counts
  // characters rather than bytes.
  std::string wide;
  for (int i = 0; i < 2000; ++i) wide += "\u00E9";
  EXPECT_NE(text_at(read_question(pack, wide), "outcome"), "INVALID_INPUT");
  std::string tokens;
  // 399 tokens are read. One more token, 400 in all, is refused as too long.
  for (int i = 0; i < 399; ++i) tokens += "x ";
  EXPECT_NE(text_at(read_question(pack, tokens), "outcome"), "INVALID_INPUT");
  EXPECT_EQ(text_at(read_question(pack, tokens + "x"), "message"), "The question is too long to read.");
  EXPECT_EQ(text_at(read_question(pack, " \n "), "message"), "Type a question, e.g. one of the documented examples.");
  EXPECT_EQ(text_at(read_question(pack, "what is the answer of this?"), "message"),
            "No capability of this model matches these words. Search the capabilities or use one of the documented examples.");
}

TEST(ReadQuestion, DocumentedAndFreeQuestions) {
  const engine::ModelPack& pack = testing::shipped_pack();
  const ReaderReply form = read_question(pack, "Please, Absorbance ratios: A260 = 1.2, A280 = 0.6, A230 = 0.5?");
  // The form path needs the exact documented wording, so an extra leading word sends the question
  // to the free reader.
  EXPECT_EQ(text_at(form, "reading"), "reader");  // "Please," is not a documented wording
  const ReaderReply exact = read_question(pack, "Absorbance ratios: A260 = 1.2, A280 = 0.6, A230 = 0.5");
  EXPECT_EQ(text_at(exact, "reading"), "form");
  EXPECT_EQ(text_at(exact, "inputs"), R"({"A230":0.5,"A260":1.2,"A280":0.6})");
  EXPECT_EQ(text_at(exact, "outcome"), "SOLVED");
  // In a free question, "not" stops the reading with NEEDS_INPUT, and the message names the word.
  const ReaderReply negated = read_question(pack, "What is the Tm if we do not correct for salt?");
  EXPECT_EQ(text_at(negated, "outcome"), "NEEDS_INPUT");
  EXPECT_NE(text_at(negated, "message").find("the word 'not' changes the meaning"), std::string::npos);
}

// A sequence typed in capitals is a value once it is placed, not an unknown acronym of the asking;
// an acronym that is not a value still counts.
TEST(ReadQuestion, PlacedSequencesAreNotAskedAbout) {
  const engine::ModelPack& pack = testing::shipped_pack();
  // Each capitalised sequence is placed as the seq input, so it is not asked about as an acronym,
  // and all three questions are solved.
  for (const char* q : {"Basic melting temperature: seq = AGCGGATAACAATTTCACACAGGT",
                        "Reverse complement: seq = ATGCGTACCTGT", "What is the reverse complement? seq = GGATCCAAGCTT"}) {
    const ReaderReply r = read_question(pack, q);
    EXPECT_EQ(text_at(r, "outcome"), "SOLVED") << q << ": " << text_at(r, "message");
  }
  const ReaderReply tm = read_question(pack, "Basic melting temperature: seq = AGCGGATAACAATTTCACACAGGT");
  EXPECT_EQ(text_at(tm, "inputs"), R"({"seq":"AGCGGATAACAATTTCACACAGGT"})");
  // "ATP" is placed as no value, so it is still asked about and the message names it in lower
  // case.
  const ReaderReply acronym = read_question(pack, "Basic melting temperature of the ATP: seq = AGCGGATAACAATTTCACACAGGT");
  EXPECT_NE(text_at(acronym, "message").find("the question asks about 'atp'"), std::string::npos)
      << text_at(acronym, "message");
}

// Forms whose matches agree or disagree.
const engine::ModelPack& forms_fixture() {
  // The fixture is built once and shared by every call. Its procedures are listed k_b before k_a,
  // so sorting in the replies shows up.
  static const engine::ModelPack pack = [] {
    engine::ModelPack p;
    p.model = "forms_fixture";
    for (const char* key : {"k_b", "k_a"}) {
      engine::ProcedureSpec s;
      s.key = key;
      s.name = std::string("Name of ") + key;
      p.procedures.push_back(s);
    }
    // The forms come in pairs. One question is solved by two keys, and one is refused twice the
    // same way. One question has two different outcomes. Two questions share a shape but differ in
    // which number is the input.
    for (const char* form : {
             R"({"q": "same words here", "outcome": "SOLVED", "key": "k_b", "inputs": {}})",
             R"({"q": "same words here", "outcome": "SOLVED", "key": "k_a", "inputs": {}})",
             R"({"q": "only refused", "outcome": "NEEDS_INPUT"})",
             R"({"q": "only refused", "outcome": "NEEDS_INPUT"})",
             R"({"q": "two outcomes", "outcome": "NEEDS_INPUT"})",
             R"({"q": "two outcomes", "outcome": "INVALID_INPUT"})",
             R"({"q": "x 1 y 2", "outcome": "SOLVED", "key": "k_a", "inputs": {"a": 1}})",
             R"({"q": "x 3 y 4", "outcome": "SOLVED", "key": "k_a", "inputs": {"a": 4}})"}) {
      p.forms.push_back(*json::parse_json_text(form));
    }
    return p;
  }();
  return pack;
}

TEST(ReadQuestion, AgreementOfDocumentedMatches) {
  const engine::ModelPack& pack = forms_fixture();
  // Two SOLVED forms with different keys make the reply AMBIGUOUS. The alternatives are sorted by
  // key, k_a first, though k_b is listed first.
  const ReaderReply two = read_question(pack, "same words here");
  EXPECT_EQ(text_at(two, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_at(two, "alternatives"), R"([{"capability":"k_a","name":"Name of k_a"},{"capability":"k_b","name":"Name of k_b"}])");
  EXPECT_EQ(text_at(two, "reading"), "form");
  // The capital letter and final period do not stop the match. The two matching refusals agree, so
  // the documented refusal message is given.
  const ReaderReply refused = read_question(pack, "Only refused.");
  EXPECT_EQ(text_at(refused, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(text_at(refused, "message"),
            "This documented question is not answered by the package: see the capability's guide for what it computes.");
  EXPECT_EQ(text_at(refused, "reading"), "form");
  // Matches whose outcomes disagree give AMBIGUOUS with an empty alternatives list.
  const ReaderReply outcomes = read_question(pack, "two outcomes");
  EXPECT_EQ(text_at(outcomes, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_at(outcomes, "alternatives"), "[]");
  // Both shapes match here. In "x 1 y 2" the first number is the input, so a is 3. In "x 3 y 4"
  // the second number is the input, so a is 2. The values disagree.
  const ReaderReply values = read_question(pack, "x 3 y 2");
  EXPECT_EQ(text_at(values, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_at(values, "alternatives"), R"([{"capability":"k_a","name":"Name of k_a"}])");
  // Only the first shape matches, because the other form's fixed 3 does not appear in the
  // question. So a takes 7 by the form path.
  const ReaderReply one = read_question(pack, "x 7 y 2");
  EXPECT_EQ(text_at(one, "reading"), "form");
  EXPECT_EQ(text_at(one, "capability"), "k_a");
  EXPECT_EQ(text_at(one, "inputs"), R"({"a":7})");
}

}  // namespace
}  // namespace reader
