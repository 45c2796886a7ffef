// Mutated formula requests through the compute entry, and random relations through the solver:
// whatever they hold, the answer is one of the engine's status codes with its sentence, and a
// solved answer carries only finite numbers that satisfy the relation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "engine/base/unicode.hpp"
#include "engine/core/coerce.hpp"
#include "engine/core/formula_solve.hpp"
#include "engine/core/formula_text.hpp"
#include "engine/core/request.hpp"
#include "engine/core/tests/compute_support.hpp"
#include "engine/core/tests/formula_support.hpp"

namespace engine {
namespace {

using testing::F;
using testing::formula_fixture;
using testing::I;
using testing::J;
using testing::T;

const std::set<std::string> kEngineCodes = {"SOLVED", "NEEDS_INPUT", "INVALID_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS",
                                            "INTERNAL_ERROR"};

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : rng_(seed) {}
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  template <class V>
  const V& pick(const std::vector<V>& v) {
    return v[below(v.size())];
  }
  std::uint64_t bits() { return rng_(); }
  // Any double, NaNs and infinities included, or one of a few ordinary ones.
  double number() {
    static const std::vector<double> plain = {0.0, -0.0, 1.0, -1.0, 2.5, 1e-7, 300.0, 1e308, -1e308, 1e-320,
                                              std::numeric_limits<double>::infinity(), 1e154, 0.1};
    return below(3) == 0 ? std::bit_cast<double>(bits()) : pick(plain);
  }

 private:
  std::mt19937_64 rng_;
};

// Names a request may use for the relation's symbols, and some that name nothing.
std::vector<std::string> names_for(const RelationSpec& r, const ModelPack& pack) {
  std::vector<std::string> names = {"", " ", "/", "x/", "zz", "\xe2\x88", "volume", "C1 "};
  for (const RelationSymbol& s : r.symbols) {
    for (int weight = 0; weight < 3; ++weight) names.push_back(s.name);
    names.push_back(s.kind + "/" + s.role);
    names.push_back(s.kind);
    if (!s.desc.empty()) names.push_back(s.desc);
  }
  for (const auto& [label, kind] : pack.labels) names.push_back(label);
  return names;
}

InputValue value_for(Dice& d, const RelationSpec& r, const ModelPack& pack) {
  static const std::vector<std::string> numbers = {"0", "-0", "1", "-1", "2.5", "3/4", ".5", "-.5e-3", "1e308",
                                                   "1e-308", "1e-320", "1e400", "-1e400", "7", "1e7", "300",
                                                   "300.0000000001", "nan", "inf", "", "e5", "+", "1e"};
  static const std::vector<std::string> units = {"", " °C", " K", " mL", " mol/L", " kg", " m^3", " 1/s", " bogus",
                                                 " (m", " m^99999999999", " m/s", " s", " Pa", " \xff", " 1"};
  switch (d.below(8)) {
    case 0:
      return I(static_cast<std::int64_t>(d.bits()));
    case 1:
      return F(d.number());
    case 2: {
      static const std::vector<std::string> json = {"null", "true", "false", "[]", "{}", "[1]", "{\"a\": 1}"};
      return J(d.pick(json));
    }
    case 3: {
      // A number in the SI unit of one of the relation's kinds.
      const RelationSymbol& s = d.pick(r.symbols);
      const QuantityKind* k = pack.find_kind(s.kind);
      return T(num::float_repr(d.number()) + " " + (k ? k->unit : ""));
    }
    default: {
      const std::string number = d.pick(numbers);
      return T(number + d.pick(units));
    }
  }
}

bool finite_si(const Answer& a) {
  for (const auto& [name, v] : a.si) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// r is the relation that answered, or null when a procedure of the same key did.
void check_answer(const Answer& a, const RelationSpec* r, const std::string& context) {
  ASSERT_TRUE(kEngineCodes.contains(a.outcome)) << context;
  // Only a relation whose units do not balance (the fixture's deliberately broken ones) has a
  // value withheld; nothing ends in an engine defect.
  if (a.outcome == "INTERNAL_ERROR") {
    EXPECT_TRUE(r != nullptr && !r->dimensions_consistent) << context << ": " << a.message;
    EXPECT_EQ(a.message, "I computed a value but it did not pass the checks, so I am not showing it.") << context;
  }
  if (a.outcome == "SOLVED") {
    ASSERT_TRUE(a.value) << context;
    EXPECT_TRUE(std::isfinite(*a.value)) << context;
    EXPECT_TRUE(a.message.empty()) << context;
    EXPECT_TRUE(a.unit && a.target && a.solved_for) << context;
    EXPECT_TRUE(finite_si(a)) << context;
    if (r == nullptr) return;
    // The value satisfies the relation with the inputs it reports.
    ValueEnv env;
    for (const auto& [name, v] : a.si) bind_value(env, name, v);
    bind_value(env, *a.target, *a.value);
    auto rr = relation_residual(*r, env);
    ASSERT_TRUE(rr) << context;
    EXPECT_TRUE(residual_check_passes(*rr)) << context;
  } else {
    EXPECT_FALSE(a.message.empty()) << context;
    EXPECT_FALSE(a.value) << context;
  }
  if (uni::is_valid_utf8(a.message)) {
    EXPECT_TRUE(json::parse_json_text(write_compute_reply(a)).has_value()) << context;
  }
}

TEST(FormulaFuzz, MutatedRequestsAlwaysGiveAnAnswer) {
  const ModelPack& pack = formula_fixture();
  Dice d(20261212);
  std::map<std::string, int> outcomes;
  for (int i = 0; i < 20000; ++i) {
    const RelationSpec& r = d.pick(pack.relations);
    const std::vector<std::string> names = names_for(r, pack);
    RequestInputs inputs;
    // Mostly the symbols by name with a value, so that the solver is reached.
    if (d.below(3) != 0) {
      for (const RelationSymbol& s : r.symbols) {
        if (d.below(4) != 0) inputs.emplace_back(s.name, value_for(d, r, pack));
      }
    }
    for (std::size_t n = d.below(4); n > 0; --n) {
      const std::string name = d.pick(names);
      inputs.emplace_back(name, value_for(d, r, pack));
    }
    std::optional<std::string> target;
    if (d.below(2) == 0) target = d.pick(names);
    Answer a = compute_capability(pack, r.key, inputs, target);
    std::string context = r.key + " target=" + target.value_or("-");
    for (const auto& [n, v] : inputs) context += " " + n + "=" + input_display_text(v);
    check_answer(a, find_procedure(pack.procedures, r.key) ? nullptr : &r, context);
    ++outcomes[a.outcome];
  }
  // The mutations reach the solver and its outcomes, not only the input checks.
  for (const char* code : {"SOLVED", "NEEDS_INPUT", "INVALID_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS", "INTERNAL_ERROR"}) {
    EXPECT_GT(outcomes[code], 0) << code;
  }
}

// A random expression over the symbols a, b and z.
ExprNode random_tree(Dice& d, int depth) {
  static const std::vector<std::string> symbols = {"a", "b", "z"};
  const std::size_t pick = depth <= 0 ? d.below(3) : d.below(9);
  switch (pick) {
    case 0:
      return ExprNode::num(d.number());
    case 1:
      return ExprNode::sym(d.pick(symbols));
    case 2: {
      const bool ratio = d.below(2) != 0;
      const double a = d.number();
      const double b = d.number();
      return ratio ? ExprNode::ratio(a, b) : ExprNode::complex(a, b);
    }
    case 3:
    case 4: {
      std::vector<ExprNode> children;
      for (std::size_t n = d.below(4); n > 0; --n) children.push_back(random_tree(d, depth - 1));
      return pick == 3 ? ExprNode::sum(std::move(children)) : ExprNode::prod(std::move(children));
    }
    case 5:
      return ExprNode::pow(random_tree(d, depth - 1), random_tree(d, depth - 1));
    default: {
      const auto id = static_cast<FuncId>(d.below(16));
      return ExprNode::call(id, {random_tree(d, depth - 1)});
    }
  }
}

TEST(FormulaFuzz, RandomRelationsNeverBreakTheSolver) {
  ModelPack pack;
  pack.kinds["k"] = QuantityKind{"k", "1", {}, false};
  Dice d(7);
  std::map<std::string, int> outcomes;
  static const std::vector<std::string> signs = {"any", "positive", "nonnegative"};
  for (int i = 0; i < 10000; ++i) {
    RelationSpec r;
    r.key = "random";
    r.name = "Random";
    r.lhs = "z";
    r.dimensions_consistent = d.below(4) != 0;
    for (const char* name : {"z", "a", "b"}) r.symbols.push_back(RelationSymbol{name, "k", "plain", d.pick(signs), "", {}});
    std::vector<RelationForm>& forms = r.forms["z"];
    for (std::size_t n = d.below(4); n > 0; --n) {
      RelationForm f;
      f.form = random_tree(d, 3);
      if (d.below(2)) f.alt = random_tree(d, 2);
      for (std::size_t v = d.below(3); v > 0; --v) f.variants.push_back(random_tree(d, 3));
      forms.push_back(std::move(f));
    }
    for (std::size_t n = d.below(3); n > 0; --n) r.residual_terms.push_back(random_tree(d, 3));
    if (d.below(2)) r.residual_bounded.push_back(random_tree(d, 2));
    pack.relations = {r};
    RequestInputs inputs = {{"a", F(d.number())}, {"b", F(d.number())}};
    Answer a = compute_capability(pack, "random", inputs, std::string("z"));
    check_answer(a, &r, "relation " + std::to_string(i));
    ++outcomes[a.outcome];
    // Every error the solver can give has a sentence that never breaks.
    ValueEnv env = {{"a", d.number()}, {"b", d.number()}};
    SolveResult s = solve_formula(r, "z", env);
    if (!s) (void)check_formula_solution(r.symbols, pack, s.error(), {});
  }
  EXPECT_GT(outcomes["SOLVED"], 0);
  EXPECT_GT(outcomes["AMBIGUOUS"], 0);
}

}  // namespace
}  // namespace engine
