#include <gtest/gtest.h>

#include <thread>

#include "engine/reader/search.hpp"
#include "engine/reader/tests/racing_calls.hpp"
#include "engine/reader/tests/reader_support.hpp"

namespace reader {
namespace {

engine::ProcedureSpec procedure(std::string key, std::string name, std::string method,
                                std::vector<std::string> templates = {}) {
  engine::ProcedureSpec p;
  p.key = std::move(key);
  p.name = std::move(name);
  p.method = std::move(method);
  p.templates = std::move(templates);
  return p;
}

// Three small capabilities whose scores can be followed by hand: a word of one entry weighs
// ln(3 / 1 + 1) = ln 4.
const engine::ModelPack& search_fixture() {
  static const engine::ModelPack pack = [] {
    engine::ModelPack p;
    p.model = "search_fixture";
    p.procedures.push_back(procedure("demo_rate", "Demo rate constant", "k"));
    p.procedures.push_back(procedure("b_alpha", "Alpha", "first method"));
    p.procedures.push_back(procedure("a_alpha", "Alpha", "second method",
                                     {std::string(154, 'x') + " zebra", std::string(154, 'y') + " quagga",
                                      "thermal melting temperature"}));
    return p;
  }();
  return pack;
}

std::string terms_text(const TermList& terms) {
  std::string out;
  for (const QueryTerm& t : terms) {
    if (!out.empty()) out += ' ';
    std::string weight;
    append_score_json(weight, t.weight);
    out += t.term + ":" + weight;
  }
  return out;
}

std::string expand(std::string_view word, bool typing) {
  return terms_text(expand_query_word(*shared_question_index(search_fixture()), word, typing));
}

std::string search(std::string_view query, std::size_t limit = 10) { return search_json(search_fixture(), query, limit); }

// The keys of the hits, in order.
std::string hit_keys(const std::string& answer) {
  const auto parsed = json::parse_json_text(answer);
  EXPECT_TRUE(parsed && parsed->is_array()) << answer;
  std::string out;
  if (!parsed || !parsed->is_array()) return out;
  for (const json::Value& hit : parsed->as_array()) {
    if (!out.empty()) out += ' ';
    out += hit.get("key")->as_string();
  }
  return out;
}

TEST(SearchTerms, ExactPrefixAndFuzzy) {
  EXPECT_EQ(expand("rate", false), "rate:1.0");
  EXPECT_EQ(expand("temp", true), "temperature:0.85");
  EXPECT_EQ(expand("temp", false), "temperature:0.7");
  EXPECT_EQ(expand("ra", true), "rate:0.85");
  EXPECT_EQ(expand("ra", false), "");
  EXPECT_EQ(expand("x", true), "");
  EXPECT_EQ(expand("alp", false), "alpha:0.7");
  EXPECT_EQ(expand("alpah", false), "");       // a swap is two edits; five letters allow one
  EXPECT_EQ(expand("alpba", false), "alpha:0.65");
  EXPECT_EQ(expand("meltin", false), "melting:0.7");
  EXPECT_EQ(expand("meltink", false), "melting:0.65");
  EXPECT_EQ(expand("temperatre", false), "temperature:0.65");
  EXPECT_EQ(expand("tempratur", false), "temperature:0.5");
  EXPECT_EQ(expand("tmpratur", false), "");
  EXPECT_EQ(expand("constnt", false), "constant:0.65");
}

TEST(SearchTerms, ScoreText) {
  const auto text = [](float score) {
    std::string out;
    append_score_json(out, score);
    return out;
  };
  EXPECT_EQ(text(12.3456f), "12.346");
  EXPECT_EQ(text(1.2345f), "1.235");
  EXPECT_EQ(text(1.0005f), "1.0");
  EXPECT_EQ(text(0.0f), "0.0");
}

TEST(Search, EmptyAnswers) {
  for (const char* query : {"", "   ", "12 3.5", "+ - ?", "the ", "ra ", "of and"}) {
    EXPECT_EQ(search(query), "[]") << query;
  }
  EXPECT_EQ(search("demo", 0), "[]");
}

TEST(Search, WholeAnswerOfAHandFollowedQuery) {
  // Each word weighs ln 4; "demo" and "rate" are exact name words (weight 4.0 each): 8 ln 4,
  // plus 4 x (2 ln 4) / (3 ln 4) for the exact share of the name, plus 3 x 2 / 3 for the name
  // match, plus 10 for the spelled key.
  EXPECT_EQ(search("demo rate"),
            R"([{"key":"demo_rate","name":"Demo rate constant","kind":"procedure","topic":"other","score":25.757,"snippet":"k"}])");
  // Found inside the name, not the key: 3 extra instead of 10.
  EXPECT_EQ(hit_keys(search("demo rate constant")), "demo_rate");
  EXPECT_NE(search("demo rate constant").find("\"score\":26.636"), std::string::npos) << search("demo rate constant");
  EXPECT_EQ(search("demo rate "), search("demo rate"));
}

TEST(Search, OrderLimitAndSnippets) {
  EXPECT_EQ(hit_keys(search("alpha")), "a_alpha b_alpha");
  EXPECT_EQ(hit_keys(search("alpha", 1)), "a_alpha");
  // 160 characters are written whole, 161 are cut to 160 and marked.
  const std::string zebra = search("zebra");
  EXPECT_NE(zebra.find("\"snippet\":\"" + std::string(154, 'x') + " zebra\""), std::string::npos) << zebra;
  const std::string quagga = search("quagga");
  EXPECT_NE(quagga.find("\"snippet\":\"" + std::string(154, 'y') + " quagg\u2026\""), std::string::npos) << quagga;
  // The first snippet text holding a query word; a hit through the name alone shows its method.
  EXPECT_NE(search("melting").find("\"snippet\":\"thermal melting temperature\""), std::string::npos);
  EXPECT_NE(search("alpha").find("\"snippet\":\"second method\""), std::string::npos);
}

TEST(Search, QueryWordLimits) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "qqqq ";
  EXPECT_EQ(hit_keys(search(eleven + "demo")), "demo_rate");
  EXPECT_EQ(search(eleven + "qqqq demo"), "[]");
  // The twelfth word is the one being typed when the query goes on without a final space.
  EXPECT_EQ(hit_keys(search(eleven + "ra qqqq qqqq")), "demo_rate");
  EXPECT_EQ(hit_keys(search("demo-ra")), "demo_rate");
  // The query is read up to its 200th character.
  EXPECT_EQ(search(std::string(200, ' ') + "demo rate"), "[]");
  EXPECT_EQ(hit_keys(search(std::string(195, ' ') + "demo rate")), "demo_rate");
  // Its 200th character is read: a final space ends the stop word, which then finds nothing.
  EXPECT_EQ(search(std::string(196, ' ') + "the "), "[]");
  EXPECT_EQ(hit_keys(search(std::string(197, ' ') + "the")), "a_alpha");
  // A stop word still being typed widens to the words it starts.
  EXPECT_EQ(hit_keys(search("the")), "a_alpha");
}

TEST(SearchShipped, RanksAsTheRulesSay) {
  testing::shipped_pack();
  const std::string tm = hit_keys(search_json("melting temperature", 4));
  for (const char* key : {"cmb_tm_basic", "cmb_tm_wallace", "cmb_tm_salt_adjusted", "cmb_tm_nearest_neighbor"}) {
    EXPECT_NE(tm.find(key), std::string::npos) << tm;
  }
  EXPECT_EQ(hit_keys(search_json("cmb absorbance ratios", 1)), "cmb_absorbance_ratios");
  EXPECT_EQ(hit_keys(search_json("michaelis-menten rate", 1)), "cmb_michaelis_menten_rate");
  EXPECT_EQ(hit_keys(search_json("osmotic presure", 1)), "cmb_osmotic_pressure");
  EXPECT_EQ(hit_keys(search_json("energy", 1)).empty(), false);
  const std::string all = search_json("cell", 200);
  const auto parsed = json::parse_json_text(all);
  ASSERT_TRUE(parsed);
  double previous = 1e300;
  for (const json::Value& hit : parsed->as_array()) {
    const double score = hit.get("score")->as_double();
    EXPECT_LE(score, previous);
    previous = score;
    EXPECT_EQ(hit.get("kind")->as_string(), "procedure");
  }
}

TEST(SearchShipped, ThreadsShareOneIndexAndAgree) {
  const engine::ModelPack& pack = testing::shipped_pack();
  // Run alone (as CTest runs it), the threads meet the first build of the shipped index.
  const bool first = try_shared_question_index(pack) == nullptr;
  std::vector<std::string> answers(6);
  {
    testing::RacingFirstCalls race(answers.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < answers.size(); ++t) {
      threads.emplace_back([&, t] { answers[t] = race.call([] { return search_json("enzyme inhibition", 60); }); });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(testing::RacingFirstCalls::builds.load(), first ? 1 : 0);
  }
  const std::string expected = search_json(build_question_index(pack), "enzyme inhibition", 60);
  EXPECT_NE(expected.find("\"key\""), std::string::npos) << expected;
  for (const std::string& a : answers) EXPECT_EQ(a, expected);
}

}  // namespace
}  // namespace reader
