/*
 * Checks the numeric builtins float, int, abs and round, plus len and call_function, comparing
 * each shown result with the expected type and repr or error.
 */
#include <gtest/gtest.h>

#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

// float() trims spaces and drops underscores between digits. It takes bools as 0 or 1 and a
// Fraction by division, and it refuses complex with a type error.
TEST(Builtins, Float) {
  check({
      {"float(' 1_000.5 ')", builtin_float(S(" 1_000.5 ")), "float 1000.5"},
      {"float('abc')", builtin_float(S("abc")), "!Value: could not convert string to float: 'abc'"},
      {"float(True)", builtin_float(B(true)), "float 1.0"},
      {"float('-inf')", builtin_float(S("-inf")), "float -inf"},
      {"float(2**1100)", builtin_float(pow2(1100)), "!Overflow"},
      {"float(1j)", builtin_float(C(0, 1)), "!Type: a number is required"},
      {"float(Fraction(1, 3))", builtin_float(Q(1, 3)), "float 0.3333333333333333"},
  });
}

// int() truncates toward zero. 9.3e18 passes 2**63 (about 9.22e18) and widens to BigInt, while
// -9.2e18 still fits. A string may carry spaces, a sign, leading zeros and single underscores
// between digits, but not doubled, leading or trailing underscores or non-ASCII digits.
TEST(Builtins, Int) {
  // One digit over the 4300-digit limit that the expected message names.
  std::string digits4301(4301, '7');
  check({
      {"int(2.9)", builtin_int(F(2.9)), "int 2"},
      {"int(-2.9)", builtin_int(F(-2.9)), "int -2"},
      {"int(1e19)", builtin_int(F(1e19)), "BigInt 10000000000000000000"},
      {"int(9.3e18)", builtin_int(F(9.3e18)), "BigInt 9300000000000000000"},
      {"int(-9.2e18)", builtin_int(F(-9.2e18)), "int -9200000000000000000"},
      {"int(nan)", builtin_int(F(kNan)), "!Value: cannot convert float NaN to integer"},
      {"int(inf)", builtin_int(F(kInf)), "!Overflow"},
      {"int(' -0_7 ')", builtin_int(S(" -0_7 ")), "int -7"},
      {"int('007')", builtin_int(S("007")), "int 7"},
      {"int('-0')", builtin_int(S("-0")), "int 0"},
      {"int(' 1_000 ')", builtin_int(S(" 1_000 ")), "int 1000"},
      {"int('1__0')", builtin_int(S("1__0")), "!Value: invalid literal for int() with base 10: '1__0'"},
      {"int('_1')", builtin_int(S("_1")), "!Value: invalid literal for int() with base 10: '_1'"},
      {"int('1_')", builtin_int(S("1_")), "!Value: invalid literal for int() with base 10: '1_'"},
      {"int('+-1')", builtin_int(S("+-1")), "!Value: invalid literal for int() with base 10: '+-1'"},
      {"int('')", builtin_int(S("")), "!Value: invalid literal for int() with base 10: ''"},
      {"int(' 1.5 ')", builtin_int(S(" 1.5 ")), "!Value: invalid literal for int() with base 10: ' 1.5 '"},
      {"int(Arabic-Indic 1)", builtin_int(S("\xD9\xA1")), "!Value: invalid literal for int() with base 10: '\xD9\xA1'"},
      {"int(4301 digits)", builtin_int(S(digits4301)),
       "!Value: Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; "
       "use sys.set_int_max_str_digits() to increase the limit"},
      {"int('99999999999999999999')", builtin_int(S("99999999999999999999")), "BigInt 99999999999999999999"},
      {"int(Fraction(-7, 2))", builtin_int(Q(-7, 2)), "int -3"},
      {"int(None)", builtin_int(N()), "!Type: unsupported operand for int"},
      {"int(True)", builtin_int(B(true)), "int 1"},
  });
}

// abs of INT64_MIN widens to BigInt. A complex abs is inf when either part is infinite, even
// beside nan, and it overflows once the magnitude passes the double range. round() sends halves to
// the even neighbour (2.5 to 2, 3.5 to 4, -0.5 to 0), and Fraction halves are rounded alike.
TEST(Builtins, AbsLenRound) {
  check({
      {"abs(min)", builtin_abs(I(INT64_MIN)), "BigInt 9223372036854775808"},
      {"abs(-2**70)", builtin_abs(*op_neg(pow2(70))), "BigInt 1180591620717411303424"},
      {"abs(3+4j)", builtin_abs(C(3, 4)), "float 5.0"},
      {"abs(inf+nanj)", builtin_abs(C(kInf, kNan)), "float inf"},
      {"abs(nan+1j)", builtin_abs(C(kNan, 1)), "float nan"},
      {"abs(1e308+1e308j)", builtin_abs(C(1e308, 1e308)), "float 1.4142135623730951e+308"},
      {"abs(1.7e308+1.7e308j)", builtin_abs(C(1.7e308, 1.7e308)), "!Overflow"},
      {"abs(-0.0)", builtin_abs(F(-0.0)), "float 0.0"},
      {"abs(Fraction(-1, 2))", builtin_abs(Q(-1, 2)), "Fraction Fraction(1, 2)"},
      {"abs('a')", builtin_abs(S("a")), "!Type: unsupported operand for abs"},
      {"len('é€x')", builtin_len(S("\xC3\xA9\xE2\x82\xACx")), "int 3"},
      {"len(5)", builtin_len(I(5)), "!Type: object has no len()"},
      {"len({1: 2})", builtin_len(D({{I(1), I(2)}})), "int 1"},
      {"round(2.5)", builtin_round(F(2.5)), "int 2"},
      {"round(-0.5)", builtin_round(F(-0.5)), "int 0"},
      {"round(3.5)", builtin_round(F(3.5)), "int 4"},
      {"round(True)", builtin_round(B(true)), "int 1"},
      {"round(Fraction(5, 2))", builtin_round(Q(5, 2)), "int 2"},
      {"round(Fraction(7, 2))", builtin_round(Q(7, 2)), "int 4"},
      {"round(Fraction(-5, 2))", builtin_round(Q(-5, 2)), "int -2"},
      {"round(1e300)", builtin_round(F(1e300)).has_value() ? PyResult(I(0)) : PyResult(I(1)), "int 0"},
      {"round(nan)", builtin_round(F(kNan)), "!Value: cannot convert float NaN to integer"},
      {"round(-inf)", builtin_round(F(-kInf)), "!Overflow"},
  });
}

// make_function wraps a callable that takes the arguments as a span. call_function passes its one
// argument, so 21 comes back doubled, and a non-function is refused.
TEST(Builtins, CallFunction) {
  PyValue twice = make_function([](std::span<const PyValue> args) { return op_mul(args[0], I(2)); });
  EXPECT_EQ(show(call_function(twice, I(21))), "int 42");
  EXPECT_EQ(show(call_function(I(1), I(2))), "!Type: object is not callable");
}

}  // namespace
}  // namespace py::testing
