/*
 * Checks the boolean text recognisers by turning each parse result into a short string.
 * assignments lists each name with the exact slice its value span covers. formula lists the
 * distinct variables in byte order, then each occurrence in text order, checking that every
 * occurrence span reads back as its name. The cases pin down the limits: duplicate names
 * (case-sensitive), more than six assignments or variables, malformed values, numbers other than 0
 * and 1, arithmetic or comparison operators, and non-ASCII letters.
 */
#include <gtest/gtest.h>

#include "engine/figures/boolean_text.hpp"

namespace figures {
namespace {

// "name=value word" per entry, or "none".
std::string assignments(std::string_view text) {
  const auto list = parse_bool_assignment(text);
  if (!list) return "none";
  std::string out;
  for (const BoolAssignment& a : *list) {
    if (!out.empty()) out += ' ';
    out += a.name + "=" + std::string(text.substr(a.value_start, a.value_end - a.value_start));
  }
  return out;
}

// "variables | occurrences", or "none".
std::string formula(std::string_view text) {
  const auto f = parse_bool_formula(text);
  if (!f) return "none";
  std::string out;
  for (const std::string& v : f->variables) out += v + ",";
  out += " |";
  for (const VariableOccurrence& o : f->occurrences) {
    out += " " + o.name;
    EXPECT_EQ(text.substr(o.start, o.end - o.start), o.name);
  }
  return out;
}

TEST(BoolAssignment, Recognises) {
  const std::pair<std::string, std::string> cases[] = {
      {"a = 1, b: False; c=t", "a=1 b=False c=t"},
      {"a=1 a=0", "none"},
      {"A=1 a=0", "A=1 a=0"},
      {"a=1 b=1 c=1 d=1 e=1 f=1", "a=1 b=1 c=1 d=1 e=1 f=1"},
      {"a=1 b=1 c=1 d=1 e=1 f=1 g=1", "none"},
      {"a = yes", "none"},
      {"a = 1b", "none"},
      {"a = true.", "none"},
      {"a =", "none"},
      {"1a = 1", "none"},
      {"a b = 1", "none"},
      {"", "none"},
      {" , ; ", "none"},
      {"a=1_b=0", "a=1 _b=0"},
      {"x\v= 1", "none"},  // U+000B is no ASCII white space here
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(assignments(text), expected) << text;
  // Exactly 400 bytes is recognised and one more byte is not, which fixes the length limit at 400.
  std::string long_text = "a=1" + std::string(397, ' ');
  EXPECT_EQ(assignments(long_text), "a=1");
  long_text += ' ';
  EXPECT_EQ(assignments(long_text), "none");
}

TEST(BoolFormula, Recognises) {
  // A lone variable is not a formula; at least one operator is needed. "Zeta,_x,alpha" shows the
  // variable list is ordered by bytes, not case-folded.
  const std::pair<std::string, std::string> cases[] = {
      {"a and b", "a,b, | a b"},
      {"a", "none"},
      {"not a", "a, | a"},
      {"b or a or b", "a,b, | b a b"},
      {"Zeta and alpha and _x", "Zeta,_x,alpha, | Zeta alpha _x"},
      {"(a && b", "a,b, | a b"},
      {"a - b", "none"},
      {"a < b", "none"},
      {"a + b", "none"},
      {"2 and a", "none"},
      {"10 and a", "none"},
      {"1.5 and a", "none"},
      {"1 and a", "a, | a"},
      {"TRUE OR a", "a, | a"},
      {"a -> b <=> c => d <-> e", "a,b,c,d,e, | a b c d e"},
      {"a and b and c and d and e and f and g", "none"},
      {"a\u00A0\u2227\u00A0\u00ACb", "a,b, | a b"},
      {"a and \u00e9", "none"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(formula(text), expected) << text;
}

TEST(BoolRewrite, AssignmentKeepsTheWrittenForm) {
  // Rewritten values keep the written form. Digits stay digits and single letters stay single
  // letters. A word in all capitals stays all capitals; otherwise its first letter's case decides
  // between capitalised and lower case, even when the value is unchanged ("TRue" becomes "True").
  const std::tuple<std::string, std::vector<bool>, std::string> cases[] = {
      {"x = True, y = f", {false, true}, "x = False, y = t"},
      {"p:1 q:TRUE", {false, false}, "p:0 q:FALSE"},
      {"a=tRUE", {false}, "a=false"},
      {"a=TRue", {true}, "a=True"},
      {"a=T b=F", {false, true}, "a=F b=T"},
  };
  for (const auto& [text, values, expected] : cases) {
    const auto list = parse_bool_assignment(text);
    ASSERT_TRUE(list) << text;
    EXPECT_EQ(assignment_with_values(text, *list, values), expected);
  }
}

TEST(BoolRewrite, FormulaSubstitution) {
  // Values are given in the order of the sorted variable list, and every occurrence of a variable
  // gets its value.
  const std::string text = "a and (b or a)";
  const auto f = parse_bool_formula(text);
  ASSERT_TRUE(f);
  EXPECT_EQ(substitute_variables(text, *f, {true, false}, "1", "0"), "1 and (0 or 1)");
}

}  // namespace
}  // namespace figures
