/*
 * Exercises the Val expression wrapper. Int, float and text literals combine with operators the
 * way runtime values do: int plus int stays int, true division gives a float, and text
 * concatenates. A failure inside any operand carries through to result(). When both sides of an
 * operator or several dict entries fail, the leftmost error is the one reported.
 */
#include <gtest/gtest.h>

#include "model/core/value_expr.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyResult;

PyResult formula(py::PyValue Vmax, py::PyValue S, py::PyValue Km) {
  // With Vmax 2, S 1, Km 1, v = 2*1/(1+1) = 1 and the result is 1*2 - 1 = 1.0. With S 0 and Km 0
  // the division's ZeroDivision becomes the function's result.
  OV_LET(v, (Val(Vmax) * S) / (Val(Km) + S));
  return (v * 2 - 1.0).result();
}

TEST(ValueExpr, KindsOfLiteralsAndOperators) {
  EXPECT_EQ(repr((Val(7) + 1).result()), "8");
  EXPECT_EQ(repr((Val(7) / 2).result()), "3.5");
  EXPECT_EQ(repr((Val(7) + 1.0).result()), "8.0");
  EXPECT_EQ(repr((Val("AC") + "GT").result()), "'ACGT'");
  EXPECT_EQ(repr(power(Val(2.0), 10).result()), "1024.0");
  EXPECT_EQ(repr((Val(1) < 2.0).result()), "True");
  EXPECT_EQ(repr((Val(3) >= 3).result()), "True");
  EXPECT_EQ(repr(math("log", Val(1.0)).result()), "0.0");
  EXPECT_EQ(repr(format(Val(2.0 / 3.0), ".3f").result()), "'0.667'");
  EXPECT_EQ(repr(dict_of({{"a", Val(1)}, {"b", Val("x")}}).result()), "{'a': 1, 'b': 'x'}");
  EXPECT_EQ(repr(formula(F(2.0), F(1.0), F(1.0))), "1.0");
}

TEST(ValueExpr, LeftErrorWins) {
  const Val zero_div = Val(1) / 0;
  const Val bad_type = Val("a") - 1;
  // Both operands hold errors; the left one decides the kind, so swapping them at 569 reports Type
  // instead.
  auto r = (zero_div + bad_type).result();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::ZeroDivision);
  r = (bad_type * zero_div).result();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::Type);
  r = dict_of({{"ok", Val(1)}, {"bad", zero_div}}).result();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::ZeroDivision);
  auto f = formula(F(1.0), F(0.0), F(0.0));
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind, py::PyErrorKind::ZeroDivision);
}

}  // namespace
}  // namespace cmb
