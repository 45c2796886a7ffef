// The question index over one model pack: weighted word sets per capability, word weights,
// the vocabulary, the documented questions, input symbols and input-shape signatures. Built
// once per pack and shared, immutable, between threads through a small cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/pack.hpp"
#include "engine/reader/documented.hpp"

namespace reader {

// What runs a capability: a procedure body, or a formula solved for its asked symbol.
enum class CapabilityKind { Unknown, Procedure, Formula };
// Its name in replies and search results ("procedure", "formula"; empty when unknown).
constexpr std::string_view kind_text(CapabilityKind kind) {
  switch (kind) {
    case CapabilityKind::Procedure: return "procedure";
    case CapabilityKind::Formula: return "formula";
    case CapabilityKind::Unknown: break;
  }
  return "";
}

// The code points of a word that the search's edit distance compares: the index keeps each
// word's first ones, and the search sizes its rows on the stack by the same count.
inline constexpr std::size_t kFuzzyChars = 40;

struct WeightedField {
  float weight = 0.0f;
  std::unordered_set<std::string> words;
};

struct IndexEntry {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<WeightedField> fields;
  std::vector<std::string> snippets;
  std::string fallback;
  CapabilityKind kind = CapabilityKind::Unknown;
};

struct NameWords {
  std::vector<std::string> words;  // distinct, sorted
  float weight = 0.0f;
};

// (type, kind) pairs of a capability's inputs, sorted, repeats kept.
using InputSignature = std::vector<std::pair<std::string, std::string>>;

// Where a vocabulary word occurs: each entry holding it, with its heaviest field weight there.
struct Posting {
  std::uint32_t entry;
  float weight;
};

struct QuestionIndex {
  std::vector<IndexEntry> entries;
  std::vector<std::string> vocabulary;
  std::vector<DocumentedQuestion> documented;
  std::vector<NameWords> name_words;
  std::unordered_map<std::string, float> term_weights;
  std::unordered_set<std::string> input_symbols;
  std::map<InputSignature, std::vector<std::string>> signatures;

  // Derived for the search: the vocabulary position of each word, the postings and the
  // term weight by position, and the first kFuzzyChars code points of each word for the edit distance.
  std::unordered_map<std::string, std::uint32_t> word_ids;
  std::vector<std::vector<Posting>> postings;
  std::vector<float> id_weights;
  std::vector<std::u32string> fuzzy_forms;
  // Per entry, per snippet text: the sorted vocabulary positions of its index words.
  std::vector<std::vector<std::vector<std::uint32_t>>> snippet_words;
};

using SharedIndex = std::shared_ptr<const QuestionIndex>;

QuestionIndex build_question_index(const engine::ModelPack& pack);
std::uint64_t pack_fingerprint(const engine::ModelPack& pack);
void add_weighted_field(std::vector<WeightedField>& fields, const std::vector<std::string>& texts, float weight);
InputSignature input_kind_signature(const std::vector<engine::InputSpec>& inputs, bool required_only);

// SipHash-1-3 with both key words 0.
std::uint64_t siphash13(std::string_view bytes);

// The loaded model pack the reader works on: the model library registers its accessor once.
using PackSource = const engine::ModelPack& (*)();
void set_pack_source(PackSource source);
// The registered model's pack (an empty pack until a source is registered).
const engine::ModelPack& loaded_pack();

// The index of the loaded pack, and of any other pack that lives at one address for good.
SharedIndex shared_question_index();
SharedIndex shared_question_index(const engine::ModelPack& pack);
// The index of `pack` if it is built already, else null: never builds, and never waits for a
// build under way (for callers that must not block, such as a frame of a user interface).
SharedIndex try_shared_question_index(const engine::ModelPack& pack);

}  // namespace reader
