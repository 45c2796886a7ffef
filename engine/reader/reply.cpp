/*
 * Builds the reader's JSON replies: a bare refusal with fixed keys, a list of alternative
 * capabilities, and a full reply for one capability reading. For a complete reading,
 * reply_from_reading computes the capability through the engine and embeds the result via
 * answer_json. For an incomplete one it reports what is missing without computing.
 * capability_name_kind serves both paths, giving a key's display name and whether it is a formula
 * or a procedure.
 */
#include "engine/reader/reply.hpp"

#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/core/compute.hpp"
#include "engine/core/formula_text.hpp"

namespace reader {

namespace {

json::Value text_list(const std::vector<std::string>& texts) {
  json::Array out;
  for (const std::string& t : texts) out.emplace_back(t);
  return json::Value(std::move(out));
}

}  // namespace

void set_reply_key(ReaderReply& reply, std::string key, json::Value value) {
  reply.as_object().insert(std::move(key), std::move(value));
}

void remove_reply_key(ReaderReply& reply, std::string_view key) {
  auto& members = reply.as_object().members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].first != key) continue;
    // Removal moves the last member into the gap instead of shifting, so the other keys change
    // order: removing "a" from a, b, c leaves c, b. Only the first member with the key is removed.
    if (i + 1 != members.size()) members[i] = std::move(members.back());
    members.pop_back();
    return;
  }
}

// capability and target start as null and inputs as an empty object, so a refusal carries the same
// keys as a reading reply.
ReaderReply make_reply(std::string_view outcome, std::string_view message) {
  json::Object reply;
  reply.insert("outcome", json::Value(std::string(outcome)));
  reply.insert("capability", json::Value());
  reply.insert("inputs", json::Value(json::Object{}));
  reply.insert("target", json::Value());
  reply.insert("message", json::Value(std::string(message)));
  return json::Value(std::move(reply));
}

CapabilityNameKind capability_name_kind(const engine::ModelPack& pack, std::string_view key) {
  // Relations are checked first, so a key present in both lists is reported as a formula.
  if (const auto* r = engine::find_procedure(pack.relations, key)) return {r->name, CapabilityKind::Formula};
  if (const auto* p = engine::find_procedure(pack.procedures, key)) return {p->name, CapabilityKind::Procedure};
  return {};
}

// A key the pack does not know still appears, with an empty name.
json::Value alternatives_json(const engine::ModelPack& pack, const std::vector<std::string>& keys) {
  json::Array out;
  for (const std::string& key : keys) {
    json::Object alt;
    alt.insert("capability", json::Value(key));
    alt.insert("name", json::Value(capability_name_kind(pack, key).name));
    out.emplace_back(std::move(alt));
  }
  return json::Value(std::move(out));
}

json::Value answer_json(const engine::Answer& a) {
  json::Object out;
  out.insert("outcome", json::Value(a.outcome));
  out.insert("message", json::Value(a.message));
  // A missing, infinite or NaN value is written as null.
  out.insert("value", a.value && std::isfinite(*a.value) ? json::Value::from_double(*a.value) : json::Value());
  out.insert("unit", json::Value(a.unit.value_or("")));
  if (a.solved_for) out.insert("solved_for", json::Value(*a.solved_for));
  if (!a.si.empty()) {
    json::Array si;
    // Each SI entry becomes a two-element array of name and number.
    for (const auto& [name, value] : a.si) si.emplace_back(json::Array{json::Value(name), json::Value::from_double(value)});
    out.insert("si", json::Value(std::move(si)));
  }
  if (!a.values.empty()) {
    json::Array rows;
    // Each output row becomes a three-element array of name, value and unit.
    for (const engine::OutputRow& row : a.values) rows.emplace_back(json::Array{json::Value(row.name), row.value, json::Value(row.unit)});
    out.insert("values", json::Value(std::move(rows)));
  }
  if (a.target) out.insert("target", json::Value(*a.target));
  if (!a.phrase.empty()) out.insert("phrase", json::Value(a.phrase));
  if (!a.assumptions.empty()) out.insert("assumptions", text_list(a.assumptions));
  if (!a.name.empty()) out.insert("name", json::Value(a.name));
  if (!a.equation.empty()) out.insert("equation", json::Value(a.equation));
  return json::Value(std::move(out));
}

ReaderReply reply_from_reading(const engine::ModelPack& pack, const Reading& reading, std::string_view source,
                               json::Value alternatives) {
  const auto [name, kind] = capability_name_kind(pack, reading.key);
  const bool formula = kind == CapabilityKind::Formula;
  json::Object inputs;
  for (const auto& [symbol, value] : reading.values) inputs.insert(symbol, input_value_json(value));
  // The reply's target keeps the reading's target for either kind, while the request below carries
  // it only for formulas.
  const json::Value target = reading.target ? json::Value(*reading.target) : json::Value();
  json::Object request;
  request.insert("key", json::Value(reading.key));
  // This copies inputs; the original is moved into the reply further down, so the copy must come
  // first.
  request.insert("inputs", json::Value(inputs));
  request.insert("target", formula ? target : json::Value());
  json::Object reply;
  reply.insert("capability", json::Value(reading.key));
  reply.insert("name", json::Value(name));
  reply.insert("kind", json::Value(std::string(kind_text(kind))));
  reply.insert("inputs", json::Value(std::move(inputs)));
  reply.insert("target", target);
  reply.insert("request", json::Value(std::move(request)));
  reply.insert("reading", json::Value(std::string(source)));
  if (alternatives.is_array() && !alternatives.as_array().empty()) reply.insert("alternatives", std::move(alternatives));
  // An incomplete reading is not computed. The message joins its needs, the count of unplaced
  // values and every doubt, e.g. "it needs: a, b; 1 stated value(s) could not be placed".
  if (!reading.complete()) {
    std::vector<std::string> problems;
    if (!reading.needs.empty()) problems.push_back("it needs: " + engine::join_texts(reading.needs, ", "));
    if (reading.unread > 0) problems.push_back(std::to_string(reading.unread) + " stated value(s) could not be placed");
    problems.insert(problems.end(), reading.doubt.begin(), reading.doubt.end());
    reply.insert("outcome", json::Value(std::string(engine::status::kNeedsInput)));
    reply.insert("needs", text_list(reading.needs));
    reply.insert("message", json::Value("This looks like " + name + ", but the question could not be read completely (" +
                                        engine::join_texts(problems, "; ") + "). Check the inputs and solve it from the form."));
    return json::Value(std::move(reply));
  }
  engine::RequestInputs request_inputs;
  for (const auto& [symbol, value] : reading.values) request_inputs.emplace_back(symbol, value);
  // Procedures are computed without a target.
  const engine::Answer answer =
      engine::compute_capability(pack, reading.key, request_inputs, formula ? reading.target : std::nullopt);
  reply.insert("outcome", json::Value(answer.outcome));
  // On success the message is just the capability name with a full stop; otherwise the engine's
  // message is passed on.
  reply.insert("message", json::Value(answer.outcome == engine::status::kSolved ? name + "." : answer.message));
  reply.insert("answer", answer_json(answer));
  return json::Value(std::move(reply));
}

}  // namespace reader
