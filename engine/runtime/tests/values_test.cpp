/*
 * Checks the value layer against its expected behaviour. It covers the size of a value, truth
 * values and float conversion with its rounding, float-to-ratio, iteration, integer arguments and
 * error text. It also checks that copies share a container while separately made lists do not, and
 * that releasing a value frees the payloads nested in it. Short texts are released into a
 * per-thread pool and handed out again, and the tests check that a reused text starts clean.
 */
#include <gtest/gtest.h>

#include "engine/base/sanitizers.hpp"
#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

TEST(Values, SizeAndImmediatesDoNotAllocate) {
  // A one-byte tag plus an eight-byte union, padded to 16; copying an Int touches no count because
  // Int is not boxed.
  EXPECT_EQ(sizeof(PyValue), 16u);
  PyValue a = I(5);
  PyValue b = a;  // plain copy of the immediate
  EXPECT_EQ(b.int_value(), 5);
}

TEST(Values, TruthTable) {
  struct Case {
    PyValue v;
    bool expected;
  };
  std::vector<Case> cases = {
      {N(), false},          {B(true), true},       {I(0), false},      {pow2(70), true},
      {F(kNan), true},       {F(-0.0), false},      {C(0.0, kNan), true}, {C(0, 0), false},
      {Q(0, 1), false},      {Q(1, 3), true},       {S(""), false},     {S("a"), true},
      {L({}), false},        {L({N()}), true},      {T({}), false},     {D({}), false},
      {Set({I(1)}), true},   {make_function([](auto) -> PyResult { return PyValue(); }), true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(truthy(cases[i].v), cases[i].expected) << "case " << i << ": " << value_repr(cases[i].v);
  }
}

TEST(Values, ToFloat) {
  EXPECT_EQ(*to_float(pow2(100)), 1.2676506002282294e30);
  auto huge = to_float(pow2(1100));
  ASSERT_FALSE(huge);
  // 2**1100 is past the largest double (below 2**1024), so the conversion fails with an empty
  // message.
  EXPECT_EQ(huge.error(), (PyError{PyErrorKind::Overflow, ""}));
  EXPECT_EQ(show_error(to_float(C(1, 2)).error()), "!Type: a number is required");
  EXPECT_EQ(show_error(to_float(N()).error()), "!Type: a number is required");
  EXPECT_EQ(*to_float(B(true)), 1.0);
  EXPECT_EQ(*to_float(Q(1, 3)), 1.0 / 3.0);
  // Nearest, not truncated: 2**53 + 1 rounds to even, 2**54 + 3 rounds up.
  EXPECT_EQ(*to_float(big("18014398509481987")), 18014398509481988.0);
  EXPECT_EQ(*to_float(big("-18014398509481987")), -18014398509481988.0);
  // A ratio that lands among the subnormals is rounded once, at the subnormal's precision.
  mpq_class tiny(1, 3);
  mpq_class scale;
  // scale becomes 1/2**1070 by writing its denominator and numerator directly; canonicalize after
  // the product keeps tiny in lowest terms.
  mpz_ui_pow_ui(scale.get_den_mpz_t(), 2, 1070);
  scale.get_num() = 1;
  tiny *= scale;
  tiny.canonicalize();
  EXPECT_EQ(*to_float(make_fraction(tiny)), std::ldexp(1.0 / 3.0, -1070));
}

TEST(Values, FloatToRatio) {
  auto q = float_to_ratio(0.1);
  ASSERT_TRUE(q);
  // The denominator is 2**55, the double nearest 0.1 written exactly.
  EXPECT_EQ(q->get_str(), "3602879701896397/36028797018963968");
  EXPECT_EQ(show_error(float_to_ratio(kNan).error()), "!Value: cannot convert NaN to integer ratio");
  EXPECT_EQ(float_to_ratio(kInf).error().kind, PyErrorKind::Overflow);
  // The sign of negative zero does not survive: the ratio is plain 0.
  EXPECT_EQ(float_to_ratio(-0.0)->get_str(), "0");
}

TEST(Values, IterateValues) {
  auto letters = iterate_values(S("h\xC3\xA9llo"));
  ASSERT_TRUE(letters);
  ASSERT_EQ(letters->size(), 5u);
  EXPECT_EQ((*letters)[1].str(), "\xC3\xA9");
  auto keys = iterate_values(D({{S("b"), I(1)}, {S("a"), I(2)}}));
  ASSERT_TRUE(keys);
  // Keys come in insertion order, not sorted.
  EXPECT_EQ(value_repr(make_list(*keys)), "['b', 'a']");
  EXPECT_EQ(show_error(iterate_values(I(3)).error()), "!Type: object is not iterable");
}

TEST(Values, RequireInt) {
  EXPECT_EQ(*require_int(B(true)), 1);
  // 2**64 does not fit in int64, so a BigInt is refused rather than cut.
  EXPECT_EQ(show_error(require_int(pow2(64)).error()), "!Unsupported: an integer beyond 64 bits");
  EXPECT_EQ(show_error(require_int(F(2.0)).error()), "!Type: an integer is required");
}

TEST(Values, ClonesShareAndSeparateListsDoNot) {
  PyValue a = L({I(1)});
  // clone_value shares the payload, so the in-place add on a shows through b; make_list takes its
  // own copy of items, so c and d stay apart.
  PyValue b = clone_value(a);
  ASSERT_TRUE(op_iadd(a, L({I(2)})));
  EXPECT_EQ(value_repr(b), "[1, 2]");
  std::vector<PyValue> items{I(1)};
  PyValue c = make_list(items);
  PyValue d = make_list(items);
  ASSERT_TRUE(op_iadd(c, L({I(2)})));
  EXPECT_EQ(value_repr(d), "[1]");
}

TEST(Values, ReleaseFreesNestedPayloads) {
  // A weak observer: a function payload whose capture counts its own destruction.
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  {
    PyValue f = make_function([alive](auto) -> PyResult { return PyValue(); });
    // After the reset only the closure inside f holds the int, so it expires only when outer
    // releases the tuple and dict and with them every copy of f.
    alive.reset();
    PyValue outer = L({T({f, S("x")}), D({{I(1), f}})});
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

// Short texts are pooled on release and handed out again, also in the sanitizer pass.
TEST(Values, PooledTextsComeBackClean) {
  const std::string* first = nullptr;
  {
    PyValue a = make_str("abc");
    first = &a.str();
  }
  PyValue b = make_str(std::string_view("xy"));
  // "abc" fits the string's inline capacity, so release_str keeps its box on the pool and the next
  // make_str takes it back.
  EXPECT_EQ(&b.str(), first);  // the released payload is reused
  EXPECT_EQ(b.str(), "xy");
  // new_str_box resets the ascii mark to -1, so the scan runs again on the new text.
  EXPECT_TRUE(str_is_ascii(b));
  PyValue c = make_str("é");
  EXPECT_FALSE(str_is_ascii(c));
}

#if defined(OV_ADDRESS_SANITIZER)
// A pooled text is poisoned: reading it after its release is still a reported fault.
TEST(ValuesDeathTest, ReadingAReleasedPooledTextIsReported) {
  const std::string* dangling = nullptr;
  {
    PyValue a = make_str("abc");
    dangling = &a.str();
  }
  // poison_pooled leaves only the refs link readable, so the string's bytes are poisoned.
  EXPECT_DEATH((void)dangling->size(), "use-after-poison");
}
#endif

TEST(Values, ErrorDebugText) {
  EXPECT_EQ((PyError{PyErrorKind::Value, "bad \"x\""}).debug_text(), "Value(\"bad \\\"x\\\"\")");
  // An empty message gives just the kind name, without parentheses or quotes.
  EXPECT_EQ((PyError{PyErrorKind::Index, ""}).debug_text(), "Index");
}

TEST(Values, TypeNames) {
  EXPECT_STREQ(type_name(N()), "NoneType");
  EXPECT_STREQ(type_name(pow2(80)), "int");
  EXPECT_STREQ(type_name(Tag::Pattern), "re.Pattern");
  EXPECT_STREQ(type_name(Tag::Mpf), "mpf");
}

}  // namespace
}  // namespace py::testing
