// The capability search: query words widened to the index words they may stand for (exact,
// prefix, one or two typing errors), every capability scored, and the hits written as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reader/index.hpp"

namespace reader {

struct QueryTerm {
  std::string term;
  float weight = 0.0f;
};
using TermList = std::vector<QueryTerm>;

struct EntryScore {
  std::size_t entry = 0;
  float score = 0.0f;
};

// The terms one index word expands to, heaviest first, at most 40.
TermList expand_query_word(const QuestionIndex& index, std::string_view word, bool typing);
// The entries scoring above 0, best first (ties by key).
std::vector<EntryScore> score_entries(const QuestionIndex& index, const std::vector<TermList>& lists);

// A hit's score as the answer writes it: rounded to three decimals, shortest text.
void append_score_json(std::string& out, float score);

// A JSON array of at most limit hits {"key","name","kind","topic","score","snippet"}.
std::string search_json(std::string_view query, std::size_t limit);
std::string search_json(const engine::ModelPack& pack, std::string_view query, std::size_t limit);
std::string search_json(const QuestionIndex& index, std::string_view query, std::size_t limit);

}  // namespace reader
