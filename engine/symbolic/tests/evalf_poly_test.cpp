// Numeric evaluation of expressions and polynomial arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/symbolic/evalf.hpp"
#include "engine/symbolic/poly.hpp"
#include "engine/symbolic/tests/sym_builders.hpp"

namespace sym::test {
namespace {

using F = FunctionId;
using NF = NumericFailure;

// Compares two numeric evaluators on the same kinds of input, with at(v) giving every symbol the
// value v. expr_to_f64 reports poles, overflow and missing symbols as Undefined and real-domain
// errors as Domain. evalf_f64 answers infinities or nan where it can, and reports complex results
// and missing values as Complex and NoValue. The rest checks polynomial arithmetic on coefficient
// vectors stored lowest degree first, where the empty vector is zero, and checks how expressions
// are read as polynomials in x.
SymbolLookup at(double v) {
  return [v](std::string_view) -> std::optional<double> { return v; };
}

TEST(Evalf, StrictValues) {
  const SymbolLookup none = no_symbols();
  EXPECT_EQ(*expr_to_f64(pi(), none), 3.141592653589793);
  EXPECT_EQ(*expr_to_f64(R(1, 3), none), 1.0 / 3.0);
  EXPECT_EQ(*expr_to_f64(pw(R(2), R(1, 2)), none), std::sqrt(2.0));
  EXPECT_EQ(*expr_to_f64(pw(R(-2), R(3)), none), -8.0);
  EXPECT_EQ(*expr_to_f64(add({S("x"), R(1)}), at(2.0)), 3.0);
  EXPECT_TRUE(std::isinf(*expr_to_f64(pw(pi(), R(1000)), none)));  // integer powers skip the finiteness test
  // Strict failures: a symbol with no lookup, roots of negatives, poles, exp overflow, and sums
  // holding an infinity all fail rather than giving inf or nan.
  struct Row {
    Expr e;
    NF failure;
  } rows[] = {
      {S("x"), NF::Undefined},
      {pw(R(-8), R(1, 3)), NF::Domain},
      {pw(R(-8), R(1, 2)), NF::Domain},
      {pw(R(0), R(-1)), NF::Undefined},
      {fn(F::Log, R(0)), NF::Undefined},
      {fn(F::Log, R(-1)), NF::Domain},
      {fn(F::Exp, R(1000)), NF::Undefined},
      {fn(F::Asin, R(2)), NF::Domain},
      {fn(F::Cot, pw(pi(), R(1000))), NF::Undefined},
      {zoo(), NF::Undefined},
      {add({pw(pi(), R(1000)), R(1)}), NF::Undefined},
  };
  for (const Row& r : rows) {
    auto v = expr_to_f64(r.e, none);
    ASSERT_FALSE(v) << T(r.e);
    EXPECT_EQ(v.error(), r.failure) << T(r.e);
  }
  // A lookup value can also land on a pole: log at x = 0 is Undefined here, while the lenient
  // evaluator answers -inf.
  EXPECT_EQ(expr_to_f64(fn(F::Log, S("x")), at(0.0)).error(), NF::Undefined);
}

TEST(Evalf, LenientValues) {
  const SymbolLookup none = no_symbols();
  // Inputs that fail strictly fail differently here: asin(2) and the square root of -2 are Complex
  // rather than Domain, and an unknown symbol or zoo is NoValue.
  EXPECT_EQ(evalf_f64(fn(F::Asin, R(2)), none).error(), NF::Complex);
  EXPECT_EQ(evalf_f64(pw(R(-2), R(1, 2)), none).error(), NF::Complex);
  EXPECT_EQ(evalf_f64(S("x"), none).error(), NF::NoValue);
  EXPECT_EQ(evalf_f64(zoo(), none).error(), NF::NoValue);
  // csc at 0 still fails, yet log at 0 and exp(1000) give infinities, and sec at 0 gives 1.
  EXPECT_EQ(evalf_f64(fn(F::Csc, S("x")), at(0.0)).error(), NF::Undefined);
  EXPECT_EQ(*evalf_f64(fn(F::Log, S("x")), at(0.0)), -INFINITY);
  EXPECT_TRUE(std::isinf(*evalf_f64(fn(F::Exp, R(1000)), none)));
  EXPECT_EQ(*evalf_f64(fn(F::Sec, S("x")), at(0.0)), 1.0);
  // A rational beyond the double range has no value but is no failure.
  EXPECT_TRUE(std::isnan(*evalf_f64(Expr::rational(mpq_class(mpz_class(1) << 2000)), none)));
  // Whole exponents past 32 bits are clamped.
  EXPECT_EQ(*evalf_f64(pw(R(1, 2), Expr::rational(mpq_class(mpz_class(1) << 40))), none), 0.0);
}

// Integer coefficients, lowest degree first: C({1, 1}) is x + 1, and C({1, 3, 3, 1}) is (x +
// 1)**3.
Coefficients C(std::initializer_list<long> v) {
  Coefficients c;
  for (long x : v) c.emplace_back(x);
  return c;
}

TEST(Polynomials, Arithmetic) {
  const Poly p = make_poly(C({1, 1}), "x");
  // x + 1 plus -x leaves {1}, and x plus -x leaves the empty vector, so zero coefficients at the
  // top are dropped.
  EXPECT_EQ(poly_add(p, C({0, -1})).coeffs, C({1}));
  EXPECT_TRUE(poly_add(make_poly(C({0, 1}), "x"), C({0, -1})).coeffs.empty());
  EXPECT_TRUE(poly_mul(p, {}).coeffs.empty());
  EXPECT_EQ(poly_pow(p, 0).coeffs, C({1}));
  EXPECT_EQ(poly_pow(p, 3).coeffs, C({1, 3, 3, 1}));
  // Divides by the leading coefficient: 4 + 2x becomes 2 + x, and the constant 2/3 becomes 1.
  EXPECT_EQ(poly_monic(make_poly(C({4, 2}), "x")).coeffs, C({2, 1}));
  EXPECT_EQ(poly_monic(make_poly({mpq_class(2, 3)}, "x")).coeffs, C({1}));
  EXPECT_TRUE(poly_monic(make_poly({}, "x")).coeffs.empty());
  EXPECT_TRUE(poly_diff(make_poly(C({5}), "x")).coeffs.empty());
  // x + x**3 differentiates to 1 + 3x**2, which is {1, 0, 3}. At 1/2, 1 + x**2 evaluates to 5/4.
  EXPECT_EQ(poly_diff(make_poly(C({0, 1, 0, 1}), "x")).coeffs, C({1, 0, 3}));
  EXPECT_EQ(poly_eval(C({1, 0, 1}), mpq_class(1, 2)), mpq_class(5, 4));
  EXPECT_EQ(T(poly_to_expr(make_poly({}, "x"))), "0");
  EXPECT_EQ(T(poly_to_expr(make_poly(C({1, 0, 1}), "x"))), "x**2 + 1");
  EXPECT_EQ(poly_neg(p).coeffs, C({-1, -1}));
}

TEST(Polynomials, ExpressionCoefficients) {
  const Expr x = S("x"), y = S("y");
  auto texts = [](const Expr& e) {
    std::vector<std::string> out;
    auto c = expr_coefficients(e, "x");
    if (!c) return std::vector<std::string>{"nothing"};
    for (const Expr& k : *c) out.push_back(T(k));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(pw(add({x, R(1)}), R(2))), (V{"1", "2", "1"}));
  // Coefficients in x may be expressions: x*y reads as 0 + y*x, and y alone is the constant y.
  EXPECT_EQ(texts(mul({x, y})), (V{"0", "y"}));
  EXPECT_EQ(texts(y), (V{"y"}));
  EXPECT_EQ(texts(fn(FunctionId::Sin, x)), (V{"nothing"}));
  EXPECT_EQ(texts(pw(x, R(1, 2))), (V{"nothing"}));
  // x**600 is refused, while (x + 1)**512 expands to 513 coefficients.
  EXPECT_EQ(texts(pw(x, R(600))), (V{"nothing"}));
  EXPECT_EQ(texts(pw(add({x, R(1)}), R(512))).size(), 513u);
  // Products whose expansion passes the work bound are not read as polynomials.
  Expr wide = R(1);
  for (int i = 0; i < 6; ++i) wide = mul({wide, pw(add({x, R(i + 1)}), R(512))});
  EXPECT_EQ(texts(wide), (V{"nothing"}));

  auto poly = expr_to_poly(add({pw(x, R(2)), mul({R(2), x})}), "x");
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->coeffs, C({0, 2, 1}));
  // expr_to_poly needs rational coefficients. x*y has coefficient y and fails as NotRational,
  // while sin(x) is no polynomial and fails as NotPolynomial.
  EXPECT_EQ(expr_to_poly(mul({x, y}), "x").error(), PolyFailure::NotRational);
  EXPECT_EQ(expr_to_poly(fn(FunctionId::Sin, x), "x").error(), PolyFailure::NotPolynomial);
}

}  // namespace
}  // namespace sym::test
