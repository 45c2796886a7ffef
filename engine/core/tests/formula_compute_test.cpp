// Formula capabilities through the compute entry, on a fixture pack of small relations: names
// resolved to symbols, units, defaults, the target, every outcome and its sentence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/compute.hpp"
#include "engine/core/formula_path.hpp"
#include "engine/core/tests/compute_support.hpp"
#include "engine/core/tests/formula_support.hpp"

namespace engine {
namespace {

using testing::answer_line;
using testing::F;
using testing::formula;
using testing::I;
using testing::J;
using testing::T;

struct FormulaCase {
  std::string key;
  RequestInputs inputs;
  std::optional<std::string> target;
  std::string expected;  // answer_line
};

void run_cases(const std::vector<FormulaCase>& cases) {
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.key + " " + c.target.value_or("-"));
    EXPECT_EQ(answer_line(formula(c.key, c.inputs, c.target)), c.expected);
  }
}

std::string si_text(const Answer& a) {
  std::string out;
  for (const auto& [name, v] : a.si) out += (out.empty() ? "" : " ") + name + "=" + num::float_repr(v);
  return out;
}

TEST(FormulaCompute, SolvedAnswerCarriesTheRelationAndTheInputsAsRead) {
  Answer a = formula("demo_dilution", {{"C1", T("2 mol/L")}, {"V1", T("0.1 mL")}});
  EXPECT_EQ(answer_line(a), "SOLVED 199.99999999999997");
  EXPECT_EQ(si_text(a), "C1=2000.0 V1=1e-07 V2=1e-06");
  ASSERT_EQ(a.given.size(), 3u);
  const std::vector<std::vector<std::string>> given = {
      {"C1", "mol/m^3", "2000.0", "2 mol/L"},
      {"V1", "m^3", "1e-07", "0.1 mL"},
      {"V2", "m^3", "1e-06", "default: a final volume of 1 mL"},
  };
  for (std::size_t i = 0; i < given.size(); ++i) {
    EXPECT_EQ((std::vector<std::string>{a.given[i].name, a.given[i].unit, num::float_repr(a.given[i].si),
                                        a.given[i].text}),
              given[i]);
  }
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"nothing is lost in the transfer", "a final volume of 1 mL",
                                                     "the situation is: well mixed"}));
  EXPECT_EQ(a.phrase, "final concentration");
  EXPECT_EQ(a.name, "Dilution of a stock solution");
  EXPECT_EQ(a.equation, "C1 V1 = C2 V2");
  EXPECT_EQ(a.unit, "mol/m^3");
  EXPECT_EQ(a.solved_for, "C2");
  EXPECT_EQ(a.target, "C2");
  EXPECT_TRUE(a.values.empty());
}

TEST(FormulaCompute, ReplyJsonOfAFormulaAnswer) {
  EXPECT_EQ(compute_request_text(testing::formula_fixture(),
                                 R"({"key": "demo_warming", "inputs": {"T1": "300 K", "T2": "310 K"}})"),
            R"({"outcome":"SOLVED","message":"","value":10.0,"unit":"K","solved_for":"dT",)"
            R"("si":[["T1",300.0],["T2",310.0]],"target":"dT","phrase":"temperature rise","name":"Temperature rise",)"
            R"("equation":"dT = T2 - T1"})");
}

TEST(FormulaCompute, DefaultsWithAndWithoutAssumptionAndTheCelsiusOffset) {
  // i and T take their defaults; T's is 25 °C, whose offset is always added.
  Answer a = formula("demo_osmotic", {{"c", T("100 mol/m^3")}});
  EXPECT_EQ(answer_line(a), "SOLVED 247895.70295566999");
  EXPECT_EQ(si_text(a), "c=100.0 i=1.0 T=298.15");
  EXPECT_EQ(a.assumptions,
            (std::vector<std::string>{"ideal dilute solution", "the solute does not dissociate", "default T"}));
  ASSERT_EQ(a.given.size(), 3u);
  EXPECT_EQ(a.given[1].text, "default: the solute does not dissociate");
  EXPECT_EQ(a.given[2].text, "default: ");
  // A symbol without a description is phrased by its kind.
  Answer t = formula("demo_osmotic", {{"c", T("100 mol/m^3")}, {"Pi", T("247895.70295567 Pa")}}, "temperature");
  EXPECT_EQ(t.solved_for, "T");
  EXPECT_EQ(t.phrase, "temperature");
  ASSERT_TRUE(t.value);
  EXPECT_NEAR(*t.value, 298.15, 1e-9);
  // Without a target the default of T leaves nothing to compute.
  EXPECT_EQ(formula("demo_osmotic", {{"c", T("100 mol/m^3")}, {"Pi", T("2 Pa")}}).outcome, "INVALID_INPUT");
  // A given value replaces the default, and a default whose unit does not read is left out.
  EXPECT_EQ(si_text(formula("demo_osmotic", {{"c", I(100)}, {"T", T("37 °C")}})), "c=100.0 T=310.15 i=1.0");
  run_cases({
      {"demo_warming", {{"dT", T("5 °C")}}, {},
       "NEEDS_INPUT demo_warming needs T1 (starting temperature, K), T2 (final temperature, K). Example: "
       "solve('demo_warming', T1='... K', T2='... K')."},
      // A temperature difference takes no offset; a temperature does.
      {"demo_warming", {{"dT", T("5 °C")}, {"T2", T("25 °C")}}, {}, "SOLVED 293.15"},
  });
}

// A default warming of 5 degC is a difference of 5 K, never 278.15 K.
TEST(FormulaCompute, ADefaultTemperatureDifferenceTakesNoOffset) {
  run_cases({
      {"demo_heated", {{"T1", T("300 K")}}, {}, "SOLVED 305.0"},
      {"demo_heated", {{"T1", T("20 °C")}}, {}, "SOLVED 298.15"},
      {"demo_heated", {{"T2", T("310 K")}}, "T1", "SOLVED 305.0"},
      // Given, it replaces the default and reads as a difference too.
      {"demo_heated", {{"T1", T("300 K")}, {"dT", T("2 °C")}}, {}, "SOLVED 302.0"},
  });
  EXPECT_EQ(si_text(formula("demo_heated", {{"T1", T("300 K")}})), "T1=300.0 dT=5.0");
}

// A text whose number is past the double range reads as infinite: refused as such, as a JSON
// number past it is, not told as a value the relation has no real solution for.
TEST(FormulaCompute, AnInfiniteTextInputIsRefusedAsNotFinite) {
  const std::string dilution = "INVALID_INPUT Dilution of a stock solution: every input must be a finite number.";
  run_cases({
      {"demo_dilution", {{"C1", T("2 mol/m^3")}, {"V1", T("1e999 mL")}, {"C2", T("1 mol/m^3")}}, "V2", dilution},
      {"demo_dilution", {{"C1", T("-1e999 mol/m^3")}, {"V1", T("1 mL")}, {"C2", T("1 mol/m^3")}}, "V2", dilution},
      {"demo_warming", {{"T1", T("300 K")}, {"T2", T("1e999 K")}}, {},
       "INVALID_INPUT Temperature rise: every input must be a finite number."},
  });
}

TEST(FormulaCompute, InputNamesResolveToSymbols) {
  const std::string takes =
      "It takes: C1 (molar concentration/stock, mol/m^3), V1 (volume/stock, m^3), C2 (molar concentration/final, "
      "mol/m^3), V2 (volume/final, m^3).";
  struct NameCase {
    std::string name;
    std::string symbol;  // "" when the name is no input
  };
  const std::vector<NameCase> cases = {
      {"C1", "C1"},
      {"molar_concentration/stock", "C1"},
      {"volume/stock", "V1"},
      {"molar_concentration/", ""},        // an empty role reads as plain: no such symbol
      {"volume/stock ", ""},               // kind and role are compared byte for byte
      {"stock volume/x", ""},              // a "/" decides: no later stage is tried
      {" Stock_Concentration ", "C1"},     // a label, after trimming, lower-casing and "_" to blank
      {"final volume", "V2"},              // a label with its role
      {"volume", ""},                      // two symbols of the kind; the label's role has none, its kind two
      {"Stock volume", "V1"},              // a description
      {"c1", ""},                          // the exact name is case-sensitive
  };
  const RelationSpec& dilution = testing::fixture_relation("demo_dilution");
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RelationSymbol* s = resolve_relation_symbol(dilution, testing::formula_fixture(), c.name);
    EXPECT_EQ(s ? s->name : "", c.symbol);
  }
  EXPECT_EQ(answer_line(formula("demo_dilution", {{"volume", T("1 m^3")}})),
            "INVALID_INPUT 'volume' is not an input of demo_dilution. " + takes);
  // A kind that only one symbol has, and a label whose role a symbol has.
  EXPECT_EQ(si_text(formula("demo_osmotic", {{"pressure", T("1 Pa")}, {"osmotic pressure", T("2 Pa")},
                                             {"Temperature", T("300 K")}, {"dimensionless", I(2)}})),
            "Pi=2.0 T=300.0 i=2.0");
  EXPECT_EQ(formula("demo_throw", {{"speed/initial", T("10 m/s")}, {"length/height", T("-5 m")}, {"t", T("1 s")}},
                    "gravity")
                .solved_for,
            "g");
}

TEST(FormulaCompute, InputValuesAndUnits) {
  const std::string name = "Dilution of a stock solution: ";
  run_cases({
      {"demo_dilution", {{"C1", T("2 kg")}}, {},
       "INVALID_INPUT C1 is a molar concentration: its unit must be like mol/m^3, not 'kg'."},
      {"demo_dilution", {{"stock concentration", T("2 kg")}}, {},
       "INVALID_INPUT stock concentration is a molar concentration: its unit must be like mol/m^3, not 'kg'."},
      {"demo_dilution", {{"C1", T("two")}}, {},
       "INVALID_INPUT cannot read C1='two': give a number and a unit of molar concentration (e.g. '3 mol/m^3')."},
      {"demo_dilution", {{"C1", T("2 mM")}}, {},
       "INVALID_INPUT cannot read C1='2 mM': give a number and a unit of molar concentration (e.g. '3 mol/m^3')."},
      {"demo_dilution", {{"C1", J("[2]")}}, {},
       "INVALID_INPUT cannot read C1=[2]: give a number and a unit of molar concentration (e.g. '3 mol/m^3')."},
      // A given text is the number with 6 significant digits and the unit as written.
      {"demo_dilution", {{"C1", T("-2.123456789 mol/L")}, {"V1", F(1e-7)}}, {},
       "INVALID_INPUT " + name +
           "stock concentration (C1) must be greater than zero, but it was given as -2.12346 mol/L. Check this input."},
      // The first violating symbol in the relation's order is reported, whatever the request order.
      {"demo_dilution", {{"V1", T("0 m^3")}, {"C1", T("-1 mol/m^3")}}, {},
       "INVALID_INPUT " + name +
           "stock concentration (C1) must be greater than zero, but it was given as -1 mol/m^3. Check this input."},
  });
  // The same symbol twice: the later value counts, the first place is kept.
  Answer twice = formula("demo_dilution", {{"C1", T("1 mol/L")}, {"V1", T("1 mL")}, {"stock concentration", I(5)}});
  EXPECT_EQ(si_text(twice), "C1=5.0 V1=1e-06 V2=1e-06");
  EXPECT_EQ(twice.given[0].text, "5 mol/m^3");
  EXPECT_EQ(answer_line(twice), "SOLVED 5.0");
}

TEST(FormulaCompute, TheTarget) {
  const std::string has =
      "It has: h (length/height, m), v (speed/initial, m/s), t (time, s), g (acceleration/gravity, m/s^2).";
  run_cases({
      {"demo_throw", {{"v", T("10 m/s")}}, "x", "INVALID_INPUT target 'x' is not a quantity of demo_throw. " + has},
      {"demo_throw", {{"v", T("10 m/s")}}, "launch speed",
       "INVALID_INPUT v is given as an input and asked for as the target."},
      {"demo_throw", {{"v", T("10 m/s")}, {"h", T("1 m")}, {"t", T("1 s")}, {"g", T("9 m/s^2")}}, {},
       "INVALID_INPUT every quantity of demo_throw is given; leave out the one to compute (or pass target=)."},
      // Two unknowns and no target: the lhs h is taken as the target, t is asked for.
      {"demo_throw", {{"v", T("10 m/s")}}, {},
       "NEEDS_INPUT demo_throw needs t (time of flight, s). Example: solve('demo_throw', v='... m/s', t='... s', "
       "g='... m/s^2')."},
      // With a target, the other unknowns are asked for and the example leaves the target out.
      {"demo_dilution", {{"C1", T("1 mol/m^3")}}, "V1",
       "NEEDS_INPUT demo_dilution needs C2 (final concentration, mol/m^3). Example: solve('demo_dilution', "
       "C1='... mol/m^3', C2='... mol/m^3', V2='... m^3')."},
      // A target's default is not bound.
      {"demo_dilution", {{"C1", T("3 mol/m^3")}, {"V1", T("2 m^3")}, {"C2", T("1 mol/m^3")}}, "V2", "SOLVED 6.0"},
      // One unknown and no target: it is the target.
      {"demo_throw", {{"v", T("10 m/s")}, {"h", T("-5 m")}}, {}, "SOLVED 2.4548250478709392"},
      {"demo_growth", {{"N0", I(2)}, {"k", T("0.1 1/s")}, {"N", I(5)}}, {}, "SOLVED 9.162907318741551"},
  });
}

TEST(FormulaCompute, EveryOutcomeWithItsSentence) {
  const std::string closing = " These inputs cannot all hold at once: check each value and its unit.";
  run_cases({
      // Two branches of the time of flight.
      {"demo_throw", {{"v", T("10 m/s")}, {"h", T("3 m")}}, {},
       "AMBIGUOUS Height of a body thrown upwards: these inputs allow 2 values of time of flight (t): 0.3655 s, "
       "1.674 s. The formula alone cannot choose between them; use a capability or a condition that tells them "
       "apart."},
      // The small root comes from the variant that does not cancel: the plain form gives 0.
      {"demo_throw", {{"v", T("1e7 m/s")}, {"h", T("1e-6 m")}}, {},
       "AMBIGUOUS Height of a body thrown upwards: these inputs allow 2 values of time of flight (t): 1e-13 s, "
       "2.039e+06 s. The formula alone cannot choose between them; use a capability or a condition that tells them "
       "apart."},
      {"demo_throw", {{"v", T("10 m/s")}, {"h", T("10 m")}}, {},
       "INVALID_INPUT Height of a body thrown upwards: with these inputs, no real value of time of flight (t) "
       "satisfies the formula (it would need, for example, the square root or logarithm of a negative number, or a "
       "division by zero)." +
           closing},
      {"demo_throw", {{"v", T("10 m/s")}, {"h", T("-5 m")}, {"g", T("-1 m/s^2")}}, {},
       "INVALID_INPUT Height of a body thrown upwards: acceleration (g) must be greater than zero, but it was given "
       "as -1 m/s^2. Check this input."},
      // A target without forms.
      {"demo_osmotic", {{"c", T("100 mol/m^3")}, {"Pi", T("2e5 Pa")}}, "i",
       "INVALID_INPUT Osmotic pressure of a dilute solution: with these inputs, no real value of van 't Hoff factor "
       "(i) satisfies the formula (it would need, for example, the square root or logarithm of a negative number, "
       "or a division by zero)." +
           closing},
      {"demo_growth", {{"N0", T("-1")}, {"k", T("0.1 1/s")}, {"N", T("5")}}, {},
       "INVALID_INPUT Exponential growth of a population: with these inputs, no real value of elapsed time (t) "
       "satisfies the formula (it would need, for example, the square root or logarithm of a negative number, or a "
       "division by zero)." +
           closing},
      {"demo_growth", {{"N0", T("-2")}, {"k", T("0.1 1/s")}, {"t", T("1 s")}}, {},
       "INVALID_INPUT Exponential growth of a population: with these inputs, population (N) would come out as "
       "-2.21, which is impossible: it must be greater than zero." +
           closing},
      // Beyond the float range: the unit "1" of a pure number is not shown.
      {"demo_growth", {{"N0", T("1")}, {"k", T("1 1/s")}, {"t", T("1000 s")}}, {},
       "OUT_OF_SCOPE Exponential growth of a population: with these inputs, population (N) comes out at about "
       "1e434, larger than the largest number this program can represent (about 1e308)."},
      {"demo_growth", {{"N0", T("-1")}, {"k", T("1 1/s")}, {"t", T("1000 s")}}, {},
       "INVALID_INPUT Exponential growth of a population: with these inputs, population (N) would come out at "
       "about -1e434, which is impossible: it must be greater than zero." +
           closing},
      // A subnormal result: 9.4e-314, floored to 1e-314.
      {"demo_growth", {{"N0", T("1e-300")}, {"k", T("-1 1/s")}, {"t", T("30 s")}}, {},
       "OUT_OF_SCOPE Exponential growth of a population: with these inputs, population (N) comes out at about "
       "1e-314, smaller than the smallest number this program can represent (about 1e-308): it is effectively "
       "zero."},
      // Cancellation: about two digits survive, then none.
      {"demo_warming", {{"T1", T("300 K")}, {"T2", T("300.0000000001 K")}}, {},
       "OUT_OF_SCOPE Temperature rise: with these inputs only about 2 significant digits of temperature rise (dT) "
       "are certain (nearly equal quantities cancel in the formula): temperature rise ≈ 1e-10 K. Give the inputs "
       "with more significant digits, or check that they are not almost equal by mistake."},
      {"demo_warming", {{"T1", T("300 K")}, {"T2", T("300.000000000001 K")}}, {},
       "OUT_OF_SCOPE Temperature rise: with these inputs temperature rise (dT) cannot be computed reliably: nearly "
       "equal quantities cancel in the formula. Give the inputs with more significant digits, or check that they "
       "are not almost equal by mistake."},
      // A difference smaller than its rounding is zero, with a sign that allows zero.
      {"demo_warming", {{"T1", T("300 K")}, {"T2", T("300.00000000000006 K")}}, {}, "SOLVED 0.0"},
      // Units that do not balance: the value is withheld.
      {"demo_empirical", {{"x", T("3 s")}}, {},
       "INTERNAL_ERROR I computed a value but it did not pass the checks, so I am not showing it."},
      // Forms that agree within a millionth are one value; two that do not are two.
      {"demo_twins", {{"a", I(1)}}, {}, "SOLVED 2.0"},
      {"demo_pair", {{"a", I(1)}}, {},
       "AMBIGUOUS Paired forms: these inputs allow 2 values of paired value (z): 2, 2.1. The formula alone cannot "
       "choose between them; use a capability or a condition that tells them apart."},
      // An imaginary part within 1e-9 of the real one is rounding; a larger one is not.
      {"demo_nearly_real", {{"a", I(1)}, {"w", I(0)}}, "z", "SOLVED -3.0"},
      {"demo_nearly_real", {{"a", I(1)}, {"z", I(0)}}, "w",
       "INVALID_INPUT Nearly real forms: with these inputs, no real value of complex value (w) satisfies the "
       "formula (it would need, for example, the square root or logarithm of a negative number, or a division by "
       "zero)." +
           closing},
  });
  // A failure keeps the inputs and what was solved for, nothing else.
  Answer a = formula("demo_growth", {{"N0", T("-2")}, {"k", T("0.1 1/s")}, {"t", T("1 s")}});
  EXPECT_EQ(si_text(a), "N0=-2.0 k=0.1 t=1.0");
  EXPECT_EQ(a.solved_for, "N");
  EXPECT_FALSE(a.target);
  EXPECT_FALSE(a.unit);
  EXPECT_TRUE(a.name.empty());
  // A withheld value keeps the relation's texts but not the value.
  Answer withheld = formula("demo_empirical", {{"x", T("3 s")}});
  EXPECT_FALSE(withheld.value);
  EXPECT_EQ(withheld.unit, "m");
  EXPECT_EQ(withheld.target, "y");
}

TEST(FormulaCompute, AnInputThatIsNotFiniteNeverReachesASolvedAnswer) {
  // The form for z does not read w, so only the check on the inputs can refuse it.
  for (const InputValue& w : {T("1e400"), T("-1e400"), F(std::nan(""))}) {
    Answer a = formula("demo_nearly_real", {{"a", I(1)}, {"w", w}}, "z");
    EXPECT_EQ(answer_line(a), "INVALID_INPUT Nearly real forms: every input must be a finite number.");
    EXPECT_EQ(a.solved_for, "z");
  }
}

TEST(FormulaCompute, AProcedureOfTheSameKeyWins) {
  Answer a = formula("demo_twins_shadow", {{"a", I(4)}});
  EXPECT_EQ(answer_line(a), "SOLVED 8.0");
  EXPECT_EQ(a.values.size(), 1u);
}

TEST(FormulaCompute, PacksThatBreakTheirOwnRules) {
  ModelPack pack = testing::formula_fixture();
  RelationSpec renamed = testing::fixture_relation("demo_dilution");
  renamed.key = "o'dilution";
  pack.relations.push_back(renamed);
  // The key is quoted as the runtime quotes it.
  EXPECT_EQ(answer_line(compute_capability(pack, "o'dilution", {{"C1", I(1)}}, std::nullopt)),
            "NEEDS_INPUT o'dilution needs V1 (stock volume, m^3). Example: solve(\"o'dilution\", C1='... mol/m^3', "
            "V1='... m^3', V2='... m^3').");
  // A symbol whose kind the pack lacks is the engine's defect, not the user's.
  pack.kinds.erase("volume");
  EXPECT_EQ(compute_capability(pack, "demo_dilution", {{"V1", I(1)}}, std::nullopt).outcome, "INTERNAL_ERROR");
}

}  // namespace
}  // namespace engine
