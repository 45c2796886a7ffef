/*
 * Orders the readings of a question and decides its reply. Readings sort by score, with ties
 * broken by key; a negation word in the question adds a doubt to every reading, and once any
 * relation reading is complete, only relation readings stay. After that, the first complete
 * reading wins unless a close rival makes the reply ambiguous; with no complete reading, the best
 * reading is returned with alternatives, and with no readings at all the reply is out of scope.
 * The debug line format and the output-meaning words also live here.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "engine/core/answer.hpp"
#include "engine/reader/asked.hpp"
#include "engine/reader/question.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// Matched against question_words, so the entries are written without apostrophes ("dont", "isnt").
constexpr std::array<std::string_view, 27> kNegationWords = {
    "no", "not", "nor", "cant", "dont", "isnt", "wont", "omit", "never", "arent", "except", "ignore", "rather",
    "cannot", "doesnt", "without", "neither", "instead", "neglect", "ignoring", "shouldnt", "omitting",
    "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"};

constexpr std::size_t kMaxAlternatives = 4;
constexpr std::size_t kDebugLines = 8;
// Another complete reading is a rival when the winner scores at most 1.2 times it, or at most 2
// times it while asking the same thing. An incomplete best reading turns the reply ambiguous only
// when it scores at least 1.5 times the winner.
constexpr float kRivalFactor = 1.2f;
constexpr float kSameThingFactor = 2.0f;
constexpr float kStrongerFactor = 1.5f;

// Writes texts as a bracketed list of double-quoted strings, escaping quotes, backslashes, line
// feeds, carriage returns and tabs; all other bytes pass through unchanged.
void append_quoted_list(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (const char c : texts[i]) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
      }
    }
    out += '"';
  }
  out += ']';
}

// True for the same target symbol, or else for equal normalised, filler-free words in the meanings
// of both readings' target outputs; false when either side has no such words.
bool asks_same_thing(const engine::ModelPack& pack, const Reading& f, const Reading& r) {
  if (f.target && r.target && *f.target == *r.target) return true;
  const auto rw = target_meaning_words(pack, r);
  if (!rw) return false;
  const auto fw = target_meaning_words(pack, f);
  return fw && *fw == *rw;
}

// Keeps the reading's reply but sets its outcome to ambiguous, drops its answer and replaces its
// message.
ReaderReply ambiguous(ReaderReply reply, std::string message) {
  set_reply_key(reply, "outcome", json::Value(std::string(engine::status::kAmbiguous)));
  remove_reply_key(reply, "answer");
  set_reply_key(reply, "message", json::Value(std::move(message)));
  return reply;
}

}  // namespace

// The key is padded to 40 columns, followed by the score in a 7-wide field with 3 decimals, e.g.
// 1.5 prints as "  1.500".
std::string reading_debug_line(const Reading& r) {
  std::string line = r.key;
  if (line.size() < 40) line.append(40 - line.size(), ' ');
  char score[64];
  std::snprintf(score, sizeof score, "%7.3f", static_cast<double>(r.score));
  line += " score ";
  line += score;
  line += r.complete() ? " complete true" : " complete false";
  line += " needs ";
  append_quoted_list(line, r.needs);
  line += " unread " + std::to_string(r.unread);
  line += " doubt ";
  append_quoted_list(line, r.doubt);
  line += " target ";
  if (r.target) {
    line += "Some(\"" + *r.target + "\")";
  } else {
    line += "None";
  }
  return line;
}

// Returns nothing when the key names no procedure, the reading has no target, no output carries
// that symbol, or no words remain once filler words are stripped.
std::optional<std::vector<std::string>> target_meaning_words(const engine::ModelPack& pack, const Reading& reading) {
  const engine::ProcedureSpec* p = engine::find_procedure(pack.procedures, reading.key);
  if (p == nullptr || !reading.target) return std::nullopt;
  const auto out = std::find_if(p->outputs.begin(), p->outputs.end(),
                                [&](const engine::OutputSpec& o) { return o.symbol == *reading.target; });
  if (out == p->outputs.end()) return std::nullopt;
  const Tokens tokens = tokenize_question(out->meaning);
  std::vector<std::string> words = strip_filler_words(tokens, 0, tokens.size()).head;
  if (words.empty()) return std::nullopt;
  for (std::string& w : words) w = normalise_word(w);
  return words;
}

// Drops every reading whose key find_procedure does not find among the pack's relations.
void keep_relation_readings(std::vector<Reading>& readings, const engine::ModelPack& pack) {
  std::erase_if(readings, [&](const Reading& r) { return engine::find_procedure(pack.relations, r.key) == nullptr; });
}

ReaderReply rank_and_decide(const engine::ModelPack& pack, const QuestionIndex& index, std::vector<Reading> readings,
                            const std::vector<EntryScore>& hits, const std::vector<RelationIssue>& relation_issues,
                            const Tokens& tokens) {
  // Stable sort: higher score first, and equal scores ordered by key, so readings with the same
  // key keep their order.
  std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.key < b.key;
  });
  // Only the first negation word found is reported, once for each reading.
  for (const std::string& w : question_words(tokens)) {
    if (std::find(kNegationWords.begin(), kNegationWords.end(), w) == kNegationWords.end()) continue;
    for (Reading& r : readings) r.doubt.push_back("the word '" + w + "' changes the meaning in a way this reader does not read");
    break;
  }
  // A single complete relation reading is enough to drop every other reading, complete or not.
  if (!pack.relations.empty()) {
    for (const Reading& r : readings) {
      if (r.complete() && engine::find_procedure(pack.relations, r.key) != nullptr) {
        keep_relation_readings(readings, pack);
        break;
      }
    }
  }
  // Debug lines go to stderr only when OV_ASK_DEBUG is exactly "1": at most 8 lines, written after
  // the sort and the filters.
  if (const char* debug = std::getenv("OV_ASK_DEBUG"); debug != nullptr && std::string_view(debug) == "1") {
    for (std::size_t i = 0; i < readings.size() && i < kDebugLines; ++i) {
      const std::string line = reading_debug_line(readings[i]) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }
  // With no readings, the message lists the relation issues in brackets, and the top 4 search hits
  // are offered as alternatives.
  if (readings.empty()) {
    std::string suffix;
    if (!relation_issues.empty()) {
      suffix = " (";
      for (std::size_t i = 0; i < relation_issues.size(); ++i) suffix += (i > 0 ? "; " : "") + relation_issues[i].text;
      suffix += ")";
    }
    ReaderReply reply = make_reply(engine::status::kOutOfScope, "No capability of this model reads this question" + suffix +
                                                                    ". Search the capabilities, or use a documented example.");
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < hits.size() && i < kMaxAlternatives; ++i) keys.push_back(index.entries[hits[i].entry].key);
    set_reply_key(reply, "alternatives", alternatives_json(pack, keys));
    return reply;
  }
  const auto first_complete = std::find_if(readings.begin(), readings.end(), [](const Reading& r) { return r.complete(); });
  const Reading& best = readings.front();
  // No complete reading: the best one is returned as it stands, with up to 4 keys of later
  // readings, other than the best's own key, offered as alternatives.
  if (first_complete == readings.end()) {
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < readings.size() && keys.size() < kMaxAlternatives; ++i) {
      if (readings[i].key != best.key) keys.push_back(readings[i].key);
    }
    return reply_from_reading(pack, best, "reader", alternatives_json(pack, keys));
  }
  // With f scoring 10, a complete reading of 8.4 is a rival (10 ≤ 1.2 × 8.4 = 10.08), and one of 5
  // is a rival only if both ask the same thing (10 ≤ 2 × 5).
  const Reading& f = *first_complete;
  std::vector<std::string> rivals;
  for (auto it = first_complete + 1; it != readings.end(); ++it) {
    if (!it->complete()) continue;
    if (f.score <= kRivalFactor * it->score || (f.score <= kSameThingFactor * it->score && asks_same_thing(pack, f, *it))) {
      rivals.push_back(it->key);
    }
  }
  if (!rivals.empty()) {
    std::string keys = f.key;
    for (const std::string& k : rivals) keys += ", " + k;
    return ambiguous(reply_from_reading(pack, f, "reader", alternatives_json(pack, rivals)),
                     "This question can be read by several capabilities (" + keys + "): choose one.");
  }
  // best precedes f only when best is incomplete. The winner stands when it is best itself or when
  // best scores under 1.5 times it; e.g. with f at 4, a best reading of 6 or more makes the reply
  // ambiguous, with best named first.
  if (best.key == f.key || best.score < kStrongerFactor * f.score) {
    return reply_from_reading(pack, f, "reader", json::Value(json::Array{}));
  }
  return ambiguous(reply_from_reading(pack, best, "reader", alternatives_json(pack, {f.key})),
                   "This could be " + capability_name_kind(pack, best.key).name + " or " +
                       capability_name_kind(pack, f.key).name + ": choose one.");
}

}  // namespace reader
