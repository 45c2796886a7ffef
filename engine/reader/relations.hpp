// Reading a question against the formula capabilities among the search hits, with the pack's
// labels (what is asked), context terms (situations, wordings not read, implied values) and
// quantity kinds (which stated value fits which symbol).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/pack.hpp"
#include "engine/reader/reading.hpp"
#include "engine/reader/reading_words.hpp"
#include "engine/reader/search.hpp"

namespace reader {

// An issue about the question as a whole. One about its wording also doubts every procedure
// reading; the out-of-scope reply quotes them all.
struct RelationIssue {
  std::string text;
  bool about_wording = false;
};

struct RelationReadings {
  std::vector<Reading> readings;  // in hit order
  std::vector<RelationIssue> issues;
};

RelationReadings read_relation_candidates(const engine::ModelPack& pack, const QuestionIndex& index, const Tokens& tokens,
                                          const std::vector<EntryScore>& hits);

// Each piece of the text between underscores, normalised, empty pieces included.
void add_underscore_pieces(WordSet& set, std::string_view text);

}  // namespace reader
