#include <gtest/gtest.h>

#include <string>

#include "desktop/typeset/formula.hpp"
#include "desktop/typeset/tests/trees.hpp"

namespace typeset {
namespace {

using testing::parse_tree;

std::string outcome(std::string_view text) {
  Validation r = validate_formula(parse_tree(text));
  return r ? std::string("valid") : r.error();
}

TEST(ValidateFormula, MessagesOfTheFormat) {
  struct Case {
    const char* tree;
    const char* expected;
  };
  const Case cases[] = {
      {R"j([])j", "not a node: []"},
      {R"j(3)j", "not a node: 3"},
      {R"j("x")j", R"j(not a node: "x")j"},
      {R"j({"b":1,"a":[2, 3]})j", R"j(not a node: {"b":1,"a":[2,3]})j"},
      {R"j([7, "i"])j", "not a node: [7,\"i\"]"},
      {R"j(["x"])j", "unknown node x with 0 arguments"},
      {R"j(["f", ["n", "1"]])j", "unknown node f with 1 arguments"},
      {R"j(["ii", "x"])j", "unknown node ii with 1 arguments"},
      {R"j(["^_", ["i", "a"], ["n", "1"]])j", "unknown node ^_ with 2 arguments"},
      {R"j(["^", ["i", "a"]])j", "unknown node ^ with 1 arguments"},
      {R"j(["_", ["i", "a"], ["n", "1"], ["n", "2"]])j", "unknown node _ with 3 arguments"},
      {R"j(["q"])j", "unknown node q with 0 arguments"},
      {R"j(["L", "∑", null])j", "unknown node L with 2 arguments"},
      {R"j(["a", "hat"])j", "unknown node a with 1 arguments"},
      {R"j(["d", "(", ")"])j", "unknown node d with 2 arguments"},
      {R"j(["m", [], "("])j", "unknown node m with 2 arguments"},
      {R"j(["", 1])j", "unknown node  with 1 arguments"},
      {R"j(["i"])j", "i: text"},
      {R"j(["n", 5])j", "n: text"},
      {R"j(["t", null])j", "t: text"},
      {R"j(["k", "x", 5])j", "valid"},
      {R"j(["g", "a"])j", "g: row"},
      {R"j(["g"])j", "g: row"},
      {R"j(["g", []])j", "valid"},
      {R"j(["s", "1"])j", "s: em"},
      {R"j(["s"])j", "s: em"},
      {R"j(["s", 1e400])j", "s: em"},
      {R"j(["s", 0.17, "x"])j", "valid"},
      {R"j(["m", [], "(", ")"])j", "valid"},
      {R"j(["m", [5], "(", ")"])j", "m: row"},
      {R"j(["m", "x", "(", ")"])j", "m: rows"},
      {R"j(["m", [[["n", "1"]]], "(", 5])j", "m: text"},
      {R"j(["m", [[5]], 1, 2])j", "not a node: 5"},
      {R"j(["m", [[["n", "1"]]], "(", ")", 7, "extra"])j", "valid"},
      {R"j(["L", "∑", null, null])j", "valid"},
      {R"j(["L", 7, null, null])j", "L: text"},
      {R"j(["L", "∑", ["x"], null])j", "unknown node x with 0 arguments"},
      {R"j(["a", 1, ["i", "x"]])j", "a: text"},
      {R"j(["a", "anything", ["i", "x"]])j", "valid"},
      {R"j(["d", "(", 1, ["i", "x"]])j", "d: text"},
      {R"j(["d", "", "", 5])j", "not a node: 5"},
      {R"j(["q", ["n", "2"], ["n", "3"], "anything"])j", "valid"},
      {R"j(["q", ["n", "2"], "3"])j", R"j(not a node: "3")j"},
      {R"j(["f", ["n", "1"], ["n", "2"], "x", "y"])j", "valid"},
      {R"j(["f", ["n", "1"], ["n", "2"], 0])j", "valid"},
      {R"j(["^_", ["i", "a"], ["n", "1"], ["n", "2"]])j", "valid"},
      // The first error wins.
      {R"j(["g", [["i", 1], ["x"]]])j", "i: text"},
      {R"j(["f", ["g", [["s", "x"]]], ["y"]])j", "s: em"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.tree), c.expected) << c.tree;
  EXPECT_EQ(space_node_error(), "s: em");
}

// Takes a deep chain apart one level at a time, so that its destruction needs no deep stack.
void dismantle(json::Value& root) {
  json::Value current = std::move(root);
  while (current.is_array() && current.as_array().size() > 1) {
    json::Value next = std::move(current.as_array()[1]);
    current = std::move(next);
  }
}

TEST(ValidateFormula, DeepNestingIsRefusedNotOverflowed) {
  // 10,000 nested radicals: refused with the nesting message, whatever the stack.
  json::Value tree = json::Array{json::Value("n"), json::Value("1")};
  for (int i = 0; i < 10000; ++i) {
    json::Array outer;
    outer.emplace_back("q");
    outer.push_back(std::move(tree));
    tree = std::move(outer);
  }
  Validation r = validate_formula(tree);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), nesting_error());
  dismantle(tree);

  // Just inside the limit is fine, one more level is not.
  auto chain = [](std::size_t depth) {
    json::Value t = json::Array{json::Value("i"), json::Value("x")};
    for (std::size_t i = 1; i < depth; ++i) t = json::Array{json::Value("a"), json::Value("hat"), std::move(t)};
    return t;
  };
  EXPECT_TRUE(validate_formula(chain(kMaxFormulaDepth)));
  EXPECT_FALSE(validate_formula(chain(kMaxFormulaDepth + 1)));
}

}  // namespace
}  // namespace typeset
