// Symbolic values in the runtime: operators through the hook, conversions, the sympy functions
// and the methods of Sym and Poly values.
#include <gtest/gtest.h>

#include "engine/base/json.hpp"
#include "engine/runtime/boundary.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/symbolic/canonical.hpp"
#include "engine/runtime/tests/test_values.hpp"
#include "engine/symbolic/sym_runtime.hpp"

namespace sym {
namespace {

using namespace py::testing;
using py::PyValue;

// Reads text into a Sym value through sympy.S; the result is dereferenced unchecked, so the text
// must read.
PyValue X(const char* text) { return *sympy_function("S", std::vector<PyValue>{S(text)}); }
// A Poly of the text in the generator named g, x by default.
PyValue P(const char* text, const char* g = "x") {
  return *sympy_function("Poly", std::vector<PyValue>{X(text), S(g)});
}
// Both helpers render the result with show, as "Kind value" or, on failure, "!Kind: message".
std::string fn(std::string_view name, std::vector<PyValue> args) { return show(sympy_function(name, args)); }
std::string method(const PyValue& self, std::string_view name, std::vector<PyValue> args = {}) {
  return show(py::call_method(self, name, args));
}

// An operand of another type is converted exactly first: a float 0.5 becomes 1/2 and a bool counts
// as 1. Division by an integer or float zero gives zoo rather than an error, whichever side is
// symbolic. A str, a complex or an infinite float is refused with a type error.
TEST(SymOperators, ExpressionPath) {
  // With no symbolic operand the hook reports the operation as not its own, so plain integer
  // arithmetic handles it.
  EXPECT_FALSE(symbolic_binary_op(I(1), I(2), "+").mine());
  EXPECT_EQ(show(py::op_add(I(1), I(2))), "int 3");
  EXPECT_EQ(show(py::op_add(X("x"), I(1))), "Expr x + 1");
  EXPECT_EQ(show(py::op_add(X("x"), F(0.5))), "Expr x + 1/2");
  EXPECT_EQ(show(py::op_add(X("x"), B(true))), "Expr x + 1");
  EXPECT_EQ(show(py::op_truediv(X("x"), I(0))), "Expr zoo");
  EXPECT_EQ(show(py::op_truediv(X("x"), F(0.0))), "Expr zoo");
  EXPECT_EQ(show(py::op_truediv(I(0), X("0"))), "Expr zoo");
  EXPECT_EQ(show(py::op_truediv(X("0"), I(0))), "Expr zoo");
  EXPECT_EQ(show(py::op_add(X("x"), S("a"))), "!Type: unsupported operand for +");
  EXPECT_EQ(show(py::op_mul(X("x"), C(1, 1))), "!Type: unsupported operand for *");
  EXPECT_EQ(show(py::op_add(X("x"), F(kInf))), "!Type: unsupported operand for +");
  EXPECT_EQ(show(py::op_pow(X("x"), I(2))), "Expr x**2");
  EXPECT_EQ(show(py::op_pow(I(2), X("x"))), "Expr 2**x");
  // A float exponent is converted exactly too, so 0.5 gives sqrt.
  EXPECT_EQ(show(py::op_pow(X("x"), F(0.5))), "Expr sqrt(x)");
  EXPECT_EQ(show(py::op_truediv(X("x"), I(2))), "Expr x/2");
  EXPECT_EQ(show(py::op_neg(X("x - 1"))), "Expr -x + 1");
  EXPECT_EQ(show(py::op_sub(Q(1, 3), X("x"))), "Expr -x + 1/3");
}

// A Poly meeting a value in its own generator stays a Poly. Another symbol, a negative or
// fractional exponent, or a division turns the result into an expression. Wrong operand types get
// the conversion message here, unlike the expression path.
TEST(SymOperators, PolynomialPath) {
  EXPECT_EQ(show(py::op_mul(P("x"), X("x"))), "Poly Poly(x**2, x, domain='QQ')");
  EXPECT_EQ(show(py::op_mul(P("x + 1"), X("y"))), "Expr y*(x + 1)");
  EXPECT_EQ(show(py::op_pow(P("x + 1"), I(2))), "Poly Poly(x**2 + 2*x + 1, x, domain='QQ')");
  EXPECT_EQ(show(py::op_pow(P("x + 1"), I(0))), "Poly Poly(1, x, domain='QQ')");
  // The power 513 leaves the Poly type and comes back as an expression.
  EXPECT_EQ(show(py::op_pow(P("x"), I(513))), "Expr x**513");
  EXPECT_EQ(show(py::op_pow(P("x"), I(-1))), "Expr 1/x");
  EXPECT_EQ(show(py::op_pow(P("x"), Q(1, 2))), "Expr sqrt(x)");
  EXPECT_EQ(show(py::op_pow(I(2), P("x"))), "Expr 2**x");
  EXPECT_EQ(show(py::op_truediv(P("x"), I(2))), "Expr x/2");
  EXPECT_EQ(show(py::op_add(P("x + 1"), P("-x"))), "Poly Poly(1, x, domain='QQ')");
  EXPECT_EQ(show(py::op_add(P("x"), S("a"))), "!Type: cannot use str as an expression");
  EXPECT_EQ(show(py::op_add(P("x"), N())), "!Type: cannot use NoneType as an expression");
  EXPECT_EQ(show(py::op_neg(P("x + 1"))), "Poly Poly(-x - 1, x, domain='QQ')");
  // Different generators meet as expressions, not coefficient by coefficient.
  EXPECT_EQ(show(py::op_add(P("x"), P("y", "y"))), "Expr x + y");
  EXPECT_EQ(show(py::op_mul(P("x + 1"), P("y", "y"))), "Expr y*(x + 1)");
  // Symbolic coefficients are part of the value, not a zero polynomial.
  const PyValue xy = P("x*y");
  EXPECT_EQ(show(py::op_add(xy, I(1))), "Expr x*y + 1");
  EXPECT_EQ(show(py::op_mul(xy, I(2))), "Expr 2*x*y");
  EXPECT_EQ(show(py::op_pow(xy, I(2))), "Expr x**2*y**2");
  // The Poly keeps x as its generator while y stays inside the coefficient.
  EXPECT_EQ(show(xy), "Poly Poly(x*y, x, domain='QQ')");
  EXPECT_TRUE(py::truthy(xy));
  EXPECT_EQ(show(py::op_neg(xy)), "Poly Poly(-x*y, x, domain='QQ')");
  // A power whose result would pass the polynomial size bound stays an expression.
  EXPECT_EQ(show(py::op_pow(P("x**60 + 1"), I(200))), "Expr (x**60 + 1)**200");
}

// Exponents such as 2**64 leave the power unevaluated, for numeric, symbolic and Poly bases alike.
TEST(SymOperators, HugePowersStayUnevaluated) {
  EXPECT_EQ(show(py::op_pow(X("2"), pow2(64))), "Expr 2**18446744073709551616");
  EXPECT_EQ(show(py::op_pow(X("3"), pow2(62))), "Expr 3**4611686018427387904");
  // op_neg returns a result, unwrapped with value() to give the exponent -2**40.
  EXPECT_EQ(show(py::op_pow(X("1/2"), py::op_neg(pow2(40)).value())), "Expr (1/2)**(-1099511627776)");
  EXPECT_EQ(show(py::op_pow(X("x"), pow2(64))), "Expr x**18446744073709551616");
  EXPECT_EQ(show(py::op_pow(P("x + 1"), pow2(64))), "Expr (x + 1)**18446744073709551616");
  // Exact powers within the size bound are still computed.
  auto big = py::op_pow(X("2"), I(1000000));
  // Asserted first so expr_of is reached only with a Sym value.
  ASSERT_TRUE(big && big->is(py::Tag::Sym));
  EXPECT_TRUE(expr_of(*big).is_integer());
}

// A float converts to its exact binary value: 0.1 is 3602879701896397 / 2**55, unlike the formula
// reader, which turns the text 0.1 into 1/10. Equality needs matching kinds and generators, and
// ordering needs a numeric value. int() truncates toward zero, so -7/2 gives -3. JSON carries
// numeric constants as numbers and other values as text.
TEST(SymConversions, ValuesAndComparisons) {
  EXPECT_EQ(expr_to_text(*value_to_expr(F(0.1))), "3602879701896397/36028797018963968");
  EXPECT_EQ(expr_to_text(*value_to_expr(P("x**2 + 1"))), "x**2 + 1");
  EXPECT_EQ(value_to_expr(C(1, 0)).error().message, "cannot use complex as an expression");
  EXPECT_FALSE(exact_ratio(F(kInf)));
  EXPECT_FALSE(exact_ratio(S("x")));
  EXPECT_TRUE(py::value_eq(X("1/2"), F(0.5)));
  EXPECT_FALSE(py::value_eq(X("x"), S("x")));
  EXPECT_TRUE(py::value_eq(P("x + 1"), P("1 + x")));
  EXPECT_FALSE(py::value_eq(P("x"), P("y", "y")));
  // A Poly and an Expr of the same text are not equal.
  EXPECT_FALSE(py::value_eq(P("x"), X("x")));
  // Ordering goes through float, so a free symbol is refused while pi compares by its numeric
  // value.
  EXPECT_EQ(show(py::value_compare(X("x"), I(1))), "!Type: Cannot convert expression to float");
  EXPECT_EQ(show(py::value_compare(X("pi"), I(3))), "Greater");
  EXPECT_FALSE(py::truthy(X("0")));
  EXPECT_TRUE(py::truthy(X("x")));
  EXPECT_FALSE(py::truthy(P("0")));
  EXPECT_EQ(show(py::builtin_int(X("-7/2"))), "int -3");
  EXPECT_EQ(show(py::builtin_int(X("pi"))), "int 3");
  EXPECT_EQ(show(py::builtin_float(X("x"))), "!Type: Cannot convert expression to float");
  EXPECT_EQ(json::to_json(py::value_to_json(X("pi"))), "3.141592653589793");
  EXPECT_EQ(json::to_json(py::value_to_json(X("x + 1"))), "\"x + 1\"");
  EXPECT_EQ(json::to_json(py::value_to_json(P("x**2 + 1"))), "\"x**2 + 1\"");
}

// N yields nan for free symbols and complex nan for values that are not real. sign refuses x,
// whose sign is not known. prod of an empty list is 1, and an Expr times a Poly of the same
// generator gives a Poly. Poly needs a symbol as its generator and a polynomial body.
TEST(SympyFunctions, ValuesAndErrors) {
  struct Row {
    const char* name;
    std::vector<PyValue> args;
    const char* out;
  };
  const Row rows[] = {
      {"N", {I(2)}, "float 2.0"},
      {"N", {X("pi")}, "float 3.141592653589793"},
      {"N", {X("x")}, "float nan"},
      {"N", {X("sqrt(-2)")}, "complex (nan+nanj)"},
      {"N", {sym_value(Expr::zoo())}, "float nan"},
      {"N", {X("asin(2)")}, "complex (nan+nanj)"},
      {"S", {S("x + 1")}, "Expr x + 1"},
      {"S", {I(2)}, "Expr 2"},
      {"S", {S("x +")}, "!Value: cannot read the expression 'x +'"},
      {"S", {L({})}, "!Type: cannot use list as an expression"},
      {"sqrt", {I(4)}, "Expr 2"},
      {"sqrt", {I(8)}, "Expr 2*sqrt(2)"},
      {"sin", {X("pi")}, "Expr 0"},
      {"Abs", {I(-3)}, "Expr 3"},
      {"exp", {X("log(x)")}, "Expr x"},
      {"sign", {I(-3)}, "Expr -1"},
      {"sign", {F(0.0)}, "Expr 0"},
      {"sign", {X("pi - 4")}, "Expr -1"},
      {"sign", {X("x")}, "!Unsupported: sign"},
      {"sign", {S("a")}, "!Type: sign() of this value"},
      {"prod", {L({})}, "Expr 1"},
      {"prod", {L({I(2), I(3)})}, "Expr 6"},
      {"prod", {L({X("x"), P("x")})}, "Poly Poly(x**2, x, domain='QQ')"},
      {"prod", {I(5)}, "!Type: object is not iterable"},
      {"prod", {}, "!Type: sympy.prod() missing an argument"},
      {"diff", {}, "!Type: sympy.diff() missing an argument"},
      {"Poly", {}, "!Type: sympy.Poly() missing an argument"},
      {"integrate", {X("x")}, "!Unsupported: sympy.integrate"},
      {"Poly", {X("x**2 + 2*x"), S("x")}, "Poly Poly(x**2 + 2*x, x, domain='QQ')"},
      {"Poly", {X("sin(x)"), S("x")}, "!Other: PolynomialError"},
      {"Poly", {X("x**2")}, "!Unsupported: Poly without a generator"},
      {"Poly", {X("x"), I(3)}, "!Type: a variable is expected"},
      {"Poly", {P("x**2"), X("y")}, "Poly Poly(y**2, y, domain='QQ')"},
  };
  // On failure the row is named by its function.
  for (const Row& r : rows) EXPECT_EQ(fn(r.name, r.args), r.out) << r.name;
}

// The third argument is a count: a float is truncated, so 2.7 acts as 2, and zero or a negative
// count returns the expression unchanged. Repeating stops once the result is 0, so even an
// infinite count works on x**3. A count past 64 that never reaches 0 is refused with Overflow.
TEST(SympyFunctions, Derivatives) {
  const PyValue x = X("x"), y = X("y");
  struct Row {
    std::vector<PyValue> args;
    const char* out;
  };
  const Row rows[] = {
      {{X("x**3"), x}, "Expr 3*x**2"},
      {{X("x**3"), x, I(2)}, "Expr 6*x"},
      {{X("x**3"), x, I(0)}, "Expr x**3"},
      {{X("x**3"), x, F(2.7)}, "Expr 6*x"},
      {{X("x**3"), x, I(-1)}, "Expr x**3"},
      {{X("x*y"), x, y}, "Expr 1"},
      {{X("2**x"), x}, "Expr 2**x*log(2)"},
      {{X("x**x"), x}, "Expr (log(x) + 1)*x**x"},
      {{X("log(x)"), x}, "Expr 1/x"},
      {{X("sin(x**2)"), x}, "Expr 2*x*cos(x**2)"},
      {{X("sin(2x)"), x}, "Expr 2*cos(2*x)"},
      {{sympy_function("Abs", std::vector<PyValue>{x}).value(), x}, "Expr x/Abs(x)"},
      {{x, y}, "Expr 0"},
      {{sym_value(Expr::zoo()), x}, "Expr nan"},
      {{X("x")}, "!Type: diff() needs a variable"},
      {{X("x"), I(2)}, "!Type: a variable is expected"},
      {{X("x"), S("x"), B(true)}, "!Type: a variable is expected"},
      {{X("tan(x)"), x}, "Expr tan(x)**2 + 1"},
      {{X("atan(x)"), x}, "Expr 1/(x**2 + 1)"},
      {{X("asin(x)"), x}, "Expr 1/sqrt(-x**2 + 1)"},
      // A huge count stops once the expression is 0; without reaching 0 it is refused.
      {{X("x**3"), x, F(1e300)}, "Expr 0"},
      {{X("x**3"), x, F(kInf)}, "Expr 0"},
      {{X("sin(x)"), x, I(64)}, "Expr sin(x)"},
      {{X("sin(x)"), x, I(65)}, "!Overflow"},
      {{X("x**x"), x, I(1000000)}, "!Overflow"},
  };
  // On failure the row is named by its first argument.
  for (const Row& r : rows) EXPECT_EQ(fn("diff", r.args), r.out) << show(r.args[0]);
}

// expand multiplies out powers up to 64 and leaves a power of 65, or one past the work bound, as
// it is. It goes into function arguments but not into the base of sqrt. subs takes a pair or a
// dict, and the dict is applied at once, so swapping x and y in x + 2y gives y + 2*x. evalf
// returns a double whatever precision is asked.
TEST(SymMethods, ExpressionMethods) {
  const PyValue x = X("x"), y = X("y");
  EXPECT_EQ(method(X("(x+1)^2"), "expand"), "Expr x**2 + 2*x + 1");
  EXPECT_EQ(method(X("(x+1)^64"), "expand").substr(0, 20), "Expr x**64 + 64*x**6");
  // Built with make_power because the formula reader refuses exponents over 64.
  EXPECT_EQ(method(sym_value(make_power(*value_to_expr(X("x+1")), Expr::integer(65))), "expand"), "Expr (x + 1)**65");
  EXPECT_EQ(method(X("sqrt(x+1)"), "expand"), "Expr sqrt(x + 1)");
  // x(y+1) reads as a product, so expand distributes it.
  EXPECT_EQ(method(X("x(y+1)"), "expand"), "Expr x*y + x");
  EXPECT_EQ(method(X("sin((x+1)^2)"), "expand"), "Expr sin(x**2 + 2*x + 1)");
  // A product of many sums is not multiplied out past the work bound.
  EXPECT_EQ(method(X("(x+y+z+t+1)^64"), "expand").substr(0, 6), "Expr (");
  // A str argument is not a symbol, so has reports False.
  EXPECT_EQ(method(X("x + y"), "has", {S("x")}), "Bool False");
  EXPECT_EQ(method(X("x + y"), "has", {}), "Bool False");
  EXPECT_EQ(method(X("x + sin(y)"), "has", {y}), "Bool True");
  EXPECT_EQ(method(x, "subs", {}), "!Type: .subs() missing an argument");
  EXPECT_EQ(method(x, "subs", {I(5)}), "!Type: subs() arguments");
  EXPECT_EQ(method(x, "subs", {x, I(2)}), "Expr 2");
  EXPECT_EQ(method(X("x + 2y"), "subs", {D({{x, y}, {y, x}})}), "Expr y + 2*x");
  EXPECT_EQ(method(X("x + y"), "subs", {x}), "!Type: subs() arguments");
  EXPECT_EQ(method(x, "subs", {I(1), I(2)}), "!Type: a variable is expected");
  EXPECT_EQ(method(x, "subs", {S("x"), S("a")}), "!Type: cannot use str as an expression");
  EXPECT_EQ(method(X("pi"), "evalf", {I(50)}), "float 3.141592653589793");
  EXPECT_EQ(method(X("x**3"), "diff", {x, I(2)}), "Expr 6*x");
  EXPECT_EQ(method(x, "as_expr"), "Expr x");
  EXPECT_EQ(method(x, "simplify"), "!Unsupported: expression method .simplify");
}

// The products of a power's expansion are counted before any is made: a power of independent
// terms whose last step passes the bound stays a power at once, and below it the count is the
// step's real product count.
TEST(SymMethods, ExpansionOfAPowerIsBoundedBeforeItStarts) {
  // (x + y + z + 1)**30 has C(33, 3) terms; its last step multiplies C(32, 3) of them by 4.
  EXPECT_EQ(power_expansion_products(4, 30, kMaxExpandProducts), 4960u * 4u);
  // The full expansion has C(33, 3) = 5456 terms.
  EXPECT_EQ(expand_expr(*value_to_expr(X("(x+y+z+1)^30"))).parts().size(), 5456u);
  // At 31 the last step is C(33, 3) * 4 = 21824 products, past the bound, so expand returns the
  // power untouched.
  EXPECT_GT(power_expansion_products(4, 31, kMaxExpandProducts), kMaxExpandProducts);
  EXPECT_EQ(method(X("(x+y+z+1)^31"), "expand"), "Expr (x + y + z + 1)**31");
  EXPECT_EQ(method(X("(x+y+z+1)^64"), "expand"), "Expr (x + y + z + 1)**64");
  // Counted, not observed: a sum whose products would meet is refused by the same count, though
  // multiplied out step by step it would stay at 94 terms.
  EXPECT_EQ(method(X("(x^3+x^2+x+1)^31"), "expand"), "Expr (x**3 + x**2 + x + 1)**31");
  // The power 30 still expands, to 91 terms: degrees 0 through 90.
  EXPECT_EQ(expand_expr(*value_to_expr(X("(x^3+x^2+x+1)^30"))).parts().size(), 91u);
  EXPECT_GT(power_expansion_products(20001, 1, kMaxExpandProducts), kMaxExpandProducts);
  // A single factor costs as many products as it has terms: 20000 come back as counted, and 20001
  // pass the bound.
  EXPECT_EQ(power_expansion_products(20000, 1, kMaxExpandProducts), 20000u);
  // (a + b)**64: the power 63 has 64 terms, and 64 times 2 terms gives 128.
  EXPECT_EQ(power_expansion_products(2, 64, kMaxExpandProducts), 128u);
  // The count must still come out above the bound for 2**40 terms raised to 64.
  EXPECT_GT(power_expansion_products(std::uint64_t{1} << 40, 64, kMaxExpandProducts), kMaxExpandProducts);
  // With independent terms the count is exact: the (n-1)-th power's terms times the sum's.
  for (std::uint64_t size = 2; size <= 6; ++size) {
    // The sum 1 + 1*v1 + 2*v2 + ... takes a new symbol per term, so no two products meet and the
    // count is exact.
    std::vector<Expr> parts{Expr::integer(1)};
    for (std::uint64_t k = 1; k < size; ++k) {
      parts.push_back(make_product({Expr::integer(static_cast<long>(k)), Expr::symbol("v" + std::to_string(k))}));
    }
    const Expr sum = make_sum(parts);
    ASSERT_EQ(sum.parts().size(), size);
    for (std::uint64_t n = 1; n <= 6; ++n) {
      // The power n - 1 expanded. For n = 1 it is 1, which is not a sum and counts as one term.
      const Expr before = expand_expr(make_power(sum, Expr::integer(static_cast<long>(n - 1))));
      // A result that is not an Add counts as one term.
      const std::size_t count = before.is(Kind::Add) ? before.parts().size() : 1;
      EXPECT_EQ(power_expansion_products(size, n, kMaxExpandProducts), count * size) << size << " terms to " << n;
    }
  }
}

// A power of a sum of plain monomials is written out at once by the multinomial rule; it is the
// same expression as multiplying the sum out one factor at a time, also where products meet.
TEST(SymMethods, PowerOfASumWrittenOutAtOnceIsTheStepwiseProduct) {
  // These sums include products that coincide, as in x + 1/x, plus functions, constants and
  // negative powers, so like terms must combine the same way on both paths.
  const char* sums[] = {"x+y+z+1", "2x - 3y/4 + 5", "x^2 + x + 1", "x + 1/x", "x^3 - x",
                        "sin(x) + cos(x)^2 + pi", "x*y + y*z + e - 1/2", "-x - y", "x^2*y^-1 + y/x + 7"};
  for (const char* text : sums) {
    const Expr sum = *value_to_expr(X(text));
    ASSERT_TRUE(sum.is(Kind::Add)) << text;
    Expr stepwise = Expr::integer(1);
    for (long n = 1; n <= 7; ++n) {
      // raw_mul keeps the two factors as a plain product for expand_expr to multiply out, one
      // factor per step.
      stepwise = expand_expr(Expr::raw_mul({stepwise, sum}));
      // The same power built at once and expanded by the multinomial rule.
      const Expr at_once = expand_expr(make_power(sum, Expr::integer(n)));
      EXPECT_TRUE(expr_eq(at_once, stepwise)) << "(" << text << ")**" << n << "\n  " << expr_to_text(at_once)
                                              << "\n  " << expr_to_text(stepwise);
    }
  }
}

// Expression coefficients share their parts, so a power of a sum in another variable grows them
// as a tree that doubles with each factor: past the size bound Poly fails with Overflow (printing
// (x + y + z + t)**30's would never end), and the operators meet such a power as an expression.
TEST(SymMethods, PolynomialWithExpressionCoefficientsIsBounded) {
  // (x+y+z+t)**30 as a Poly in x would need expression coefficients past the size bound, so it
  // fails with Overflow instead of giving a value.
  const py::PyResult refused = sympy_function("Poly", std::vector<PyValue>{X("(x+y+z+t)^30"), S("x")});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, py::PyErrorKind::Overflow);
  const py::PyResult cubed = sympy_function("Poly", std::vector<PyValue>{X("(x+y)^3"), S("x")});
  ASSERT_TRUE(cubed);
  // Subtracting a float from a Poly with expression coefficients gives an expression.
  EXPECT_EQ(show(py::op_sub(*cubed, F(1.0))), "Expr 3*x*y**2 + 3*y*x**2 + x**3 + y**3 - 1");
  // The operators take the oversized power as an unexpanded expression instead of failing.
  EXPECT_EQ(show(py::op_sub(P("x"), X("(x+y+z+t)^30"))), "Expr x - (t + x + y + z)**30");
  // Rational coefficients keep (x+1)**30 a Poly; only the start of its long text is checked.
  EXPECT_EQ(show(py::op_sub(P("(x+1)^30"), F(1.0))).substr(0, 26), "Poly Poly(x**30 + 30*x**29");
}

// The zero polynomial's degree is the float -inf. eval at an int or a fraction gives an exact
// Expr, at a float or pi a float, and at a free symbol a type error. roots is refused.
TEST(SymMethods, PolynomialMethods) {
  EXPECT_EQ(method(P("x**2 + 1"), "degree"), "int 2");
  EXPECT_EQ(method(P("0"), "degree"), "float -inf");
  EXPECT_EQ(method(P("0"), "as_expr"), "Expr 0");
  EXPECT_EQ(method(P("2x + 4"), "monic"), "Poly Poly(x + 2, x, domain='QQ')");
  EXPECT_EQ(method(P("x**3 + x"), "diff"), "Poly Poly(3*x**2 + 1, x, domain='QQ')");
  EXPECT_EQ(method(P("x**2 + 1"), "eval", {I(2)}), "Expr 5");
  EXPECT_EQ(method(P("x**2 + 1"), "eval", {Q(1, 2)}), "Expr 5/4");
  EXPECT_EQ(method(P("x**2 + 1"), "eval", {F(2.0)}), "float 5.0");
  // pi is evaluated as a float, so the expected text is the repr of pi squared plus 1 computed in
  // doubles.
  EXPECT_EQ(method(P("x**2 + 1"), "eval", {X("pi")}), "float " + py::float_repr(M_PI * M_PI + 1));
  EXPECT_EQ(method(P("x**2 + 1"), "eval", {X("y")}), "!Type: Cannot convert expression to float");
  EXPECT_EQ(method(P("x**2 + 1"), "eval"), "!Type: eval() needs a point");
  EXPECT_EQ(method(P("x"), "roots"), "!Unsupported: polynomial method .roots");
  const PyValue xy = P("x*y");
  EXPECT_EQ(method(xy, "degree"), "int 1");
  EXPECT_EQ(method(xy, "as_expr"), "Expr x*y");
  // x*y keeps y in its coefficient, so monic and roots are refused with the irrational-coefficient
  // message.
  EXPECT_EQ(method(xy, "monic"), "!Unsupported: method .monic of a polynomial with irrational coefficients");
  EXPECT_EQ(method(xy, "roots"), "!Unsupported: method .roots of a polynomial with irrational coefficients");
}

}  // namespace
}  // namespace sym
