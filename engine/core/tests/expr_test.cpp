/*
 * These tests exercise expression trees that read_expr_node builds from one-key JSON objects ("n",
 * "k", "q", "c", "s", "+", "*", "^", "f" with "a"). The trees are evaluated as complex numbers by
 * eval_expr_complex with symbols bound in a ValueEnv. eval_expr_real adds an error width to the
 * value, lambert_w computes both real branches, and magnitude_estimate, sign_estimate,
 * value_is_determined and expr_is_stable analyse a tree without a full evaluation. The helpers
 * parse JSON first, and failures surface as test expectations rather than as exceptions.
 */
#include "engine/core/expr.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The unit in which the ExprBounds expectations state error widths.
constexpr double kEps = 2.220446049250313e-16;

// A JSON parse failure is recorded as a test failure, and an empty Value is then read so that the
// node reader reports its own error.
ExprResult<ExprNode> read(std::string_view text) {
  auto v = json::parse_json_text(text);
  EXPECT_TRUE(v.has_value()) << text;
  return read_expr_node(v ? *v : json::Value());
}

// Returns a NaN pair on failure so that any later comparison fails as well.
Cplx eval(std::string_view text, const ValueEnv& env = {}) {
  auto node = read(text);
  EXPECT_TRUE(node.has_value()) << text << ": " << (node ? "" : node.error());
  auto v = eval_expr_complex(*node, env);
  EXPECT_TRUE(v.has_value()) << text << ": " << (v ? "" : v.error());
  return v ? *v : Cplx{std::nan(""), std::nan("")};
}

// Returns "(no error)" when evaluation succeeds, so an expected message never matches by accident.
std::string eval_error(std::string_view text, const ValueEnv& env = {}) {
  auto node = read(text);
  EXPECT_TRUE(node.has_value()) << text;
  auto v = eval_expr_complex(*node, env);
  return v ? "(no error)" : v.error();
}

TEST(ExprRead, NodeKindsAndPrecedenceOfKeys) {
  // When both are present, "n" wins over "k", and "s" wins over "q" below.
  auto n = read(R"({"k": 3, "n": 1})");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->kind, ExprNode::Kind::Num);
  EXPECT_EQ(n->a, 1.0);
  EXPECT_EQ(read(R"({"k": "pi"})")->a, 3.141592653589793);
  EXPECT_EQ(read(R"({"k": "e"})")->a, 2.718281828459045);
  // A non-number second element of "q" falls back to 1, just as a missing one does.
  auto q = read(R"({"q": [1, "x"]})");
  EXPECT_EQ(q->kind, ExprNode::Kind::Ratio);
  EXPECT_EQ(q->a, 1.0);
  EXPECT_EQ(q->b, 1.0);
  auto s = read(R"({"q": "x", "s": "y"})");
  EXPECT_EQ(s->kind, ExprNode::Kind::Sym);
  EXPECT_EQ(s->name, "y");
  // Of the three operands, the stored children hold 2 and 3 at their first two positions.
  auto p = read(R"({"^": [{"n": 1}, {"n": 2}, {"n": 3}]})");
  ASSERT_EQ(p->kind, ExprNode::Kind::Pow);
  EXPECT_EQ(p->children[0].a, 2.0);
  EXPECT_EQ(p->children[1].a, 3.0);
  auto c = read(R"({"c": [1.5, "i"]})");
  EXPECT_EQ(c->kind, ExprNode::Kind::Complex);
  EXPECT_EQ(c->b, 0.0);
  // Branch -1 selects LambertWLower, while branch 0 or no branch selects the principal LambertW.
  auto lower = read(R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})");
  EXPECT_EQ(lower->func, FuncId::LambertWLower);
  ASSERT_EQ(lower->children.size(), 2u);
  EXPECT_EQ(read(R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0}]})")->func, FuncId::LambertW);
  EXPECT_EQ(read(R"({"f": "LambertW", "a": [{"s": "x"}]})")->func, FuncId::LambertW);
  EXPECT_EQ(read(R"({"f": "Abs", "a": [{"s": "x"}]})")->func, FuncId::Abs);
  EXPECT_EQ(read(R"({"+": []})")->kind, ExprNode::Kind::Sum);
  // Short "q" and "c" arrays take the defaults of their missing elements.
  auto short_q = read(R"({"q": [5]})");
  EXPECT_EQ(short_q->a, 5.0);
  EXPECT_EQ(short_q->b, 1.0);
  EXPECT_EQ(read(R"({"c": []})")->a, 0.0);
}

// The cases include "f" without "a", which is an unknown node rather than a bad function. "sin"
// with an empty argument list is refused as a bad list at read time. Only the exact name
// "LambertW" is recognised, and a non-string function name is quoted as empty.
TEST(ExprRead, FailureMessages) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"5", "an expression node must be an object"},
      {"[]", "an expression node must be an object"},
      {R"({"n": "1"})", "bad number"},
      {R"({"n": 1e400})", "bad number"},
      {R"({"k": "tau"})", "unknown constant tau"},
      {R"({"k": 3})", "unknown expression node"},
      {R"({"c": 1})", "bad complex"},
      {R"({"s": 1})", "bad symbol"},
      {R"({"+": 1})", "bad list"},
      {R"({"*": {}})", "bad list"},
      {R"({"^": [{"n": 1}]})", "bad power"},
      {R"({"^": 2})", "bad list"},
      {R"({})", "unknown expression node"},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"a": []})", "unknown expression node"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": {"n": 1}})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"k": "e"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, 2]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 2}]})", "unsupported LambertW branch 2"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "lambertw", "a": [{"s": "x"}]})", "unsupported function lambertw"},
      {R"({"f": 7, "a": [{"s": "x"}]})", "unsupported function "},
      {R"({"f": "sin", "a": {"s": "x"}})", "bad list"},
      {R"({"+": [{"n": 1}, {"*": [{"s": 2}]}]})", "bad symbol"},
      {R"({"f": "sin", "a": []})", "bad list"},  // evaluation needs a first argument
  };
  for (const Case& c : cases) {
    auto n = read(c.json);
    ASSERT_FALSE(n.has_value()) << c.json;
    EXPECT_EQ(n.error(), c.message) << c.json;
  }
}

TEST(ExprEval, ArithmeticAndRoots) {
  ValueEnv env;
  bind_value(env, "x", -8.0);
  // The cube root of -8 gives the principal complex root 1 + 1.732…i, not -2.
  Cplx root = eval(R"({"^": [{"s": "x"}, {"q": [1, 3]}]})", env);
  EXPECT_NEAR(root.re, 1.0, 1e-15);
  EXPECT_NEAR(root.im, 1.7320508075688772, 1e-15);
  bind_value(env, "x", 8.0);  // replaces
  EXPECT_EQ(eval(R"({"^": [{"s": "x"}, {"q": [1, 3]}]})", env).re, 2.0);
  EXPECT_EQ(eval(R"({"^": [{"s": "x"}, {"q": [-1, 3]}]})", env).re, 0.5);
  bind_value(env, "x", 10.0);
  // 10^1000 overflows a double, yet log of it comes out as exactly 1000 ln 10.
  Cplx big = eval(R"({"f": "log", "a": [{"^": [{"s": "x"}, {"n": 1000}]}]})", env);
  EXPECT_EQ(big.re, 1000.0 * std::log(10.0));
  EXPECT_EQ(big.im, 0.0);
  EXPECT_EQ(eval(R"({"+": []})").re, 0.0);
  Cplx one = eval(R"({"*": []})");
  EXPECT_EQ(one.re, 1.0);
  EXPECT_EQ(one.im, 0.0);
  // (1+2i)(3−i) = 3 − i + 6i + 2 = 5 + 5i.
  Cplx prod = eval(R"({"*": [{"c": [1, 2]}, {"c": [3, -1]}]})");
  EXPECT_EQ(prod.re, 5.0);
  EXPECT_EQ(prod.im, 5.0);
  EXPECT_EQ(eval(R"({"+": [{"n": 1.5}, {"q": [1, 4]}]})").re, 1.75);
  // 0 raised to a negative real is +inf, 0^(1+i) is 0, and 0^(−1+i) is NaN.
  EXPECT_EQ(eval(R"({"^": [{"n": 0}, {"n": -0.5}]})").re, INFINITY);
  EXPECT_EQ(eval(R"({"^": [{"n": 0}, {"c": [1, 1]}]})").re, 0.0);
  EXPECT_TRUE(std::isnan(eval(R"({"^": [{"n": 0}, {"c": [-1, 1]}]})").re));
  Cplx sqrt_neg = eval(R"({"^": [{"n": -4}, {"n": 0.5}]})");
  EXPECT_NEAR(sqrt_neg.re, 0.0, 1e-15);
  EXPECT_NEAR(sqrt_neg.im, 2.0, 1e-15);
}

TEST(ExprEval, Functions) {
  const double s = std::sinh(1.0);
  Cplx sh = eval(R"({"f": "sinh", "a": [{"c": [1, 2]}]})");
  EXPECT_EQ(sh.re, s);  // the imaginary part of the argument is not used
  EXPECT_EQ(sh.im, 0.0);
  EXPECT_EQ(eval(R"({"f": "Abs", "a": [{"c": [3, -4]}]})").re, 5.0);
  EXPECT_EQ(eval(R"({"f": "expm1", "a": [{"n": 1e-10}]})").re, std::expm1(1e-10));
  EXPECT_EQ(eval(R"({"f": "log1p", "a": [{"n": 1e-10}]})").re, std::log1p(1e-10));
  // log1p(−2) = log(−1), which gives 0 + πi.
  Cplx log_neg = eval(R"({"f": "log1p", "a": [{"n": -2}]})");
  EXPECT_EQ(log_neg.re, 0.0);
  EXPECT_EQ(log_neg.im, 3.141592653589793);
  Cplx t = eval(R"({"f": "tan", "a": [{"n": 0.5}]})");
  EXPECT_NEAR(t.re, std::tan(0.5), 1e-16);
  EXPECT_EQ(eval(R"({"f": "asin", "a": [{"n": 0.5}]})").re, std::asin(0.5));
  Cplx as = eval(R"({"f": "asin", "a": [{"n": 2}]})");
  EXPECT_NEAR(as.re, 1.5707963267948966, 1e-15);
  // Only the size of the imaginary part is checked, so its sign is not fixed by this test.
  EXPECT_NEAR(std::fabs(as.im), 1.3169578969248166, 1e-15);
  Cplx ac = eval(R"({"f": "acos", "a": [{"n": 2}]})");
  EXPECT_NEAR(ac.re, 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(ac.im), 1.3169578969248166, 1e-15);
  Cplx ez = eval(R"({"f": "exp", "a": [{"c": [0, 3.141592653589793]}]})");
  EXPECT_NEAR(ez.re, -1.0, 1e-15);
  EXPECT_EQ(eval(R"({"f": "LambertW", "a": [{"n": 1}]})").re, 0.5671432904097838);
}

TEST(ExprEval, ErrorMessages) {
  EXPECT_EQ(eval_error(R"({"s": "x"})"), "no value for x");
  EXPECT_EQ(eval_error(R"({"+": [{"n": 1}, {"s": "y"}]})"), "no value for y");
  EXPECT_EQ(eval_error(R"({"f": "atan", "a": [{"c": [1, 1]}]})"), "complex atan");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"c": [1, 1]}]})"), "LambertW of a complex number");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"n": -0.5}]})"), "LambertW below -1/e has no real value");
}

TEST(LambertW, BranchesAndLimits) {
  // At this input both branches return exactly −1.
  EXPECT_EQ(*lambert_w(-0.36787944117144233, false), -1.0);
  EXPECT_EQ(*lambert_w(-0.36787944117144233, true), -1.0);
  EXPECT_EQ(lambert_w(-0.5, false).error(), "LambertW below -1/e has no real value");
  EXPECT_EQ(lambert_w(1.0, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(lambert_w(0.0, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(lambert_w(std::nan(""), false).error(), "LambertW of NaN");
  EXPECT_EQ(*lambert_w(0.0, false), 0.0);
  EXPECT_EQ(*lambert_w(INFINITY, false), INFINITY);
  EXPECT_EQ(*lambert_w(1.0, false), 0.5671432904097838);
  // Each result is checked by inverting it: w·e^w must reproduce x to a relative 1e-14 on the
  // principal branch, and to 1e-13 on the lower branch, whose results also lie below −1.
  for (double x : {-0.3, -0.1, -1e-5, 1e-8, 0.5, 2.5, 10.0, 1e6, 1e300}) {
    double w = *lambert_w(x, false);
    EXPECT_NEAR(w * std::exp(w), x, std::fabs(x) * 1e-14) << x;
  }
  for (double x : {-0.36, -0.3, -0.1, -1e-5, -1e-200}) {
    double w = *lambert_w(x, true);
    EXPECT_LT(w, -1.0) << x;
    EXPECT_NEAR(w * std::exp(w), x, std::fabs(x) * 1e-13) << x;
  }
}

TEST(ExprBounds, LeavesSumsProductsAndPowers) {
  // With x = −3, a leaf's width is its modulus times kEps: 2 → 2 kEps, x → 3 kEps, 3+4i → 5 kEps.
  ValueEnv env{{"x", -3.0}};
  auto bound = [&](std::string_view text) {
    auto r = eval_expr_real(*read(text), env);
    EXPECT_TRUE(r.has_value()) << text;
    return *r;
  };
  EXPECT_EQ(bound(R"({"n": 2})").w, 2 * kEps);
  EXPECT_EQ(bound(R"({"s": "x"})").w, 3 * kEps);
  EXPECT_EQ(bound(R"({"c": [3, 4]})").w, 5 * kEps);
  BoundedValue cancel = bound(R"({"+": [{"n": 1}, {"n": -1}]})");
  EXPECT_EQ(cancel.v.re, 0.0);
  EXPECT_EQ(cancel.w, 4 * kEps);  // bounds 2 eps plus moduli 2 eps
  // A zero factor contributes its bound times the other factors' size.
  BoundedValue zero_prod = bound(R"({"*": [{"+": [{"n": 1}, {"n": -1}]}, {"n": 3}]})");
  EXPECT_EQ(zero_prod.v.re, 0.0);
  EXPECT_EQ(zero_prod.w, 4 * kEps * 3.0);
  BoundedValue prod = bound(R"({"*": [{"n": 2}, {"n": 3}]})");
  // Relative widths 1 kEps each for 2 and 3, plus 1 kEps for the product itself, scaled by the
  // product 6.
  EXPECT_EQ(prod.w, (kEps + kEps + kEps) * 6.0);
  EXPECT_EQ(bound(R"({"*": []})").w, kEps);
  // A negative power of a base that may be zero is unbounded.
  EXPECT_EQ(bound(R"({"^": [{"+": [{"n": 1}, {"n": -1}]}, {"n": -1}]})").w, INFINITY);
  auto err = eval_expr_real(*read(R"({"*": [{"s": "nope"}]})"), env);
  EXPECT_EQ(err.error(), "no value for nope");
}

TEST(ExprAnalysis, MagnitudeSignAndStability) {
  ValueEnv env;
  auto node = [](std::string_view text) { return *read(text); };
  ExprNode big_exp = node(R"({"f": "exp", "a": [{"n": 1000}]})");
  // magnitude_estimate gives a decimal exponent: 100 × 1000 gives 5 and 10^400 gives 400.
  // exp(1000) is therefore 1000 over ln 10, and it is estimated even though it would overflow.
  EXPECT_EQ(*magnitude_estimate(big_exp, env), 1000.0 / 2.302585092994046);
  EXPECT_FALSE(leaf_magnitude(big_exp, env).has_value());
  ExprNode dominated = node(R"({"+": [{"f": "exp", "a": [{"n": 1000}]}, {"n": -1}]})");
  EXPECT_EQ(*magnitude_estimate(dominated, env), 1000.0 / 2.302585092994046);
  EXPECT_EQ(*sign_estimate(dominated, env), 1.0);
  // Two equal-sized terms of opposite sign give no magnitude estimate.
  ExprNode tie = node(R"({"+": [{"f": "exp", "a": [{"n": 1000}]}, {"*": [{"n": -1}, {"f": "exp", "a": [{"n": 1000}]}]}]})");
  EXPECT_FALSE(magnitude_estimate(tie, env).has_value());
  EXPECT_EQ(*magnitude_estimate(node(R"({"*": [{"n": 100}, {"n": 1000}]})"), env), 5.0);
  EXPECT_EQ(*magnitude_estimate(node(R"({"^": [{"n": 10}, {"n": 400}]})"), env), 400.0);
  EXPECT_EQ(*sign_estimate(node(R"({"^": [{"n": -2}, {"n": 3}]})"), env), -1.0);
  EXPECT_EQ(*sign_estimate(node(R"({"^": [{"n": -2}, {"n": 2}]})"), env), 1.0);
  // A negative base to a non-integer power has no real sign, and zero has no sign either.
  EXPECT_FALSE(sign_estimate(node(R"({"^": [{"n": -2}, {"n": 0.5}]})"), env).has_value());
  EXPECT_EQ(*sign_estimate(node(R"({"*": [{"n": -2}, {"n": -0.5}, {"n": -1}]})"), env), -1.0);
  EXPECT_FALSE(sign_estimate(node(R"({"n": 0})"), env).has_value());
  EXPECT_TRUE(contains_log1p(node(R"({"^": [{"n": 2}, {"+": [{"f": "log1p", "a": [{"n": 1}]}]}]})")));
  EXPECT_FALSE(contains_log1p(node(R"({"f": "log", "a": [{"n": 1}]})")));

  // A constant is determined even when it is zero, but 1 − 1 is neither determined nor stable, and
  // an unbound symbol is not determined.
  EXPECT_TRUE(value_is_determined(node(R"({"n": 3})"), env));
  EXPECT_TRUE(value_is_determined(node(R"({"n": 0})"), env));
  ExprNode cancel = node(R"({"+": [{"n": 1}, {"n": -1}]})");
  EXPECT_FALSE(value_is_determined(cancel, env));
  EXPECT_FALSE(expr_is_stable(cancel, env));
  EXPECT_TRUE(expr_is_stable(big_exp, env));
  EXPECT_TRUE(expr_is_stable(dominated, env));
  EXPECT_TRUE(expr_is_stable(node(R"({"^": [{"n": 10}, {"n": 400}]})"), env));
  EXPECT_FALSE(value_is_determined(node(R"({"s": "unbound"})"), env));
}

}  // namespace
}  // namespace engine
