/*
 * Turns one reader reply into what the page shows. A reply that names a capability becomes an
 * AskReply, with its read inputs, target and status, and up to six other readings. A reply that
 * names none becomes an AskMiss, with a message and up to six nearby capabilities. `ask_in_words`
 * trims the question, readies the reader, reads on the calling thread and hands the reply to
 * `outcome_of_reply`. `next_other_hit` lets a card walk the leading hit and the alternatives as
 * one list.
 */
#include "desktop/ask.hpp"

#include "desktop/catalogue.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/answer.hpp"
#include "engine/reader/question.hpp"

namespace desktop {
namespace {

// Upper bound on both `AskReply::alternatives` and `AskMiss::closest`.
constexpr std::size_t kMostOffered = 6;

// A missing or non-string member reads as empty text, so absent names and messages never fail.
std::string text_of(const json::Value* v) { return v && v->is_string() ? v->as_string() : std::string(); }

// Splits off a unit only when a number is followed by white space: "50 mM" gives ("50", "mM"),
// while "5kg" (number length 1, then 'k') and a bare "50" (number length equal to the text) come
// back whole with an empty unit.
std::pair<std::string, std::string> split_text(std::string_view text) {
  const std::string_view s = uni::trim_white_space(text);
  const std::size_t n = num::leading_number_length(s);
  if (n > 0 && n < s.size()) {
    std::size_t pos = n;
    // `next_code_point` starts at the end of the number, so this tests only the character just
    // after it.
    if (uni::is_white_space(uni::next_code_point(s, pos))) {
      return {std::string(s.substr(0, n)), std::string(uni::trim_white_space(s.substr(n)))};
    }
  }
  return {std::string(s), {}};
}

// Strings go out without JSON quotes; numbers, bools and null go out as their JSON text.
std::string scalar_text(const json::Value& v) { return v.is_string() ? v.as_string() : json::to_json(v); }

bool same_capability(const SearchHit& hit, std::string_view model_id, std::string_view key) {
  return hit.model_id == model_id && hit.key == key;
}

// Hits of the reply's alternatives, in order, named by the catalogue.
std::vector<SearchHit> alternatives_of(const json::Value& reply) {
  std::vector<SearchHit> out;
  const json::Value* list = reply.get("alternatives");
  if (!list || !list->is_array()) return out;
  for (const json::Value& element : list->as_array()) {
    const json::Value* key = element.get("capability");
    if (!key || !key->is_string()) continue;
    out.push_back(make_hit(kModelId, key->as_string(), text_of(element.get("name")), 0.0f, {}));
  }
  return out;
}

// The score that a search of the question gives the chosen capability (0 when unlisted).
float search_score(std::string_view question, std::string_view key) {
  // A parse failure or a non-array reply scores 0, the same as a capability the search does not
  // list.
  auto parsed = json::parse_json_text(search_json_uncached(question, 20));
  if (!parsed || !parsed->is_array()) return 0.0f;
  for (const json::Value& element : parsed->as_array()) {
    const json::Value* k = element.get("key");
    // The first entry with a matching key wins.
    if (k && k->is_string() && k->as_string() == key) return score_of(element.get("score"));
  }
  return 0.0f;
}

// Only an object counts, so a present but non-object `inputs` falls through to the next place
// looked.
const json::Value* object_member(const json::Value* v, std::string_view key) {
  const json::Value* m = v ? v->get(key) : nullptr;
  return m && m->is_object() ? m : nullptr;
}

AskReply reply_for(std::string_view question, const json::Value& reply, const std::string& key) {
  AskReply out;
  const json::Value* request = reply.get("request");
  // Inputs are taken from `request.inputs` when that is an object, else from a top-level `inputs`.
  // When neither exists, no values are read.
  const json::Value* inputs = object_member(request, "inputs");
  if (!inputs) inputs = object_member(&reply, "inputs");
  if (inputs) {
    for (const auto& [name, value] : inputs->as_object().members()) {
      auto [text, unit] = value_and_unit(value);
      out.values.push_back(ReadValue{name, std::move(text), std::move(unit)});
    }
  }
  if (const json::Value* target = request ? request->get("target") : nullptr; target && target->is_string()) {
    out.target = target->as_string();
  }
  // Drops the chosen capability and any repeat of an earlier alternative, keeping first-seen
  // order, before the cut to six.
  for (SearchHit& hit : alternatives_of(reply)) {
    if (same_capability(hit, kModelId, key)) continue;
    bool repeated = false;
    for (const SearchHit& earlier : out.alternatives) repeated = repeated || same_capability(earlier, hit.model_id, hit.key);
    if (!repeated) out.alternatives.push_back(std::move(hit));
  }
  if (out.alternatives.size() > kMostOffered) out.alternatives.resize(kMostOffered);
  out.outcome = text_of(reply.get("outcome"));
  const json::Value* answer = reply.get("answer");
  // An ambiguous outcome never counts as answered, even with an answer present; a null or missing
  // answer is not answered either.
  out.answered = engine::status_of(out.outcome) != engine::Status::Ambiguous && answer && !answer->is_null();
  // The chosen hit's score comes from a fresh search of the question, which costs a search per
  // reply.
  out.hit = make_hit(kModelId, key, text_of(reply.get("name")), search_score(question, key), {});
  out.message = text_of(reply.get("message"));
  if (const json::Value* needs = reply.get("needs"); needs && needs->is_array()) {
    for (const json::Value& n : needs->as_array()) {
      // Non-string entries of `needs` are skipped silently.
      if (n.is_string()) out.needs.push_back(n.as_string());
    }
  }
  return out;
}

AskMiss miss_for(std::string_view question, const json::Value& reply) {
  AskMiss out;
  std::vector<SearchHit> alternatives = alternatives_of(reply);
  const std::string message = text_of(reply.get("message"));
  // The reply's own message is used only for an ambiguous outcome that has one; every other miss
  // shows the fixed `kNotRead` text.
  out.message = engine::status_of(text_of(reply.get("outcome"))) == engine::Status::Ambiguous && !message.empty() ? message : std::string(kNotRead);
  // The reader's alternatives take priority. Only when it gives none does a plain capability
  // search fill the list.
  out.closest = alternatives.empty() ? search_capabilities(question, kMostOffered) : std::move(alternatives);
  if (out.closest.size() > kMostOffered) out.closest.resize(kMostOffered);
  return out;
}

}  // namespace

std::pair<std::string, std::string> value_and_unit(const json::Value& value) {
  switch (value.type()) {
    // Null gives two empty strings; bools and numbers never carry a unit.
    case json::Type::Null: return {};
    case json::Type::Bool: return {value.as_bool() ? "true" : "false", {}};
    case json::Type::Number: return {value.number_text(), {}};
    case json::Type::String: return split_text(value.as_string());
    // A flat array is joined with ", ", so [1, "a"] gives "1, a". Any nested array or object makes
    // the whole value JSON text.
    case json::Type::Array: {
      const json::Array& items = value.as_array();
      bool flat = true;
      for (const json::Value& v : items) flat = flat && !v.is_array() && !v.is_object();
      if (!flat) return {json::to_json(value), {}};
      std::string joined;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += ", ";
        joined += scalar_text(items[i]);
      }
      return {std::move(joined), {}};
    }
    case json::Type::Object: break;
  }
  return {json::to_json(value), {}};
}

AskOutcome outcome_of_reply(std::string_view question, const json::Value& reply) {
  const json::Value* key = reply.get("capability");
  // A string `capability` member is the only test for a reading; anything else, including a
  // non-string key, is a miss.
  if (key && key->is_string()) return reply_for(question, reply, key->as_string());
  return miss_for(question, reply);
}

AskOutcome ask_in_words(std::string_view question) {
  const std::string_view trimmed = uni::trim_white_space(question);
  // Blank or all-white-space input never reaches the reader.
  if (trimmed.empty()) return AskMiss{.message = std::string(kEmptyQuestion), .closest = {}};
  ensure_reader_ready();
  return outcome_of_reply(trimmed, reader::read_question(trimmed));
}

const SearchHit* next_other_hit(const SearchHit* leading, std::span<const SearchHit> hits, std::string_view model_id,
                                std::string_view key, std::size_t& cursor) {
  // Cursor 0 stands for `leading` and cursor k for `hits[k-1]`, so with two hits it visits 0, 1
  // and 2, then returns null at 3. The cursor moves past what it returns, so the next call resumes
  // after it. A null leading hit is skipped.
  while (cursor <= hits.size()) {
    const std::size_t at = cursor++;
    const SearchHit* hit = at == 0 ? leading : &hits[at - 1];
    if (hit && !same_capability(*hit, model_id, key)) return hit;
  }
  return nullptr;
}

}  // namespace desktop
