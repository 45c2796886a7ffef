/*
 * Checks the numeric routines and the bodies built on them on their own. It covers bisect_root's
 * endpoint, sign, type and iteration rules, the FRAP half-time equation and its root, fit_line and
 * mean_of on plain and degenerate inputs, the Michaelis-Menten objective, sums and closure, and
 * inhibited_rate's modes and refusals. Results are compared as text through repr and refusal from
 * support.hpp, so a float must match to its last printed digit. Only a few checks relax this,
 * either by formatting to fewer significant figures or by using EXPECT_NEAR.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/num_text.hpp"
#include "model/core/inhibition.hpp"
#include "model/core/numeric.hpp"
#include "model/procedures/michaelis_menten_fit.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyResult;
using py::PyValue;

// Used to make a function return NaN at one chosen point, so the tests can see how bisect_root
// treats a NaN sign.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Makes Function values from lambdas and counts their calls.
struct Probe {
  int calls = 0;
  PyValue fn(std::function<PyResult(const PyValue&)> f) {
    // The lambda keeps the Probe's this pointer, so every function made by one Probe adds to the
    // same calls counter and the Probe must outlive them all; a call with no arguments passes None
    // to f.
    return py::make_function([this, f](std::span<const PyValue> args) {
      ++calls;
      return f(args.empty() ? PyValue::none() : args[0]);
    });
  }
};

TEST(BisectRoot, EndpointsAndSignRules) {
  Probe p;
  // Zero only for the int 2, so a float 2.0 endpoint would not count as a root; n is given as text
  // to show it is not checked once an endpoint is already a root.
  const PyValue zero_at_lo = p.fn([](const PyValue& x) -> PyResult {
    return F(x.is_int() && x.int_value() == 2 ? 0.0 : 1.0);
  });
  // f(lo) == 0 returns lo in its own kind, before n is looked at.
  EXPECT_EQ(repr(bisect_root(zero_at_lo, I(2), F(5.0), S("n"))), "2");
  // With the int 2 as the second endpoint the answer is still the int 2, so a zero at that
  // endpoint is also returned as given, ahead of the check on n.
  EXPECT_EQ(repr(bisect_root(zero_at_lo, F(5.0), I(2), S("n"))), "2");

  const PyValue neg = p.fn([](const PyValue&) -> PyResult { return F(-1.0); });
  // Negative at both ends gives no sign change, so bisect_root refuses rather than iterating.
  EXPECT_EQ(refusal(bisect_root(neg, F(0.0), F(1.0), I(10))), "no root in the interval");
  const PyValue nan_then_neg = p.fn([](const PyValue& x) -> PyResult {
    return F(x.float_value() == 0.0 ? kNaN : -1.0);
  });
  // A NaN at the low end with -1 elsewhere is refused the same way as two negative ends.
  EXPECT_EQ(refusal(bisect_root(nan_then_neg, F(0.0), F(1.0), I(10))), "no root in the interval");

  // A float in the function's place is rejected with a plain error, not a refusal, before any
  // bisection.
  auto r = bisect_root(F(1.0), F(0.0), F(1.0), I(10));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "object is not callable");

  // x - 1 between 0 and 3.
  p.calls = 0;
  const PyValue line = p.fn([](const PyValue& x) -> PyResult { return py::op_sub(x, F(1.0)); });
  // With n = 0 only the two endpoints are evaluated (two calls) and the midpoint of 0 and 3, 1.5,
  // comes back without any halving.
  EXPECT_EQ(repr(bisect_root(line, F(0.0), F(3.0), I(0))), "1.5");
  EXPECT_EQ(p.calls, 2);
  // n must be an int: 400.0 is rejected although its value is whole.
  auto typed = bisect_root(line, F(0.0), F(3.0), F(400.0));
  ASSERT_FALSE(typed);
  EXPECT_EQ(typed.error().message, "an integer is required");
  // 400 halvings of [0, 3] settle on the root of x - 1 exactly.
  EXPECT_EQ(repr(bisect_root(line, F(0.0), F(3.0), I(400))), "1.0");
}

TEST(BisectRoot, NanAtLowBisectsTowardsPositive) {
  // f(lo) NaN counts as not positive, so lo moves while f(mid) is not positive.
  const PyValue f = py::make_function([](std::span<const PyValue> args) -> PyResult {
    // Reads float_value without checking the kind, so it is only ever called here with float
    // endpoints and midpoints.
    const double x = args[0].float_value();
    if (x == 0.0) return F(kNaN);
    return F(x - 1.0);
  });
  EXPECT_EQ(repr(bisect_root(f, F(0.0), F(4.0), I(400))), "1.0");
}

TEST(Frap, HalfTimeRoot) {
  const PyValue f = frap_closure();
  auto lo = frap_half_time_equation(F(0.1));
  auto hi = frap_half_time_equation(F(10.0));
  ASSERT_TRUE(lo && hi);
  // Positive at 0.1 and negative at 10.0, which is the sign change the FRAP bisection over [0.1,
  // 10] needs.
  EXPECT_NEAR(lo->float_value(), 0.4524, 5e-5);
  EXPECT_NEAR(hi->float_value(), -0.2509, 5e-5);
  EXPECT_EQ(repr(frap_half_time_equation(F(0.0))), "0.5");
  auto gamma = bisect_root(f, F(0.1), F(10.0), I(400));
  ASSERT_TRUE(gamma);
  EXPECT_EQ(num::format_significant(gamma->float_value(), 7), "2.235658");
  // Half the root is the gamma the FRAP body reports in the step cases, 1.11782907632 to its shown
  // digits.
  EXPECT_EQ(num::format_significant(gamma->float_value() / 2.0, 6), "1.11783");
}

// fit_line returns (slope, intercept, r2): the points (1,2), (2,4), (3,6) lie on y = 2x, giving
// (2.0, 0.0, 1.0); a flat y gives slope 0 with r2 reported as 1.0.
TEST(FitLine, Cases) {
  EXPECT_EQ(repr(fit_line(L({I(1), I(2), I(3)}), L({I(2), I(4), I(6)}))), "(2.0, 0.0, 1.0)");
  EXPECT_EQ(repr(fit_line(L({I(1), I(2), I(3)}), L({I(5), I(5), I(5)}))), "(0.0, 5.0, 1.0)");
  EXPECT_EQ(refusal(fit_line(L({I(2), I(2), I(2)}), L({I(1), I(2), I(3)}))), "the x values must not all be equal");
  // The mean of three 0.1s is not 0.1: the sum of squares is noise, not a spread.
  EXPECT_EQ(refusal(fit_line(L({F(0.1), F(0.1), F(0.1)}), L({F(1.0), F(2.0), F(4.0)}))),
            "the x values must not all be equal");
  // Empty lists fail with ZeroDivision rather than a refusal, and a y shorter than x fails with an
  // Index error.
  auto empty = fit_line(L({}), L({}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, py::PyErrorKind::ZeroDivision);
  auto short_y = fit_line(L({I(1), I(2), I(3)}), L({I(1), I(2)}));
  ASSERT_FALSE(short_y);
  EXPECT_EQ(short_y.error().kind, py::PyErrorKind::Index);
}

TEST(MeanOf, Cases) {
  EXPECT_EQ(repr(mean_of(L({I(1), I(2)}))), "1.5");
  // A tuple is accepted as well as a list, and int items still give a float mean: (1+2+6)/3 = 3.0.
  EXPECT_EQ(repr(mean_of(T({I(1), I(2), I(6)}))), "3.0");
  auto empty = mean_of(L({}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, py::PyErrorKind::ZeroDivision);
}

TEST(MichaelisMentenFit, ObjectiveSignsAndSums) {
  std::vector<double> s = {0.5, 1, 2, 4, 8};
  std::vector<double> v;
  // v = S/(2+S) is an exact Michaelis-Menten curve with Km 2 and Vmax 1, so the objective must
  // change sign at 2 and be exactly 0 there.
  for (double x : s) v.push_back(x / (2 + x));
  const PyValue S = Fs(s);
  const PyValue V = Fs(v);
  auto below = mm_fit_objective(S, V, F(1.9));
  auto at = mm_fit_objective(S, V, F(2.0));
  auto above = mm_fit_objective(S, V, F(2.1));
  ASSERT_TRUE(below && at && above);
  EXPECT_LT(below->float_value(), 0.0);
  EXPECT_EQ(at->float_value(), 0.0);
  EXPECT_GT(above->float_value(), 0.0);
  auto sums = mm_fit_sums(S, V, F(2.0));
  ASSERT_TRUE(sums);
  // At the true Km the two sums of the pair print the same.
  EXPECT_EQ(py::value_repr(sums->tuple().items[0]), py::value_repr(sums->tuple().items[1]));

  auto half = mm_fit_objective(S, V, F(0.5));
  EXPECT_EQ(num::format_significant(half->float_value(), 6), "-1.42977");
  auto half_sums = mm_fit_sums(S, V, F(0.5));
  EXPECT_EQ(num::format_significant(half_sums->tuple().items[0].float_value(), 6), "2.06776");
  EXPECT_EQ(num::format_significant(half_sums->tuple().items[1].float_value(), 6), "3.01038");

  const PyValue closure = mm_objective_closure(S, V);
  EXPECT_EQ(repr(py::call_function(closure, F(0.5))), repr(half));
  // Calling the closure's function with no arguments is a Type error, not a crash on args[0].
  auto no_arg = closure.function().fn(std::span<const PyValue>());
  ASSERT_FALSE(no_arg);
  EXPECT_EQ(no_arg.error().kind, py::PyErrorKind::Type);
  // The sign change between 1.9 and 2.1 lets bisection recover Km = 2 to within 1e-12.
  auto root = bisect_root(closure, F(1.9), F(2.1), I(400));
  ASSERT_TRUE(root);
  EXPECT_NEAR(root->float_value(), 2.0, 1e-12);
  // Unlike mean_of, empty lists here give (0.0, 0.0) rather than a division error.
  EXPECT_EQ(repr(mm_fit_sums(L({}), L({}), F(1.0))), "(0.0, 0.0)");
}

TEST(Inhibition, ModesAfterRounding) {
  const auto rate = [](const char* mode, double I_) {
    return repr(inhibited_rate(F(1.0), F(2.0), F(2.0), F(I_), F(1.0), S(mode)));
  };
  EXPECT_EQ(rate("competitive", 1.0),
            "{'v': 0.333333333333, 'Km_app': 4.0, 'Vmax_app': 1.0, 'percent_inhibition': 33.3333333333}");
  EXPECT_EQ(rate("uncompetitive", 1.0),
            "{'v': 0.333333333333, 'Km_app': 1.0, 'Vmax_app': 0.5, 'percent_inhibition': 33.3333333333}");
  EXPECT_EQ(rate("noncompetitive", 1.0),
            "{'v': 0.25, 'Km_app': 2.0, 'Vmax_app': 0.5, 'percent_inhibition': 50.0}");
  EXPECT_EQ(rate("competitive", 0.0),
            "{'v': 0.5, 'Km_app': 2.0, 'Vmax_app': 1.0, 'percent_inhibition': 0.0}");
  // S = 0 gives v 0.0 and 0 percent inhibition while Km_app still reflects the inhibitor.
  EXPECT_EQ(repr(inhibited_rate(F(1.0), F(2.0), F(0.0), F(1.0), F(1.0), S("competitive"))),
            "{'v': 0.0, 'Km_app': 4.0, 'Vmax_app': 1.0, 'percent_inhibition': 0.0}");
  EXPECT_EQ(refusal(inhibited_rate(F(1.0), F(2.0), F(2.0), F(1.0), F(0.0), S("competitive"))),
            "Vmax, Km and Ki must be a positive number");
  EXPECT_EQ(refusal(inhibited_rate(F(1.0), F(-2.0), F(2.0), F(1.0), F(1.0), S("competitive"))),
            "Vmax, Km and Ki must be a positive number");
  EXPECT_EQ(refusal(inhibited_rate(F(1.0), F(2.0), F(2.0), F(-1.0), F(1.0), S("competitive"))),
            "S and I must be zero or positive");
}

}  // namespace
}  // namespace cmb
