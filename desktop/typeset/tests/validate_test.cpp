#include <gtest/gtest.h>

#include <fstream>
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

// The table is shared with the data generator's own validator, which must agree line by line.
TEST(ValidateFormula, MessagesOfTheFormat) {
  std::ifstream cases(std::string(OV_SOURCE_DIR) + "/desktop/typeset/tests/validate_cases.txt");
  ASSERT_TRUE(cases.good());
  std::size_t checked = 0;
  for (std::string line; std::getline(cases, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_EQ(outcome(line.substr(0, tab)), line.substr(tab + 1)) << line;
    ++checked;
  }
  EXPECT_GE(checked, 40u);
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
