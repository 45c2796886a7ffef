// The capability search as the side panel and the ask use it: the reader's JSON hits named in
// the catalogue's words, best first, with a one-entry cache for the box that asks every frame.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"

namespace desktop {

struct SearchHit {
  std::string key;
  std::string name;
  std::string topic;
  std::string model_name;
  std::string_view model_id;  // static text
  float score = 0.0f;
};

// Up to `limit` hits for the query, best first. Leading white space of the query is dropped,
// trailing white space is part of the search. Never fails: a broken search finds nothing.
std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit);
// The same without waiting: no value while the question index is still being built (by the
// warm-up), and nothing cached then. The search box asks this way every frame.
std::optional<std::vector<SearchHit>> try_search_capabilities(std::string_view query, std::size_t limit);

// One hit; the catalogue's title and topic win over the given ones when it lists the key.
SearchHit make_hit(std::string_view model_id, std::string_view key, std::string_view name, float score,
                   std::string_view topic);

// True when `a` comes before `b`: higher score, then model id, then key.
bool compare_hits(const SearchHit& a, const SearchHit& b);

// The sorted hits of a search answer (JSON text), cut to `limit`.
std::vector<SearchHit> hits_from_search_json(std::string_view json_text, std::size_t limit);

// A score as a search answer carries it: a number that reads as a finite double, else 0.
float score_of(const json::Value* value);

std::string_view trim_leading_white_space(std::string_view text);

// The model and the question reader's hold on it; safe to call from any thread, any number of
// times. The warm-up thread also builds the question index with `build_search_index`.
void ensure_reader_ready();
void build_search_index();
// Whether a search can be answered without waiting for the model or the question index.
bool search_index_ready();

// Where searches go: the question reader's search unless a test puts another in. Returns the
// source it replaces.
using SearchSource = std::string (*)(std::string_view query, std::size_t limit);
SearchSource set_search_source(SearchSource source);
// The source's JSON answer itself, past the cache.
std::string search_json_uncached(std::string_view query, std::size_t limit);
// Searches run through the source by `search_capabilities` so far (cache answers not counted).
std::size_t search_runs();

}  // namespace desktop
