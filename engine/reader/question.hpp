// The reader's entry for a question in words: limits, the documented questions first, then the
// candidate capabilities read one by one, ranked and decided into one reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/pack.hpp"
#include "engine/reader/reading.hpp"
#include "engine/reader/relations.hpp"
#include "engine/reader/reply.hpp"
#include "engine/reader/search.hpp"

namespace reader {

// Reads a question against the registered model's pack (see set_pack_source).
ReaderReply read_question(std::string_view question);
ReaderReply read_question(const engine::ModelPack& pack, std::string_view question);

NamedValues clone_named_values(const NamedValues& values);

// The last step of a question: order, negation, preference for formula readings, the debug
// lines (OV_ASK_DEBUG=1) and the decision.
ReaderReply rank_and_decide(const engine::ModelPack& pack, const QuestionIndex& index, std::vector<Reading> readings,
                            const std::vector<EntryScore>& hits, const std::vector<RelationIssue>& relation_issues,
                            const Tokens& tokens);
std::optional<std::vector<std::string>> target_meaning_words(const engine::ModelPack& pack, const Reading& reading);
void keep_relation_readings(std::vector<Reading>& readings, const engine::ModelPack& pack);
// One debug line of a reading, without its line feed.
std::string reading_debug_line(const Reading& reading);

}  // namespace reader
