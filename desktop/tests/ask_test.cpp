// Turning a reader reply into what the page does: values read, alternatives, answered, misses.
#include <gtest/gtest.h>

#include <string>

#include "desktop/ask.hpp"
#include "desktop/catalogue.hpp"

namespace desktop {
namespace {

// JSON text the fake search returns. Tests overwrite it before reading a reply.
std::string g_search = "[]";
// Counts fake search calls, so a test can check that search was never consulted.
std::size_t g_calls = 0;
std::string fake_search(std::string_view, std::size_t) {
  ++g_calls;
  return g_search;
}

// Swaps the fake search in for each test and puts the previous source back afterwards, so tests
// elsewhere keep theirs. The globals are reset at each SetUp.
struct FakeReader : ::testing::Test {
  SearchSource before = nullptr;
  void SetUp() override {
    before = set_search_source(&fake_search);
    g_calls = 0;
    g_search = "[]";
  }
  void TearDown() override { set_search_source(before); }

  // Parses the reply text and turns it into an outcome for a fixed question.
  static AskOutcome read(std::string_view reply_json) {
    auto reply = json::parse_json_text(reply_json);
    EXPECT_TRUE(reply) << reply_json;
    return outcome_of_reply("a question", *reply);
  }
};

// These cases show the rule. A string splits only as a valid number, then whitespace, then a unit,
// with outer whitespace trimmed. "5kg" has no space, and in "2.5e m" the number part is not valid,
// so both stay whole. Null becomes empty, flat arrays are joined with ", ", and nested arrays,
// objects and numbers keep their JSON text.
TEST(ValueAndUnit, TextsSplitOnlyAsANumberThenSpaceThenUnit) {
  struct Case {
    const char* json;
    const char* value;
    const char* unit;
  };
  const Case cases[] = {
      {R"("50 mM")", "50", "mM"},       {R"("-3.2e-4 mol/L")", "-3.2e-4", "mol/L"},
      {R"("+1e5 Pa")", "+1e5", "Pa"},   {R"("1e5")", "1e5", ""},
      {R"("2.5e m")", "2.5e m", ""},    {R"("5kg")", "5kg", ""},
      {R"("ACGT")", "ACGT", ""},        {R"("5  ")", "5", ""},
      {R"("mM")", "mM", ""},            {R"("  7\tkJ / mol ")", "7", "kJ / mol"},
      {R"(". mM")", ". mM", ""},        {"null", "", ""},
      {"true", "true", ""},             {"1.50E+3", "1.50E+3", ""},
      {R"(["A",2,null])", "A, 2, null", ""}, {"[[1,2],[3,4]]", "[[1,2],[3,4]]", ""},
      {"[]", "", ""},                   {R"({"a":1})", R"({"a":1})", ""},
  };
  for (const Case& c : cases) {
    auto v = json::parse_json_text(c.json);
    ASSERT_TRUE(v) << c.json;
    auto [value, unit] = value_and_unit(*v);
    EXPECT_EQ(value, c.value) << c.json;
    EXPECT_EQ(unit, c.unit) << c.json;
  }
}

TEST_F(FakeReader, AReplyNamingACapability) {
  // The hit's score comes from the search entry whose key matches the named capability, so it is
  // 0.625 and not the higher 0.9 of another key.
  g_search = R"([{"key":"cmb_other","score":0.9},{"key":"cmb_tm_basic","score":0.625}])";
  auto out = read(R"({"capability":"cmb_tm_basic","name":"Tm","outcome":"SOLVED","message":"ok",
      "request":{"inputs":{"Na":"50 mM","seq":"ACGT"},"target":"Tm"},"inputs":{"x":"1"},
      "alternatives":[{"capability":"cmb_tm_basic"},{"capability":"a1","name":"A one"},{"capability":"a1"},
        {"capability":"a2"},{"capability":7},{"capability":"a3"},{"capability":"a4"},{"capability":"a5"},
        {"capability":"a6"},{"capability":"a7"}],
      "needs":["Na",3,"seq"],"answer":{"Tm":1}})");
  ASSERT_TRUE(std::holds_alternative<AskReply>(out));
  const AskReply& r = std::get<AskReply>(out);
  EXPECT_EQ(r.hit.key, "cmb_tm_basic");
  EXPECT_EQ(r.hit.model_id, kModelId);
  EXPECT_FLOAT_EQ(r.hit.score, 0.625f);
  // Values come from request.inputs, so the top-level "x" input is ignored when request.inputs is
  // an object.
  ASSERT_EQ(r.values.size(), 2u);
  EXPECT_EQ(r.values[0].name, "Na");
  EXPECT_EQ(r.values[0].value, "50");
  EXPECT_EQ(r.values[0].unit, "mM");
  EXPECT_EQ(r.values[1].name, "seq");
  EXPECT_EQ(r.values[1].value, "ACGT");
  EXPECT_EQ(r.values[1].unit, "");
  // The shown capability, the repeat of a1 and the non-string key 7 are dropped, and the list
  // stops at six, so a7 is left out. Alternatives carry no score.
  ASSERT_EQ(r.alternatives.size(), 6u);
  EXPECT_EQ(r.alternatives[0].key, "a1");
  EXPECT_EQ(r.alternatives[0].name, "A one");
  EXPECT_EQ(r.alternatives[1].key, "a2");
  EXPECT_EQ(r.alternatives[5].key, "a6");
  for (const auto& a : r.alternatives) EXPECT_EQ(a.score, 0.0f);
  EXPECT_EQ(r.target, "Tm");
  EXPECT_EQ(r.outcome, "SOLVED");
  EXPECT_EQ(r.message, "ok");
  // Only string entries of "needs" are kept, and the 3 is dropped.
  EXPECT_EQ(r.needs, (std::vector<std::string>{"Na", "seq"}));
  EXPECT_TRUE(r.answered);
}

TEST_F(FakeReader, AnsweredNeedsAnAnswerAndNoAmbiguity) {
  struct Case {
    const char* tail;
    bool answered;
  };
  // In these cases answered is true only for SOLVED with a non-null answer. AMBIGUOUS is not
  // answered even when an answer is present.
  const Case cases[] = {
      {R"("outcome":"AMBIGUOUS","answer":{"x":1})", false},
      {R"("outcome":"SOLVED","answer":{"x":1})", true},
      {R"("outcome":"NEEDS_INPUT")", false},
      {R"("outcome":"SOLVED","answer":null)", false},
  };
  for (const Case& c : cases) {
    auto out = read(std::string(R"({"capability":"cmb_tm_basic",)") + c.tail + "}");
    ASSERT_TRUE(std::holds_alternative<AskReply>(out));
    EXPECT_EQ(std::get<AskReply>(out).answered, c.answered) << c.tail;
  }
}

TEST_F(FakeReader, ValuesFallBackToTheTopInputsAndScoreToZero) {
  g_search = "not json";
  // request.inputs is an array here, so the values fall back to the top-level inputs and the
  // number 12 becomes "12". A non-string target leaves none, and unparseable search text gives a
  // score of 0.
  auto out = read(R"({"capability":"cmb_tm_basic","request":{"inputs":[1],"target":5},"inputs":{"L":12}})");
  const AskReply& r = std::get<AskReply>(out);
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_EQ(r.values[0].value, "12");
  EXPECT_FALSE(r.target);
  EXPECT_EQ(r.hit.score, 0.0f);
  EXPECT_EQ(r.hit.name, make_hit(kModelId, "cmb_tm_basic", "", 0, "").name);
}

TEST_F(FakeReader, AMissOffersAlternativesOrTheClosestCapabilities) {
  // With no capability but alternatives given, the miss keeps the reply's message and every
  // alternative, duplicates included, and the search is never called.
  auto ambiguous = read(R"({"capability":null,"outcome":"AMBIGUOUS","message":"Which one?",
      "alternatives":[{"capability":"b"},{"capability":"b"},{"capability":"a"}]})");
  ASSERT_TRUE(std::holds_alternative<AskMiss>(ambiguous));
  const AskMiss& m = std::get<AskMiss>(ambiguous);
  EXPECT_EQ(m.message, "Which one?");
  ASSERT_EQ(m.closest.size(), 3u);  // nothing dropped here
  EXPECT_EQ(m.closest[0].key, "b");
  EXPECT_EQ(g_calls, 0u);

  g_search = R"([{"key":"c1","score":0.7},{"key":"c2","score":0.6},{"key":"c3","score":0.5},
      {"key":"c4","score":0.4},{"key":"c5","score":0.3},{"key":"c6","score":0.2},{"key":"c7","score":0.1}])";
  // With no capability and no alternatives, the message becomes kNotRead and the closest list
  // comes from search, cut from seven to six.
  auto none = read(R"({"outcome":"OUT_OF_SCOPE","message":"nope"})");
  const AskMiss& n = std::get<AskMiss>(none);
  EXPECT_EQ(n.message, kNotRead);
  ASSERT_EQ(n.closest.size(), 6u);
  EXPECT_EQ(n.closest[0].key, "c1");
  EXPECT_EQ(n.closest[5].key, "c6");
}

TEST(AskInWords, BlankQuestionsAreNotRead) {
  // Tabs, spaces and the no-break space all count as blank. The miss carries no closest
  // capabilities.
  auto out = ask_in_words(" \t\u00A0 ");
  ASSERT_TRUE(std::holds_alternative<AskMiss>(out));
  EXPECT_EQ(std::get<AskMiss>(out).message, kEmptyQuestion);
  EXPECT_TRUE(std::get<AskMiss>(out).closest.empty());
}

// When the lead is not the shown capability it comes first. List entries follow, skipping only
// those of this model with the shown key. A same key from another model stays, so showing k2
// yields k1, k1, other/k2, and a null lead with an unknown key yields all three entries.
TEST(OtherReadings, SkipTheShownCapability) {
  const SearchHit lead = make_hit(kModelId, "k1", "", 0, "");
  const std::vector<SearchHit> list = {make_hit(kModelId, "k2", "", 0, ""), make_hit(kModelId, "k1", "", 0, ""),
                                       make_hit("other", "k2", "", 0, "")};
  const auto keys = [&](const SearchHit* leading, std::string_view key) {
    std::vector<std::string> out;
    std::size_t cursor = 0;
    while (const SearchHit* h = next_other_hit(leading, list, kModelId, key, cursor)) {
      out.push_back(std::string(h->model_id) + "/" + h->key);
    }
    return out;
  };
  const std::string m(kModelId);
  EXPECT_EQ(keys(&lead, "k2"), (std::vector<std::string>{m + "/k1", m + "/k1", "other/k2"}));
  EXPECT_EQ(keys(&lead, "k1"), (std::vector<std::string>{m + "/k2", "other/k2"}));
  EXPECT_EQ(keys(nullptr, "zz").size(), 3u);
}

}  // namespace
}  // namespace desktop
