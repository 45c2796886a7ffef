/*
 * Builds the question index of a model pack and shares it between threads. build_question_index
 * turns each relation, then each procedure, into an entry of weighted word fields. It counts in
 * how many entries each word appears to give the word a log weight, adds the documented questions,
 * lowercased input symbols, name words and procedure input signatures, and lets
 * derive_search_tables lay out word ids, postings and snippet rows. One WordMemo spans a build, so
 * a text met again is split only once. shared_question_index caches built indexes by the pack's
 * address together with a SipHash-1-3 fingerprint of some of the pack's fields.
 */
#include "engine/reader/index.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/base/unicode.hpp"
#include "engine/reader/form_index.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// At most this many built indexes stay cached; when the cache is full, the row appended first is
// dropped (see shared_question_index).
constexpr std::size_t kCacheRows = 64;

// What a word weighs by the field it stands in: the texts that name a capability outweigh those
// that describe it, and its example sentences and method (long, shared words) weigh least.
// A search ranks by these sums, so they are fixed to the value the ranking was tuned with.
constexpr float kNameWeight = 4.0f;
constexpr float kKeyWeight = 3.5f;
constexpr float kKeywordWeight = 3.0f;
constexpr float kTopicWeight = 2.0f;
constexpr float kMeaningWeight = 1.5f;
constexpr float kExampleWeight = 1.0f;
constexpr float kMethodWeight = 0.7f;  // the float nearest 0.7

// The index words of the texts met while one index is built: a capability's questions repeat
// its templates, and the snippets repeat the example and method fields.
class WordMemo {
 public:
  // Splits a text with normalised_words on first sight and returns the stored words after that;
  // the returned reference stays valid for the memo's life, because inserting into an
  // unordered_map never moves its elements.
  const std::vector<std::string>& operator()(const std::string& text) {
    auto it = words_.find(text);
    if (it == words_.end()) it = words_.emplace(text, normalised_words(text)).first;
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::vector<std::string>> words_;
};

// Merges the words of all texts into one field of the given weight, so a word repeated across
// texts counts once in that field; the field is pushed even when it holds no words.
void add_field(std::vector<WeightedField>& fields, const std::vector<std::string>& texts, float weight, WordMemo& memo) {
  WeightedField f;
  f.weight = weight;
  for (const std::string& text : texts) {
    for (const std::string& w : memo(text)) f.words.insert(w);
  }
  fields.push_back(std::move(f));
}

// Keys, topics and kinds join their words with underscores; replacing them with spaces lets those
// words be indexed one by one, e.g. "heat_flow" becomes "heat flow".
std::string spaced(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

// Fields go in from heaviest to lightest: name, spaced key, keywords, topic, input and output
// meanings, templates with questions, then method. The snippets are the same texts that feed the
// example and method fields: templates, then questions, then the method. An empty topic is shown
// as "other".
IndexEntry procedure_entry(const engine::ProcedureSpec& p, WordMemo& memo) {
  IndexEntry e;
  e.key = p.key;
  e.name = p.name;
  e.topic = p.topic.empty() ? "other" : spaced(p.topic);
  add_field(e.fields, {p.name}, kNameWeight, memo);
  add_field(e.fields, {spaced(p.key)}, kKeyWeight, memo);
  add_field(e.fields, p.keywords, kKeywordWeight, memo);
  add_field(e.fields, {spaced(p.topic)}, kTopicWeight, memo);
  std::vector<std::string> meanings;
  for (const engine::InputSpec& in : p.inputs) meanings.push_back(in.meaning);
  for (const engine::OutputSpec& out : p.outputs) meanings.push_back(out.meaning);
  add_field(e.fields, meanings, kMeaningWeight, memo);
  std::vector<std::string> examples = p.templates;
  examples.insert(examples.end(), p.questions.begin(), p.questions.end());
  add_field(e.fields, examples, kExampleWeight, memo);
  add_field(e.fields, {p.method}, kMethodWeight, memo);
  // examples is moved only after add_field has read it, so the example field already holds its
  // words.
  e.snippets = std::move(examples);
  e.snippets.push_back(p.method);
  e.fallback = p.method;
  e.kind = CapabilityKind::Procedure;
  return e;
}

// Relations follow the same layout: each symbol's description with its spaced kind takes the
// meaning weight, examples the example weight and assumptions the method weight. There is no
// keyword field, and the equation is both the last snippet and the fallback without being indexed
// in any field.
IndexEntry relation_entry(const engine::RelationSpec& r, WordMemo& memo) {
  IndexEntry e;
  e.key = r.key;
  e.name = r.name;
  e.topic = r.family.empty() ? "formulas" : spaced(r.family);
  add_field(e.fields, {r.name}, kNameWeight, memo);
  add_field(e.fields, {spaced(r.key)}, kKeyWeight, memo);
  add_field(e.fields, {spaced(r.family)}, kTopicWeight, memo);
  std::vector<std::string> symbols;
  for (const engine::RelationSymbol& s : r.symbols) symbols.push_back(s.desc + " " + spaced(s.kind));
  add_field(e.fields, symbols, kMeaningWeight, memo);
  add_field(e.fields, r.examples, kExampleWeight, memo);
  add_field(e.fields, r.assumptions, kMethodWeight, memo);
  e.snippets = r.examples;
  e.snippets.push_back(r.equation);
  e.fallback = r.equation;
  e.kind = CapabilityKind::Formula;
  return e;
}

// The search's view of the index: word positions, postings and fuzzy forms.
void derive_search_tables(QuestionIndex& index, WordMemo& memo) {
  // Word ids are positions in the sorted vocabulary, so id order is alphabetical. Every vocabulary
  // word has a term weight, which the at() below relies on.
  const std::size_t words = index.vocabulary.size();
  index.word_ids.reserve(words);
  index.id_weights.resize(words);
  index.fuzzy_forms.resize(words);
  for (std::uint32_t id = 0; id < words; ++id) {
    const std::string& w = index.vocabulary[id];
    index.word_ids.emplace(w, id);
    index.id_weights[id] = index.term_weights.at(w);
    // Keeps at most the first kFuzzyChars code points of the word, the row size the search's edit
    // distance works with.
    index.fuzzy_forms[id] = decode_lenient(w, kFuzzyChars);
  }
  index.postings.resize(words);
  for (std::uint32_t e = 0; e < index.entries.size(); ++e) {
    // A word found in several fields of one entry gets one posting with its heaviest weight; e.g.
    // a word in both the name (4.0) and the method (0.7) is posted at 4.0.
    std::unordered_map<std::uint32_t, float> heaviest;
    for (const WeightedField& f : index.entries[e].fields) {
      for (const std::string& w : f.words) {
        // This lookup cannot miss: every field word was counted into df and therefore into the
        // vocabulary.
        const std::uint32_t id = index.word_ids.at(w);
        auto [it, fresh] = heaviest.emplace(id, f.weight);
        if (!fresh) it->second = std::max(it->second, f.weight);
      }
    }
    for (const auto& [id, weight] : heaviest) index.postings[id].push_back({e, weight});
  }
  // snippet_words is indexed like entries. Snippet words outside the vocabulary are dropped, such
  // as those of a relation's equation, which no field indexes. Each row is then sorted and
  // deduplicated.
  for (const IndexEntry& e : index.entries) {
    auto& rows = index.snippet_words.emplace_back();
    for (const std::string& text : e.snippets) {
      auto& ids = rows.emplace_back();
      for (const std::string& w : memo(text)) {
        if (const auto it = index.word_ids.find(w); it != index.word_ids.end()) ids.push_back(it->second);
      }
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
  }
  // Leaves each list ordered by entry number, the same rising order in which entries were walked
  // above.
  for (auto& list : index.postings) {
    std::sort(list.begin(), list.end(), [](const Posting& a, const Posting& b) { return a.entry < b.entry; });
  }
}

// A cached index together with the pack address and fingerprint it was built for; the shared
// pointer keeps the index alive for callers even after its row is evicted.
struct CacheRow {
  const engine::ModelPack* pack;
  std::uint64_t fingerprint;
  SharedIndex index;
};

// Two locks split the work: lock is held only briefly, around lookups and appends, while build
// serialises whole builds. A builder takes lock only once its build is done, so find never waits
// on a build.
struct IndexCache {
  std::mutex lock;  // guards rows: lookups and appends only
  std::mutex build;  // one build at a time, so callers that miss together build once
  std::vector<CacheRow> rows;

  SharedIndex find(const engine::ModelPack* pack, std::uint64_t fingerprint) {
    std::lock_guard guard(lock);
    for (const CacheRow& row : rows) {
      if (row.pack == pack && row.fingerprint == fingerprint) return row.index;
    }
    return nullptr;
  }
};

// A function-local static, so the cache is created on first use in a thread-safe way and does not
// depend on the order of static initialisation.
IndexCache& index_cache() {
  static IndexCache cache;
  return cache;
}

// Stored with release and loaded with acquire, so a source registered on one thread is seen
// complete by any thread that reads it.
std::atomic<PackSource> g_source{nullptr};

// Rotate left. Every call here passes b between 13 and 32, so neither shift reaches 64.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash's initial state words; because both key words are zero, XOR-ing in the key leaves these
// values unchanged.
struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  // One SipRound of additions, rotations and XORs. siphash13 runs it once per message word and
  // three times in finalisation, hence 1-3.
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  // Mixes in one 64-bit message word: XOR into v3, one round, then XOR into v0.
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Appends v as eight bytes, lowest byte first, so every count takes the same width in the
// fingerprint bytes.
void append_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFFu);
}

}  // namespace

// Reads whole 8-byte blocks little-endian. The final word packs the 0 to 7 leftover bytes together
// with the length's low byte in its top byte; e.g. an 11-byte input puts 3 bytes in bits 0-23 and
// the value 11 in bits 56-63. An empty input still absorbs one word, holding only the length 0.
std::uint64_t siphash13(std::string_view bytes) {
  SipState s;
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    s.absorb(m);
  }
  std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFFu) << 56;
  for (std::size_t k = 0; whole + k < bytes.size(); ++k) {
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[whole + k])) << (8 * k);
  }
  s.absorb(last);
  // Finalisation: XOR 0xFF into v2, then run three rounds and fold the four words together.
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// For use outside a build: each call gets a fresh memo, so no split words are shared between
// calls.
void add_weighted_field(std::vector<WeightedField>& fields, const std::vector<std::string>& texts, float weight) {
  WordMemo memo;
  add_field(fields, texts, weight, memo);
}

// One (type, kind) pair per input, with an empty type counted as "number". The pairs are sorted so
// that input order does not change the signature, and required_only skips inputs that are not
// required.
InputSignature input_kind_signature(const std::vector<engine::InputSpec>& inputs, bool required_only) {
  InputSignature pairs;
  for (const engine::InputSpec& in : inputs) {
    if (required_only && !in.required) continue;
    pairs.emplace_back(in.type.empty() ? "number" : in.type, in.kind);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Relations go in before procedures, so every formula entry, together with its postings and
// snippet rows, is numbered ahead of every procedure.
QuestionIndex build_question_index(const engine::ModelPack& pack) {
  QuestionIndex index;
  WordMemo memo;
  for (const engine::RelationSpec& r : pack.relations) index.entries.push_back(relation_entry(r, memo));
  for (const engine::ProcedureSpec& p : pack.procedures) index.entries.push_back(procedure_entry(p, memo));

  // df counts entries, not occurrences: seen makes a word that appears in several fields of one
  // entry count once for that entry.
  std::unordered_map<std::string, std::uint32_t> df;
  for (const IndexEntry& e : index.entries) {
    std::unordered_set<std::string_view> seen;
    for (const WeightedField& f : e.fields) {
      for (const std::string& w : f.words) {
        if (seen.insert(w).second) ++df[w];
      }
    }
  }
  // A word's weight is ln(n/df + 1), where n is the entry count. A word in 1 of 10 entries weighs
  // ln 11 ≈ 2.40, and a word in all 10 weighs ln 2 ≈ 0.69. An empty pack uses n = 1 but has no
  // words to weigh.
  const float n = index.entries.empty() ? 1.0f : static_cast<float>(index.entries.size());
  for (const auto& [word, count] : df) {
    index.term_weights.emplace(word, std::log(n / static_cast<float>(count) + 1.0f));
    index.vocabulary.push_back(word);
  }
  // df is unordered, so this sort is what makes word ids independent of hash order.
  std::sort(index.vocabulary.begin(), index.vocabulary.end());

  // Forms that index_documented_questions does not accept are left out without notice.
  for (const json::Value& form : pack.forms) {
    if (auto record = index_documented_questions(pack, form)) index.documented.push_back(std::move(*record));
  }

  // Symbols of both capability kinds share one lowercased set.
  for (const engine::RelationSpec& r : pack.relations) {
    for (const engine::RelationSymbol& s : r.symbols) index.input_symbols.insert(uni::to_lower(s.name));
  }
  for (const engine::ProcedureSpec& p : pack.procedures) {
    for (const engine::InputSpec& in : p.inputs) index.input_symbols.insert(uni::to_lower(in.symbol));
  }

  // One row per entry, in entry order: the entry's distinct name words and the sum of their term
  // weights. Every name word was indexed in the name field, so each one adds its weight.
  for (const IndexEntry& e : index.entries) {
    NameWords row;
    row.words = memo(e.name);
    std::sort(row.words.begin(), row.words.end());
    row.words.erase(std::unique(row.words.begin(), row.words.end()), row.words.end());
    for (const std::string& w : row.words) {
      const auto it = index.term_weights.find(w);
      row.weight = row.weight + (it == index.term_weights.end() ? 0.0f : it->second);
    }
    index.name_words.push_back(std::move(row));
  }

  // Each procedure is filed twice: under the signature of its required inputs, and under the
  // signature of all its inputs with a ("*", "all") pair appended after the sort, which sets the
  // full key apart from the required-only one.
  for (const engine::ProcedureSpec& p : pack.procedures) {
    index.signatures[input_kind_signature(p.inputs, true)].push_back(p.key);
    InputSignature all = input_kind_signature(p.inputs, false);
    all.emplace_back("*", "all");
    index.signatures[std::move(all)].push_back(p.key);
  }

  derive_search_tables(index, memo);
  return index;
}

// Hashes the model name, the version, the form count, each relation key, and each procedure's key,
// name, template count and input count. Each text ends in a 0xFF byte, so "ab","c" and "a","bc"
// give different bytes. Changes to any other field leave the fingerprint unchanged.
std::uint64_t pack_fingerprint(const engine::ModelPack& pack) {
  std::string bytes;
  bytes.reserve(4096);
  const auto text = [&](std::string_view s) {
    bytes.append(s);
    bytes += '\xFF';
  };
  text(pack.model);
  text(pack.version);
  append_u64(bytes, pack.forms.size());
  for (const engine::RelationSpec& r : pack.relations) text(r.key);
  for (const engine::ProcedureSpec& p : pack.procedures) {
    text(p.key);
    text(p.name);
    append_u64(bytes, p.templates.size());
    append_u64(bytes, p.inputs.size());
  }
  return siphash13(bytes);
}

void set_pack_source(PackSource source) { g_source.store(source, std::memory_order_release); }

// Until a source is registered, this returns a static empty pack that lives as long as the
// program.
const engine::ModelPack& loaded_pack() {
  static const engine::ModelPack empty;
  const PackSource source = g_source.load(std::memory_order_acquire);
  return source != nullptr ? source() : empty;
}

SharedIndex shared_question_index() { return shared_question_index(loaded_pack()); }

// Computes the fingerprint on every call, then checks twice: once without the build lock, and
// again under it, because this caller may have waited while another thread built and appended the
// same row.
SharedIndex shared_question_index(const engine::ModelPack& pack) {
  const std::uint64_t fingerprint = pack_fingerprint(pack);
  IndexCache& cache = index_cache();
  if (SharedIndex hit = cache.find(&pack, fingerprint)) return hit;
  // Lookups never wait for a build; a caller that misses while another builds the same
  // index waits for it and takes the row it appended.
  std::lock_guard building(cache.build);
  if (SharedIndex hit = cache.find(&pack, fingerprint)) return hit;
  // The build runs holding only the build lock, so other lookups are still served while it runs.
  SharedIndex built = std::make_shared<const QuestionIndex>(build_question_index(pack));
  std::lock_guard guard(cache.lock);
  // When the cache is full, the oldest row goes first: the 65th distinct index evicts the first
  // one cached.
  if (cache.rows.size() >= kCacheRows) cache.rows.erase(cache.rows.begin());
  cache.rows.push_back({&pack, fingerprint, built});
  return built;
}

// Takes only the rows lock, but still hashes the pack's key and name texts on every call.
SharedIndex try_shared_question_index(const engine::ModelPack& pack) {
  return index_cache().find(&pack, pack_fingerprint(pack));
}

}  // namespace reader
