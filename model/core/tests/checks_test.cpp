/*
 * Tests the input checks and the rounding helpers, comparing each result by its repr text or its
 * refusal message. The check tests show how they behave. Items are read one by one, and a bad item
 * gives a refusal that starts with the name passed in. A value that cannot be read as a number
 * gives a Python error instead. round_value is checked two ways: against a table of mixed values,
 * and against a large seeded sample of doubles compared bit for bit with the ".12g" text read back
 * by float().
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/format.hpp"
#include "model/core/checks.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyValue;

// Every refusal from check_positive and check_nonnegative starts with this name, as the expected
// messages show.
const PyValue kName = S("the DNA mass and the volumes");
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Checks, PositiveRefusesWithTheNameAndStopsAtTheFirstFailure) {
  // In [2, 0] the 2 passes and the 0 is refused, so the check stops at the first non-positive
  // item.
  EXPECT_EQ(refusal(check_positive(kName, L({I(2), I(0)}))),
            "the DNA mass and the volumes must be a positive number");
  EXPECT_EQ(repr(check_positive(kName, L({I(2), I(3)}))), "None");
  // Only finite Int, BigInt and Float values count as numbers.
  const PyValue third = py::make_fraction(mpq_class(1, 3));
  // A Bool, NaN, either infinity, a Fraction, a str and None each get the same positive-number
  // refusal, not a Type error.
  for (const PyValue& bad : {B(true), F(kNaN), F(kInf), F(-kInf), third, S("2"), PyValue::none()}) {
    EXPECT_EQ(refusal(check_positive(kName, L({bad}))),
              "the DNA mass and the volumes must be a positive number")
        << py::value_repr(bad);
  }
  // A tuple is accepted as well as a list, and Int and Float items can be mixed.
  EXPECT_EQ(repr(check_positive(kName, T({I(1), F(0.5)}))), "None");
}

TEST(Checks, NonnegativeAcceptsZeroOfBothKinds) {
  // Int 0 and Float 0.0 both pass, while even -1e-300 is refused as negative.
  EXPECT_EQ(repr(check_nonnegative(kName, L({I(0), F(0.0)}))), "None");
  EXPECT_EQ(refusal(check_nonnegative(S("S and I"), L({F(-1e-300)}))), "S and I must be zero or positive");
}

TEST(Checks, SingleNumberIsNotIterable) {
  // A bare Float is not a sequence, so the result is a Type error and not a refusal.
  auto r = check_positive(kName, F(2.0));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::Type);
  EXPECT_EQ(r.error().message, "object is not iterable");
}

TEST(Checks, BigIntegerBeyondFloatRangeOverflows) {
  // 10**400 is an exact big integer. Converting it to a float overflows, and the check passes that
  // Overflow error on.
  auto big = py::op_pow(I(10), I(400));
  ASSERT_TRUE(big);
  auto r = check_positive(kName, L({*big}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::Overflow);
}

TEST(Checks, AllFinite) {
  EXPECT_EQ(repr(check_all_finite_items(L({I(1), F(-2.5)}))), "None");
  // This check takes no name, so its refusal text is fixed.
  EXPECT_EQ(refusal(check_all_finite_items(L({I(1), F(kNaN)}))), "every input must be a finite number");
}

TEST(Checks, FractionIntervalsByFlags) {
  const PyValue name = S("f");
  // The lo and hi flags exclude the bounds: 0 is refused only with lo set, and 1 only with hi set.
  // A value outside [0, 1] is refused either way, and a str gets a different message.
  const auto check = [&](PyValue v, bool lo, bool hi) { return check_fraction(name, v, B(lo), B(hi)); };
  EXPECT_EQ(repr(check(I(0), false, false)), "None");
  EXPECT_EQ(repr(check(I(1), false, false)), "None");
  EXPECT_EQ(refusal(check(I(0), true, false)), "f must be a fraction between 0 and 1");
  EXPECT_EQ(refusal(check(I(1), false, true)), "f must be a fraction between 0 and 1");
  EXPECT_EQ(refusal(check(F(1.5), false, false)), "f must be a fraction between 0 and 1");
  EXPECT_EQ(refusal(check(F(-0.1), false, false)), "f must be a fraction between 0 and 1");
  EXPECT_EQ(refusal(check(S("0.5"), false, false)), "f must be a number");
}

TEST(Checks, PhaseFractions) {
  // Three values fail the count. The 0.100001 sum is off by 1e-6 and passes; the 0.1000011 sum is
  // off by 1.1e-6 and is refused. The zero case sums to 1 but fails the positivity rule.
  EXPECT_EQ(refusal(check_phase_fractions(Fs({0.5, 0.2, 0.3}))), "give four fractions: G1, S, G2, M");
  EXPECT_EQ(repr(check_phase_fractions(Fs({0.5, 0.2, 0.2, 0.1}))), "None");
  EXPECT_EQ(repr(check_phase_fractions(Fs({0.5, 0.2, 0.2, 0.100001}))), "None");
  EXPECT_EQ(refusal(check_phase_fractions(Fs({0.5, 0.2, 0.2, 0.1000011}))),
            "the four fractions must add up to 1");
  EXPECT_EQ(refusal(check_phase_fractions(Fs({0.5, 0.0, 0.2, 0.3}))), "every phase fraction must be positive");
}

TEST(Rounding, TwelveSignificantDigits) {
  struct Case {
    PyValue in;
    const char* out;
  };
  // Floats keep 12 significant digits, and -0.0 prints as 0.0. Bool, Int, None and str come back
  // unchanged. A tuple comes back as a list with its items rounded, and a Fraction becomes a
  // float.
  const Case cases[] = {
      {F(1.0 / 3.0), "0.333333333333"},
      {F(2.0 / 3.0), "0.666666666667"},
      {F(123456789.123456789), "123456789.123"},
      {F(0.1 + 0.2), "0.3"},
      {F(1e-20 / 3.0), "3.33333333333e-21"},
      {F(1.23456789012345e14), "123456789012000.0"},
      {F(-0.0), "0.0"},
      {F(kInf), "inf"},
      {F(kNaN), "nan"},
      {B(true), "True"},
      {I(7), "7"},
      {PyValue::none(), "None"},
      {S("ACGT"), "'ACGT'"},
      {T({F(1.0 / 3.0), I(2)}), "[0.333333333333, 2]"},
      {py::make_fraction(mpq_class(1, 3)), "0.333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr(round_value(c.in)), c.out) << py::value_repr(c.in);
}

// The plain rounding of a Float gives the value of its ".12g" text read back by float(),
// across the whole range: halfway digits, long runs of nines, subnormals and the extremes.
TEST(Rounding, PlainRoundingEqualsTheTextRoundTrip) {
  // Fixed edge cases: exact halves, a twelve-digit .5, the largest double, the smallest normal and
  // subnormal, and 1e22/1e23.
  std::vector<double> xs = {0.5, 1.5, 2.5e-5, 0.1234567890125, 0.1234567890135, 999999999999.5,
                            9.999999999995e100, 1.7976931348623157e308, 2.2250738585072014e-308,
                            4.9406564584124654e-324, 1e-310, 123456789012.5, 5e-324, 1e22, 1e23};
  // A fixed seed makes any failing sample repeat on every run.
  std::mt19937_64 rng(1212);
  for (int i = 0; i < 100000; ++i) {
    // Random bit patterns reach every exponent. Zero and non-finite patterns are dropped here; inf
    // and nan are covered by the table above.
    const double x = std::bit_cast<double>(rng());
    if (std::isfinite(x) && x != 0.0) xs.push_back(x);
  }
  std::uniform_int_distribution<std::int64_t> digits(1, 999999999999999);
  for (int i = 0; i < 20000; ++i) {
    // Decimal fractions near the twelfth digit's halfway points.
    xs.push_back(static_cast<double>(digits(rng)) * 1e-3 + 0.0005);
  }
  std::uniform_real_distribution<double> magnitude(-12.0, 13.0);
  std::uniform_int_distribution<std::int64_t> twelve(100000000000, 999999999999);
  for (int i = 0; i < 100000; ++i) {
    // Across the range read off a scaled product, and the twelfth digit's halfway points there.
    xs.push_back(std::pow(10.0, magnitude(rng)));
    // A twelve-digit integer plus 0.5, scaled. With 123456789012.5 and a floor of 2, it is
    // 123456789012.5 × 10^(2−11) = 123.4567890125. The two neighbours below straddle that halfway
    // point.
    const double half = (static_cast<double>(twelve(rng)) + 0.5) * std::pow(10.0, std::floor(magnitude(rng)) - 11.0);
    xs.push_back(half);
    xs.push_back(std::nextafter(half, 0.0));
    xs.push_back(std::nextafter(half, 1e300));
  }
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 20000; ++i) {
    // Decimals of twelve digits or fewer, which come back unchanged.
    const std::string text = std::to_string(twelve(rng) / (1 + i % 1000)) + "e" + std::to_string(exponent(rng));
    xs.push_back(std::strtod(text.c_str(), nullptr));
  }
  for (const double x : xs) {
    // Each value is tried with both signs.
    for (const double y : {x, -x}) {
      const py::PyResult text = py::builtin_format(F(y), ".12g");
      ASSERT_TRUE(text);
      const py::PyResult expected = py::builtin_float(*text);
      ASSERT_TRUE(expected);
      const py::PyResult got = round_value(F(y));
      ASSERT_TRUE(got);
      // Comparing bits is stricter than ==: it separates -0.0 from 0.0 and catches any last-bit
      // difference.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got->float_value()),
                std::bit_cast<std::uint64_t>(expected->float_value()))
          << std::hexfloat << y;
    }
  }
}

TEST(Rounding, OutputsKeepKeysAndOrder) {
  const PyValue d = py::make_dict({{S("z"), F(2.0 / 3.0)}, {S("a"), S("text")}, {S("n"), I(5)}});
  // Dict insertion order is kept ('z' before 'a'), and non-float values pass through unchanged.
  EXPECT_EQ(repr(round_outputs(d)), "{'z': 0.666666666667, 'a': 'text', 'n': 5}");
  // A list is not a dict, so the call fails.
  EXPECT_FALSE(round_outputs(L({})));
}

}  // namespace
}  // namespace cmb
