// The capability search front: hits named by the catalogue, their order, and the one-entry cache.
#include <gtest/gtest.h>

#include <string>

#include "desktop/catalogue.hpp"
#include "desktop/search.hpp"

namespace desktop {
namespace {

// A search answer the test sets, and what the search was asked.
std::string g_answer;
// Set by fake_search on each call, so a test can check what text and limit the front passed on and
// how often it reached the source; a cached answer leaves them unchanged.
std::string g_last_query;
std::size_t g_last_limit = 0;
std::size_t g_calls = 0;

// Stands in for the search source: it records its arguments and returns whatever JSON text the
// test put in g_answer, broken text included.
std::string fake_search(std::string_view query, std::size_t limit) {
  g_last_query = std::string(query);
  g_last_limit = limit;
  ++g_calls;
  return g_answer;
}

// Installs the fake for each test and restores the previous source afterwards, so the reader test
// below still uses the model's own search. Each test uses query words of its own.
struct FakeSearch : ::testing::Test {
  SearchSource before = nullptr;
  void SetUp() override {
    before = set_search_source(&fake_search);
    g_calls = 0;
    g_answer = "[]";
  }
  void TearDown() override { set_search_source(before); }
};

// Walks every topic of the model's catalogue entry for the key; an empty string when no capability
// has it.
std::string title_of(std::string_view key) {
  for (const auto& t : find_entry(kModelId)->topics) {
    for (const auto& c : t.caps) {
      if (c.key == key) return c.title;
    }
  }
  return {};
}

// Blank text, including a full-width space and a tab, returns nothing without calling the source
// or replacing the cached entry, so the earlier query is still answered from the cache.
TEST_F(FakeSearch, BlankQueriesSearchNothingAndLeaveTheCache) {
  g_answer = R"([{"key":"k_blank","score":1}])";
  ASSERT_EQ(search_capabilities("blank cache word", 60).size(), 1u);
  EXPECT_TRUE(search_capabilities("", 60).empty());
  EXPECT_TRUE(search_capabilities("   ", 60).empty());
  EXPECT_TRUE(search_capabilities("\u3000\t", 60).empty());
  EXPECT_EQ(g_calls, 1u);
  const std::size_t runs = search_runs();
  EXPECT_EQ(search_capabilities("blank cache word", 60).size(), 1u);  // still the cached entry
  EXPECT_EQ(g_calls, 1u);
  EXPECT_EQ(search_runs(), runs);
}

// Leading blanks are trimmed before both the source and the cache see the query, so "  osmosis"
// and "osmosis" share one call; the trailing space in "osmosis " makes a new key.
TEST_F(FakeSearch, LeadingSpaceIsDroppedTrailingSpaceIsKept) {
  g_answer = R"([{"key":"k1","score":1}])";
  (void)search_capabilities("  osmosis", 60);
  EXPECT_EQ(g_last_query, "osmosis");
  (void)search_capabilities("osmosis", 60);
  EXPECT_EQ(g_calls, 1u);
  (void)search_capabilities("osmosis ", 60);
  EXPECT_EQ(g_calls, 2u);
  EXPECT_EQ(g_last_query, "osmosis ");
}

TEST_F(FakeSearch, TheCacheKeysOnTextAndLimit) {
  g_answer = R"([{"key":"a","score":0.5},{"key":"b","score":0.4}])";
  const auto first = search_capabilities("limit word", 60);
  const auto again = search_capabilities("limit word", 60);
  EXPECT_EQ(g_calls, 1u);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].key, first[i].key);
  (void)search_capabilities("limit word", 6);
  EXPECT_EQ(g_calls, 2u);
  EXPECT_EQ(g_last_limit, 6u);
}

// A zero limit is not handled up front: the source is still asked, and the limit empties the hits.
TEST_F(FakeSearch, LimitZeroStillAsksTheReader) {
  g_answer = R"([{"key":"a","score":0.5}])";
  EXPECT_TRUE(search_capabilities("zero limit", 0).empty());
  EXPECT_EQ(g_calls, 1u);
}

// An unreadable answer is cached as an empty list, so asking again makes no call.
TEST_F(FakeSearch, BrokenJsonIsEmptyAndCached) {
  g_answer = "[{";
  EXPECT_TRUE(search_capabilities("broken answer", 60).empty());
  EXPECT_TRUE(search_capabilities("broken answer", 60).empty());
  EXPECT_EQ(g_calls, 1u);
}

// Entries without a string key are dropped, leaving zz 0.2, b infinite, yy 0.9, m 0.2 and s
// "0.95". Non-finite and text scores count 0, so sorting by score descending, then key ascending,
// gives yy, m, zz, b, s.
TEST(SearchHits, OrderScoreThenKeyAndLenientFields) {
  const auto hits = hits_from_search_json(
      R"([{"key":"zz","score":0.2},{"key":"b","score":1e999},{"key":"yy","score":0.9},{"key":"m","score":0.2},
          {"key":5,"score":3},"text",{"score":4},{"key":"s","score":"0.95"}])",
      60);
  ASSERT_EQ(hits.size(), 5u);
  EXPECT_EQ(hits[0].key, "yy");
  EXPECT_EQ(hits[1].key, "m");  // equal scores by key
  EXPECT_EQ(hits[2].key, "zz");
  EXPECT_EQ(hits[3].key, "b");  // an infinite score counts 0
  EXPECT_EQ(hits[3].score, 0.0f);
  EXPECT_EQ(hits[4].key, "s");  // a score given as text counts 0; ties keep key order
  // An object instead of an array yields nothing, and entries with no score are kept up to the
  // limit.
  EXPECT_EQ(hits_from_search_json(R"({"key":"a"})", 60).size(), 0u);
  EXPECT_EQ(hits_from_search_json(R"([{"key":"a"},{"key":"b"},{"key":"c"}])", 2).size(), 2u);
  EXPECT_FLOAT_EQ(hits_from_search_json(R"([{"key":"a","score":0.1}])", 1)[0].score, 0.1f);
}

// A listed key takes its name and topic from the catalogue over the ones passed in. An unlisted
// key keeps the passed topic and falls back from the passed name to the key, and an unknown model
// id names itself.
TEST(SearchHits, TheCatalogueNamesListedKeys) {
  const SearchHit listed = make_hit(kModelId, "cmb_tm_basic", "Other name", 0.5f, "Other topic");
  EXPECT_EQ(listed.name, title_of("cmb_tm_basic"));
  EXPECT_NE(listed.topic, "Other topic");
  EXPECT_FALSE(listed.topic.empty());
  EXPECT_EQ(listed.model_name, "Cell and Molecular Biology");
  EXPECT_EQ(listed.model_id, kModelId);

  const SearchHit unlisted = make_hit(kModelId, "not_a_listed_key", "", 0.0f, "Some topic");
  EXPECT_EQ(unlisted.name, "not_a_listed_key");
  EXPECT_EQ(unlisted.topic, "Some topic");
  EXPECT_EQ(make_hit(kModelId, "not_a_listed_key", "Named", 0.0f, "").name, "Named");
  EXPECT_EQ(make_hit("other_model", "cmb_tm_basic", "", 0.0f, "").model_name, "other_model");
}

TEST(SearchReader, TheModelsOwnSearchFindsItsCapabilities) {
  const auto hits = search_capabilities("melting temperature", 60);
  ASSERT_FALSE(hits.empty());
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_FALSE(compare_hits(hits[i], hits[i - 1]));
  bool tm = false;
  for (const auto& h : hits) tm = tm || h.key == "cmb_tm_basic";
  EXPECT_TRUE(tm);
}

}  // namespace
}  // namespace desktop
