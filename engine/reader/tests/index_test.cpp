/*
 * Tests the question index built from a model pack and the cache that shares built indexes. The
 * index holds entries with weighted word fields and snippets, log-scaled term weights over a
 * sorted vocabulary, per-entry name words, input symbols, input-kind signatures and a fingerprint.
 * Most tests read the shipped pack through shipped_index; others build small packs by hand so each
 * field's source is visible. The cache tests use tiny_pack(n) with distinct n, so their packs
 * differ in version and key and each test finds only its own rows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <cmath>
#include <deque>
#include <thread>

#include "engine/reader/index.hpp"
#include "engine/reader/tests/racing_calls.hpp"
#include "engine/reader/tests/reader_support.hpp"

namespace reader {
namespace {

using testing::joined;
using testing::RacingFirstCalls;
using testing::shipped_index;

const IndexEntry& entry_of(const QuestionIndex& index, std::string_view key) {
  // A missing key records a non-fatal failure and falls back to the first entry.
  for (const IndexEntry& e : index.entries) {
    if (e.key == key) return e;
  }
  ADD_FAILURE() << "no entry " << key;
  return index.entries.front();
}

std::vector<std::string> sorted(const std::unordered_set<std::string>& words) {
  // unordered_set order is unspecified, so the words are sorted to give a stable text.
  std::vector<std::string> out(words.begin(), words.end());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(QuestionIndex, EmptyPack) {
  const engine::ModelPack empty;
  const QuestionIndex index = build_question_index(empty);
  EXPECT_TRUE(index.entries.empty());
  EXPECT_TRUE(index.vocabulary.empty());
  EXPECT_TRUE(index.term_weights.empty());
  EXPECT_TRUE(index.name_words.empty());
  EXPECT_TRUE(index.signatures.empty());
}

TEST(QuestionIndex, ShippedPackEntriesAndWeights) {
  const SharedIndex index = shipped_index();
  ASSERT_EQ(index->entries.size(), 94u);
  for (const IndexEntry& e : index->entries) {
    EXPECT_EQ(e.kind, CapabilityKind::Procedure);
    EXPECT_EQ(e.fields.size(), 7u);
    EXPECT_TRUE(e.fields[2].words.empty()) << e.key;  // no keywords in this pack
  }
  // ln(N / df + 1) in single precision.
  EXPECT_EQ(index->term_weights.at("cmb"), 0.6931472f);
  std::map<int, float> by_df;
  for (const auto& [word, weight] : index->term_weights) {
    int df = 0;
    for (const IndexEntry& e : index->entries) {
      // df counts each entry once if any of its fields holds the word.
      df += std::any_of(e.fields.begin(), e.fields.end(), [&](const WeightedField& f) { return f.words.count(word) > 0; });
    }
    by_df.emplace(df, weight);
    // With N = 94: df 94 gives ln 2 = 0.6931472, df 1 gives ln 95 = 4.5538769, and df 2 gives ln
    // 48 = 3.8712010.
    EXPECT_EQ(weight, std::log(94.0f / static_cast<float>(df) + 1.0f)) << word;
  }
  EXPECT_EQ(by_df.at(1), 4.5538769f);
  EXPECT_EQ(by_df.at(2), 3.8712010f);
  EXPECT_EQ(by_df.at(94), 0.6931472f);
  EXPECT_TRUE(std::is_sorted(index->vocabulary.begin(), index->vocabulary.end()));
  EXPECT_EQ(index->vocabulary.size(), index->term_weights.size());

  const IndexEntry& abs = entry_of(*index, "cmb_absorbance_ratios");
  EXPECT_EQ(joined(sorted(abs.fields[1].words)), "absorbance cmb ratio");
  EXPECT_EQ(abs.topic, "DNA and RNA / quantification");
  // The pointer difference gives the entry's position, which indexes name_words in parallel with
  // entries.
  const std::size_t pos = static_cast<std::size_t>(&abs - index->entries.data());
  EXPECT_EQ(joined(index->name_words[pos].words), "a230 a260 a280 purity ratio");
  float weight = 0.0f;
  // The sum is taken in single precision, in list order, because the stored weight is compared
  // with exact equality.
  for (const std::string& w : index->name_words[pos].words) weight = weight + index->term_weights.at(w);
  EXPECT_EQ(index->name_words[pos].weight, weight);
  EXPECT_TRUE(index->input_symbols.count("a260"));
  EXPECT_EQ(index->documented.size(), shipped_index()->documented.size());
}

TEST(QuestionIndex, Signatures) {
  const SharedIndex index = shipped_index();
  const InputSignature two_numbers = {{"number", "number"}, {"number", "number"}};
  const auto& keys = index->signatures.at(two_numbers);
  const auto abs = std::find(keys.begin(), keys.end(), "cmb_absorbance_ratios");
  const auto wc = std::find(keys.begin(), keys.end(), "cmb_warburg_christian");
  ASSERT_NE(abs, keys.end());
  ASSERT_NE(wc, keys.end());
  EXPECT_LT(abs, wc);
  std::size_t rows_with_all = 0;
  for (const auto& [signature, list] : index->signatures) {
    // This counts the rows whose signature ends with the ("*", "all") pair.
    rows_with_all += !signature.empty() && signature.back() == std::pair<std::string, std::string>("*", "all");
  }
  EXPECT_GT(rows_with_all, 0u);
  std::vector<engine::InputSpec> inputs(3);
  inputs[0].type = "";
  inputs[0].kind = "volume";
  inputs[1].type = "integer";
  inputs[1].kind = "number";
  inputs[2].type = "choice";
  inputs[2].kind = "number";
  inputs[2].required = false;
  const InputSignature required = input_kind_signature(inputs, true);
  // Trace: the empty type counts as "number", the optional third input is left out, and the pairs
  // come out sorted, with integer before number.
  EXPECT_EQ(required, (InputSignature{{"integer", "number"}, {"number", "volume"}}));
  EXPECT_EQ(input_kind_signature(inputs, false).size(), 3u);
}

TEST(QuestionIndex, FieldsOfAFormulaCapabilityAndTopics) {
  engine::ModelPack pack;
  engine::RelationSpec r;
  r.key = "demo_ideal_gas";
  r.name = "Ideal gas";
  r.equation = "p V = n R T";
  r.examples = {"Pressure of 2 mol in 1 L"};
  r.assumptions = {"dilute gas"};
  r.symbols.push_back({"p", "pressure", "plain", "any", "gas pressure", std::nullopt});
  pack.relations.push_back(r);
  engine::ProcedureSpec p;
  p.key = "demo_cells";
  p.name = "Cells";
  p.topic = "cell_growth";
  pack.procedures.push_back(p);
  const QuestionIndex index = build_question_index(pack);
  ASSERT_EQ(index.entries.size(), 2u);
  // The relation becomes a Formula entry with topic "formulas" and six fields. Its last snippet is
  // the equation.
  const IndexEntry& f = index.entries[0];
  EXPECT_EQ(f.kind, CapabilityKind::Formula);
  EXPECT_EQ(f.topic, "formulas");
  EXPECT_EQ(f.fields.size(), 6u);
  EXPECT_EQ(joined(sorted(f.fields[3].words)), "gas pressure");
  EXPECT_EQ(f.snippets.back(), "p V = n R T");
  // The underscore of the procedure topic becomes a space, and those words also fill field 3.
  EXPECT_EQ(index.entries[1].topic, "cell growth");
  EXPECT_EQ(joined(sorted(index.entries[1].fields[3].words)), "cell growth");
  EXPECT_TRUE(index.input_symbols.count("p"));
  EXPECT_EQ(index.signatures.size(), 2u);  // the procedure's two rows; formulas add none
}

TEST(QuestionIndex, FingerprintAndSipHash) {
  // SipHash-1-3, key 0, as CPython hashes bytes with PYTHONHASHSEED=0.
  EXPECT_EQ(siphash13("abc"), 0xc03bc3a0042630f2ULL);
  EXPECT_EQ(siphash13("0123456789abcdef!"), 0x9463628f6c8882caULL);
  const engine::ModelPack& pack = testing::shipped_pack();
  engine::ModelPack other = pack;
  EXPECT_EQ(pack_fingerprint(other), pack_fingerprint(pack));
  // Method and input meaning leave the fingerprint unchanged.
  other.procedures[0].method = "another method";
  other.procedures[0].inputs[0].meaning = "another meaning";
  EXPECT_EQ(pack_fingerprint(other), pack_fingerprint(pack));
  // A single trailing space in a name changes the fingerprint, and so does dropping a form.
  other.procedures[0].name += " ";
  EXPECT_NE(pack_fingerprint(other), pack_fingerprint(pack));
  other = pack;
  other.forms.pop_back();
  EXPECT_NE(pack_fingerprint(other), pack_fingerprint(pack));
}

// A pack of one capability, for the cache tests.
engine::ModelPack tiny_pack(int n) {
  // Builds one procedure whose version and key come from n.
  engine::ModelPack pack;
  pack.model = "tiny";
  pack.version = std::to_string(n);
  engine::ProcedureSpec p;
  p.key = "tiny_" + std::to_string(n);
  p.name = "Tiny capability";
  pack.procedures.push_back(p);
  return pack;
}

TEST(QuestionIndexCache, HitsKeepTheIndexAndOldRowsGoFirst) {
  const SharedIndex first = shipped_index();
  EXPECT_EQ(shipped_index().get(), first.get());
  std::deque<engine::ModelPack> packs;
  // A deque keeps references to earlier packs valid as more are pushed.
  for (int i = 0; i < 64; ++i) packs.push_back(tiny_pack(i));
  const SharedIndex tiny0 = shared_question_index(packs[0]);
  // A second call with the same pack is a hit and returns the same shared index.
  EXPECT_EQ(shared_question_index(packs[0]).get(), tiny0.get());
  // 64 more rows push out every earlier row, whatever its use.
  for (int i = 1; i < 64; ++i) shared_question_index(packs[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 2; ++i) packs.push_back(tiny_pack(100 + i));
  shared_question_index(packs[64]);
  shared_question_index(packs[65]);
  // packs[0] is built anew and returns a different index.
  EXPECT_NE(shared_question_index(packs[0]).get(), tiny0.get());
  // The caller's reference outlives the row.
  EXPECT_EQ(tiny0->entries.at(0).key, "tiny_0");
}

TEST(QuestionIndexCache, ConcurrentFirstCallsBuildOnce) {
  const engine::ModelPack pack = tiny_pack(1000);
  // Eight threads make the first call for a fresh pack through RacingFirstCalls, which counts the
  // builds.
  std::vector<const QuestionIndex*> seen(8, nullptr);
  RacingFirstCalls race(seen.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    // t is captured by value, so each thread writes its own slot of seen.
    threads.emplace_back([&, t] { seen[t] = race.call([&] { return shared_question_index(pack); }).get(); });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(RacingFirstCalls::builds.load(), 1);
  for (const QuestionIndex* s : seen) EXPECT_EQ(s, seen[0]);
}

// The asking form never builds: it answers null until some caller has built the index, then
// that very index.
TEST(QuestionIndexCache, TryFormNeverBuilds) {
  const engine::ModelPack pack = tiny_pack(2000);
  EXPECT_EQ(try_shared_question_index(pack), nullptr);
  EXPECT_EQ(try_shared_question_index(pack), nullptr);  // asking did not build it
  const SharedIndex built = shared_question_index(pack);
  EXPECT_EQ(try_shared_question_index(pack).get(), built.get());
  const engine::ModelPack other = tiny_pack(2001);
  // A pack never built by any caller also answers null.
  EXPECT_EQ(try_shared_question_index(other), nullptr);
}

}  // namespace
}  // namespace reader
