// The math module: Python's results, domain errors and overflows, gamma and lgamma to the bit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/tests/method_test_util.hpp"

namespace py {
namespace {

using namespace mtest;

const double kInf = INFINITY;
const double kNan = NAN;

// Calls math_call by name and renders the result through out, so results and errors compare as
// strings.
std::string m(std::string_view name, const PyValue& x) { return out(math_call(name, x)); }

// Builds base**e exactly with mpz_ui_pow_ui, then normalize_int turns it into a PyValue. Values
// such as 2**2000 or 10**400 lie far beyond double range and exercise the big-integer paths.
PyValue pow_of(unsigned long base, unsigned long e) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), base, e);
  return normalize_int(n);
}

// log of zero or a negative, sqrt below -0.0, and asin or acos of NaN raise a domain error, while
// the other NaN rows return nan. sqrt(-0.0) keeps its sign. exp(709) is finite but exp(710)
// overflows, and degrees(1e307) returns inf rather than raising.
TEST(MathModule, DomainsAndSpecialValues) {
  struct Case {
    const char* name;
    PyValue x;
    const char* expected;
  };
  const Case cases[] = {
      {"log", f(0.0), "Value: math domain error"},     {"log", f(-1.0), "Value: math domain error"},
      {"log2", f(0.0), "Value: math domain error"},    {"log10", f(-0.0), "Value: math domain error"},
      {"log1p", f(-1.0), "Value: math domain error"},  {"sqrt", f(-0.0), "-0.0"},
      {"sqrt", f(-1e-300), "Value: math domain error"}, {"asin", f(kNan), "Value: math domain error"},
      {"acos", f(kNan), "Value: math domain error"},   {"acosh", f(kNan), "nan"},
      {"atanh", f(kNan), "nan"},                       {"sqrt", f(kNan), "nan"},
      {"log", f(kNan), "nan"},                         {"sin", f(kNan), "nan"},
      {"atanh", f(1.0), "Value: math domain error"},   {"atanh", f(-1.0), "Value: math domain error"},
      {"sin", f(kInf), "Value: math domain error"},    {"exp", f(709.0), "8.218407461554972e+307"},
      {"exp", f(710.0), "Overflow"},                   {"cosh", f(-1000.0), "Overflow"},
      {"exp", f(kNan), "nan"},                         {"exp", f(kInf), "inf"},
      {"exp", f(-kInf), "0.0"},                        {"expm1", f(1e-10), "1.00000000005e-10"},
      {"sinh", f(kInf), "inf"},                        {"acosh", f(0.5), "Value: math domain error"},
      {"fabs", i(-3), "3.0"},                          {"degrees", f(3.141592653589793), "180.0"},
      {"degrees", f(1e307), "inf"},                    {"radians", f(180.0), "3.141592653589793"},
      {"isfinite", f(kInf), "False"},                  {"isinf", f(-kInf), "True"},
      {"isnan", i(3), "False"},                        {"isnan", frac(1, 3), "False"},
      {"hypot", f(1.0), "Unsupported: math.hypot"},    {"hypot", s("x"), "Type: a number is required"},
      {"sin", s("x"), "Type: a number is required"},   {"floor", list({}), "Type: a number is required"},
      {"log", b(true), "0.0"},                         {"erf", f(0.5), "0.5204998778130465"},
  };
  for (const Case& c : cases) EXPECT_EQ(m(c.name, c.x), c.expected) << c.name << "(" << value_repr(c.x) << ")";
}

// Integer arguments give factorials: gamma(5) = 4! = 24, and gamma(23) = 22! is compared to the
// bit against 1124000727777607680000. gamma(171) = 170! is finite while gamma(172) overflows. For
// tiny x, the result is about 1/x: 1e-300 fits, but 1/5e-324 exceeds double range and overflows.
TEST(MathModule, GammaAndLgamma) {
  EXPECT_EQ(m("gamma", f(5.0)), "24.0");
  EXPECT_EQ(m("gamma", f(23.0)), "1.1240007277776077e+21");
  EXPECT_EQ(math_gamma(23.0).value, 1124000727777607680000.0);
  EXPECT_EQ(m("gamma", f(0.0)), "Value: math domain error");
  EXPECT_EQ(m("gamma", f(-0.0)), "Value: math domain error");
  EXPECT_EQ(m("gamma", f(-2.0)), "Value: math domain error");
  EXPECT_EQ(m("gamma", f(-kInf)), "Value: math domain error");
  EXPECT_EQ(m("gamma", f(kInf)), "inf");
  EXPECT_EQ(m("gamma", f(0.5)), "1.7724538509055159");
  EXPECT_EQ(m("gamma", f(-1.5)), "2.3632718012073544");
  EXPECT_EQ(m("gamma", f(171.0)), "7.257415615307998e+306");
  EXPECT_EQ(m("gamma", f(172.0)), "Overflow");
  EXPECT_EQ(m("gamma", f(201.0)), "Overflow");
  EXPECT_EQ(m("gamma", f(-200.5)), "-0.0");
  EXPECT_EQ(m("gamma", f(1e-300)), "9.999999999999999e+299");
  EXPECT_EQ(m("gamma", f(5e-324)), "Overflow");
  EXPECT_EQ(m("lgamma", f(1.0)), "0.0");
  EXPECT_EQ(m("lgamma", f(2.0)), "0.0");
  EXPECT_EQ(m("lgamma", f(0.0)), "Value: math domain error");
  EXPECT_EQ(m("lgamma", f(-3.0)), "Value: math domain error");
  EXPECT_EQ(m("lgamma", f(0.5)), "0.5723649429247004");
  EXPECT_EQ(m("lgamma", f(-kInf)), "inf");
  EXPECT_EQ(m("lgamma", f(1e308)), "Overflow");
}

// log2 of 2**2000 gives exactly 2000.0, and log of it gives 2000·ln 2 = 1386.29..., so logs work
// on integers past double range. sqrt and isfinite of 10**400 give Overflow, while floor returns
// the integer unchanged. Floor, ceil and trunc of -7/2 give -4, -3 and -3.
TEST(MathModule, BigIntegersAndFractions) {
  EXPECT_EQ(m("log", pow_of(2, 2000)), "1386.2943611198907");
  EXPECT_EQ(m("log2", pow_of(2, 2000)), "2000.0");
  EXPECT_EQ(m("log10", pow_of(2, 2000)), "602.0599913279624");
  EXPECT_EQ(m("log10", pow_of(10, 400)), "400.0");
  // Negates 10**400 through mpz_class to get a negative big integer, which log must reject.
  EXPECT_EQ(m("log", normalize_int(-mpz_class(bigint_of(pow_of(10, 400))))), "Value: math domain error");
  EXPECT_EQ(m("sqrt", pow_of(10, 400)), "Overflow");
  EXPECT_EQ(m("isfinite", pow_of(10, 400)), "Overflow");
  EXPECT_EQ(m("log10", pow_of(10, 30)), "30.0");
  EXPECT_EQ(m("floor", pow_of(10, 400)), value_repr(pow_of(10, 400)));
  EXPECT_EQ(m("floor", frac(-7, 2)), "-4");
  EXPECT_EQ(m("ceil", frac(-7, 2)), "-3");
  EXPECT_EQ(m("trunc", frac(-7, 2)), "-3");
  EXPECT_EQ(m("floor", f(-0.5)), "-1");
  // 1e19 exceeds the int64 maximum of about 9.22e18, so the floor must come back as a big integer.
  EXPECT_EQ(m("floor", f(1e19)), "10000000000000000000");
  EXPECT_EQ(m("ceil", b(true)), "1");
  EXPECT_EQ(m("trunc", i(-7)), "-7");
  EXPECT_EQ(m("floor", f(kNan)), "Value: cannot convert float NaN to integer");
  EXPECT_EQ(m("ceil", f(kInf)), "Overflow");
}

// Ties round to even: 2.5 to 2, 3.5 to 4, 5/2 to 2, 7/2 to 4 and -5/2 to -2. -0.5 gives "0"
// because an integer zero prints with no sign.
TEST(MathModule, Round) {
  const std::pair<PyValue, const char*> cases[] = {
      {f(2.5), "2"},  {f(-0.5), "0"}, {f(3.5), "4"}, {b(true), "1"}, {frac(5, 2), "2"}, {frac(7, 2), "4"},
      {frac(-5, 2), "-2"}, {f(kNan), "Value: cannot convert float NaN to integer"}, {f(-kInf), "Overflow"},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(out(builtin_round(x)), expected) << value_repr(x);
}

}  // namespace
}  // namespace py
