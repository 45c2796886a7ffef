/*
 * Checks the runtime's arithmetic operators on values built by the test helpers. Each result is
 * compared by its shown form, which is a type name with its repr, or "!" followed by an error kind
 * and message. Integer results widen to BigInt when they leave 64 bits and come back as int once
 * they fit. Mixed numeric types, sequence repetition, size limits and in-place add are covered
 * case by case, and two tests set the calling thread's step budget to show which operations count.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

// Results narrow as well as widen. 2**63 is BigInt, but 2**63 - 1 and -(2**63) fit in int64 and
// show as int, while -(INT64_MIN) needs 2**63 and so becomes BigInt. Bools enter arithmetic as 0
// and 1.
TEST(Arith, IntegersGrowAndShrink) {
  PyValue max = I(INT64_MAX);
  // grown holds 2**63 as a BigInt; the cases below subtract from it and negate it.
  PyValue grown = *op_add(max, I(1));
  check({
      {"max + 1", op_add(max, I(1)), "BigInt 9223372036854775808"},
      {"(max + 1) - 1", op_sub(grown, I(1)), "int 9223372036854775807"},
      {"True + True", op_add(B(true), B(true)), "int 2"},
      {"True * 2.5", op_mul(B(true), F(2.5)), "float 2.5"},
      {"min - 1", op_sub(I(INT64_MIN), I(1)), "BigInt -9223372036854775809"},
      {"2**62 * 4", op_mul(I(1LL << 62), I(4)), "BigInt 18446744073709551616"},
      {"-(min)", op_neg(I(INT64_MIN)), "BigInt 9223372036854775808"},
      {"-(2**63)", op_neg(grown), "int -9223372036854775808"},
      {"-True", op_neg(B(true)), "int -1"},
      {"-0.0", op_neg(F(0.0)), "float -0.0"},
      {"-'a'", op_neg(S("a")), "!Type: unsupported operand for unary -"},
  });
}

// 2**2000 cannot be a double, yet 2**2000 / 2**1990 gives 1024.0, so big quotients are formed
// before conversion; 2**2000 / 1 overflows only because the quotient exceeds a double. A zero
// divisor raises ZeroDivision even when it is -0.0.
TEST(Arith, Division) {
  check({
      {"7 / 2", op_truediv(I(7), I(2)), "float 3.5"},
      {"1 / 0", op_truediv(I(1), I(0)), "!ZeroDivision"},
      {"1.0 / -0.0", op_truediv(F(1.0), F(-0.0)), "!ZeroDivision"},
      {"10**30 / 10**29", op_truediv(pow10(30), pow10(29)), "float 10.0"},
      {"2**2000 / 1", op_truediv(pow2(2000), I(1)), "!Overflow"},
      {"2**2000 / 2**1990", op_truediv(pow2(2000), pow2(1990)), "float 1024.0"},
      {"(1+1j) / 0", op_truediv(C(1, 1), I(0)), "!ZeroDivision"},
      {"1 / 1j", op_truediv(I(1), C(0, 1)), "complex -1j"},
      {"1j / 1", op_truediv(C(0, 1), I(1)), "complex 1j"},
      // A zero over a big integer keeps the quotient's sign, as with small ones.
      {"False / -(2**64)", op_truediv(PyValue::boolean(false), *op_neg(pow2(64))), "float -0.0"},
      {"0 / 2**64", op_truediv(I(0), pow2(64)), "float 0.0"},
      {"-(2**64) / 2**65", op_truediv(*op_neg(pow2(64)), pow2(65)), "float -0.5"},
  });
}

// The squared product 2**4194304 has 4194305 bits and is refused, while the product below, one bit
// shorter, is accepted.
TEST(Arith, ProductSizeLimit) {
  check({
      {"2**2097152 squared", op_mul(pow2(2097152), pow2(2097152)),
       "!Unsupported: an integer beyond 64 bits"},
  });
  // 2097151 + 2097152 = 4194303, so the product is 2**4194303.
  PyResult ok = op_mul(pow2(2097151), pow2(2097152));  // 4194304 bits exactly
  ASSERT_TRUE(ok);
  EXPECT_EQ(bit_length(bigint_of(*ok)), 4194304u);
}

// Fractions stay exact, so 1/3 * 3 is Fraction(1, 1). A float operand turns the result into a
// float, and a big integer meeting a float is converted, overflowing at 2**1100. A complex meeting
// a BigInt is a type error.
TEST(Arith, FractionsComplexAndFloats) {
  std::uint64_t before = step_budget().steps;
  // mixed is computed apart from check, so the step difference measures this one call alone.
  PyResult mixed = op_add(Q(1, 2), F(0.25));
  EXPECT_EQ(step_budget().steps - before, 2u);  // the float retry counts again
  check({
      {"1/2 + 1/2", op_add(Q(1, 2), Q(1, 2)), "Fraction Fraction(1, 1)"},
      {"1/2 + 0.25", std::move(mixed), "float 0.75"},
      {"1/3 * 3", op_mul(Q(1, 3), I(3)), "Fraction Fraction(1, 1)"},
      {"1/3 / 0", op_truediv(Q(1, 3), I(0)), "!ZeroDivision"},
      {"(1+2j)(3+4j)", op_mul(C(1, 2), C(3, 4)), "complex (-5+10j)"},
      {"1j + 2**2000", op_add(C(0, 1), pow2(2000)), "!Type: unsupported operand for +"},
      {"1.5 + 2**70", op_add(F(1.5), pow2(70)), "float 1.1805916207174113e+21"},
      {"1.0 + 2**1100", op_add(F(1.0), pow2(1100)), "!Overflow"},
      {"'a' + 1", op_add(S("a"), I(1)), "!Type: unsupported operand for +"},
  });
}

// str and list repeat by an int on either side, and zero or negative counts give an empty result;
// a bool count for str and any count for a tuple are refused. Subtracting lists gives a set of the
// left's distinct elements that are absent from the right.
TEST(Arith, SequencesAndSets) {
  check({
      {"'ab' * 3", op_mul(S("ab"), I(3)), "str 'ababab'"},
      {"3 * 'ab'", op_mul(I(3), S("ab")), "str 'ababab'"},
      {"'ab' * 0", op_mul(S("ab"), I(0)), "str ''"},
      {"'ab' * -2", op_mul(S("ab"), I(-2)), "str ''"},
      {"'ab' * True", op_mul(S("ab"), B(true)), "!Type: unsupported operand for *"},
      {"(1, 2) * 2", op_mul(T({I(1), I(2)}), I(2)), "!Type: unsupported operand for *"},
      {"[1] * 3", op_mul(L({I(1)}), I(3)), "list [1, 1, 1]"},
      {"'ab' * 2**40", op_mul(S("ab"), I(1LL << 40)), "!Overflow"},
      {"[1] * 2**40", op_mul(L({I(1)}), I(1LL << 40)), "!Overflow"},
      {"'a' + 'b'", op_add(S("a"), S("b")), "str 'ab'"},
      {"[1] + [2]", op_add(L({I(1)}), L({I(2)})), "list [1, 2]"},
      {"(1,) + (2,)", op_add(T({I(1)}), T({I(2)})), "tuple (1, 2)"},
      {"[1] + (2,)", op_add(L({I(1)}), T({I(2)})), "!Type: unsupported operand for +"},
      {"[1, 2] - [2, 3]", op_sub(L({I(1), I(2)}), L({I(2), I(3)})), "set {1}"},
      {"[1, 1, 2] - []", op_sub(L({I(1), I(1), I(2)}), L({})), "set {1, 2}"},
      {"{} - {}", op_sub(D({}), D({})), "!Type: unsupported operand for -"},
  });
}

// Repetition copies doubling blocks of what it has built: every count gives the text repeated,
// whether or not the count is a power of two, up to the largest count within the bound.
TEST(Arith, TextRepetitionByDoubling) {
  // The two-byte UTF-8 piece shows that repetition copies bytes. Every n from 0 to 70 is checked
  // against a string grown by one piece per step.
  for (const std::string piece : {"ab", "x", "\xC3\xA9z", "abc"}) {
    std::string expected;
    for (std::int64_t n = 0; n <= 70; ++n) {
      PyResult r = op_mul(S(piece.c_str()), I(n));
      ASSERT_TRUE(r && r->is_str());
      ASSERT_EQ(r->str(), expected) << piece << " * " << n;
      expected += piece;
    }
  }
  // For the two-byte "ab", largest repeats make exactly kMaxRepeatBytes bytes, and one more repeat
  // goes past the bound.
  const std::int64_t largest = static_cast<std::int64_t>(kMaxRepeatBytes / 2);  // 33554432
  // 33219281 is not a power of two, so the last doubling block is partial. The int stands on the
  // left to check the reversed operand order.
  for (std::int64_t n : {std::int64_t{33219281}, largest}) {
    PyResult r = op_mul(I(n), S("ab"));
    ASSERT_TRUE(r && r->is_str());
    const std::string& text = r->str();
    ASSERT_EQ(text.size(), static_cast<std::size_t>(2 * n));
    std::size_t wrong = 0;
    // Mismatched characters are counted, so a failure reports a number instead of printing a
    // string of tens of millions of bytes.
    for (std::size_t i = 0; i < text.size(); ++i) wrong += text[i] != (i % 2 ? 'b' : 'a');
    EXPECT_EQ(wrong, 0u) << "ab * " << n;
  }
  EXPECT_EQ(show(op_mul(S("ab"), I(largest + 1))), "!Overflow");
}

// With step_limit = steps + 2, the first two binary operations succeed, and the third fails and
// sets interrupted. Later counted operations, comparisons included, keep failing, while op_neg and
// this op_pow still succeed.
TEST(Arith, StepBudget) {
  StepBudget& b = step_budget();
  b.step_limit = b.steps + 2;
  b.interrupted = false;
  EXPECT_TRUE(op_add(I(1), I(1)));
  EXPECT_TRUE(op_mul(F(1), F(2)));
  EXPECT_EQ(show(op_sub(I(1), I(1))), "!Unsupported: work limit");
  EXPECT_TRUE(b.interrupted);
  EXPECT_EQ(show(op_truediv(F(1), F(2))), "!Unsupported: work limit");
  EXPECT_EQ(show(op_lt(I(1), I(2))), "!Unsupported: work limit");
  EXPECT_EQ(show(op_neg(I(1))), "int -1");  // unary minus counts nothing
  EXPECT_EQ(show(op_pow(I(2), I(3))), "int 8");
  // Raising the limit to the maximum and clearing interrupted lets later operations on this thread
  // run again; steps are not reset.
  b.step_limit = ~std::uint64_t{0};
  b.interrupted = false;
  EXPECT_TRUE(op_add(I(1), I(1)));
}

// A new thread starts from its own budget at zero steps. Limit 1 allows one operation, so its
// second add fails, and none of its work shows in the main thread's count.
TEST(Arith, StepBudgetIsPerThread) {
  std::uint64_t mine = step_budget().steps;
  std::string other;
  std::thread worker([&] {
    StepBudget& b = step_budget();
    EXPECT_EQ(b.steps, 0u);
    b.step_limit = 1;
    EXPECT_TRUE(op_add(I(1), I(2)));
    other = show(op_add(I(1), I(2)));
  });
  worker.join();
  EXPECT_EQ(other, "!Unsupported: work limit");
  EXPECT_EQ(step_budget().steps, mine);
  EXPECT_TRUE(op_add(I(1), I(2)));
}

// Negative int exponents give floats, but a Fraction exponent of -1 gives Fraction(1, 2). Bases of
// -1 and 1 are answered even for exponents of 2**40 and 2**64, and exact Fraction powers stop
// above exponent 100000.
TEST(Arith, Power) {
  check({
      {"2 ** 10", op_pow(I(2), I(10)), "int 1024"},
      {"2 ** 64", op_pow(I(2), I(64)), "BigInt 18446744073709551616"},
      {"2 ** -2", op_pow(I(2), I(-2)), "float 0.25"},
      {"0 ** -1", op_pow(I(0), I(-1)), "!ZeroDivision"},
      {"(-1) ** 5", op_pow(I(-1), I(5)), "int -1"},
      {"(-1) ** 2**40", op_pow(I(-1), I(1LL << 40)), "int 1"},
      {"2 ** 2**32", op_pow(I(2), I(1LL << 32)), "!Unsupported: an integer beyond 64 bits"},
      {"2 ** 4194305", op_pow(I(2), I(4194305)), "!Unsupported: an integer beyond 64 bits"},
      {"3 ** 4194305", op_pow(I(3), I(4194305)), "!Unsupported: an integer beyond 64 bits"},
      {"(2**64) ** -1", op_pow(pow2(64), I(-1)), "float 5.421010862427522e-20"},
      {"(2**2000) ** -1", op_pow(pow2(2000), I(-1)), "!Overflow"},
      {"2 ** 2**64", op_pow(I(2), pow2(64)), "!Unsupported: an integer beyond 64 bits"},
      {"1 ** 2**64", op_pow(I(1), pow2(64)), "int 1"},
      {"Fraction(2, 3) ** 2", op_pow(Q(2, 3), I(2)), "Fraction Fraction(4, 9)"},
      {"Fraction(2) ** 100001", op_pow(Q(2, 1), I(100001)), "!Unsupported: an exact power beyond 100000"},
      {"Fraction(0) ** -1", op_pow(Q(0, 1), I(-1)), "!ZeroDivision"},
      {"4 ** Fraction(1, 2)", op_pow(I(4), Q(1, 2)), "float 2.0"},
      {"2 ** Fraction(-1)", op_pow(I(2), Q(-1, 1)), "Fraction Fraction(1, 2)"},
      {"Fraction(10**4000) ** 100000", op_pow(make_fraction(mpq_class(bigint_of(pow10(4000)))), I(100000)), "!Overflow"},
      {"0.0 ** 0.0", op_pow(F(0), F(0)), "float 1.0"},
      {"nan ** 0", op_pow(F(kNan), I(0)), "float 1.0"},
      {"1.0 ** nan", op_pow(F(1), F(kNan)), "float 1.0"},
      {"0.0 ** -1.0", op_pow(F(0), F(-1)), "!ZeroDivision"},
      {"0.0 ** -inf", op_pow(F(0), F(-kInf)), "float inf"},
      {"10.0 ** 400", op_pow(F(10), I(400)), "!Overflow"},
      {"1j ** 2", op_pow(C(0, 1), I(2)), "complex (-1+0j)"},
      {"0j ** -1", op_pow(C(0, 0), I(-1)), "!ZeroDivision"},
      {"(1+1j) ** 0.5", op_pow(C(1, 1), F(0.5)), "complex (1.0986841134678098+0.45508986056222733j)"},
      {"'a' ** 2", op_pow(S("a"), I(2)), "!Type: unsupported operand for **"},
      // Both parts underflow, so the quotient is 0 / 0: NaN parts from finite operands are an
      // overflow (CPython answers (nan+nanj)).
      {"(-5.0) ** complex(-1e190, -1e164)", op_pow(F(-5), C(-1e190, -1e164)), "!Overflow"},
      {"(2+0j) ** 1e308", op_pow(C(2, 0), F(1e308)), "!Overflow"},
  });
  // A negative float raised to a fractional power gives the complex principal root 1 + 1.732...j
  // rather than -2; the tolerances absorb rounding.
  PyResult root = op_pow(F(-8.0), F(1.0 / 3.0));
  ASSERT_TRUE(root);
  ASSERT_TRUE(root->is(Tag::Complex));
  EXPECT_NEAR(root->complex_box().re, 1.0, 1e-12);
  EXPECT_NEAR(root->complex_box().im, 1.7320508075688772, 1e-12);
  // 2**4194304 has 4194305 bits and is accepted, though 2**4194305 is refused.
  PyResult ok = op_pow(I(2), I(4194304));
  ASSERT_TRUE(ok);
  EXPECT_EQ(bit_length(bigint_of(*ok)), 4194305u);
}

// Floor division rounds toward negative infinity for every real type, so -7 // 2 is -4 and 1.0 //
// -3.0 is -1.0. Fraction operands give an int unless a float is involved, INT64_MIN // -1 widens
// to BigInt, and complex is refused.
TEST(Arith, FloorDivision) {
  check({
      {"7 // 2", op_floordiv(I(7), I(2)), "int 3"},
      {"-7 // 2", op_floordiv(I(-7), I(2)), "int -4"},
      {"7 // -2", op_floordiv(I(7), I(-2)), "int -4"},
      {"7 // 0", op_floordiv(I(7), I(0)), "!ZeroDivision"},
      {"min // -1", op_floordiv(I(INT64_MIN), I(-1)), "BigInt 9223372036854775808"},
      {"-(2**70) // 3", op_floordiv(*op_neg(pow2(70)), I(3)), "BigInt -393530540239137101142"},
      {"7.5 // 2", op_floordiv(F(7.5), I(2)), "float 3.0"},
      {"-0.5 // 1", op_floordiv(F(-0.5), I(1)), "float -1.0"},
      {"1.0 // -3.0", op_floordiv(F(1), F(-3)), "float -1.0"},
      {"0.0 // -1.0", op_floordiv(F(0), F(-1)), "float -0.0"},
      {"inf // 1.0", op_floordiv(F(kInf), F(1)), "float nan"},
      {"Fraction(7, 2) // 1", op_floordiv(Q(7, 2), I(1)), "int 3"},
      {"Fraction(7, 2) // Fraction(1, 3)", op_floordiv(Q(7, 2), Q(1, 3)), "int 10"},
      {"Fraction(7, 2) // 0.5", op_floordiv(Q(7, 2), F(0.5)), "float 7.0"},
      {"1j // 1", op_floordiv(C(1, 0), I(1)), "!Type: unsupported operand for //"},
  });
}

// list += changes the list shared with y, accepts a tuple on the right and returns x's own
// payload. tuple += builds a new tuple and leaves t as it was.
TEST(Arith, InPlaceAdd) {
  PyValue x = L({I(1)});
  PyValue y = x;
  ASSERT_TRUE(op_iadd(x, L({I(2)})));
  EXPECT_EQ(value_repr(y), "[1, 2]");
  PyResult same = op_iadd(x, T({I(3)}));
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->same_payload(x));
  // x += x appends x's three elements once, giving six, rather than growing while it reads.
  PyResult doubled = op_iadd(x, x);
  EXPECT_EQ(value_repr(x), "[1, 2, 3, 1, 2, 3]");
  EXPECT_EQ(show(op_iadd(x, S("ab"))), "!Type: unsupported operand for +");
  PyValue t = T({I(1)});
  PyResult t2 = op_iadd(t, T({I(2)}));
  EXPECT_EQ(value_repr(t), "(1,)");
  EXPECT_EQ(show(t2), "tuple (1, 2)");
}

}  // namespace
}  // namespace py::testing
