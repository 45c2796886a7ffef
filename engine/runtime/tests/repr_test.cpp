/*
 * Checks the runtime's text forms of values. value_repr is checked on floats, complex numbers,
 * containers, fractions, integers and functions, and repr_text on its choice of quotes and
 * escapes. value_str is checked where it differs from repr. It also covers the digit limit past
 * which an integer prints only its bit count, and a list that holds itself as it prints, converts
 * to JSON and compares.
 */
#include <gtest/gtest.h>

#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

TEST(Repr, Values) {
  // One table row: a value and the exact repr text it must produce.
  struct Case {
    PyValue v;
    const char* repr;
  };
  std::vector<Case> cases = {
      {F(1e16), "1e+16"},
      {F(1e15), "1000000000000000.0"},
      {F(0.0001), "0.0001"},
      {F(0.00001), "1e-05"},
      {F(0.1), "0.1"},
      {F(1.0 / 3.0), "0.3333333333333333"},
      {F(5e-324), "5e-324"},
      {F(-0.0), "-0.0"},
      {F(1.2345678901234568e17), "1.2345678901234568e+17"},
      {C(1, 2), "(1+2j)"},
      {C(1, -2), "(1-2j)"},
      {C(0, 2), "2j"},
      {C(0, -2), "-2j"},
      {C(-0.0, 2), "(-0+2j)"},
      {C(1.5, kNan), "(1.5+nanj)"},
      {C(1, -kInf), "(1-infj)"},
      {C(0, 0), "0j"},
      {C(1e16, 1.5), "(1e+16+1.5j)"},
      {T({}), "()"},
      {T({I(1)}), "(1,)"},
      {T({I(1), I(2)}), "(1, 2)"},
      {Set({}), "set()"},
      {Set({I(1), I(2)}), "{1, 2}"},
      {D({}), "{}"},
      {D({{S("k"), I(1)}}), "{'k': 1}"},
      {L({N(), B(false), S("x"), L({})}), "[None, False, 'x', []]"},
      {Q(3, 1), "Fraction(3, 1)"},
      {Q(-1, 3), "Fraction(-1, 3)"},
      {I(INT64_MIN), "-9223372036854775808"},
      {make_function([](auto) -> PyResult { return PyValue(); }), "<function>"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_repr(c.v), c.repr);
}

TEST(Repr, Texts) {
  // Double quotes are chosen when the text holds a single quote and no double quote. When it holds
  // both, single quotes are used and the inner single quote is escaped, as the next case shows.
  EXPECT_EQ(repr_text("it's"), "\"it's\"");
  EXPECT_EQ(repr_text("it's \"x\""), "'it\\'s \"x\"'");
  EXPECT_EQ(repr_text("a\tb\nc\rd\\"), "'a\\tb\\nc\\rd\\\\'");
  // Control bytes such as 0x07 and 0x7f print as \xNN escapes, while the multi-byte UTF-8 text in
  // the next case passes through unescaped.
  EXPECT_EQ(repr_text("\x07\x7f"), "'\\x07\\x7f'");
  EXPECT_EQ(repr_text("caf\xC3\xA9"), "'caf\xC3\xA9'");
  EXPECT_EQ(repr_text("\""), "'\"'");
}

TEST(Repr, Str) {
  EXPECT_EQ(value_str(Q(3, 1)), "3");
  EXPECT_EQ(value_str(Q(1, 3)), "1/3");
  EXPECT_EQ(value_str(S("a'b")), "a'b");
  EXPECT_EQ(value_str(L({S("a")})), "['a']");
  EXPECT_EQ(value_str(F(2.0)), "2.0");
}

TEST(Repr, DigitLimit) {
  // 10**4299 has 4300 decimal digits, exactly the limit, so it still prints in full.
  PyValue ok = pow10(4299);  // 4300 digits
  EXPECT_EQ(value_repr(ok).size(), 4300u);
  PyValue over = pow10(4300);
  // 10**4300 has 4301 digits, one over the limit, so both repr and str fall back to its bit
  // length, 14285.
  EXPECT_EQ(value_repr(over), "<int of 14285 bits>");
  EXPECT_EQ(value_str(over), "<int of 14285 bits>");
  auto text = bigint_to_text(bigint_of(over));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message,
            "Exceeds the limit (4300 digits) for integer string conversion; use "
            "sys.set_int_max_str_digits() to increase the limit");
  // Negative: the sign does not count as a digit.
  EXPECT_EQ(value_repr(*op_neg(ok)).size(), 4301u);
  // 2**20000 needs 20001 bits and has about 6021 digits, well past the limit.
  EXPECT_EQ(value_repr(pow2(20000)), "<int of 20001 bits>");
}

}  // namespace
}  // namespace py::testing

namespace py::testing {
namespace {

TEST(Repr, ContainersInsideThemselves) {
  PyValue x = L({I(1)});
  x.list().items.push_back(x);  // x.append(x)
  PyValue t = T({x});
  EXPECT_EQ(value_repr(x), "[1, [...]]");
  EXPECT_EQ(value_repr(t), "([1, [...]],)");
  // In JSON the inner self-reference becomes null rather than a nested array.
  EXPECT_EQ(json::to_json(value_to_json(x)), "[1,null]");
  EXPECT_TRUE(value_eq(I(1), I(1)));
  EXPECT_FALSE(value_eq(x, L({I(1), L({I(1)})})));
  // Ordering x against itself keeps descending through the cycle and ends at the recursion depth
  // limit with an Other error.
  EXPECT_EQ(show(op_lt(x, x)), "!Other: maximum recursion depth exceeded in comparison");
  x.list().items.clear();  // break the cycle so the payload is freed
}

}  // namespace
}  // namespace py::testing
