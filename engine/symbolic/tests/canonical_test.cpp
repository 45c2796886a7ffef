// Canonical forms, the order, the printer, exact rational powers and elementary functions,
// checked through the printed text of what the constructors build.
#include <gtest/gtest.h>

#include "engine/symbolic/rational.hpp"
#include "engine/symbolic/tests/sym_builders.hpp"

namespace sym::test {
namespace {

using F = FunctionId;

// An expression paired with the text the printer must give for it.
struct Case {
  Expr e;
  const char* text;
};

// The index in the message tells which row of a table failed.
void expect_texts(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(T(cases[i].e), cases[i].text) << "case " << i;
  }
}

// Rationals compare by value, and symbol names by bytes, so "Z" comes before "a" and "x" before
// "x1". A symbol sorts before a sum, a shorter product before a longer one, and the function kind
// is compared before the argument.
TEST(ExprOrder, ComparesByVariantThenContents) {
  const Expr x = S("x");
  EXPECT_LT(expr_cmp(R(1, 2), R(2)), 0);
  EXPECT_LT(expr_cmp(x, S("x1")), 0);
  EXPECT_LT(expr_cmp(S("Z"), S("a")), 0);
  EXPECT_LT(expr_cmp(S("zzz"), add({x, R(1)})), 0);
  EXPECT_LT(expr_cmp(Expr::raw_mul({R(2), x}), Expr::raw_mul({R(2), x, S("y")})), 0);
  EXPECT_LT(expr_cmp(fn(F::Sin, S("z")), fn(F::Cos, S("a"))), 0);
  EXPECT_LT(expr_cmp(S("y"), pw(x, R(2))), 0);
  // Powers order by their base first, then by their exponent.
  EXPECT_LT(expr_cmp(pw(x, R(3)), pw(S("y"), R(2))), 0);
  EXPECT_LT(expr_cmp(pw(x, R(2)), pw(x, R(3))), 0);
  EXPECT_EQ(expr_cmp(pi(), pi()), 0);
  EXPECT_TRUE(expr_eq(add({x, S("y")}), add({S("y"), x})));
}

// Rows cover term order, minus signs inside sums, rational coefficients written as numerators over
// denominators, reciprocals and radicals written as fractions and sqrt, and the parentheses placed
// around bases, exponents and arguments.
TEST(ExprPrinter, SumsProductsAndPowers) {
  const Expr x = S("x"), y = S("y"), z = S("z");
  expect_texts({
      {add({pw(x, R(2)), mul({R(2), x}), R(1)}), "x**2 + 2*x + 1"},
      {add({x, R(1)}), "x + 1"},
      {add({S("c"), S("a"), S("b")}), "a + b + c"},
      {add({pi(), R(1)}), "pi + 1"},
      {add({mul({x, y}), pw(z, R(2))}), "x*y + z**2"},
      {add({R(1), pw(x, R(-1))}), "1 + 1/x"},
      {add({expr_neg(x), y}), "y - x"},
      {add({expr_neg(x), R(1)}), "-x + 1"},
      {add({pw(x, R(2)), mul({R(-2), x}), R(1)}), "x**2 - 2*x + 1"},
      {add({x, R(-1, 2)}), "x - 1/2"},
      {mul({R(2), x}), "2*x"},
      {mul({pw(y, R(2)), pw(x, R(3))}), "x**3*y**2"},
      {expr_neg(x), "-x"},
      {mul({R(1, 2), x}), "x/2"},
      {mul({R(-3, 2), x}), "-3*x/2"},
      {mul({pw(x, R(-1)), pw(y, R(-1))}), "1/(x*y)"},
      {mul({R(2), pw(x, R(-1))}), "2/x"},
      {mul({R(-1), pw(x, R(-1))}), "-1/x"},
      {expr_div(x, mul({R(2), y})), "x/(2*y)"},
      {expr_div(y, add({x, R(1)})), "y/(x + 1)"},
      {pw(R(8), R(1, 2)), "2*sqrt(2)"},
      {pw(R(2), R(-1, 2)), "sqrt(2)/2"},
      {mul({R(2), pw(x, R(-1, 2))}), "2/sqrt(x)"},
      {mul({R(2), y, pw(x, R(2))}), "2*y*x**2"},
      {pw(x, R(1, 2)), "sqrt(x)"},
      {pw(x, R(-1, 2)), "1/sqrt(x)"},
      {pw(x, R(-1)), "1/x"},
      {pw(x, R(-3)), "x**(-3)"},
      {pw(mul({R(2), x}), y), "(2*x)**y"},
      {pw(pw(x, R(2)), y), "(x**2)**y"},
      {pw(R(-1), R(1, 3)), "(-1)**(1/3)"},
      {pw(add({x, R(1)}), R(1, 2)), "sqrt(x + 1)"},
      {pw(add({x, R(1)}), R(-1)), "1/(x + 1)"},
      {pw(add({x, R(1)}), R(3)), "(x + 1)**3"},
      {pw(x, R(1, 3)), "x**(1/3)"},
      {Expr::raw_pow(R(1, 2), R(1, 3)), "(1/2)**(1/3)"},
      {pw(R(-2), R(1, 3)), "(-2)**(1/3)"},
      {pw(R(2), x), "2**x"},
      {pw(x, add({y, R(1)})), "x**(y + 1)"},
      {pw(x, fn(F::Sin, y)), "x**(sin(y))"},
      {fn(F::Sin, add({x, R(1)})), "sin(x + 1)"},
      {fn(F::Log, R(2)), "log(2)"},
      {R(-7), "-7"},
      {R(22, 7), "22/7"},
      {zoo(), "zoo"},
      {nan(), "nan"},
      {E(), "E"},
  });
}

// zoo absorbs any finite term, while zoo + zoo and nan + zoo are nan.
TEST(Canonical, SumsCollectLikeTerms) {
  const Expr x = S("x"), y = S("y");
  expect_texts({
      {add({}), "0"},
      {add({x}), "x"},
      {add({x, x}), "2*x"},
      {add({x, expr_neg(x)}), "0"},
      {add({mul({R(2), x}), mul({R(3), x})}), "5*x"},
      {add({R(1), R(2)}), "3"},
      {add({add({x, R(1)}), add({y, R(2)})}), "x + y + 3"},
      {add({mul({R(2), x, y}), mul({R(3), y, x})}), "5*x*y"},
      {add({zoo(), x}), "zoo"},
      {add({zoo(), zoo()}), "nan"},
      {add({nan(), zoo()}), "nan"},
  });
}

// Each round picks 12 terms from the pool with a fixed-seed linear congruential step, so every run
// sees the same rounds. grown adds the terms one at a time, on alternating sides; whole adds them
// at once. Equal text and expr_eq show the canonical sum is independent of order and grouping.
TEST(Canonical, SumGrownTermByTermEqualsSumBuiltAtOnce) {
  const Expr x = S("x"), y = S("y");
  const std::vector<Expr> pool = {R(3), R(-3), x, expr_neg(x), mul({R(2), x, y}), mul({R(-2), y, x}),
                                  pw(x, R(2)), mul({R(5), pw(x, R(2))}), fn(F::Sin, x), R(1, 2),
                                  mul({R(-1, 2), fn(F::Sin, x)}), pi(), mul({R(-1), pi()}), y};
  std::uint64_t state = 12345;
  for (int round = 0; round < 300; ++round) {
    std::vector<Expr> picked;
    Expr grown = R(0);
    for (int k = 0; k < 12; ++k) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const Expr& t = pool[(state >> 33) % pool.size()];
      picked.push_back(t);
      grown = (k % 2) ? add({t, grown}) : add({grown, t});
    }
    const Expr whole = add(picked);
    EXPECT_EQ(T(grown), T(whole));
    EXPECT_TRUE(expr_eq(grown, whole)) << T(whole);
  }
}

// Zero times a finite factor is 0, but times zoo it is nan. A rational coefficient distributes
// over a sum, but a symbol does not. exp factors merge into one exp, and equal radical bases
// combine.
TEST(Canonical, ProductsCollectBases) {
  const Expr x = S("x"), y = S("y");
  expect_texts({
      {mul({}), "1"},
      {mul({R(0), x}), "0"},
      {mul({R(0), zoo()}), "nan"},
      {mul({zoo(), x}), "zoo"},
      {mul({nan(), R(0)}), "nan"},
      {mul({R(2), add({x, R(1)})}), "2*x + 2"},
      {mul({x, add({x, R(1)})}), "x*(x + 1)"},
      {mul({R(2), x, add({x, R(1)})}), "2*x*(x + 1)"},
      {mul({x, x}), "x**2"},
      {expr_div(x, x), "1"},
      {expr_div(R(1), R(0)), "zoo"},
      {mul({fn(F::Exp, x), fn(F::Exp, y)}), "exp(x + y)"},
      {mul({fn(F::Exp, x), E()}), "exp(x + 1)"},
      {mul({pw(R(2), R(1, 2)), pw(R(2), R(1, 2))}), "2"},
      {mul({R(2), pw(R(2), R(1, 2))}), "2*sqrt(2)"},
      {mul({pw(R(2), R(1, 2)), pw(R(3), R(1, 2))}), "sqrt(2)*sqrt(3)"},
  });
}

// A power of Abs with an even integer exponent drops Abs. sqrt(x**2) becomes Abs(x), while
// sqrt(pi**2) and sqrt(x**3) are left as written.
TEST(Canonical, Powers) {
  const Expr x = S("x");
  expect_texts({
      {pw(x, R(0)), "1"},
      {pw(R(0), R(0)), "1"},
      {pw(zoo(), R(0)), "1"},
      {pw(x, R(1)), "x"},
      {pw(R(1), x), "1"},
      {pw(E(), x), "exp(x)"},
      {pw(zoo(), R(2)), "zoo"},
      {pw(zoo(), R(-1)), "0"},
      {pw(zoo(), x), "nan"},
      {pw(fn(F::Abs, x), R(2)), "x**2"},
      {pw(fn(F::Abs, x), R(-2)), "x**(-2)"},
      {pw(fn(F::Abs, x), R(3)), "Abs(x)**3"},
      {pw(R(8), R(1, 2)), "2*sqrt(2)"},
      {pw(R(4), R(1, 2)), "2"},
      {pw(R(-8), R(1, 3)), "(-8)**(1/3)"},
      {pw(pw(x, R(2)), R(1, 2)), "Abs(x)"},
      {pw(pw(x, R(4)), R(1, 2)), "x**2"},
      {pw(pw(pi(), R(2)), R(1, 2)), "sqrt(pi**2)"},
      {pw(pw(x, R(3)), R(1, 2)), "sqrt(x**3)"},
      {pw(fn(F::Exp, x), R(2)), "exp(2*x)"},
      {pw(pw(x, R(2)), R(3)), "x**6"},
      {pw(pw(x, R(1, 2)), R(2)), "x"},
      {pw(mul({R(2), x}), R(2)), "4*x**2"},
      {pw(mul({R(2), x}), R(-1)), "1/(2*x)"},
      {pw(add({x, R(1)}), R(2)), "(x + 1)**2"},
      {pw(R(0), x), "0**x"},
  });
  // The reciprocal of 2*x is a product whose first part is the coefficient 1/2.
  const Expr inv = pw(mul({R(2), x}), R(-1));
  ASSERT_TRUE(inv.is(Kind::Mul));
  EXPECT_EQ(T(inv.parts()[0]), "1/2");
}

// The sign is read from the leading term in printed order: 1 - x prints as -x + 1, so it looks
// negative, while x - 1 does not.
TEST(Canonical, LooksNegative) {
  const Expr x = S("x");
  EXPECT_TRUE(looks_negative(add({R(1), expr_neg(x)})));
  EXPECT_FALSE(looks_negative(add({x, R(-1)})));
  EXPECT_TRUE(looks_negative(mul({R(-2), x, S("y")})));
  EXPECT_FALSE(looks_negative(R(3)));
}

TEST(RationalPow, ExactPowersAndRoots) {
  expect_texts({
      {pw(R(1, 2), R(-2)), "4"},
      {pw(R(2, 3), R(3)), "8/27"},
      {pw(R(-2), R(3)), "-8"},
      {pw(R(0), R(3)), "0"},
      {pw(R(0), R(-3)), "zoo"},
      {pw(R(0), R(1, 2)), "0"},
      {pw(R(0), R(-1, 2)), "zoo"},
      {pw(R(-8), R(1, 3)), "(-8)**(1/3)"},
      {pw(R(-1), R(1, 2)), "sqrt(-1)"},
      {pw(R(9), R(1, 2)), "3"},
      {pw(R(8), R(1, 3)), "2"},
      {pw(R(16), R(3, 4)), "8"},
      {pw(R(2), R(5, 2)), "4*sqrt(2)"},
      {pw(R(4, 9), R(-1, 2)), "3/2"},
      {pw(R(2), R(1, 2)), "sqrt(2)"},
      {pw(R(1, 2), R(1, 2)), "1/sqrt(2)"},
      {pw(R(12), R(3, 2)), "24*sqrt(3)"},
      {pw(R(4, 9), R(1, 2)), "2/3"},
      {pw(R(2, 3), R(1, 2)), "sqrt(2)/sqrt(3)"},
      {pw(R(8), R(2, 3)), "4"},
      {pw(R(27, 4), R(1, 3)), "3/4**(1/3)"},
  });
  // The radicals of (2/3)**(1/2) keep the order numerator, denominator.
  auto r = rational_pow(mpq_class(2, 3), mpq_class(1, 2));
  // The exact root comes back as a product of two radicals.
  ASSERT_TRUE(r && r->is(Kind::Mul));
  EXPECT_EQ(T(r->parts()[0]), "sqrt(2)");
}

// Each row splits n into outside**q * inside. For example, 12 with q = 2 gives 2**2 * 3, and 4
// with q = 3 gives 1 and 4. For the last row, the whole number is expected inside with 1 outside.
TEST(RationalPow, ExtractPowerFactor) {
  struct Row {
    long n;
    unsigned q;
    long outside, inside;
  } rows[] = {{36, 2, 6, 1}, {8, 2, 2, 2}, {12, 2, 2, 3}, {1, 2, 1, 1}, {4, 3, 1, 4},
              {100003L * 100003L, 2, 100003, 1}, {2L * 100003L * 100003L, 2, 1, 2L * 100003L * 100003L}};
  for (const Row& r : rows) {
    auto [o, i] = extract_power_factor(mpz_class(r.n), r.q);
    EXPECT_EQ(o, r.outside) << r.n;
    EXPECT_EQ(i, r.inside) << r.n;
  }
  EXPECT_EQ(T(pw(R(100003L * 100003L), R(1, 2))), "100003");
}

TEST(RationalPow, HugeExponentsStayUnevaluated) {
  mpz_class two64 = mpz_class(1) << 64;
  const Expr big = Expr::rational(mpq_class(two64));
  // Integer exponents of 2**64 and 2**62 leave the power of 2 unevaluated.
  EXPECT_EQ(T(pw(R(2), big)), "2**18446744073709551616");
  EXPECT_EQ(T(pw(R(2), Expr::rational(mpq_class(mpz_class(1) << 62)))), "2**4611686018427387904");
  // A denominator of 2**32 or more leaves the power alone.
  mpq_class tiny(mpz_class(1), mpz_class(1) << 32);
  EXPECT_EQ(T(pw(R(2), Expr::rational(tiny))), "2**(1/4294967296)");
  mpq_class wide(mpz_class(1), (mpz_class(1) << 32) - 1);
  EXPECT_EQ(T(pw(R(2), Expr::rational(wide))), "2**(1/4294967295)");
  // An integer exponent beyond the signed 64-bit range.
  EXPECT_EQ(T(pw(R(1, 2), Expr::rational(mpq_class(-two64)))), "(1/2)**(-18446744073709551616)");
  // (-1) to an even power evaluates to 1, even with an exponent of 2**62.
  EXPECT_EQ(T(pw(R(-1), Expr::rational(mpq_class(mpz_class(1) << 62)))), "1");
}

// Six nested powers of 64 stay a Pow. (2**64)**64 is 2**4096, and its square root is the exact
// 2**2048. The cube root of 2**4096 + 1 stays a power.
TEST(RationalPow, NestedPowersOfLargeNumbersFinishQuickly) {
  Expr e = R(2);
  for (int i = 0; i < 6; ++i) e = pw(e, R(64));  // 2**(64**6) is left as a power past the bound
  EXPECT_TRUE(e.is(Kind::Pow));
  Expr root = pw(pw(pw(R(2), R(64)), R(64)), R(1, 2));  // 2**2048: the root is exact
  EXPECT_EQ(T(root), T(pw(R(2), R(2048))));
  Expr odd = pw(add({pw(pw(R(2), R(64)), R(64)), R(1)}), R(1, 3));
  EXPECT_TRUE(odd.is(Kind::Pow));
}

// Rational multiples of pi with known values evaluate. Odd functions move a negative sign out, cos
// and cosh drop it, exp and log cancel each other, and zoo or nan arguments give the rows' fixed
// results.
TEST(Functions, ExactValuesAndSymmetry) {
  const Expr x = S("x");
  auto pim = [](long n, long d) { return mul({R(n, d), pi()}); };
  expect_texts({
      {fn(F::Sin, R(0)), "0"},
      {fn(F::Cos, R(0)), "1"},
      {fn(F::Tan, R(0)), "0"},
      {fn(F::Sec, R(0)), "1"},
      {fn(F::Csc, R(0)), "zoo"},
      {fn(F::Cot, R(0)), "zoo"},
      {fn(F::Sin, pim(1, 6)), "1/2"},
      {fn(F::Cos, pim(1, 3)), "1/2"},
      {fn(F::Sin, pim(1, 4)), "sqrt(2)/2"},
      {fn(F::Tan, pim(1, 4)), "1"},
      {fn(F::Tan, pim(1, 2)), "zoo"},
      {fn(F::Cot, pim(1, 2)), "0"},
      {fn(F::Sin, pim(7, 6)), "-1/2"},
      {fn(F::Cos, pim(5, 1)), "-1"},
      {fn(F::Sin, pi()), "0"},
      {fn(F::Cos, pi()), "-1"},
      {fn(F::Sin, pim(-1, 6)), "-1/2"},
      {fn(F::Sin, pim(2, 3)), "sqrt(3)/2"},
      {fn(F::Sin, pim(1, 5)), "sin(pi/5)"},
      {fn(F::Sin, pim(1, 12)), "sin(pi/12)"},
      {fn(F::Sin, pim(-1, 5)), "-sin(pi/5)"},
      {fn(F::Cos, expr_neg(x)), "cos(x)"},
      {fn(F::Sin, mul({R(-2), x})), "-sin(2*x)"},
      {fn(F::Sin, R(1)), "sin(1)"},
      {fn(F::Sin, R(-1)), "-sin(1)"},
      {fn(F::Asin, R(1)), "pi/2"},
      {fn(F::Asin, R(-1)), "-pi/2"},
      {fn(F::Asin, R(-1, 2)), "-asin(1/2)"},
      {fn(F::Atan, R(-1)), "-pi/4"},
      {fn(F::Acos, R(-1)), "pi"},
      {fn(F::Acos, R(0)), "pi/2"},
      {fn(F::Acos, R(-1, 2)), "acos(-1/2)"},
      {fn(F::Cosh, R(0)), "1"},
      {fn(F::Cosh, expr_neg(x)), "cosh(x)"},
      {fn(F::Tanh, expr_neg(x)), "-tanh(x)"},
      {fn(F::Exp, R(0)), "1"},
      {fn(F::Exp, R(1)), "E"},
      {fn(F::Exp, fn(F::Log, x)), "x"},
      {fn(F::Log, fn(F::Exp, x)), "x"},
      {fn(F::Log, E()), "1"},
      {fn(F::Log, R(1)), "0"},
      {fn(F::Log, R(0)), "zoo"},
      {fn(F::Log, R(-2)), "log(-2)"},
      {fn(F::Abs, R(-3, 2)), "3/2"},
      {fn(F::Abs, expr_neg(x)), "Abs(x)"},
      {fn(F::Abs, pw(x, R(2))), "x**2"},
      {fn(F::Abs, pw(x, R(3))), "Abs(x**3)"},
      {fn(F::Abs, fn(F::Abs, x)), "Abs(x)"},
      {fn(F::Abs, pi()), "Abs(pi)"},
      {fn(F::Sin, nan()), "nan"},
      {fn(F::Sin, zoo()), "nan"},
      {fn(F::Exp, zoo()), "nan"},
      {fn(F::Log, zoo()), "zoo"},
      {fn(F::Abs, zoo()), "zoo"},
      {fn(F::Sin, add({R(1), expr_neg(x)})), "-sin(x - 1)"},
  });
}

// Ten thousand distinct powers of x stay 10000 terms, and adding the sum to itself only doubles
// the coefficients. Each level of deep adds "sin(" and " + 1)", 9 characters around the single x.
TEST(Hostile, LargeSumsAndDeepNestingFinish) {
  std::vector<Expr> terms;
  for (int i = 0; i < 10000; ++i) terms.push_back(mul({R(i + 1), pw(S("x"), R(i))}));
  Expr sum = add(std::move(terms));
  ASSERT_TRUE(sum.is(Kind::Add));
  EXPECT_EQ(sum.parts().size(), 10000u);
  Expr doubled = add({sum, sum});
  EXPECT_EQ(doubled.parts().size(), 10000u);
  EXPECT_EQ(T(add({sum, expr_neg(sum)})), "0");
  Expr deep = S("x");
  for (int i = 0; i < 1000; ++i) deep = fn(F::Sin, add({deep, R(1)}));
  EXPECT_EQ(T(deep).size(), 1000u * 9 + 1);
  EXPECT_EQ(expr_cmp(deep, deep), 0);
  // Nesting past the depth bound is undefined, so no walk over an expression can exhaust the stack.
  Expr tower = S("x");
  for (std::uint32_t i = 1; i < kMaxExprDepth; ++i) tower = fn(F::Sin, tower);
  // Each level adds "sin(" and ")", 5 characters around the x.
  EXPECT_EQ(T(tower).size(), 5u * (kMaxExprDepth - 1) + 1);  // the deepest expression still prints
  // Matches the order test, where a sin call sorts before a cos call.
  EXPECT_EQ(expr_cmp(tower, fn(F::Cos, S("x"))), -1);
  for (int i = 0; i < 10; ++i) tower = fn(F::Sin, tower);
  EXPECT_EQ(T(tower), "nan");
  Expr chain = S("x");
  // raw_function skips the depth rule, so this chain goes far past kMaxExprDepth.
  for (int i = 0; i < 200000; ++i) chain = Expr::raw_function(F::Sin, chain);  // released without recursion
}

}  // namespace
}  // namespace sym::test
