/*
 * Checks value equality, ordering, identity, deduplication and min/max. Numbers of every kind
 * compare by value, so True, 1, 1.0, Fraction(1) and 1+0j are equal, and NaN is unequal to itself
 * even inside a list.
 */
#include <gtest/gtest.h>

#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

// A big integer compares exactly against a float, so 2**64 + 1 differs from 2.0**64, while the
// int64 value 2**53 + 1 equals 2.0**53. Dicts compare by contents regardless of order.
TEST(Compare, Equality) {
  struct Case {
    const char* what;
    PyValue a, b;
    bool eq;
  };
  std::vector<Case> cases = {
      {"True == 1", B(true), I(1), true},
      {"1 == 1.0", I(1), F(1.0), true},
      {"0.5 == 1/2", F(0.5), Q(1, 2), true},
      {"1+0j == 1", C(1, 0), I(1), true},
      {"1+0j == Fraction(1)", C(1, 0), Q(1, 1), true},
      {"[1, 2] == (1, 2)", L({I(1), I(2)}), T({I(1), I(2)}), false},
      {"nan == nan", F(kNan), F(kNan), false},
      {"2**53+1 == 2.0**53 (as doubles)", I((1LL << 53) + 1), F(9007199254740992.0), true},
      {"2**64+1 == 2.0**64 (exact)", *op_add(pow2(64), I(1)), F(18446744073709551616.0), false},
      {"2**64 == 2.0**64", pow2(64), F(18446744073709551616.0), true},
      {"dicts in another order", D({{I(1), S("a")}, {I(2), S("b")}}), D({{I(2), S("b")}, {I(1), S("a")}}), true},
      {"dicts differing in a value", D({{I(1), S("a")}}), D({{I(1), S("b")}}), false},
      {"{1, 2} == {2, 1}", Set({I(1), I(2)}), Set({I(2), I(1)}), true},
      {"None == None", N(), N(), true},
      {"None == 0", N(), I(0), false},
      {"'a' == 'a'", S("a"), S("a"), true},
      {"[nan] == [nan]", L({F(kNan)}), L({F(kNan)}), false},
      {"1j == 2**2000", C(0, 1), pow2(2000), false},
      {"2**70 == Fraction(2**70)", pow2(70), make_fraction(mpq_class(bigint_of(pow2(70)))), true},
  };
  for (const auto& c : cases) EXPECT_EQ(value_eq(c.a, c.b), c.eq) << c.what;
}

// NaN compared with an int or a float gives false, but against a Fraction, a big integer or inside
// a list it is an Unsupported error. Unorderable pairs give "'<' not supported" except with a
// Fraction or a set on one side. Sets order by subset.
TEST(Compare, Ordering) {
  struct Case {
    const char* what;
    Expected<bool> result;
    const char* expected;
  };
  std::vector<Case> cases = {
      {"1 < 2.5", op_lt(I(1), F(2.5)), "true"},
      {"2**70 < 2.0**70", op_lt(pow2(70), F(std::ldexp(1.0, 70))), "false"},
      {"2**70 <= 2.0**70", op_le(pow2(70), F(std::ldexp(1.0, 70))), "true"},
      {"0.3333333333333333 < 1/3", op_lt(F(0.3333333333333333), Q(1, 3)), "true"},
      {"nan < 1", op_lt(F(kNan), I(1)), "false"},
      {"1 < nan", op_lt(I(1), F(kNan)), "false"},
      {"1 <= nan", op_le(I(1), F(kNan)), "false"},
      {"1/2 < nan", op_lt(Q(1, 2), F(kNan)), "!Unsupported: nan"},
      {"[nan] < [1.0]", op_lt(L({F(kNan)}), L({F(1.0)})), "!Unsupported: nan"},
      {"10**20 < nan", op_lt(pow10(20), F(kNan)), "!Unsupported: nan"},
      {"2**70 < inf", op_lt(pow2(70), F(kInf)), "true"},
      {"'abc' < 'abd'", op_lt(S("abc"), S("abd")), "true"},
      {"'ab' < 'abc'", op_lt(S("ab"), S("abc")), "true"},
      {"'B' < 'a'", op_lt(S("B"), S("a")), "true"},
      {"[1, 2] < [1, 3]", op_lt(L({I(1), I(2)}), L({I(1), I(3)})), "true"},
      {"(1, 2) < (1, 2, 0)", op_lt(T({I(1), I(2)}), T({I(1), I(2), I(0)})), "true"},
      {"(1, 2) <= (1, 2)", op_le(T({I(1), I(2)}), T({I(1), I(2)})), "true"},
      {"[1] < (1,)", op_lt(L({I(1)}), T({I(1)})), "!Type: '<' not supported"},
      {"1 < 'a'", op_lt(I(1), S("a")), "!Type: '<' not supported"},
      {"1j <= 1", op_le(C(0, 1), I(1)), "!Type: '<' not supported"},
      {"None < None", op_lt(N(), N()), "!Type: '<' not supported"},
      {"1/2 < 'a'", op_lt(Q(1, 2), S("a")), "!Type: unsupported operand for <"},
      {"{1} < {1, 2}", op_lt(Set({I(1)}), Set({I(1), I(2)})), "true"},
      {"{1, 2} < {1, 2}", op_lt(Set({I(1), I(2)}), Set({I(1), I(2)})), "false"},
      {"{1, 2} <= {1, 2}", op_le(Set({I(1), I(2)}), Set({I(1), I(2)})), "true"},
      {"{1} < [1]", op_lt(Set({I(1)}), L({I(1)})), "!Type: unsupported operand for <"},
      {"[1] <= {1}", op_le(L({I(1)}), Set({I(1)})), "!Type: unsupported operand for <="},
      {"True < 2", op_lt(B(true), I(2)), "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.result), c.expected) << c.what;
}

// Equal ints of 256 and -5 are the same object, but 257 is not. Floats and equal strings made
// apart are distinct, and a list and its clone_value count as the same.
TEST(Compare, Identity) {
  EXPECT_TRUE(op_is(I(256), I(256)));
  EXPECT_TRUE(op_is(I(-5), I(-5)));
  EXPECT_FALSE(op_is(I(257), I(257)));
  EXPECT_FALSE(op_is(F(1.0), F(1.0)));
  EXPECT_TRUE(op_is(B(true), B(true)));
  EXPECT_FALSE(op_is(B(true), I(1)));
  EXPECT_TRUE(op_is(N(), N()));
  PyValue l = L({});
  EXPECT_TRUE(op_is(l, clone_value(l)));
  EXPECT_FALSE(op_is(S("ab"), S("ab")));
}

TEST(Compare, DistinctValues) {
  // 1, 1.0 and True are equal, so only the first of them, 1, is kept, followed by 2.
  auto kept = distinct_values({I(1), F(1.0), I(2), B(true)});
  EXPECT_EQ(value_repr(make_list(kept)), "[1, 2]");
}

// Of the equal extremes 1 and 1.0, the first is returned either way. A single argument is
// iterated: with true the call gives 7.5, the largest, and with false it gives -1. An empty or
// non-iterable argument is an error.
TEST(Compare, MinMaxTakeTheFirstOfEqualExtremes) {
  PyValue args[] = {I(1), F(1.0)};
  EXPECT_EQ(show(builtin_min_max(args, 2, true)), "int 1");
  EXPECT_EQ(show(builtin_min_max(args, 2, false)), "int 1");
  PyValue empty[] = {L({})};
  EXPECT_EQ(show(builtin_min_max(empty, 1, true)), "!Value: min() arg is an empty sequence");
  PyValue mixed[] = {S("a"), I(1)};
  EXPECT_EQ(show(builtin_min_max(mixed, 2, true)), "!Type: '<' not supported");
  PyValue list[] = {L({I(3), F(7.5), I(-1)})};
  EXPECT_EQ(show(builtin_min_max(list, 1, true)), "float 7.5");
  EXPECT_EQ(show(builtin_min_max(list, 1, false)), "int -1");
  PyValue scalar[] = {I(3)};
  EXPECT_EQ(show(builtin_min_max(scalar, 1, false)), "!Type: object is not iterable");
}

}  // namespace
}  // namespace py::testing
