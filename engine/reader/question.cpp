/*
 * Answers a question in words against a pack's index. read_question enforces the length and token
 * limits, then tries the documented questions on the trimmed tokens; when any match,
 * answer_from_forms answers only if the matches agree. Otherwise the question's distinct non-stop
 * words become search terms. The scored entries yield relation readings when the pack has
 * relations, plus procedure readings for the strongest hits, and rank_and_decide turns all of
 * these into one reply.
 */
#include "engine/reader/question.hpp"

#include <algorithm>

#include "engine/core/answer.hpp"
#include "engine/reader/asked.hpp"
#include "engine/reader/assignment.hpp"
#include "engine/reader/relations.hpp"
#include "engine/reader/values.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// Form matching stops at the 17th matching form, so any later forms in index order are never
// tried.
constexpr std::size_t kMaxFormMatches = 17;
// At most 60 distinct query words are kept; the question's later words are not searched.
constexpr std::size_t kMaxQueryTerms = 60;
constexpr std::size_t kMaxCandidates = 12;
constexpr float kCandidateShare = 0.3f;

// A documented question that matched, together with the values read from the question for its
// slots.
struct FormMatch {
  const DocumentedQuestion* documented;
  NamedValues values;
};

// Forms agree when they name one capability; a form that names none is told apart by its
// recorded outcome.
struct MatchKey {
  std::string key;
  std::string outcome;  // set only when key is empty
  auto operator<=>(const MatchKey&) const = default;
};

// A form with a key compares by key alone, so forms of one capability agree here even when their
// recorded outcomes differ.
MatchKey match_key(const FormMatch& m) {
  if (m.documented->key.empty()) return {"", m.documented->outcome};
  return {m.documented->key, ""};
}

// Names must match in the same order, and values are compared through their JSON form.
bool same_values(const NamedValues& a, const NamedValues& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first) return false;
    if (!json_equal(input_value_json(a[i].second), input_value_json(b[i].second))) return false;
  }
  return true;
}

// matches is never empty here. The forms agree only when they share one key, one target and the
// same values; any difference gives an ambiguous reply listing the distinct keyed capabilities in
// sorted order. A form with no key answers with its recorded outcome, or with unrecognised format
// when it has none.
ReaderReply answer_from_forms(const engine::ModelPack& pack, const std::vector<FormMatch>& matches, const Tokens& tokens) {
  std::vector<MatchKey> keys;
  for (const FormMatch& m : matches) keys.push_back(match_key(m));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const FormMatch& first = matches.front();
  bool agree = keys.size() == 1;
  for (const FormMatch& m : matches) {
    agree = agree && m.documented->target == first.documented->target && same_values(m.values, first.values);
  }
  if (!agree) {
    ReaderReply reply = make_reply(engine::status::kAmbiguous,
                                   "This question matches documented questions of different capabilities, or reads its "
                                   "values differently: choose one.");
    std::vector<std::string> capabilities;
    for (const MatchKey& k : keys) {
      if (!k.key.empty()) capabilities.push_back(k.key);
    }
    set_reply_key(reply, "alternatives", alternatives_json(pack, capabilities));
    set_reply_key(reply, "reading", json::Value("form"));
    return reply;
  }
  const DocumentedQuestion& d = *first.documented;
  if (d.key.empty()) {
    ReaderReply reply = make_reply(d.outcome.empty() ? engine::status::kUnrecognizedFormat : d.outcome,
                                   "This documented question is not answered by the package: see the capability's guide "
                                   "for what it computes.");
    set_reply_key(reply, "reading", json::Value("form"));
    return reply;
  }
  Reading reading;
  reading.key = d.key;
  reading.values = clone_named_values(first.values);
  reading.target = d.target;
  // For a procedure, the target is read again from the untrimmed tokens and replaces the form's
  // target; formula forms keep the target they recorded.
  if (const engine::ProcedureSpec* p = engine::find_procedure(pack.procedures, d.key)) {
    reading.target = find_asked_target(*p, tokens);
  }
  return reply_from_reading(pack, reading, "form", json::Value(json::Array{}));
}

}  // namespace

// Rebuilds the list with clone_input_value applied to each value, keeping the names and their
// order.
NamedValues clone_named_values(const NamedValues& values) {
  NamedValues out;
  out.reserve(values.size());
  for (const auto& [name, value] : values) out.emplace_back(name, clone_input_value(value));
  return out;
}

ReaderReply read_question(std::string_view question) { return read_question(loaded_pack(), question); }

ReaderReply read_question(const engine::ModelPack& pack, std::string_view question) {
  // Decodes at most one code point past the limit, so a count above kMaxQuestionChars proves the
  // question too long without decoding all of it.
  if (decode_lenient(question, kMaxQuestionChars + 1).size() > kMaxQuestionChars) {
    return make_reply(engine::status::kInvalidInput,
                      "The question is longer than " + std::to_string(kMaxQuestionChars) + " characters.");
  }
  const Tokens tokens = tokenize_question(question);
  // The token limit is checked first; a question with no tokens then gets the unrecognised-format
  // prompt.
  if (tokens.size() >= kMaxTokens) return make_reply(engine::status::kInvalidInput, "The question is too long to read.");
  if (tokens.empty()) {
    return make_reply(engine::status::kUnrecognizedFormat, "Type a question, e.g. one of the documented examples.");
  }
  // May build the pack's index, or wait for a build under way; the shared pointer keeps the index
  // alive for this call even if the cache drops it.
  const SharedIndex index = shared_question_index(pack);
  const Tokens trimmed = trimmed_tokens(tokens);

  std::vector<FormMatch> matches;
  for (const DocumentedQuestion& d : index->documented) {
    if (auto values = match_documented_question(d, trimmed)) {
      matches.push_back({&d, std::move(*values)});
      if (matches.size() == kMaxFormMatches) break;
    }
  }
  if (!matches.empty()) return answer_from_forms(pack, matches, tokens);

  std::vector<TermList> terms;
  std::vector<std::string> taken;
  // Terms come only from the word tokens of the trimmed question, with apostrophes removed and the
  // word normalised; stop words and repeats are dropped, and each term has one alternative of
  // weight 1.
  for (const Token& t : trimmed) {
    if (t.kind != TokenKind::Word) continue;
    std::string w = normalise_word(without_apostrophes(t.lower));
    if (is_stop_word(w) || std::find(taken.begin(), taken.end(), w) != taken.end()) continue;
    taken.push_back(w);
    terms.push_back({QueryTerm{std::move(w), 1.0f}});
    if (terms.size() == kMaxQueryTerms) break;
  }
  const std::vector<EntryScore> hits = score_entries(*index, terms);
  if (hits.empty()) {
    return make_reply(engine::status::kUnrecognizedFormat,
                      "No capability of this model matches these words. Search the capabilities or use one of the "
                      "documented examples.");
  }
  std::vector<Reading> readings;
  std::vector<RelationIssue> relation_issues;
  // Relation readings enter the list first; issues about wording are later added as doubt to each
  // procedure reading.
  if (!pack.relations.empty()) {
    RelationReadings relation = read_relation_candidates(pack, *index, tokens, hits);
    readings = std::move(relation.readings);
    relation_issues = std::move(relation.issues);
  }
  // Procedure readings are tried for at most 12 hits, and only while a hit scores at least 0.3 of
  // the top hit: with a top score of 10, the first hit below 3 ends the loop.
  const float threshold = hits.front().score * kCandidateShare;
  for (std::size_t k = 0; k < hits.size() && k < kMaxCandidates; ++k) {
    if (hits[k].score < threshold) break;
    const engine::ProcedureSpec* p = engine::find_procedure(pack.procedures, index->entries[hits[k].entry].key);
    // Hits whose key names no procedure, such as relation entries, are skipped here.
    if (p == nullptr) continue;
    Reading reading = read_with_capability(*index, pack, *p, tokens);
    // A reading ranks by its search score plus the score the reader gives it.
    reading.score = hits[k].score + reading.reader_score;
    for (const RelationIssue& issue : relation_issues) {
      if (issue.about_wording) reading.doubt.push_back(issue.text);
    }
    readings.push_back(std::move(reading));
  }
  return rank_and_decide(pack, *index, std::move(readings), hits, relation_issues, tokens);
}

}  // namespace reader
