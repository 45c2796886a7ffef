// Mutated requests through the compute entry: whatever a request holds, the answer is one of the
// status codes, a solved answer carries only finite numbers, and the reply is JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <map>
#include <set>

#include "engine/base/unicode.hpp"
#include "engine/core/compute.hpp"
#include "engine/core/request.hpp"
#include "engine/core/tests/compute_support.hpp"
#include "engine/core/tests/fake_model.hpp"

namespace engine {
namespace {

using testing::compute_fixture;
using testing::F;
using testing::I;
using testing::J;
using testing::T;

// The request-text test also accepts UNRECOGNIZED_FORMAT besides these codes.
const std::set<std::string> kEngineCodes = {"SOLVED", "NEEDS_INPUT", "INVALID_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS",
                                            "INTERNAL_ERROR"};

// Numbers must be finite, and arrays and object member values are checked recursively. Object
// keys, strings, booleans and null pass.
bool all_finite(const json::Value& v) {
  switch (v.type()) {
    case json::Type::Number:
      return std::isfinite(v.as_double());
    case json::Type::Array:
      for (const json::Value& e : v.as_array()) {
        if (!all_finite(e)) return false;
      }
      return true;
    case json::Type::Object:
      for (const json::Member& m : v.as_object().members()) {
        if (!all_finite(m.second)) return false;
      }
      return true;
    default:
      return true;
  }
}

// The fixture's deliberately broken capabilities may end in an internal error: one lacks its
// formula, one's check never holds, and the native entry answers nothing in its "none" mode and
// fails its check with a residual "x". Every other capability and input set must not.
bool may_fail_internally(std::string_view key, const std::vector<std::string>& input_names) {
  if (key == "demo_no_expr" || key == "demo_bad_equation") return true;
  // Only the names present matter, not their values, so any demo_native request naming "mode" or
  // "x" may fail internally.
  return key == "demo_native" && std::any_of(input_names.begin(), input_names.end(),
                                             [](const std::string& n) { return n == "mode" || n == "x"; });
}
// Names are collected in order, and duplicates are kept.
bool may_fail_internally(std::string_view key, const RequestInputs& inputs) {
  std::vector<std::string> names;
  for (const auto& [name, value] : inputs) names.push_back(name);
  return may_fail_internally(key, names);
}

void check_answer(const Answer& a, bool broken, const std::string& context) {
  // ASSERT returns only from this helper, so the caller's loop goes on to the next case.
  ASSERT_TRUE(kEngineCodes.contains(a.outcome)) << context << " gave " << a.outcome;
  if (a.outcome == "INTERNAL_ERROR") {
    EXPECT_TRUE(broken) << context << ": " << a.message;
  }
  if (a.outcome == "SOLVED") {
    EXPECT_TRUE(a.message.empty()) << context;
    // A solved answer may lack a single value; it must still have at least one row, a unit and
    // finite SI values.
    EXPECT_TRUE(!a.value || std::isfinite(*a.value)) << context;
    EXPECT_FALSE(a.values.empty()) << context;
    EXPECT_TRUE(a.unit.has_value()) << context;
    for (const auto& [name, si] : a.si) EXPECT_TRUE(std::isfinite(si)) << context << " " << name;
    for (const OutputRow& row : a.values) {
      EXPECT_TRUE(all_finite(row.value)) << context;
    }
  } else {
    EXPECT_FALSE(a.message.empty()) << context;
    EXPECT_FALSE(a.value) << context;
  }
  // Texts are UTF-8 by contract (the request reader checks them); only then is the reply JSON.
  if (uni::is_valid_utf8(a.message)) {
    EXPECT_TRUE(json::parse_json_text(write_compute_reply(a)).has_value()) << context;
  }
}

// Every random choice comes from one seeded mt19937_64, so a run repeats exactly for a given seed.
// Adding, removing or reordering a call changes every later case.
class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : rng_(seed) {}

  // The result is uniform over 0 to n - 1, so n must be at least 1, and pick needs a non-empty
  // vector.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[below(v.size())];
  }

  // A short text from pieces people type into numeric, list and edge fields.
  std::string text() {
    static const std::vector<std::string> pieces = {
        "1",  "2.5", "-", "+", ".", "e", "E", "3", "0",  "9", "_", ",", ";", " ", "\t", "[", "]", "/", "x",
        "A",  "B",   "m", "mol", "L", "kg", "^", "(", ")", "\u2212", "\u2013", "\u00b0C", "inf", "nan",
        "1e400", "mmol/L", "K", "\u00e9", "\u00b2", "\n", "'", "\"", "\\", "yes", "true", "rna", "solved",
        "refused", "none", "nonfinite", "-B", "A-B 4", "1e-320"};
    std::string out;
    // Between zero and seven pieces are joined, so the empty text is one outcome.
    const std::size_t n = below(8);
    for (std::size_t i = 0; i < n; ++i) out += pick(pieces);
    return out;
  }

  InputValue value() {
    // In ten draws, one gives a raw 64-bit integer of any sign and one a small integer from -10 to
    // 19. One gives an edge-case real (zeros, subnormal, infinities, NaN), one a JSON value, and
    // six give text.
    switch (below(10)) {
      case 0:
        return I(static_cast<std::int64_t>(rng_()));
      case 1:
        return I(static_cast<std::int64_t>(below(30)) - 10);
      case 2: {
        static const std::vector<double> floats = {0.0,
                                                   -0.0,
                                                   1.5,
                                                   -2.0,
                                                   1e-320,
                                                   1e308,
                                                   -1e308,
                                                   std::numeric_limits<double>::infinity(),
                                                   -std::numeric_limits<double>::infinity(),
                                                   std::numeric_limits<double>::quiet_NaN(),
                                                   9007199254740993.0};
        return F(pick(floats));
      }
      case 3: {
        static const std::vector<std::string> json_texts = {
            "null", "true", "false", "[]", "{}", "[1, 2]", "[[1, 2], [3, 4]]", "[\"AB\", \"BC\"]",
            "[[\"A\", \"B\", 1e400]]", "{\"a\": [1, null]}", "[[[[[[1]]]]]]", "[\"1,000\", true, null]",
            "[[\"A\"], 5]", "[1e999, -1e999]", "\"x\"", "12", "1.5e3"};
        return J(pick(json_texts));
      }
      default:
        return T(text());
    }
  }

  // Values that read well for some input of the fixture.
  InputValue good_value() {
    static const std::vector<std::string> texts = {
        "1", "2.5 mmol/L", "300", "25 °C", "3", "0", "solved", "ATGC", "yes", "1 2 3", "1 2; 3 4",
        "A-B 4, B-C 2", "rna", "2 m", "150 cm", "1e-9", "none", "nan", "refused", "nonfinite", "4"};
    // One in four gives an integer from 0 to 4, and the rest give a text from the list.
    return below(4) == 0 ? I(static_cast<std::int64_t>(below(5))) : T(pick(texts));
  }

  // Wild sets hold up to 8 entries of any values, and others up to 3 good ones. Names are drawn
  // with repetition, so duplicate names occur.
  RequestInputs inputs(const std::vector<std::string>& names, bool wild) {
    RequestInputs out;
    const std::size_t n = below(wild ? 9 : 4);
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(pick(names), wild ? value() : good_value());
    return out;
  }

  // Each of 1 to 4 edits overwrites a byte with a random value, erases 1 to 3 bytes, or inserts a
  // JSON-significant character. Editing stops once the text is empty.
  std::string mutate_bytes(std::string text) {
    static constexpr std::string_view kInserted = "{}[]\",:0e-\\ \xe2";
    const std::size_t edits = 1 + below(4);
    for (std::size_t i = 0; i < edits && !text.empty(); ++i) {
      const std::size_t at = below(text.size());
      switch (below(3)) {
        case 0:
          text[at] = static_cast<char>(rng_());
          break;
        case 1:
          // erase stops at the end of the string, so erasing near the end removes fewer bytes.
          text.erase(at, 1 + below(3));
          break;
        default:
          text.insert(at, 1, kInserted[below(kInserted.size())]);
          break;
      }
    }
    return text;
  }

 private:
  std::mt19937_64 rng_;
};

std::vector<std::string> keys_of(const ModelPack& pack) {
  // A key that names no procedure and the empty key are added to reach the unknown-key path.
  std::vector<std::string> keys = {"no_such", ""};
  for (const ProcedureSpec& p : pack.procedures) keys.push_back(p.key);
  return keys;
}

// The key's own input names, weighted, and a few that belong to no input.
std::vector<std::string> names_of(const ModelPack& pack, const std::string& key) {
  std::vector<std::string> names = {"zz", "", "C"};
  for (const ProcedureSpec& p : pack.procedures) {
    if (p.key != key) continue;
    // Each real symbol is added six times against three decoys: with 2 inputs, 12 of 15 names are
    // real.
    for (int weight = 0; weight < 6; ++weight) {
      for (const InputSpec& in : p.inputs) names.push_back(in.symbol);
    }
  }
  return names;
}

TEST(ComputeFuzz, MutatedInputsAlwaysGiveAnAnswer) {
  const ModelPack& pack = compute_fixture();
  const std::vector<std::string> keys = keys_of(pack);
  Mutator m(20261212);
  std::map<std::string, int> outcomes;
  // Odd rounds use wild inputs and even rounds good ones.
  for (int i = 0; i < 4000; ++i) {
    const std::string key = m.pick(keys);
    RequestInputs inputs = m.inputs(names_of(pack, key), i % 2 == 1);
    // Most of the time give the required inputs a plausible value first, to reach the model.
    if (m.below(3) != 0) {
      // find_procedure gives null for the added keys, and then nothing is inserted.
      const ProcedureSpec* p = find_procedure(pack.procedures, key);
      for (const InputSpec& in : p ? p->inputs : std::vector<InputSpec>{}) {
        // Required values go in front, so any drawn value for the same name follows them as a
        // duplicate. Inputs of kind "length" get "2 m", and all others "1".
        if (in.required) inputs.insert(inputs.begin(), {in.symbol, T(in.kind == "length" ? "2 m" : "1")});
      }
    }
    Answer a = compute_capability(pack, key, inputs, std::nullopt);
    std::string context = key;
    for (const auto& [n, v] : inputs) context += " " + n + "=" + input_display_text(v);
    // The context lists the key and every input, so a failure shows the whole case.
    check_answer(a, may_fail_internally(key, inputs), context);
    ++outcomes[a.outcome];
  }
  // The mutations reach every branch kind the fixture can give.
  EXPECT_GT(outcomes["SOLVED"], 200);
  EXPECT_GT(outcomes["INVALID_INPUT"], 100);
  EXPECT_GT(outcomes["NEEDS_INPUT"], 10);
  EXPECT_GT(outcomes["INTERNAL_ERROR"], 50);
}

// A JSON value for an input field: typed texts, numbers, lists, wrong types.
json::Value json_input(Mutator& m, const std::vector<std::string>& names) {
  // The six kinds are: typed text, the real 1.5 or -1e300, an integer from -5 to 14, an array of
  // up to three integers, true or a default value, and a good value's display text with a name
  // sometimes appended.
  switch (m.below(6)) {
    case 0: return json::Value(m.text());
    case 1: return json::Value::from_double(m.below(2) ? 1.5 : -1e300);
    case 2: return json::Value::from_int(static_cast<std::int64_t>(m.below(20)) - 5);
    case 3: {
      json::Array a;
      // The loop counts down from the drawn size, so the array is like [3, 2, 1] or empty.
      for (std::size_t i = m.below(4); i > 0; --i) a.push_back(json::Value::from_int(static_cast<std::int64_t>(i)));
      return json::Value(std::move(a));
    }
    case 4: return m.below(2) ? json::Value(true) : json::Value();
    default: return json::Value(input_display_text(m.good_value()) + (m.below(2) ? "" : " " + m.pick(names)));
  }
}

// Edits inside a well-formed request: inputs replaced, dropped and added, the key or the target
// changed. The text stays JSON, so these reach the request reader, coercion and the model.
std::string mutate_request(Mutator& m, const ModelPack& pack, const std::vector<std::string>& keys,
                           const std::string& seed) {
  // The parse result is used without a check: each seed must be a JSON object with a string "key"
  // and an "inputs" member.
  json::Value request = *json::parse_json_text(seed);
  json::Object& top = request.as_object();
  const std::string key = top.find("key")->as_string();
  // The names stay those of the seed's key, even after an edit sets another key.
  const std::vector<std::string> names = names_of(pack, key);
  const std::size_t edits = 1 + m.below(3);
  for (std::size_t i = 0; i < edits; ++i) {
    // Every seed has "inputs", and no edit removes it.
    json::Value* inputs = top.find("inputs");
    switch (m.below(6)) {
      case 0:
        if (m.below(4) == 0) top.insert("key", json::Value(m.pick(keys)));
        break;
      case 1:
        top.insert("target", m.below(3) ? json::Value(m.pick(names)) : json_input(m, names));
        break;
      case 2:
        if (inputs->is_object() && !inputs->as_object().empty()) {
          auto& members = inputs->as_object().members();
          members.erase(members.begin() + static_cast<std::ptrdiff_t>(m.below(members.size())));
        }
        break;
      case 3:
        if (inputs->is_object()) inputs->as_object().insert(m.pick(names), json_input(m, names));
        break;
      default:
        if (inputs->is_object() && !inputs->as_object().empty()) {
          auto& members = inputs->as_object().members();
          members[m.below(members.size())].second = json_input(m, names);
        } else if (inputs->is_array() && !inputs->as_array().empty()) {
          json::Array& pairs = inputs->as_array();
          pairs[m.below(pairs.size())] = json::Value(json::Array{json::Value(m.pick(names)), json_input(m, names)});
        }
        break;
    }
  }
  return json::to_json(request);
}

TEST(ComputeFuzz, MutatedRequestTextsAlwaysGiveAReply) {
  const ModelPack& pack = compute_fixture();
  const std::vector<std::string> keys = keys_of(pack);
  const std::vector<std::string> seeds = {
      R"({"key": "demo_native", "inputs": {"c": "2.5 mmol/L", "T": "25 °C", "mode": "solved"}})",
      R"({"key": "demo_types", "inputs": {"seq": "ATGC", "net": "A-B 4, B-C 2", "mat": [[1, 2], [3, 4]]}})",
      R"({"key": "demo_expr", "inputs": [["a", "2 m"], ["b", 1.5]], "target": "area"})",
      R"({"key": "demo_types", "inputs": {"vec": "[1 2 3]", "count": "1,000", "flag": true, "pick": "RNA"}})",
  };
  Mutator m(77);
  std::map<std::string, int> outcomes;
  for (int i = 0; i < 3000; ++i) {
    // One in four edits bytes (the JSON reader's refusals); the rest edit inside valid JSON.
    const std::string& seed = m.pick(seeds);
    // 750 of the 3000 requests get byte edits; the rest come back from to_json.
    const std::string request = i % 4 == 0 ? m.mutate_bytes(seed) : mutate_request(m, pack, keys, seed);
    const std::string reply = compute_request_text(pack, request);
    auto parsed = json::parse_json_text(reply);
    ASSERT_TRUE(parsed.has_value()) << request;
    const json::Value* outcome = parsed->get("outcome");
    ASSERT_TRUE(outcome && outcome->is_string()) << request;
    EXPECT_TRUE(kEngineCodes.contains(outcome->as_string()) || outcome->as_string() == "UNRECOGNIZED_FORMAT")
        << request;
    if (outcome->as_string() == "INTERNAL_ERROR") {
      // Only a request that reads as JSON reaches a capability; its key and input names decide.
      const auto read = json::parse_json_text(request);
      ASSERT_TRUE(read && read->is_object()) << request;
      const json::Value* key = read->get("key");
      std::vector<std::string> names;
      if (const json::Value* in = read->get("inputs"); in != nullptr && in->is_object()) {
        for (const auto& [name, value] : in->as_object().members()) names.push_back(name);
      } else if (in != nullptr && in->is_array()) {
        for (const json::Value& pair : in->as_array()) {
          if (pair.is_array() && !pair.as_array().empty() && pair.as_array()[0].is_string()) {
            names.push_back(pair.as_array()[0].as_string());
          }
        }
      }
      EXPECT_TRUE(key && key->is_string() && may_fail_internally(key->as_string(), names)) << request << "\n" << reply;
    }
    ++outcomes[outcome->as_string()];
  }
  // The tally is printed to the test log for reading; the bounds below are the checks.
  for (const auto& [outcome, count] : outcomes) std::printf("%s: %d\n", outcome.c_str(), count);
  // Most requests get past the JSON reader, and each kind of answer is reached.
  EXPECT_LT(outcomes["UNRECOGNIZED_FORMAT"], 900);
  EXPECT_GT(outcomes["UNRECOGNIZED_FORMAT"], 400);
  EXPECT_GT(outcomes["SOLVED"], 400);
  EXPECT_GT(outcomes["INVALID_INPUT"], 1000);
  EXPECT_GT(outcomes["NEEDS_INPUT"], 30);
}

TEST(ComputeFuzz, HugeAndMalformedValues) {
  const ModelPack& pack = compute_fixture();
  // The texts are 10 << 20 = 10485760 sevens, 500000 × "1.5, " = 2500000 bytes, and 100000 × "A-B
  // 1; " = 700000 bytes. invalid_utf8 holds bytes that are not UTF-8.
  const std::string huge(10 << 20, '7');
  std::string huge_list;
  for (int i = 0; i < 500000; ++i) huge_list += "1.5, ";
  std::string huge_edges;
  for (int i = 0; i < 100000; ++i) huge_edges += "A-B 1; ";
  const std::string invalid_utf8 = "A-\xff\xfe B 1";
  const std::vector<std::pair<std::string, InputValue>> cases = {
      {"c", T(huge)},          {"c", T(huge + " mmol/L")}, {"c", T("1 " + std::string(200, 'm'))},
      {"x", T(huge)},          {"seq", T(huge)},           {"count", T(huge)},
      {"vec", T(huge_list)},   {"mat", T(huge_list)},      {"net", T(huge_edges)},
      {"net", T(invalid_utf8)}, {"pick", T(invalid_utf8)},  {"seq", T(invalid_utf8)},
      {"vec", T(huge)},        {"flag", T(huge)},
  };
  for (const auto& [name, value] : cases) {
    for (const char* key : {"demo_native", "demo_types"}) {
      RequestInputs inputs = {{name, value}};
      // demo_native always gets a readable c first, so for the name "c" the case's value follows
      // it as a duplicate.
      if (std::string_view(key) == "demo_native") inputs.insert(inputs.begin(), {"c", T("1")});
      Answer a = compute_capability(pack, key, inputs, std::nullopt);
      // For messages that are not valid UTF-8, check_answer skips the JSON reply check.
      check_answer(a, may_fail_internally(key, inputs), std::string(key) + " " + name);
    }
  }
}

}  // namespace
}  // namespace engine
