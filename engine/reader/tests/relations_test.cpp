/*
 * Checks the relation reader on a small kinematics pack: which symbol is asked, which stated or
 * implied values fill which symbols, how context tags, requirements and exclusions shape the
 * readings, and which doubts and issues are reported. The pack is built once in a function-local
 * static, and read() gives every index entry the same score before calling
 * read_relation_candidates, so the outcome rests on the reader alone. summary and summaries
 * flatten readings and issues into one line each so results compare as text.
 */
#include <gtest/gtest.h>

#include "engine/reader/question.hpp"
#include "engine/reader/relations.hpp"
#include "engine/reader/tests/reader_support.hpp"

namespace reader {
namespace {

// Each exponent is stored as the pair {n, 1}; bases other than mass, length and time keep their
// defaults.
engine::QuantityKind kind(std::string name, std::int64_t mass, std::int64_t length, std::int64_t time) {
  engine::QuantityKind k;
  k.name = std::move(name);
  k.dim[engine::Base::Mass] = {mass, 1};
  k.dim[engine::Base::Length] = {length, 1};
  k.dim[engine::Base::Time] = {time, 1};
  return k;
}

// With has_default the symbol gets a 0.0 default carrying the unless tags; the tests below show a
// stated tag from that list putting the symbol back into the needs.
engine::RelationSymbol symbol(std::string name, std::string kind, std::string role, std::string desc, bool has_default = false,
                              std::vector<std::string> unless = {}) {
  engine::RelationSymbol s;
  s.name = std::move(name);
  s.kind = std::move(kind);
  s.role = std::move(role);
  s.desc = std::move(desc);
  if (has_default) s.default_value = engine::SymbolDefault{0.0, "", std::nullopt, std::move(unless)};
  return s;
}

// Two kinematics relations with labels and context terms, in the shape packs give them.
const engine::ModelPack& relation_fixture() {
  static const engine::ModelPack pack = [] {
    engine::ModelPack p;
    p.model = "relation_fixture";
    for (auto k : {kind("speed", 0, 1, -1), kind("acceleration", 0, 1, -2), kind("time", 0, 0, 1), kind("length", 0, 1, 0),
                   kind("mass", 1, 0, 0)}) {
      p.kinds.emplace(k.name, k);
    }
    engine::RelationSpec v;
    v.key = "kin_final_speed";
    v.name = "Final speed under constant acceleration";
    v.equation = "v = u + a t";
    v.symbols = {symbol("v", "speed", "final", "final speed"), symbol("u", "speed", "initial", "initial speed"),
                 symbol("a", "acceleration", "plain", "acceleration"), symbol("t", "time", "plain", "elapsed time")};
    engine::RelationSpec s;
    s.key = "kin_distance";
    s.name = "Distance under constant acceleration";
    s.equation = "s = u t + a t^2 / 2";
    s.symbols = {symbol("s", "length", "plain", "distance travelled"),
                 symbol("u", "speed", "initial", "initial speed", true, {"moving"}),
                 symbol("a", "acceleration", "plain", "acceleration"), symbol("t", "time", "plain", "elapsed time")};
    // kin_distance is read with a doubt when "uniform field" is not stated, and is not read at all
    // when "brakes" is.
    s.requirements = {"uniform_field"};
    s.excludes = {"braking"};
    p.relations = {v, s};
    // Label phrases map to a kind and role; "rate" names acceleration, not speed.
    for (const auto& [phrase, k, role] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"final speed", "speed", "final"}, {"speed", "speed", "plain"}, {"distance", "length", "plain"},
             {"how far", "length", "plain"}, {"rate", "acceleration", "plain"}, {"velocity", "speed", "plain"}}) {
      p.labels.emplace(phrase, engine::Label{k, role});
    }
    // Unsupported, sign and refine wordings surface as doubts; context phrases set the tags used
    // by requirements, excludes and unless; "from rest" implies an initial speed of 0 m/s.
    p.terms = *json::parse_json_text(R"({
      "unsupported": ["air resistance"], "sign": ["decelerat"], "refine": ["peak"],
      "context": [{"phrase": "from rest", "tag": "rest"}, {"phrase": "uniform field", "tag": "uniform_field"},
                  {"phrase": "brakes", "tag": "braking"}, {"phrase": "already moving", "tag": "moving"}],
      "kind_tags": {"mass": "massive", "length": "long", "nothing": "never"},
      "role_default_tags": ["massive", "long"],
      "implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "unit": "m/s", "value": 0}]})");
    return p;
  }();
  return pack;
}

RelationReadings read(std::string_view question) {
  const engine::ModelPack& pack = relation_fixture();
  const SharedIndex index = shared_question_index(pack);
  std::vector<EntryScore> hits;
  for (std::size_t e = 0; e < index->entries.size(); ++e) hits.push_back({e, 2.0f});
  return read_relation_candidates(pack, *index, tokenize_question(question), hits);
}

// Layout: key, target or "-", values as name=text, needed symbols, then each doubt after "|".
std::string summary(const Reading& r) {
  std::string out = r.key + " target " + r.target.value_or("-") + " values";
  for (const auto& [name, value] : r.values) out += " " + name + "=" + value.as_text();
  out += " needs";
  for (const std::string& n : r.needs) out += " " + n;
  for (const std::string& d : r.doubt) out += " | " + d;
  return out;
}

std::string summaries(const RelationReadings& rr) {
  std::string out;
  for (const Reading& r : rr.readings) out += (out.empty() ? "" : "\n") + summary(r);
  for (const RelationIssue& i : rr.issues) out += (out.empty() ? "" : "\n") + ("issue: " + i.text);
  return out;
}

TEST(RelationReader, ReadsTargetValuesAndImpliedValues) {
  // The implied "from rest" value supplies u, printed as 0.0 m/s, while stated numbers keep their
  // written form.
  EXPECT_EQ(summaries(read("What is the final speed after 3 s at 2 m/s^2 from rest?")),
            "kin_final_speed target v values u=0.0 m/s a=2 m/s^2 t=3 s needs");
  // A stated 4 m/s for u wins over the implied 0.
  EXPECT_EQ(summaries(read("What is the final speed after 3 s at 2 m/s^2 from rest with 4 m/s?")),
            "kin_final_speed target v values u=4 m/s a=2 m/s^2 t=3 s needs");
  // u's default holds, so u is not needed; the missing "uniform field" tag becomes a doubt rather
  // than dropping the reading.
  EXPECT_EQ(summaries(read("How far does a cart go in 3 s at 2 m/s^2?")),
            "kin_distance target s values a=2 m/s^2 t=3 s needs | the situation 'uniform field' is not stated");
  // "already moving" cancels u's default, putting u in the needs, and "uniform field" clears the
  // doubt.
  EXPECT_EQ(summaries(read("How far does a cart go in 3 s at 2 m/s^2, already moving, in a uniform field?")),
            "kin_distance target s values a=2 m/s^2 t=3 s needs u");
  EXPECT_EQ(summaries(read("How far does it go when it brakes for 3 s?")), "");
  // The mass and length stated here give two identical issues and no reading.
  EXPECT_EQ(summaries(read("What is the final speed of 2 kg over 5 m?")),
            "issue: the wording sets which state a stated quantity belongs to\n"
            "issue: the wording sets which state a stated quantity belongs to");
}

TEST(RelationReader, AskedLabelAndAskedWords) {
  EXPECT_EQ(summaries(read("What is the speed rate?")), "issue: the asked quantity is not named");
  // Labels of one length and the same kind and role keep the first; u and v then tie in the
  // first relation, while the second has only u.
  EXPECT_EQ(summaries(read("What is the speed velocity after 3 s?")),
            "kin_distance target u values t=3 s needs s a | the situation 'uniform field' is not stated"
            " | the asked 'velocity' is not part of initial speed");
  // "final" sets v apart from u by its description; the leftover asked words are checked in order.
  EXPECT_EQ(summaries(read("What is the final horizontal speed after 3 s at 2 m/s^2?")),
            "kin_final_speed target v values a=2 m/s^2 t=3 s needs u | the asked 'horizontal' is not part of final speed\n"
            "kin_distance target u values a=2 m/s^2 t=3 s needs s | the situation 'uniform field' is not stated"
            " | the asked 'final' is not part of initial speed");
}

TEST(RelationReader, WordingsListsAndExponents) {
  // One question carries all three wordings, a bracketed list and a time, so only t is filled.
  const RelationReadings r = read("What is the final speed with air resistance, decelerating, at the peak (1, 2, 3) after 3 s?");
  ASSERT_EQ(r.readings.size(), 1u);
  // Each doubt names the stem as listed in the terms, so "decelerating" is reported as
  // 'decelerat'.
  EXPECT_EQ(summary(r.readings[0]),
            "kin_final_speed target v values t=3 s needs u a | the wording 'air resistance' is not read by this reader"
            " | the wording 'decelerat' is not read by this reader | the wording 'peak' is not read by this reader"
            " | a list of values");
  // A plain number fits no symbol of a kind with a dimension: no reading.
  EXPECT_EQ(summaries(read("What is the final speed after 10^3 s?")), "");
  // Plural forms match neither "air resistance" nor "peak", so no doubt is added.
  EXPECT_EQ(summaries(read("What is the final speed with air resistances after 3 s?")), "kin_final_speed target v values t=3 s needs u a");
  EXPECT_EQ(summaries(read("What is the final speed with peaks after 3 s?")), "kin_final_speed target v values t=3 s needs u a");
}

// The formula reading has a target and no needs; although the procedure reading scores 5.0 against
// 1.0, the reply names the formula and lists no alternatives.
TEST(RelationReader, CompleteFormulaReadingsDropTheOthers) {
  const engine::ModelPack& pack = relation_fixture();
  Reading formula;
  formula.key = "kin_final_speed";
  formula.target = "v";
  formula.score = 1.0f;
  Reading procedure;
  procedure.key = "zz_procedure";
  procedure.score = 5.0f;
  const ReaderReply reply = rank_and_decide(pack, *shared_question_index(pack), {procedure, formula}, {}, {}, tokenize_question("q"));
  EXPECT_EQ(reply.get("capability")->as_string(), "kin_final_speed");
  EXPECT_EQ(reply.get("kind")->as_string(), "formula");
  EXPECT_EQ(json::to_json(*reply.get("request")->get("target")), "\"v\"");
  EXPECT_EQ(reply.get("alternatives"), nullptr);
}

}  // namespace
}  // namespace reader
