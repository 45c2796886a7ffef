/*
 * Tests coerce_input for the text, boolean, integer, choice, vector and matrix types, each fed
 * text, integer, real and JSON values. It also tests the helpers those results rest on:
 * read_input_number, parse_float_text, split_list_text, the display functions that write values as
 * Python literals, and json_input_items. Cases are tables of a value and its expected one-line
 * result. run_cases applies each case to a copy of a base spec, so bounds, limits and choices set
 * on the base reach every case while a case may swap only the type.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/coerce.hpp"
#include "engine/core/tests/compute_support.hpp"

namespace engine {
namespace {

using testing::coerce_text;
using testing::F;
using testing::I;
using testing::J;
using testing::T;

// Only symbol and type are set, so a spec from here has no bounds, limits or choices unless a test
// adds them.
InputSpec spec_of(std::string symbol, std::string type) {
  InputSpec s;
  s.symbol = std::move(symbol);
  s.type = std::move(type);
  return s;
}

// An empty type keeps the base spec's type.
struct Case {
  std::string type;
  InputValue value;
  std::string expected;
};

// The base is copied for each case, so one case's type override never reaches the cases after it.
void run_cases(const InputSpec& base, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    InputSpec spec = base;
    if (!c.type.empty()) spec.type = c.type;
    EXPECT_EQ(coerce_text(coerce_input(spec, c.value)), c.expected)
        << spec.type << " of " << input_display_text(c.value);
  }
}

// Type words must match exactly, so "number" and a capitalised "Text" are refused. The second case
// keeps the base's empty type. A name holding a single quote is quoted with double quotes instead.
TEST(CoerceInput, UnknownTypeWords) {
  run_cases(spec_of("x", ""), {
      {"number", F(1.0), "refused: x: unknown input type 'number'"},
      {"", F(1.0), "refused: x: unknown input type ''"},
      {"Text", T("a"), "refused: x: unknown input type 'Text'"},
      {"it's", T("a"), "refused: x: unknown input type \"it's\""},
  });
}

TEST(CoerceInput, Text) {
  InputSpec spec = spec_of("seq", "text");
  spec.min_length = 1;
  spec.max_length = 3;
  run_cases(spec, {
      {"", T(""), "refused: seq: needs at least 1 entries, got 0"},
      {"", T("ab\u00e9"), "text ab\u00e9"},
      {"", T("abcd"), "refused: seq: allows at most 3 entries, got 4"},
      {"", T(" a "), "text  a "},
      {"", I(5), "refused: seq: expected text, got 5"},
      {"", F(2.5), "refused: seq: expected text, got 2.5"},
      {"", J("null"), "refused: seq: expected text, got None"},
      {"", J("\"a JSON string skips the length checks\""), "text a JSON string skips the length checks"},
  });
}

// Words are trimmed and read without regard to case. The integers 0 and 1 count as booleans, but 2
// and the real 1.0 are refused.
TEST(CoerceInput, Boolean) {
  run_cases(spec_of("b", "boolean"), {
      {"", T("  Yes "), "boolean true"},
      {"", T("TRUE"), "boolean true"},
      {"", T("no"), "boolean false"},
      {"", T("0"), "boolean false"},
      {"", I(1), "boolean true"},
      {"", I(0), "boolean false"},
      {"", J("true"), "boolean true"},
      {"", J("false"), "boolean false"},
      {"", F(1.0), "refused: b: expected true or false, got 1.0"},
      {"", T("maybe"), "refused: b: expected true or false, got 'maybe'"},
      {"", J("null"), "refused: b: expected true or false, got None"},
      {"", I(2), "refused: b: expected true or false, got 2"},
  });
}

// Commas and underscores group digits ("1,2,3" gives 123), and U+2212 reads as minus. A fraction
// or exponent is accepted when the value is whole. A real of magnitude 9007199254740992 is
// accepted at both signs while 1e17 is refused. Text that fits 64 bits passes, but twenty nines do
// not. JSON booleans are refused, and NaN gets a general message while the text "inf" is quoted.
TEST(CoerceInput, Integer) {
  run_cases(spec_of("n", "integer"), {
      {"", T("3 mm"), "refused: n: '3 mm' is not a number"},
      {"", T("1,000"), "integer 1000"},
      {"", T("1,2,3"), "integer 123"},
      {"", T("\u22125"), "integer -5"},
      {"", T("+7"), "integer 7"},
      {"", T(" 1_000 "), "integer 1000"},
      {"", T("3.0"), "integer 3"},
      {"", F(3.0), "integer 3"},
      {"", F(-0.0), "integer 0"},
      {"", T("2.5"), "refused: n: expected a whole number written exactly, got '2.5'"},
      {"", F(1e17), "refused: n: expected a whole number written exactly, got 1e+17"},
      {"", F(9007199254740992.0), "integer 9007199254740992"},
      {"", F(-9007199254740992.0), "integer -9007199254740992"},
      {"", T("99999999999999999999"), "refused: n: expected a whole number written exactly, got '99999999999999999999'"},
      {"", T("9223372036854775807"), "integer 9223372036854775807"},
      {"", T("1e3"), "integer 1000"},
      {"", T("abc"), "refused: n: 'abc' is not a number"},
      {"", J("true"), "refused: n: expected a whole number, got True"},
      {"", J("false"), "refused: n: expected a whole number, got False"},
      {"", J("42"), "integer 42"},
      {"", J("4.0"), "integer 4"},
      {"", J("[1]"), "refused: n: [1] is not a number"},
      {"", F(std::numeric_limits<double>::quiet_NaN()), "refused: n: every input must be a finite number"},
      {"", T("inf"), "refused: n: 'inf' is not a finite number"},
      {"", I(std::numeric_limits<std::int64_t>::min()), "integer -9223372036854775808"},
  });
}

// Bounds are checked after reading, so the text "-3" is refused by the minimum. Out-of-range
// values are reported in six-significant-digit form: 1234567 is shown as 1.23457e+06.
TEST(CoerceInput, IntegerBounds) {
  InputSpec spec = spec_of("n", "integer");
  spec.min = NumberBound{1, "1"};
  spec.max = NumberBound{12, "12"};
  run_cases(spec, {
      {"", I(0), "refused: n: must be at least 1, got 0"},
      {"", I(1234567), "refused: n: must be at most 12, got 1.23457e+06"},
      {"", I(1), "integer 1"},
      {"", I(12), "integer 12"},
      {"", T("-3"), "refused: n: must be at least 1, got -3"},
  });
  // The message gives the bound as its text "0.5"; 0 falls below it while 1 passes.
  InputSpec fractional = spec_of("k", "integer");
  fractional.min = NumberBound{0.5, "0.5"};
  run_cases(fractional, {{"", I(0), "refused: k: must be at least 0.5, got 0"}, {"", I(1), "integer 1"}});
}

// Choices match after trimming and without regard to case, and the result is the choice as listed:
// "  rna " gives "RNA". An empty choice list still refuses, with nothing after "one of". Numbers
// match through their text forms, so I(1) and F(2.5) match but the text "2.50" does not.
TEST(CoerceInput, Choice) {
  InputSpec spec = spec_of("kind", "choice");
  spec.choices = {"dsDNA", "ssDNA", "RNA"};
  run_cases(spec, {
      {"", T("  rna "), "text RNA"},
      {"", T("SSDNA"), "text ssDNA"},
      {"", T("DNA"), "refused: kind: one of dsDNA, ssDNA, RNA; got 'DNA'"},
      {"", I(3), "refused: kind: one of dsDNA, ssDNA, RNA; got 3"},
  });
  run_cases(spec_of("e", "choice"), {{"", T("x"), "refused: e: one of ; got 'x'"}});
  InputSpec numbers = spec_of("d", "choice");
  numbers.choices = {"1", "2.5"};
  run_cases(numbers, {{"", I(1), "text 1"}, {"", F(2.5), "text 2.5"}, {"", T("2.50"), "refused: d: one of 1, 2.5; got '2.50'"}});
}

// In text, commas, semicolons and spaces all separate entries. Outer brackets are dropped and
// empty entries are skipped. So "1,000" is two numbers here, unlike the integer type, yet inside a
// JSON array the string "1,000" reads as 1000. A JSON object gives its keys as entries. "[[1,2]]"
// is not read as nested.
TEST(CoerceInput, Vector) {
  InputSpec spec = spec_of("c", "vector");
  run_cases(spec, {
      {"", T("1, 2; 3"), "vector [1.0, 2.0, 3.0]"},
      {"", T("[1 2 3]"), "vector [1.0, 2.0, 3.0]"},
      {"", T("[1, 2,,3]"), "vector [1.0, 2.0, 3.0]"},
      {"", T("1,000"), "vector [1.0, 0.0]"},
      {"", T("1e-3, 2.5E+2 -0 .5 7."), "vector [0.001, 250.0, -0.0, 0.5, 7.0]"},
      {"", T("[1e3 \u22123 1_000 +4]"), "vector [1000.0, -3.0, 1000.0, 4.0]"},
      {"", T("1 2 1e400"), "refused: c: '1e400' is not a finite number"},
      {"", J("[\"1,000\"]"), "vector [1000.0]"},
      {"", J("[1, 2.5, \"\u22123\"]"), "vector [1.0, 2.5, -3.0]"},
      {"", T(""), "vector []"},
      {"", I(5), "refused"},
      {"", J("null"), "refused"},
      {"", T("1, x"), "refused: c: 'x' is not a number"},
      {"", T("1, nan"), "refused: c: 'nan' is not a finite number"},
      {"", J("[true]"), "refused: c: expected a number, got True"},
      {"", J("[null]"), "refused: c: None is not a number"},
      {"", J("[1e400]"), "refused: c: every input must be a finite number"},  // no "nan" the user never wrote
      {"", J("{\"3\": 1, \"4\": 2}"), "vector [3.0, 4.0]"},
      {"", T("[[1,2]]"), "refused: c: '[1' is not a number"},
  });
  // The entry count is checked before entries are read. So "1 x 3 4" is refused for its length,
  // and only a three-entry list reaches the refusal of 'x'; JSON arrays behave the same way.
  spec.min_length = 2;
  spec.max_length = 3;
  run_cases(spec, {
      {"", T(""), "refused: c: needs at least 2 entries, got 0"},
      {"", T("1 2 3 4"), "refused: c: allows at most 3 entries, got 4"},
      {"", T("1 x 3 4"), "refused: c: allows at most 3 entries, got 4"},  // counted before read
      {"", T("1 x 3"), "refused: c: 'x' is not a number"},
      {"", J("[1, \"x\", 3, 4]"), "refused: c: allows at most 3 entries, got 4"},
      {"", J("[1]"), "refused: c: needs at least 2 entries, got 1"},
      {"", J("[1, \"x\"]"), "refused: c: 'x' is not a number"},
  });
}

// Rows come from semicolons or from bracketed groups, and empty rows are dropped. Ragged rows,
// empty text, [] and [[]] all get the rectangular-matrix refusal. A JSON string row such as "12"
// gives one number per character. A flat JSON array, or an array holding a bare number, is refused
// without a message.
TEST(CoerceInput, Matrix) {
  run_cases(spec_of("m", "matrix"), {
      {"", T("1 2; 3 4"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", T("[[1,2],[3,4]]"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", T("[[1 2] [3 4]]"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", T("[1,2];[3,4]"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", T(" [[1, 2] , [3, 4]] "), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", T("1 2;;3 4;"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", T("1 2; 3"), "refused: m: expected a rectangular matrix (rows of equal length)"},
      {"", T(""), "refused: m: expected a rectangular matrix (rows of equal length)"},
      {"", J("[[1, 2], [3, 4]]"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", J("[\"12\", \"34\"]"), "matrix [1.0, 2.0] [3.0, 4.0]"},
      {"", J("[1, 2]"), "refused"},
      {"", J("[[]]"), "refused: m: expected a rectangular matrix (rows of equal length)"},
      {"", J("[]"), "refused: m: expected a rectangular matrix (rows of equal length)"},
      {"", J("[[1, \"a\"], 5]"), "refused"},
      {"", J("[[1, \"a\"], [2, 3]]"), "refused: m: 'a' is not a number"},
      {"", J("[[1, 2], [1e400, 3]]"), "refused: m: every input must be a finite number"},
      {"", I(7), "refused"},
  });
}

// Each refusal starts with the name passed in, here "x". A JSON string holding a number is read
// like text. A JSON number too large for a double is reported as non-finite without quoting it.
TEST(ReadInputNumber, EveryValueKind) {
  struct NumberCase {
    InputValue value;
    std::string expected;
  };
  const std::vector<NumberCase> cases = {
      {I(-4), "-4.0"},
      {F(0.1), "0.1"},
      {T(" \u22122,500.5 "), "-2500.5"},
      {T("1_000.5"), "1000.5"},
      {J("\"7\""), "7.0"},
      {J("2.50"), "2.5"},
      {J("1e400"), "x: every input must be a finite number"},
      {J("true"), "x: expected a number, got True"},
      {J("null"), "x: None is not a number"},
      {J("{\"a\": [1, null]}"), "x: {'a': [1, None]} is not a number"},
      {T("-inf"), "x: '-inf' is not a finite number"},
      {F(std::numeric_limits<double>::infinity()), "x: every input must be a finite number"},
      {T("1e999"), "x: '1e999' is not a finite number"},
      {T("--1"), "x: '--1' is not a number"},
  };
  for (const NumberCase& c : cases) {
    auto x = read_input_number(c.value, "x");
    // The success value is written with float_repr, and a failure gives its message, so one
    // expected string covers both outcomes.
    EXPECT_EQ(x ? num::float_repr(*x) : x.error(), c.expected) << input_display_text(c.value);
  }
}

// Underscores are accepted only between digits: "1_000.5" passes but "_1", "1_", "1__0" and "1_.5"
// do not. Spellings of inf and nan are returned, leaving the finiteness check to callers. Hex, a
// bare sign and doubled signs give nothing, while surrounding whitespace is allowed.
TEST(ParseFloatText, PythonFloatOfText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1_000.5", "1000.5"}, {"_1", "none"},  {"1_", "none"},       {"1__0", "none"},  {"1_.5", "none"},
      {"-inf", "-inf"},      {"Infinity", "inf"}, {"+nan", "nan"},   {"0x10", "none"},  {"1e", "none"},
      {"", "none"},          {"+", "none"},    {".5", "0.5"},        {"5.", "5.0"},     {"1e5", "100000.0"},
      {"1.2.3", "none"},     {"--1", "none"},  {" \t2\n", "2.0"},    {"+-1", "none"},
  };
  for (const auto& [text, expected] : cases) {
    auto x = parse_float_text(text);
    EXPECT_EQ(x ? num::float_repr(*x) : "none", expected) << text;
  }
}

// One bracket is stripped from each end, so "[[1,2]]" leaves "[1" and "2]". A no-break space
// separates like a space, and a lone "[" stays as an entry.
TEST(SplitListText, BracketsAndSeparators) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_list_text("[1, 2,,3]"), (V{"1", "2", "3"}));
  EXPECT_EQ(split_list_text("[[1,2]]"), (V{"[1", "2]"}));
  EXPECT_EQ(split_list_text(" a\u00a0b;c "), (V{"a", "b", "c"}));
  EXPECT_EQ(split_list_text("[]"), V{});
  EXPECT_EQ(split_list_text("["), (V{"["}));
}

// JSON is written as a Python literal: null as None, true as True, and 2.50 as 2.5. A string
// holding a single quote is double-quoted, and the overflowing 1e400 becomes nan. Display text
// quotes and escapes text, and writes reals in repr form. Plain text leaves text unquoted.
TEST(InputDisplays, PythonLiterals) {
  EXPECT_EQ(input_literal_text(J("{\"a\": [1, null]}").as_json()), "{'a': [1, None]}");
  EXPECT_EQ(input_literal_text(J("2.50").as_json()), "2.5");
  EXPECT_EQ(input_literal_text(J("1e400").as_json()), "nan");
  EXPECT_EQ(input_literal_text(J("-12").as_json()), "-12");
  EXPECT_EQ(input_literal_text(J("[true, false, \"it's\", {}]").as_json()), "[True, False, \"it's\", {}]");
  EXPECT_EQ(input_display_text(T("a\tb\\")), "'a\\tb\\\\'");
  EXPECT_EQ(input_display_text(F(1e17)), "1e+17");
  EXPECT_EQ(input_display_text(F(-0.0)), "-0.0");
  EXPECT_EQ(input_display_text(I(-3)), "-3");
  EXPECT_EQ(input_plain_text(T("abc")), "abc");
  EXPECT_EQ(input_plain_text(J("null")), "None");
  EXPECT_EQ(input_list_display({T("A"), T("B"), I(3)}), "['A', 'B', 3]");
}

// Array elements, or object keys in their given order, come back as input values. Text that looks
// like an array, a JSON string and an integer all give nothing.
TEST(JsonInputItems, ArraysAndObjects) {
  auto items = json_input_items(J("[3, 3.0, 1e400, \"s\", null, [1]]"));
  ASSERT_TRUE(items);
  EXPECT_EQ(input_list_display(*items), "[3, 3.0, nan, 's', None, [1]]");
  auto keys = json_input_items(J("{\"b\": 1, \"a\": 2}"));
  ASSERT_TRUE(keys);
  EXPECT_EQ(input_list_display(*keys), "['b', 'a']");
  EXPECT_FALSE(json_input_items(T("[1]")));
  EXPECT_FALSE(json_input_items(J("\"[1]\"")));
  EXPECT_FALSE(json_input_items(I(1)));
}

}  // namespace
}  // namespace engine
