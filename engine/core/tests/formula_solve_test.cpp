// The formula solver on small relations written inline, and the failure sentences built from
// its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/num_text.hpp"
#include "engine/core/formula_solve.hpp"
#include "engine/core/formula_text.hpp"
#include "engine/core/pack.hpp"

namespace engine {
namespace {

// Infinity, used below where an input or a printed exponent has to be non-finite.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One relation "r" from the JSON of its symbols (in object order), forms and residual terms.
RelationSpec relation_of(const std::string& symbols, const std::string& forms, const std::string& residual) {
  // Collects the symbol names in the object's own member order as a JSON string list, so {"z": …,
  // "a": …} gives "z", "a". The pack's order array then follows the sequence the symbols were
  // written in.
  std::string order;
  const auto parsed = json::parse_json_text(symbols);
  // Symbol text that does not parse, or is not an object, yields an empty RelationSpec instead of
  // stopping the test, and the expectations that use it then fail on their own.
  if (!parsed || !parsed->is_object()) return {};
  for (const json::Member& m : parsed->as_object().members()) {
    order += (order.empty() ? "\"" : ", \"") + m.first + "\"";
  }
  // Wraps the pieces in a whole pack holding one relation keyed "r", with no kinds, no bounded
  // residual terms and dimensions_consistent set true.
  const std::string text = R"({"kinds": {}, "relations": [{"key": "r", "name": "R", "symbols": )" + symbols +
                           R"(, "order": [)" + order + R"(], "forms": )" + forms + R"(, "residual_terms": )" +
                           residual + R"(, "residual_bounded": [], "dimensions_consistent": true}]})";
  auto pack = load_pack(text);
  EXPECT_TRUE(pack.has_value()) << (pack ? "" : pack.error());
  // A failed load or an empty relation list also falls back to a default RelationSpec, after the
  // EXPECT above has printed the loader's error.
  return pack && !pack->relations.empty() ? pack->relations.front() : RelationSpec{};
}

// "value bound" of a solution, or the error's kind, symbol and payload.
std::string solve_text(const RelationSpec& r, std::string_view target, const ValueEnv& env) {
  // solve_formula returns either a value with its error bound or a SolveError. Both outcomes are
  // flattened to one string so each test is a single EXPECT_EQ.
  SolveResult s = solve_formula(r, target, env);
  if (s) return "value " + num::float_repr(s->value) + " bound " + num::float_repr(s->bound);
  const SolveError& e = s.error();
  // The table is indexed by the integer value of SolveErrorKind, so the names must stay in the
  // enum's declaration order.
  static const char* const kinds[] = {"SignViolation", "NotAdmissible", "NoRealValue", "Ambiguous",
                                      "OutOfRange", "Unreliable", "ImpossibleMagnitude"};
  std::string out = std::string(kinds[static_cast<int>(e.kind)]) + " " + e.symbol;
  // Only the payload each kind fills is printed: one value for SignViolation, the candidate list
  // for NotAdmissible and Ambiguous, the decimal exponent for OutOfRange, and sign then exponent
  // for ImpossibleMagnitude. NoRealValue and Unreliable carry only the symbol.
  switch (e.kind) {
    case SolveErrorKind::SignViolation:
      out += " " + num::float_repr(e.value);
      break;
    case SolveErrorKind::NotAdmissible:
    case SolveErrorKind::Ambiguous:
      for (double v : e.values) out += " " + num::float_repr(v);
      break;
    case SolveErrorKind::OutOfRange:
      out += " " + num::float_repr(e.exponent);
      break;
    case SolveErrorKind::ImpossibleMagnitude:
      out += " " + num::float_repr(e.sign) + " " + num::float_repr(e.exponent);
      break;
    default:
      break;
  }
  return out;
}

// Two symbol sets for the same shapes. kZA makes the target z positive and kZAny leaves it
// unsigned, which decides between ImpossibleMagnitude and OutOfRange below.
const std::string kZA = R"({"z": {"kind": "k", "sign": "positive"}, "a": {"kind": "k"}})";
const std::string kZAny = R"({"z": {"kind": "k"}, "a": {"kind": "k"}})";

TEST(FormulaSolve, InputSignsComeFirst) {
  RelationSpec r = relation_of(R"({"z": {"kind": "k"}, "a": {"kind": "k", "sign": "positive"},
                                   "b": {"kind": "k", "sign": "nonnegative"}})",
                               R"({"z": [{"form": {"s": "a"}, "terms": [], "bounded_terms": []}]})", "[]");
  // Both a (positive) and b (nonnegative) are wrong, yet only a is reported. With a valid, the
  // next case reports b, so the first failing input in symbol order ends the solve.
  EXPECT_EQ(solve_text(r, "z", {{"a", 0.0}, {"b", -1.0}}), "SignViolation a 0.0");
  EXPECT_EQ(solve_text(r, "z", {{"a", 1.0}, {"b", -1.0}}), "SignViolation b -1.0");
  // A NaN input does not pass as positive, and its value prints as nan.
  EXPECT_EQ(solve_text(r, "z", {{"a", std::nan("")}, {"b", 0.0}}), "SignViolation a nan");
  // A target without forms.
  EXPECT_EQ(solve_text(r, "a", {{"b", 0.0}, {"z", 1.0}}), "NoRealValue a");
}

TEST(FormulaSolve, ValuesIndistinguishableFromZero) {
  // a - b where b is a rounding away from a: the bound swamps the value.
  const std::string forms = R"({"z": [{"form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]},
                                       "terms": [], "bounded_terms": []}]})";
  const std::string residual = R"([{"s": "z"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}])";
  const std::string symbols = R"({"z": {"kind": "k", "sign": "positive"}, "a": {"kind": "k"}, "b": {"kind": "k"}})";
  // a is one ulp above 1, so a - b is 2.220446049250313e-16, well under the bounds the solver
  // reports (six and ten times that amount). The value is therefore indistinguishable from zero.
  const ValueEnv env = {{"a", 1.0000000000000002}, {"b", 1.0}};
  // With z declared positive, a zero-like result is refused as NotAdmissible, listing 0.0 as its
  // candidate.
  EXPECT_EQ(solve_text(relation_of(symbols, forms, residual), "z", env), "NotAdmissible z 0.0");
  const std::string any = R"({"z": {"kind": "k"}, "a": {"kind": "k"}, "b": {"kind": "k"}})";
  // Without a sign, the same solve succeeds with 0.0. The bound 1.3322676295501878e-15 is six
  // times the double epsilon 2.220446049250313e-16.
  EXPECT_EQ(solve_text(relation_of(any, forms, residual), "z", env), "value 0.0 bound 1.3322676295501878e-15");
  // Well apart, the same form gives its value; its own bound (10 eps) is below the polished one.
  EXPECT_EQ(solve_text(relation_of(any, forms, residual), "z", {{"a", 3.0}, {"b", 1.0}}),
            "value 2.0 bound 2.220446049250313e-15");
}

TEST(FormulaSolve, OverflowAndUnderflow) {
  // The residual is just z, so every outcome here depends only on the size of the form's value.
  const std::string residual = R"([{"s": "z"}])";
  // Builds the relation with the given expression as z's only form.
  auto with_form = [&](const std::string& symbols, const std::string& form) {
    return relation_of(symbols, R"({"z": [{"form": )" + form + R"(, "terms": [], "bounded_terms": []}]})", residual);
  };
  // exp(1000·a) at a = 1 is about 10^434.29, past the largest double. The expected exponent
  // 434.2944819032518 is 1000·log10(e), the decimal exponent the value would have.
  const std::string exp1000 = R"({"f": "exp", "a": [{"*": [{"n": 1000}, {"s": "a"}]}]})";
  EXPECT_EQ(solve_text(with_form(kZA, exp1000), "z", {{"a", 1.0}}), "OutOfRange z 434.2944819032518");
  // Negated, the value would be about -10^434. Since kZA makes z positive, a huge value of the
  // wrong sign is ImpossibleMagnitude with sign -1 rather than OutOfRange.
  EXPECT_EQ(solve_text(with_form(kZA, R"({"*": [{"n": -1}, )" + exp1000 + "]}"), "z", {{"a", 1.0}}),
            "ImpossibleMagnitude z -1.0 434.2944819032518");
  // Without a sign the huge negative value is merely out of range.
  EXPECT_EQ(solve_text(with_form(kZAny, R"({"*": [{"n": -1}, )" + exp1000 + "]}"), "z", {{"a", 1.0}}),
            "OutOfRange z 434.2944819032518");
  // 1e-310 lies below the smallest normal double, so even a nonzero subnormal result is
  // OutOfRange. The expected exponent is computed with std::log10 rather than written out digit by
  // digit.
  EXPECT_EQ(solve_text(with_form(kZAny, R"({"*": [{"n": 1e-310}, {"s": "a"}]})"), "z", {{"a", 1.0}}),
            "OutOfRange z " + num::float_repr(std::log10(1e-310)));
  // A positive target that underflows to exactly zero.
  EXPECT_EQ(solve_text(with_form(kZA, R"({"*": [{"n": 1e-300}, {"s": "a"}]})"), "z", {{"a", 1e-300}}),
            "OutOfRange z -600.0");
}

TEST(FormulaSolve, NewtonPolishingTakesOnlySmallSteps) {
  // The residual z - 2a has its root at z = 2 for a = 1, while the form factor·a misses it by the
  // factor's excess.
  const std::string residual = R"([{"s": "z"}, {"*": [{"n": -2}, {"s": "a"}]}])";
  auto with_factor = [&](const std::string& factor) {
    return relation_of(kZAny,
                       R"({"z": [{"form": {"*": [{"n": )" + factor + R"(}, {"s": "a"}]}, "terms": [], "bounded_terms": []}]})",
                       residual);
  };
  // Off by 1e-5: polished onto the root; the bound is the form's own, 6 eps of 2.00002.
  EXPECT_EQ(solve_text(with_factor("2.00002"), "z", {{"a", 1.0}}), "value 2.0 bound 1.3322809522264834e-15");
  // Off by 1e-2: a step of more than a thousandth is not taken, and the residual check refuses it.
  EXPECT_EQ(solve_text(with_factor("2.02"), "z", {{"a", 1.0}}), "NoRealValue z");
}

TEST(FormulaSolve, CancellationInsideLog1pIsUnreliable) {
  // log1p(a - b): with a = b, the argument cancels to exactly zero.
  const std::string log1p = R"({"f": "log1p", "a": [{"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}]})";
  // The residual is z - log1p(a - b), the same expression as the form, so form and residual agree
  // exactly.
  RelationSpec r = relation_of(R"({"z": {"kind": "k"}, "a": {"kind": "k"}, "b": {"kind": "k"}})",
                               R"({"z": [{"form": )" + log1p + R"(, "terms": [], "bounded_terms": []}]})",
                               R"([{"s": "z"}, {"*": [{"n": -1}, )" + log1p + "]}]");
  // At a = b = 1 no digit of the difference survives, and the solver answers Unreliable instead of
  // log1p(0) = 0.
  EXPECT_EQ(solve_text(r, "z", {{"a", 1.0}, {"b", 1.0}}), "Unreliable z");
  // At a = 3, b = 1 the argument is exactly 2.
  SolveResult apart = solve_formula(r, "z", {{"a", 3.0}, {"b", 1.0}});
  ASSERT_TRUE(apart);
  // The C library's log1p, not the compiler's folded one: they differ in the last bit here.
  volatile double two = 2.0;
  EXPECT_EQ(apart->value, std::log1p(two));
  // The bound stays far below the value log1p(2) ≈ 1.0986.
  EXPECT_LT(apart->bound, 1e-14);
}

TEST(FormulaSolve, ResidualsOfARelation) {
  // z has no forms. Only the residual z - 2a is used by relation_residual.
  RelationSpec r = relation_of(kZAny, R"({"z": []})", R"([{"s": "z"}, {"*": [{"n": -2}, {"s": "a"}]}])");
  auto rr = relation_residual(r, {{"z", 2.2}, {"a", 1.0}});
  ASSERT_TRUE(rr);
  // The residual is divided by the sum of the terms' magnitudes: 2.2 - 2.0 = 0.2 over |2.2| +
  // |−2.0| = 4.2. It is compared as text so a mismatch shows the digits.
  EXPECT_EQ(num::float_repr(rr->r), num::float_repr((2.2 - 2.0) / 4.2));
  // A missing z gives no residual, and neither does an infinite value.
  EXPECT_FALSE(relation_residual(r, {{"a", 1.0}}));
  EXPECT_FALSE(relation_residual(r, {{"z", kInf}, {"a", 1.0}}));
  // Nothing to scale by: zero.
  auto zero = relation_residual(r, {{"z", 0.0}, {"a", 0.0}});
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->r, 0.0);
  // residual_at puts the trial value 3.0 in for z beside the environment: 3 - 2·1 = 1, returned
  // unscaled in sum.
  auto at = residual_at(r.residual_terms, {{"a", 1.0}}, "z", 3.0);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->sum, 1.0);
  // A complex term fails the sum.
  EXPECT_FALSE(residual_at({ExprNode::complex(0, 1)}, {}, "z", 0.0));
}

// Sentences of the solver's failures, on symbols of a few kinds.
class FormulaSentences : public ::testing::Test {
 protected:
  // Builds five kinds and six symbols. Together they cover each sign rule (positive, nonnegative,
  // any), empty descriptions (c, q) and a kind the model lacks (q), so each fallback in the
  // sentences is reached.
  void SetUp() override {
    for (auto [name, unit] : {std::pair{"mass", "kg"}, {"length", "m"}, {"time", "s"}, {"molar_concentration", "mol/m^3"},
                              {"dimensionless", "1"}}) {
      // Each kind is registered under its own name with its unit, and the sentences take units
      // from here.
      model.kinds[name] = QuantityKind{name, unit, {}, false};
    }
    // Every symbol gets role "plain"; only name, kind, sign and description vary.
    auto symbol = [](std::string name, std::string kind, std::string sign, std::string desc) {
      RelationSymbol s;
      s.name = std::move(name);
      s.kind = std::move(kind);
      s.role = "plain";
      s.sign = std::move(sign);
      s.desc = std::move(desc);
      return s;
    };
    symbols = {symbol("m", "mass", "positive", "mass of the body"), symbol("L", "length", "positive", "length"),
               symbol("t", "time", "any", "time"), symbol("c", "molar_concentration", "nonnegative", ""),
               symbol("n", "dimensionless", "positive", "count"), symbol("q", "unknown_kind", "any", "")};
  }
  // Defaults let each check pass only the fields its kind reads. The arguments become a SolveError
  // handed to check_formula_solution with the given texts.
  std::string text(SolveErrorKind kind, std::string symbol, double value = 0, std::vector<double> values = {},
                   double exponent = 0, double sign = 0, const GivenTexts& given = {}) {
    return check_formula_solution(symbols, model, SolveError{kind, std::move(symbol), value, std::move(values), exponent, sign},
                                  given);
  }
  ModelPack model;
  std::vector<RelationSymbol> symbols;
};

TEST_F(FormulaSentences, EveryKind) {
  using K = SolveErrorKind;
  const std::string closing = " These inputs cannot all hold at once: check each value and its unit.";
  // When the given texts hold the symbol, that text ("-2 kg") is quoted.
  EXPECT_EQ(text(K::SignViolation, "m", -2, {}, 0, 0, {{"m", "-2 kg"}}),
            "mass of the body (m) must be greater than zero, but it was given as -2 kg. Check this input.");
  // Without a given text, the value is written from the number and the kind's unit, giving the
  // same sentence.
  EXPECT_EQ(text(K::SignViolation, "m", -2), text(K::SignViolation, "m", -2, {}, 0, 0, {{"m", "-2 kg"}}));
  // With no description, the kind name appears with underscores as spaces. The value is cut to
  // four significant digits: -0.123456 becomes -0.1235.
  EXPECT_EQ(text(K::SignViolation, "c", -0.123456),
            "molar concentration (c) must be zero or more, but it was given as -0.1235 mol/m^3. Check this input.");
  // n's kind is dimensionless with unit "1", and the value is printed bare as 0.
  EXPECT_EQ(text(K::SignViolation, "n", 0), "count (n) must be greater than zero, but it was given as 0. Check this input.");
  // Only the first candidate, -1.5, is named; -7 is not printed.
  EXPECT_EQ(text(K::NotAdmissible, "L", 0, {-1.5, -7}),
            "with these inputs, length (L) would come out as -1.5 m, which is impossible: it must be greater than "
            "zero." + closing);
  // NotAdmissible without candidate values gives empty text instead of a sentence.
  EXPECT_EQ(text(K::NotAdmissible, "L"), "");
  EXPECT_EQ(text(K::NoRealValue, "t"),
            "with these inputs, no real value of time (t) satisfies the formula (it would need, for example, the "
            "square root or logarithm of a negative number, or a division by zero)." + closing);
  // All candidates are listed after their count. This kind takes no closing sentence.
  EXPECT_EQ(text(K::Ambiguous, "t", 0, {2, 3}),
            "these inputs allow 2 values of time (t): 2 s, 3 s. The formula alone cannot choose between them; use a "
            "capability or a condition that tells them apart.");
  // Ambiguous without values likewise gives empty text.
  EXPECT_EQ(text(K::Ambiguous, "t"), "");
  // The exponent is rounded to a whole power: 434.29 prints as 1e434, and -309.7 in the next case
  // as 1e-310.
  EXPECT_EQ(text(K::OutOfRange, "L", 0, {}, 434.29),
            "with these inputs, length (L) comes out at about 1e434 m, larger than the largest number this program "
            "can represent (about 1e308).");
  EXPECT_EQ(text(K::OutOfRange, "n", 0, {}, -309.7),
            "with these inputs, count (n) comes out at about 1e-310, smaller than the smallest number this program "
            "can represent (about 1e-308): it is effectively zero.");
  // q's kind is absent from the model, yet the sentence still names it from its kind text, with
  // the underscore replaced.
  EXPECT_EQ(text(K::Unreliable, "q"),
            "with these inputs unknown kind (q) cannot be computed reliably: nearly equal quantities cancel in the "
            "formula and no digit of the result survives in double precision. Check each value and its unit.");
  // A sign of -1 prints a minus before the magnitude, and the positive sign rule supplies "greater
  // than zero".
  EXPECT_EQ(text(K::ImpossibleMagnitude, "L", 0, {}, 434.29, -1),
            "with these inputs, length (L) would come out at about -1e434 m, which is impossible: it must be greater "
            "than zero." + closing);
  // For a symbol whose sign is "any", the sentence ends with "it must be valid".
  EXPECT_EQ(text(K::ImpossibleMagnitude, "t", 0, {}, 400.5, 1),
            "with these inputs, time (t) would come out at about 1e400 s, which is impossible: it must be valid." +
                closing);
  // A symbol not in the list gives no sentence.
  EXPECT_EQ(text(K::NoRealValue, "x"), "");
  // An exponent past every integer still prints.
  EXPECT_EQ(text(K::OutOfRange, "n", 0, {}, kInf),
            "with these inputs, count (n) comes out at about 1einf, larger than the largest number this program can "
            "represent (about 1e308).");
}

TEST_F(FormulaSentences, ValuesExamplesAndDescriptions) {
  // value_with_unit_text keeps four significant digits and switches to exponent form: 1234567
  // becomes 1.235e+06.
  EXPECT_EQ(value_with_unit_text(1234567, "m"), "1.235e+06 m");
  // An empty unit adds no trailing space.
  EXPECT_EQ(value_with_unit_text(0.5, ""), "0.5");
  // value_texts keeps six significant digits instead: 1/3 gives 0.333333, and whole numbers drop
  // the decimal point.
  EXPECT_EQ(value_texts({2, 1.0 / 3, -1e-7}), (std::vector<std::string>{"2", "0.333333", "-1e-07"}));
  // Every symbol except the target t appears, in list order, with a placeholder in its kind's
  // unit. q, whose kind is unknown, gets an empty unit.
  EXPECT_EQ(example_arguments(symbols, "t", model),
            (std::vector<std::string>{"m='... kg'", "L='... m'", "c='... mol/m^3'", "n='... 1'", "q='... '"}));
  // Results follow the requested order (c, m, q). The description is used when present (m),
  // otherwise the kind name as written (c keeps its underscore), and an unknown kind gives an
  // empty unit.
  EXPECT_EQ(symbol_descriptions({"c", "m", "q"}, symbols, model),
            (std::vector<std::string>{"c (molar_concentration, mol/m^3)", "m (mass of the body, kg)",
                                      "q (unknown_kind, )"}));
}

}  // namespace
}  // namespace engine
