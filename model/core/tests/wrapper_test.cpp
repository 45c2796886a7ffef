/*
 * Tests finish_procedure, which turns a body's first result into Solved, Refused or
 * NoNativeAnswer, re-running the body for a check and reporting a residual between the two
 * results, and the helpers residual_text, error_kind_debug and value_difference. A thread-local
 * fake body replays a script of results and records its arguments and its run count; the fixture
 * resets that state and OV_DEBUG around each test. run() makes the first result itself and hands
 * it to finish_procedure, whose re-run takes the next script entry. The step-count tests read and
 * move the thread's StepBudget limit directly and put it back afterwards.
 */
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "engine/runtime/budget.hpp"
#include "model/core/wrapper.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyResult;
using py::PyValue;

// Expected residuals: infinity where outputs cannot be compared, NaN where the check itself could
// not finish.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fake body answers with the next scripted result; it records how often it ran and what
// it was given.
thread_local std::vector<std::function<PyResult()>> t_script;
// Counts every call of fake_body, the first run made by run() included, so 1 means no re-run
// happened and 2 means one re-run.
thread_local int t_runs = 0;
// One "a b" line per call, built from the runtime reprs of the two arguments, so a test can see
// what the re-run was given.
thread_local std::vector<std::string> t_args;

// Matches the row's two inputs in order: x, then the optional y.
PyResult fake_body(PyValue a, PyValue b) {
  t_args.push_back(py::value_repr(a) + " " + py::value_repr(b));
  const std::size_t i = static_cast<std::size_t>(t_runs++);
  // Past the end of the script the last entry repeats, so a one-entry script answers both the
  // first run and the re-run with equal results.
  return i < t_script.size() ? t_script[i]() : t_script.back()();
}

// One required input x and an optional y whose Float default 0.25 is what the re-run passes when
// the request lacks y.
constexpr ProcRow kRow = proc<&fake_body>("cmb_fake_capability", "x", optional("y", 0.25));

class Wrapper : public ::testing::Test {
 protected:
  // The thread-local script state outlives each test, so it is cleared here before anything runs.
  void SetUp() override {
    t_script.clear();
    t_runs = 0;
    t_args.clear();
    // The tests set OV_DEBUG; the value the process started with comes back afterwards.
    if (const char* debug = std::getenv("OV_DEBUG")) saved_debug_ = debug;
    // Each test starts with debug printing off, whatever the process inherited.
    unsetenv("OV_DEBUG");
    // Only x is given; y stays missing so the re-run must use its default, and the Str input
    // "unused" is not one of the row's inputs.
    engine::insert_typed_input(inputs_, "x", 2.0);
    engine::insert_typed_input(inputs_, "unused", std::string("text"));
  }
  // Restores OV_DEBUG, or removes it when it was unset at the start.
  void TearDown() override {
    if (saved_debug_) {
      setenv("OV_DEBUG", saved_debug_->c_str(), 1);
    } else {
      unsetenv("OV_DEBUG");
    }
  }

  // Runs the script: the first entry is the first run's result (made here, as the dispatcher
  // would), the later entries the re-runs.
  engine::NativeResult run(std::vector<std::function<PyResult()>> script) {
    // Resetting t_runs here lets one test call run() several times and check the count of each
    // call alone.
    t_script = std::move(script);
    t_runs = 0;
    // These are the same values the re-run reads from inputs_ (x = 2.0, default y = 0.25), so the
    // first run and the re-run agree on their arguments.
    PyResult first = fake_body(F(2.0), F(0.25));
    return finish_procedure(std::move(first), inputs_, kRow);
  }

  engine::InputMap inputs_;
  std::optional<std::string> saved_debug_;
};

// Builds the result fresh on each call, so every run makes new key Strs, unlike the shared keys of
// a body using dict_of.
std::function<PyResult()> dict(std::vector<std::pair<const char*, PyValue>> entries) {
  return [entries] {
    std::vector<py::PyPair> pairs;
    for (const auto& [k, v] : entries) pairs.emplace_back(S(k), v);
    return PyResult(py::make_dict(std::move(pairs)));
  };
}
std::function<PyResult()> error(py::Fail f) {
  return [f] { return PyResult(f); };
}

// When r is not Solved, returns an empty Solved with residual -1, so a wrong variant fails the
// comparisons instead of crashing.
const engine::Solved& solved(const engine::NativeResult& r) {
  static const engine::Solved none{{}, -1.0};
  const auto* s = std::get_if<engine::Solved>(&r);
  return s ? *s : none;
}

// A refusal or a result that is not a dict ends the request after the first run: t_runs stays at
// 1, so no re-run was made.
TEST_F(Wrapper, RefusalsAndFaultsRunTheBodyOnce) {
  auto r = run({error(py::value_error("the primer needs at least 2 bases"))});
  ASSERT_TRUE(std::holds_alternative<engine::Refused>(r));
  EXPECT_EQ(std::get<engine::Refused>(r).message, "the primer needs at least 2 bases");
  EXPECT_EQ(t_runs, 1);

  // Extreme but valid inputs are refused with a sentence, not reported as a defect.
  r = run({error(py::zero_division())});
  EXPECT_EQ(std::get<engine::Refused>(r).message, "these inputs make the calculation divide by zero");
  r = run({error(py::overflow_error())});
  EXPECT_EQ(std::get<engine::Refused>(r).message, "these inputs make the numbers too large to compute");
  // A zero divisor after an underflow in the run: the refusal names the underflow.
  r = finish_procedure(PyResult(py::zero_division()), inputs_, kRow, true);
  EXPECT_EQ(std::get<engine::Refused>(r).message, "these inputs make the numbers too small to compute");

  // A List result is no dict of outputs, so there is nothing native to answer with.
  r = run({[] { return PyResult(L({I(1)})); }});
  EXPECT_TRUE(std::holds_alternative<engine::NoNativeAnswer>(r));
  EXPECT_EQ(t_runs, 1);
}

// A domain error is the inputs' own only when nothing under- or overflowed on the way to it.
TEST_F(Wrapper, DomainErrorsOfIntermediatesThatLeftTheRange) {
  // underflowed and overflowed are the fourth and sixth arguments of finish_procedure; the fifth,
  // left as nullopt, takes plain re-run arguments.
  struct Case {
    std::string message;
    bool underflowed;
    bool overflowed;
    std::string expected;
  };
  // When both flags are set, the underflow sentence wins; a message other than the domain error
  // passes through unchanged whatever the flags.
  const std::vector<Case> cases = {
      {"math domain error", false, false, "math domain error"},
      {"math domain error", true, false, "these inputs make the numbers too small to compute"},
      {"math domain error", false, true, "these inputs make the numbers too large to compute"},
      {"math domain error", true, true, "these inputs make the numbers too small to compute"},
      {"the primer needs at least 2 bases", true, true, "the primer needs at least 2 bases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto r = finish_procedure(PyResult(py::value_error(c.message)), inputs_, kRow, c.underflowed,
                                    std::nullopt, c.overflowed);
    ASSERT_TRUE(std::holds_alternative<engine::Refused>(r));
    EXPECT_EQ(std::get<engine::Refused>(r).message, c.expected);
  }
}

// A type error or another internal fault gives NoNativeAnswer in both halves; only the stderr text
// differs with OV_DEBUG.
TEST_F(Wrapper, FaultsPrintOnlyWithDebugSwitch) {
  testing::internal::CaptureStderr();
  auto r = run({error(py::type_error("object is not iterable"))});
  EXPECT_TRUE(std::holds_alternative<engine::NoNativeAnswer>(r));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Once OV_DEBUG is set, each internal fault prints one line with its kind and quoted message; a
  // List result prints nothing.
  setenv("OV_DEBUG", "", 1);
  testing::internal::CaptureStderr();
  r = run({error(py::type_error("object is not iterable"))});
  EXPECT_TRUE(std::holds_alternative<engine::NoNativeAnswer>(r));
  r = run({error(py::other_error("odd"))});
  r = run({[] { return PyResult(L({})); }});  // not a dict: nothing printed
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "internal error: Type(\"object is not iterable\")\ninternal error: Other(\"odd\")\n");
}

// Outputs keep the body's order, not sorted order, and keys the row does not declare are kept.
TEST_F(Wrapper, OutputsInOrderAndRerunOnRequestInputs) {
  auto r = run({dict({{"z", F(1.5)}, {"a", S("ACGT")}, {"undeclared", I(3)}})});
  const engine::Solved& s = solved(r);
  ASSERT_EQ(s.outputs.size(), 3u);
  EXPECT_EQ(s.outputs[0].name, "z");
  EXPECT_EQ(s.outputs[1].name, "a");
  EXPECT_EQ(s.outputs[2].name, "undeclared");
  EXPECT_EQ(s.outputs[0].value.number_text(), "1.5");
  EXPECT_EQ(s.residual, 0.0);
  // Two runs: the first made by run() and the re-run made by finish_procedure to check the
  // outputs.
  EXPECT_EQ(t_runs, 2);
  // The second run read "x" from the request and the default of the missing "y".
  ASSERT_EQ(t_args.size(), 2u);
  EXPECT_EQ(t_args[1], "2.0 0.25");

  // An empty dict is a solved answer with no outputs and residual 0.
  r = run({dict({})});
  EXPECT_TRUE(solved(r).outputs.empty());
  EXPECT_EQ(solved(r).residual, 0.0);
}

// Builds the first run by hand so that finish_procedure can get explicit plain arguments for the
// re-run.
TEST_F(Wrapper, RerunTakesThePlainArgumentsItIsGiven) {
  t_script = {dict({{"z", F(1.5)}}), dict({{"z", F(3.0)}})};
  t_runs = 0;
  PyResult first = fake_body(F(2.0), F(0.25));
  const PyValue plain[] = {F(4.0), I(1)};
  // The re-run gets 4.0 and 1 instead of reading inputs_, so it takes the second entry, z = 3.0.
  const auto r = finish_procedure(std::move(first), inputs_, kRow, false, std::span<const PyValue>(plain));
  ASSERT_EQ(t_args.size(), 2u);
  EXPECT_EQ(t_args[1], "4.0 1");
  // |1.5 - 3.0| divided by the larger magnitude, 3.0, gives 0.5.
  EXPECT_EQ(solved(r).residual, 0.5);
}

// Each case is a script whose second entry, when present, is the re-run's result.
TEST_F(Wrapper, ResidualRules) {
  struct Case {
    const char* what;
    std::vector<std::function<PyResult()>> script;
    double residual;
  };
  // Traced from the cases: an extra key in the re-run gives infinity while a missing one is
  // ignored; None outputs and a refusing re-run give infinity; a re-run that is not a dict or runs
  // out of budget gives NaN. Relative case: 1e-7 over 100.0000001 is about 1e-9.
  const Case cases[] = {
      {"same", {dict({{"v", F(2.0)}})}, 0.0},
      {"relative", {dict({{"v", F(100.0)}}), dict({{"v", F(100.0000001)}})}, 1e-9},
      {"extra key in re-run", {dict({{"v", F(1.0)}}), dict({{"v", F(1.0)}, {"w", F(1.0)}})}, kInf},
      {"key missing in re-run", {dict({{"v", F(1.0)}, {"w", F(1.0)}}), dict({{"v", F(1.0)}})}, 0.0},
      {"None both times", {dict({{"v", PyValue::none()}})}, kInf},
      {"re-run refuses", {dict({{"v", F(1.0)}}), error(py::value_error("no"))}, kInf},
      {"re-run not a dict", {dict({{"v", F(1.0)}}), [] { return PyResult(L({})); }}, kNaN},
      {"re-run out of budget", {dict({{"v", F(1.0)}}), error(py::work_limit())}, kNaN},
  };
  for (const Case& c : cases) {
    const engine::NativeResult r = run(c.script);
    const engine::Solved& s = solved(r);
    if (std::isnan(c.residual)) {
      EXPECT_TRUE(std::isnan(s.residual)) << c.what;
    } else if (c.residual == 1e-9) {
      EXPECT_NEAR(s.residual, 1e-9, 1e-15) << c.what;
    } else {
      EXPECT_EQ(s.residual, c.residual) << c.what;
    }
  }
}

// A body's keys are shared Strs, which lets the check tell equal outputs at once; it must count
// the steps of the general comparison all the same, and run out of budget at the same point.
TEST_F(Wrapper, CheckOfEqualOutputsCountsTheGeneralSteps) {
  // These Strs are made once and reused in each run of shared, so both runs give the very same key
  // objects.
  const PyValue v = S("v"), t = S("t"), n = S("n"), b = S("b"), l = S("l"), e = S("e");
  const auto shared = [=] {
    return PyResult(py::make_dict({{v, F(1.5)},
                                   {t, S("iso")},
                                   {n, I(3)},
                                   {b, PyValue::boolean(true)},
                                   {l, L({F(0.5), F(-2.0), F(0.0)})},
                                   {e, L({})}}));
  };
  const auto fresh = dict({{"v", F(1.5)},
                           {"t", S("iso")},
                           {"n", I(3)},
                           {"b", PyValue::boolean(true)},
                           {"l", L({F(0.5), F(-2.0), F(0.0)})},
                           {"e", L({})}});
  py::StepBudget& budget = py::step_budget();
  // Saved so every measurement can put the limit back; the budget is the thread's and later tests
  // read it.
  const std::uint64_t saved_limit = budget.step_limit;
  // Steps and residual of one request, with the budget ending `room` steps on (none: no end).
  const auto measure = [&](const std::function<PyResult()>& body, std::optional<std::uint64_t> room) {
    budget.interrupted = false;
    // With room, the limit lies room steps past the current count; without it, the saved limit
    // stays.
    budget.step_limit = room ? budget.steps + *room : saved_limit;
    const std::uint64_t start = budget.steps;
    const double residual = solved(run({body})).residual;
    const std::uint64_t taken = budget.steps - start;
    const bool interrupted = budget.interrupted;
    budget.step_limit = saved_limit;
    budget.interrupted = false;
    // NaN becomes -1 so that two NaN residuals compare equal inside the tuples.
    return std::tuple{taken, std::isnan(residual) ? -1.0 : residual, interrupted};
  };
  // The six outputs of the fresh dict take 14 steps to check with no limit, and they match.
  EXPECT_EQ(measure(fresh, std::nullopt), std::tuple(std::uint64_t{14}, 0.0, false));
  EXPECT_EQ(measure(shared, std::nullopt), measure(fresh, std::nullopt));
  // Every limit from 0 to 14 steps must interrupt the shared and the fresh dict at the same step
  // with the same residual.
  for (std::uint64_t room = 0; room <= 14; ++room) {
    EXPECT_EQ(measure(shared, room), measure(fresh, room)) << room;
  }
}

// A non-finite number anywhere, even inside a List output beside a finite one, refuses the whole
// answer.
TEST_F(Wrapper, NonFiniteOutputIsRefused) {
  for (double bad : {kInf, -kInf, kNaN}) {
    auto r = run({dict({{"ok", F(1.0)}, {"bad", L({F(bad)})}})});
    ASSERT_TRUE(std::holds_alternative<engine::Refused>(r));
    EXPECT_EQ(std::get<engine::Refused>(r).message, "the result is not a finite number for these inputs");
  }
}

// Traced from the expected text: an out-of-budget re-run prints its error and a NaN residual;
// equal results print nothing; a small difference prints its residual in full digits.
TEST_F(Wrapper, CheckDebugLines) {
  setenv("OV_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  (void)run({dict({{"v", F(1.0)}}), error(py::work_limit())});
  (void)run({dict({{"v", F(1.0)}}), dict({{"v", F(1.0)}})});
  (void)run({dict({{"v", F(1.0)}}), dict({{"v", F(1.000000002)}})});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n"
            "check failed: residual 0.0000000019999999394361373\n");
}

// Small values are written out in plain digits, never in exponent form, and zero as "0".
TEST(ResidualText, ShortestDigitsWithoutExponent) {
  EXPECT_EQ(residual_text(1.5e-7), "0.00000015");
  EXPECT_EQ(residual_text(2e-9), "0.000000002");
  EXPECT_EQ(residual_text(kInf), "inf");
  EXPECT_EQ(residual_text(kNaN), "NaN");
  EXPECT_EQ(residual_text(0.0), "0");
  EXPECT_EQ(residual_text(12.5), "12.5");
  EXPECT_EQ(residual_text(1e20), "100000000000000000000");
}

TEST(ErrorDebug, EscapesTheMessage) {
  EXPECT_EQ(error_kind_debug(py::PyError{py::PyErrorKind::ZeroDivision, ""}), "ZeroDivision");
  EXPECT_EQ(error_kind_debug(py::PyError{py::PyErrorKind::Index, ""}), "Index");
  EXPECT_EQ(error_kind_debug(py::PyError{py::PyErrorKind::Key, "'U'"}), "Key(\"'U'\")");
  // The explicit length 15 keeps the embedded NUL inside the message; the expected text shows how
  // quotes, backslashes and control characters are escaped.
  EXPECT_EQ(error_kind_debug(py::PyError{py::PyErrorKind::Value, std::string("a\"b\\c\td\ne\rf\0g\x01h", 15)}),
            "Value(\"a\\\"b\\\\c\\td\\ne\\rf\\0g\\u{1}h\")");
}

// Traced from the table: a value of another kind, None, complex numbers or lists of other lengths
// give infinity; differing Bools too; a List and a Tuple with equal items give 0; numbers of
// magnitude 1e-16 count as equal while 1e-15 against 0 gives 1.0; infinities or NaN give NaN.
TEST(ValueDifference, Table) {
  struct Case {
    PyValue a;
    PyValue b;
    const char* diff;
  };
  const Case cases[] = {
      {S("10"), I(10), "inf"},
      {B(true), B(true), "0.0"},
      {B(true), B(false), "inf"},
      {L({I(1), I(2)}), T({I(1), I(2)}), "0.0"},
      {L({I(1), I(2)}), L({I(1), I(2), I(3)}), "inf"},
      {L({}), L({}), "0.0"},
      {F(1e-16), F(-1e-16), "0.0"},
      {F(1e-16), I(0), "0.0"},
      {F(1e-15), I(0), "1.0"},
      {PyValue::none(), PyValue::none(), "inf"},
      {F(kInf), F(kInf), "nan"},
      {L({F(kNaN), F(1.0)}), L({F(1.0), F(2.0)}), "nan"},
      {py::make_complex(1, 1), py::make_complex(1, 1), "inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repr(value_difference(c.a, c.b)), c.diff) << py::value_repr(c.a) << " " << py::value_repr(c.b);
  }
  // An Int and a Float compare by number: 1e-7 over 100.0000001 is about 1e-9.
  auto close = value_difference(I(100), F(100.0000001));
  ASSERT_TRUE(close);
  EXPECT_NEAR(close->float_value(), 1e-9, 1e-15);
  // Zero against NaN fails with ZeroDivision instead of giving NaN.
  for (const auto& [a, b] : {std::pair{I(0), F(kNaN)}, std::pair{F(0.0), F(kNaN)}}) {
    auto zero_nan = value_difference(a, b);
    ASSERT_FALSE(zero_nan);
    EXPECT_EQ(zero_nan.error().kind, py::PyErrorKind::ZeroDivision);
  }
}

// Two Floats: the same values and the same steps (a - b, the comparisons with 1e-15, max()
// and the division) whether an operand is a Float or an Int of the same value.
TEST(ValueDifference, FloatsCountTheStepsOfTheGeneralRules) {
  // Each difference must take the same number of budget steps whether the left operand is a Float
  // or an Int of equal value.
  struct Case {
    double a;
    double b;
    const char* diff;
    std::uint64_t steps;
  };
  // Traced from the cases: equal values end after 1 step with 0.0; 2.0 against 1.0 takes 4 steps,
  // giving 1/2 = 0.5; -3.0 against 1.0 gives 4/3.
  const Case cases[] = {
      {2.0, 1.0, "0.5", 4},     {1.0, 1.0, "0.0", 1},    {-0.0, 0.0, "0.0", 1},
      {1e-16, 1.0, "0.9999999999999999", 5},   {0.0, 1e-16, "0.0", 3},  {1.0, kNaN, "nan", 4},
      {-3.0, 1.0, "1.3333333333333333", 4},
  };
  for (const Case& c : cases) {
    for (const bool as_int : {false, true}) {
      // Only nonzero finite whole numbers are also run as an Int, so 0.0, -0.0 and 1e-16 are run
      // as Floats only.
      const bool whole = std::trunc(c.a) == c.a && std::isfinite(c.a) && c.a != 0.0;
      if (as_int && !whole) continue;
      const PyValue a = as_int ? I(static_cast<std::int64_t>(c.a)) : F(c.a);
      const std::uint64_t start = py::step_budget().steps;
      EXPECT_EQ(repr(value_difference(a, F(c.b))), c.diff) << c.a << " " << c.b;
      EXPECT_EQ(py::step_budget().steps - start, c.steps) << c.a << " " << c.b << (as_int ? " (Int)" : "");
    }
  }
}

}  // namespace
}  // namespace cmb
