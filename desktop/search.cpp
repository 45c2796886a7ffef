/*
 * Answers capability searches through a swappable source function (the question reader by default,
 * once the model is ready). Its JSON answer is turned into SearchHit values named from the
 * catalogue, sorted best first and cut to the limit. One cache entry, keyed by the trimmed query
 * and the limit, sits in front, so a box asking the same text every frame runs the source once.
 * find_hits is the shared path: trim, look in the cache, optionally give up while the index is not
 * ready, then run and store. Shared state lives in atomics or behind the cache's mutex.
 */
#include "desktop/search.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

#include "desktop/catalogue.hpp"
#include "engine/base/unicode.hpp"
#include "engine/reader/index.hpp"
#include "engine/reader/search.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

// The default source: it makes sure the model and reader are set up before every search.
std::string reader_search(std::string_view query, std::size_t limit) {
  ensure_reader_ready();
  return reader::search_json(query, limit);
}

// search_index_ready compares this pointer with `reader_search` to tell a test's source from the
// default one.
std::atomic<SearchSource> g_source{&reader_search};
// Counts runs that reached the source; cache answers and empty queries are not counted.
std::atomic<std::size_t> g_runs{0};
std::atomic<bool> g_model_loaded{false};  // set once ensure_reader_ready has returned

struct CacheEntry {
  std::string query;
  std::size_t limit = 0;
  std::vector<SearchHit> hits;
};

// A cache whose lock was held by a thread that failed inside it is not trusted again.
struct SearchCache {
  std::mutex mutex;
  bool broken = false;
  std::optional<CacheEntry> entry;
};

SearchCache& cache() {
  static SearchCache c;
  return c;
}

// Returns a copy of the stored hits. If making that copy throws, the cache is marked broken and
// the exception goes on, so later lookups and stores skip the cache.
std::optional<std::vector<SearchHit>> cached(std::string_view text, std::size_t limit) {
  SearchCache& c = cache();
  std::lock_guard lock(c.mutex);
  // A hit needs both the same text and the same limit; the same text with another limit is a miss.
  if (c.broken || !c.entry || c.entry->query != text || c.entry->limit != limit) return std::nullopt;
  try {
    return c.entry->hits;
  } catch (...) {
    c.broken = true;
    throw;
  }
}

// Replaces the single entry, so the previous query's hits are dropped.
void store(std::string_view text, std::size_t limit, const std::vector<SearchHit>& hits) {
  SearchCache& c = cache();
  std::lock_guard lock(c.mutex);
  if (c.broken) return;
  try {
    c.entry = CacheEntry{std::string(text), limit, hits};
  } catch (...) {
    c.broken = true;
    throw;
  }
}

std::string_view text_or_empty(const json::Value* v) {
  return v && v->is_string() ? std::string_view(v->as_string()) : std::string_view();
}

}  // namespace

// Steps over code points while they are white space; `next` is advanced past each one. "  energy "
// becomes "energy ".
std::string_view trim_leading_white_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!uni::is_white_space(uni::next_code_point(text, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

void ensure_reader_ready() {
  static std::once_flag once;
  // The pack source is set only once, while the model step runs on every call. The flag is stored
  // with release so that the acquire load in search_index_ready sees it only after these steps.
  std::call_once(once, [] { reader::set_pack_source(&cmb::get_model); });
  cmb::model_once_force();
  g_model_loaded.store(true, std::memory_order_release);
}

bool search_index_ready() {
  // Any source other than the default is taken as ready.
  if (g_source.load() != &reader_search) return true;  // a source put in by a test answers at once
  // Before the model has loaded, even naming its pack would wait for the load.
  if (!g_model_loaded.load(std::memory_order_acquire)) return false;
  return reader::try_shared_question_index(reader::loaded_pack()) != nullptr;
}

// Builds the index by running a throwaway search and discarding its answer.
void build_search_index() { (void)reader_search("energy", 1); }

SearchSource set_search_source(SearchSource source) { return g_source.exchange(source); }

std::string search_json_uncached(std::string_view query, std::size_t limit) { return g_source.load()(query, limit); }

std::size_t search_runs() { return g_runs.load(); }

float score_of(const json::Value* value) {
  if (!value || !value->is_number()) return 0.0f;
  const double d = value->as_double();
  // A value that is missing, not a number, NaN or infinite scores 0, so scores always compare in
  // order in compare_hits.
  return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
}

SearchHit make_hit(std::string_view model_id, std::string_view key, std::string_view name, float score,
                   std::string_view topic) {
  // The model name starts out as the id. `model_id` keeps a view of the caller's text, so it must
  // outlive the hit.
  SearchHit hit{.key = std::string(key), .name = {}, .topic = {}, .model_name = std::string(model_id),
                .model_id = model_id, .score = score};
  bool listed = false;
  // The first catalogue capability with this key wins; both loops stop there.
  if (const IndexModel* model = find_entry(model_id)) {
    hit.model_name = model->display;
    for (const IndexTopic& t : model->topics) {
      for (const CapTriple& cap : t.caps) {
        if (cap.key == key) {
          hit.name = cap.title;
          hit.topic = t.name;
          listed = true;
          break;
        }
      }
      if (listed) break;
    }
  }
  if (!listed) {
    // When the catalogue does not list the key, the given name is used, or the key itself when the
    // name is empty.
    hit.name = std::string(name.empty() ? key : name);
    hit.topic = std::string(topic);
  }
  return hit;
}

bool compare_hits(const SearchHit& a, const SearchHit& b) {
  // Higher score first, then model id and key in ascending order. Hits equal in all three compare
  // false both ways, so stable_sort keeps their input order.
  if (a.score > b.score) return true;
  if (a.score < b.score) return false;
  if (a.model_id != b.model_id) return a.model_id < b.model_id;
  return a.key < b.key;
}

std::vector<SearchHit> hits_from_search_json(std::string_view json_text, std::size_t limit) {
  std::vector<SearchHit> hits;
  auto parsed = json::parse_json_text(json_text);
  // Text that does not parse, or is not an array, gives no hits. Elements without a string "key"
  // are skipped, and every hit is tagged with kModelId.
  if (!parsed || !parsed->is_array()) return hits;
  for (const json::Value& element : parsed->as_array()) {
    const json::Value* key = element.get("key");
    if (!key || !key->is_string()) continue;
    hits.push_back(make_hit(kModelId, key->as_string(), text_or_empty(element.get("name")),
                            score_of(element.get("score")), text_or_empty(element.get("topic"))));
  }
  std::stable_sort(hits.begin(), hits.end(), compare_hits);
  // The cut comes after sorting, so the best `limit` hits are kept.
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

namespace {

// The hits, or nothing when `wait` is false and only a search that waits for the index could
// give them.
std::optional<std::vector<SearchHit>> find_hits(std::string_view query, std::size_t limit, bool wait) {
  const std::string_view text = trim_leading_white_space(query);
  // An empty trimmed query returns at once: it is not cached and not counted.
  if (text.empty()) return std::vector<SearchHit>{};  // white space only: trimmed to nothing
  if (auto hits = cached(text, limit)) return hits;
  // The cache is checked first, so a cached answer still comes back while the index is being
  // built.
  if (!wait && !search_index_ready()) return std::nullopt;
  g_runs.fetch_add(1);
  std::vector<SearchHit> hits = hits_from_search_json(search_json_uncached(text, limit), limit);
  store(text, limit, hits);
  return hits;
}

}  // namespace

std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit) {
  // With `wait` true, find_hits never returns an empty optional (only the line above it can, and
  // only when `wait` is false), so the dereference holds.
  return std::move(*find_hits(query, limit, true));
}

std::optional<std::vector<SearchHit>> try_search_capabilities(std::string_view query, std::size_t limit) {
  return find_hits(query, limit, false);
}

}  // namespace desktop
