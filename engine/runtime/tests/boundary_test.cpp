/*
 * Checks both directions at the engine boundary. input_to_value turns each TypedInput kind into a
 * runtime value, and value_to_json writes values as JSON text, using null for non-finite floats,
 * functions and integers too long to print.
 */
#include <gtest/gtest.h>

#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

std::string json_of(const PyValue& v) { return json::to_json(value_to_json(v)); }

TEST(Boundary, InputsBecomeValues) {
  using engine::TypedInput;
  EXPECT_EQ(show(input_to_value(TypedInput(std::vector<double>{1.0, 2.5}))), "list [1.0, 2.5]");
  EXPECT_EQ(show(input_to_value(TypedInput(std::int64_t{7}))), "int 7");
  EXPECT_EQ(show(input_to_value(TypedInput(0.5))), "float 0.5");
  EXPECT_EQ(show(input_to_value(TypedInput(std::string("ACGT")))), "str 'ACGT'");
  EXPECT_EQ(show(input_to_value(TypedInput(true))), "Bool True");
  EXPECT_EQ(show(input_to_value(TypedInput(std::vector<std::vector<double>>{{1.0}, {}}))),
            "list [[1.0], []]");
  // An edge without a weight becomes a 2-tuple, and one with a weight becomes a 3-tuple.
  std::vector<engine::Edge> edges{{"a", "b", std::nullopt}, {"a", "c", 2.0}};
  EXPECT_EQ(show(input_to_value(TypedInput(edges))), "list [('a', 'b'), ('a', 'c', 2.0)]");
  EXPECT_EQ(show(input_to_value(TypedInput(std::vector<double>{}))), "list []");
}

TEST(Boundary, ValuesBecomeJson) {
  EXPECT_EQ(json_of(F(-0.0)), "0.0");
  EXPECT_EQ(json_of(F(kNan)), "null");
  EXPECT_EQ(json_of(F(kInf)), "null");
  EXPECT_EQ(json_of(F(-kInf)), "null");
  EXPECT_EQ(json_of(I(-5)), "-5");
  EXPECT_EQ(json_of(B(true)), "true");
  EXPECT_EQ(json_of(N()), "null");
  // 10**4299 has 4300 digits and is written; 10**4300 has 4301 digits and becomes null.
  EXPECT_EQ(json_of(pow10(4299)).size(), 4300u);
  EXPECT_EQ(json_of(pow10(4300)), "null");
  EXPECT_EQ(json_of(C(1.0, kNan)), "{\"re\":1.0,\"im\":null}");
  EXPECT_EQ(json_of(Q(1, 3)), "0.3333333333333333");
  EXPECT_EQ(json_of(T({I(1), Set({S("a")})})), "[1,[\"a\"]]");
  // Keys are written as text, so int 1 and str '1' both become "1", and the later value 3 is kept.
  EXPECT_EQ(json_of(D({{I(1), I(2)}, {S("1"), I(3)}})), "{\"1\":3}");
  EXPECT_EQ(json_of(D({{T({I(1), I(2)}), N()}, {Q(1, 2), I(0)}, {Q(4, 1), I(0)}})),
            "{\"(1, 2)\":null,\"1/2\":0,\"4\":0}");
  EXPECT_EQ(json_of(make_function([](auto) -> PyResult { return PyValue(); })), "null");
  std::vector<PyValue> many{I(1), S("x")};
  EXPECT_EQ(values_to_json(many).size(), 2u);
}

}  // namespace
}  // namespace py::testing
