/*
 * Checks three value helpers: read_unit_after_number, which reports the unit text after a number
 * and how many tokens it spans; parse_list_text, which accepts a whole bracketed list of numbers;
 * and values_agree, which compares two JSON values loosely or by their "si" fields.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/reader/values.hpp"

namespace reader {
namespace {

// The count is tokens taken: "m/s" spans three, "°C" two.
std::string unit_after_first(std::string_view text) {
  const Tokens t = tokenize_question(text);
  const auto u = read_unit_after_number(t, 0);
  return u ? u->text + "/" + std::to_string(u->count) : "none";
}

std::string list_text(std::string_view text) {
  const auto list = parse_list_text(text);
  return list ? json::to_json(*list) : "none";
}

json::Value J(std::string_view text) { return *json::parse_json_text(text); }

TEST(Values, UnitAfterNumber) {
  // A spaced "/", a bracketed unit, a second number or an unknown word stops or prevents the unit;
  // a trailing "/" or "." is left out.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3 kg", "kg/1"},
      {"3kg", "kg/1"},
      {"3 m/s", "m/s/3"},
      {"5 mg / mL", "mg/1"},
      {"25 %", "%/1"},
      {"25%", "%/1"},
      {"37 \u00B0C", "\u00B0C/2"},
      {"10 (nmol/L)", "none"},
      {"5 3 kg", "none"},
      {"kg*m^2/s^2", "none"},
      {"3 m/s^2 after", "m/s^2/5"},
      {"1 kg*m^2/s^2", "kg*m^2/s/7"},
      {"3 m/", "m/1"},
      {"3 m.", "m/1"},
      {"3 zork", "none"},
      {"3", "none"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(unit_after_first(text), expected) << text;
  const Tokens t = tokenize_question("3 m/s");
  EXPECT_EQ(read_unit_after_number(t, 0)->unit.factor, 1.0);
}

TEST(Values, WrittenLists) {
  std::string two_thousand = "[";
  for (int i = 0; i < 2000; ++i) two_thousand += i == 0 ? "1" : ", 1";
  // A trailing comma is allowed and makes numbers print with ".0"; nesting goes three deep; 1e999
  // passes only without a trailing comma.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(1, 2, 3)", "[1,2,3]"},
      {" [1,2] ", "[1,2]"},
      {"[1, 2,]", "[1.0,2.0]"},
      {"[]", "[]"},
      {"()", "[]"},
      {"1, 2", "none"},
      {"5", "none"},
      {"[1, 2] x", "none"},
      {"[1 2]", "none"},
      {"[true]", "none"},
      {"[\"1\"]", "none"},
      {"[1, null]", "none"},
      {"[[[1]]]", "[[[1]]]"},
      {"[[[[1]]]]", "none"},
      {"[[[1,]]]", "[[[1.0]]]"},
      {"[[[[1,]]]]", "none"},
      {"[1e999]", "[1e999]"},
      {"[1e999,]", "none"},
      {"[[1, 2], [3, 4]]", "[[1,2],[3,4]]"},
      {"[.5, 2.,]", "[0.5,2.0]"},
      {"[1, 2", "none"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(list_text(text), expected) << text;
  // 2000 elements are accepted, and a 2001st rejects the list.
  EXPECT_NE(list_text(two_thousand + "]"), "none");
  EXPECT_EQ(list_text(two_thousand + ", 1]"), "none");
  EXPECT_EQ(list_text(two_thousand + ", 1,]"), "none");
}

TEST(Values, Agreement) {
  struct Case {
    std::string a;
    std::string b;
    bool by_si;
    bool agree;
  };
  // 1.0000005 agrees with 1 but 1.000002 does not; a string agrees with a list of the same
  // numbers; unit text keeps its case; objects ignore key order but not 1 against 1.0; by SI only
  // "si" is compared, so plain numbers fail.
  const std::vector<Case> cases = {
      {"1", "1.0000005", false, true},
      {"1", "1.000002", false, false},
      {"\"[1, 2]\"", "[1, 2]", false, true},
      {"[1, 2]", "\"1, 2\"", false, true},
      {"\"10 (nmol/L)\"", "\"10 (nmol/L)\"", false, true},
      {"\"10 mM\"", "\"10 mm\"", false, false},
      {"\"298.15 K\"", "\"298.1500000001 K\"", false, true},
      {"5", "\"5\"", false, false},
      {"[]", "[]", false, true},
      {"{\"a\": 1, \"b\": [true]}", "{\"b\": [true], \"a\": 1}", false, true},
      {"{\"a\": 1}", "{\"a\": 1.0}", false, false},
      {"1e999", "1e999", false, false},
      {"{\"si\": 1e-9, \"x\": 1}", "{\"si\": 1.0000001e-9}", true, true},
      {"{\"si\": 1e-9}", "{\"si\": 1.1e-9}", true, false},
      {"1", "1", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values_agree(J(c.a), J(c.b), c.by_si), c.agree) << c.a << " ~ " << c.b;
  }
}

}  // namespace
}  // namespace reader
