/*
 * Checks the capability catalogue. The embedded index holds exactly this model, with its seven
 * topics and 94 capabilities, and the window title and app id are built from it. The tests also
 * check that parse_index_text keeps only the entry with this model's id and reads records written
 * as objects or as positional arrays. It ignores extra keys and trailing whitespace, and its error
 * messages name what is malformed. kOther and this_model build the input documents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/catalogue.hpp"

namespace desktop {
namespace {

// An entry for a different id, which parsing drops wherever it stands in the list.
constexpr const char* kOther =
    R"({"id":"other_model","display":"Other","field":"F","summary":"S","version":"2.0.0","topics":[]})";

// `extra` is spliced in just before "topics", so it must end with a comma, as in the extra-keys
// test.
std::string this_model(const std::string& extra = "") {
  return R"({"id":"cell_molecular_biology","display":"Cell and Molecular Biology","field":"Life Sciences",)"
         R"("summary":"s","version":"1.0.0",)" +
         extra + R"("topics":[{"name":"Cell growth","caps":[["cmb_a","A title","procedure"]]}]})";
}

TEST(Catalogue, EmbeddedDocumentHoldsThisModel) {
  const auto& list = catalogue();
  ASSERT_EQ(list.size(), 1u);
  const IndexModel& m = list.front();
  EXPECT_EQ(m.id, "cell_molecular_biology");
  EXPECT_EQ(m.display, "Cell and Molecular Biology");
  EXPECT_EQ(m.field, "Life Sciences");
  EXPECT_EQ(m.version, "1.0.0");
  EXPECT_EQ(m.summary.substr(0, 24), "membranes and diffusion,");
  // The counts sum to 94 (14+20+12+10+14+11+13), matching capability_count below.
  const std::vector<std::pair<std::string, std::size_t>> topics = {
      {"Cell growth", 14},     {"DNA and RNA", 20},     {"Enzyme kinetics", 12},         {"Enzyme kinetics and binding", 10},
      {"Membranes and diffusion", 14}, {"PCR and gene expression", 11}, {"Solution biochemistry", 13}};
  ASSERT_EQ(m.topics.size(), topics.size());
  for (std::size_t i = 0; i < topics.size(); ++i) {
    EXPECT_EQ(m.topics[i].name, topics[i].first);
    EXPECT_EQ(m.topics[i].caps.size(), topics[i].second) << topics[i].first;
    for (const auto& cap : m.topics[i].caps) {
      EXPECT_EQ(cap.kind, "procedure");
      // Every key starts with "cmb_" and is 12 to 34 characters long.
      EXPECT_EQ(cap.key.rfind("cmb_", 0), 0u);
      EXPECT_GE(cap.key.size(), 12u);
      EXPECT_LE(cap.key.size(), 34u);
      EXPECT_FALSE(cap.title.empty());
    }
  }
  EXPECT_EQ(capability_count(m), 94u);
  EXPECT_EQ(window_title(), "TAVREL Cell and Molecular Biology");
  EXPECT_EQ(app_id(), "tavrel-cell-molecular-biology");
}

TEST(Catalogue, KeepsOnlyThisModelsEntry) {
  auto list = parse_index_text("[" + std::string(kOther) + "," + this_model() + "," + kOther + "]");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(window_title_for(*list), "TAVREL Cell and Molecular Biology");

  auto none = parse_index_text("[" + std::string(kOther) + "]");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // With no matching entry, the title falls back to "TAVREL" alone.
  EXPECT_EQ(window_title_for(*none), "TAVREL");
}

TEST(Catalogue, RecordsReadFromArraysAndIgnoreExtraKeys) {
  // The array form gives fields in the order id, display, field, summary, version, topics, with
  // each topic as [name, caps]. It must give the same model as the object form.
  auto from_array = parse_index_text(
      R"([["cell_molecular_biology","Cell and Molecular Biology","Life Sciences","s","1.0.0",)"
      R"([["Cell growth",[["cmb_a","A title","procedure"]]]]]])");
  ASSERT_TRUE(from_array) << from_array.error();
  auto from_object = parse_index_text("[" + this_model(R"("extra":[1,2,{"x":null}],)") + "]  \n\t");
  ASSERT_TRUE(from_object) << from_object.error();
  ASSERT_EQ(from_array->size(), 1u);
  ASSERT_EQ(from_object->size(), 1u);
  const IndexModel& a = from_array->front();
  const IndexModel& b = from_object->front();
  EXPECT_EQ(a.display, b.display);
  ASSERT_EQ(a.topics.size(), 1u);
  ASSERT_EQ(b.topics.size(), 1u);
  EXPECT_EQ(a.topics[0].name, b.topics[0].name);
  EXPECT_EQ(a.topics[0].caps[0].key, b.topics[0].caps[0].key);
  EXPECT_EQ(a.topics[0].caps[0].title, "A title");
}

TEST(Catalogue, MalformedDocumentsNameTheProblem) {
  struct Bad {
    std::string text;
    std::string message_part;
  };
  // Errors are matched by substring. A five-element array record fails the six-element struct, a
  // record without "version" fails, capability tuples must have exactly three items, and non-space
  // text after the document fails.
  const std::vector<Bad> bad = {
      {R"([["cell_molecular_biology","D","F","S","1.0.0"]])", "expected struct IndexModel with 6 elements"},
      {R"([{"id":"x","display":"D","field":"F","summary":"S","topics":[]}])", "missing field `version`"},
      {R"([{"id":"x","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","t"]]}]}])",
       "expected a tuple of size 3"},
      {R"([{"id":"x","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","t","p","q"]]}]}])",
       "expected a tuple of size 3"},
      {R"([{"id":"x","display":"D","field":"F","summary":"S","version":"1","topics":[["T"]]}])",
       "expected struct IndexTopic with 2 elements"},
      {R"([7])", "expected struct IndexModel"},
      {R"([{"id":"x","display":"D","field":"F","summary":"S","version":"1","topics":[7]}])", "expected struct IndexTopic"},
      {R"([] x)", "trailing characters"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    auto r = parse_index_text(b.text);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(b.message_part), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace desktop
