/*
 * GoogleTest cases for the unit parser and its exact rational exponents. They cover exponent text
 * and arithmetic, every table symbol, the accepted unit spellings with their factors and offsets,
 * the exact refusal messages, the length limit, overflowing powers, and a JSON fixture of quantity
 * kinds. Expected dimensions are written as eight spaced exponents in kg m s A K mol cd rad order
 * and turned into values by dim_of, or back into text by dim_text. Factors are compared with exact
 * equality, so each expected factor is built from the same operations the parser performs.
 */
#include "engine/core/units.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/json.hpp"
#include "engine/core/tests/test_support.hpp"

namespace engine {
namespace {

using testing::dim_of;
using testing::dim_text;

// Results come back in lowest terms with a positive denominator ("6/-4" gives -3/2, "0/7" and "-0"
// give 0/1), and decimals convert exactly ("-1.25" gives -5/4). Among the refusals,
// "9223372036854775808" is one past INT64_MAX, and nineteen decimal places would need a
// denominator of 10^19, which int64 cannot hold, while eighteen places still fit.
TEST(Exponent, ParsesIntegersFractionsAndDecimals) {
  struct Case {
    const char* text;
    std::int64_t num, den;
  } cases[] = {
      {"1", 1, 1},      {" 2 ", 2, 1},    {"-4", -4, 1},   {"+3", 3, 1},     {"1/2", 1, 2},
      {"0.5", 1, 2},    {"6/-4", -3, 2},  {" 6 / 4 ", 3, 2}, {"-1.25", -5, 4}, {"2.", 2, 1},
      {"-.5", -1, 2},   {"0/7", 0, 1},    {"-0", 0, 1},    {"0.000000000000000001", 1, 1000000000000000000},
  };
  for (const Case& c : cases) {
    auto e = parse_exponent(c.text);
    ASSERT_TRUE(e.has_value()) << c.text;
    EXPECT_EQ(*e, (Exponent{c.num, c.den})) << c.text;
  }
  for (const char* bad : {"", "  ", "+", "-", "1/0", "1e2", "x", ".", "1/", "/2", "1.5/2", "9223372036854775808",
                          "0.0000000000000000001", "1 2", "1.2.3"}) {
    EXPECT_FALSE(parse_exponent(bad).has_value()) << bad;
  }
}

// Sums and products stay reduced: 1/2 + 1/3 is 5/6, and -2/3 times 3/4 is -6/12, or -1/2. Overflow
// yields an empty optional rather than a wrapped value.
TEST(Exponent, ArithmeticStaysExactAndReportsOverflow) {
  EXPECT_EQ(*exponent_add({1, 2}, {1, 3}), (Exponent{5, 6}));
  EXPECT_EQ(*exponent_sub({1, 2}, {1, 2}), (Exponent{0, 1}));
  EXPECT_EQ(*exponent_mul({-2, 3}, {3, 4}), (Exponent{-1, 2}));
  EXPECT_FALSE(exponent_mul({INT64_MAX, 1}, {2, 1}).has_value());
  EXPECT_FALSE(exponent_add({INT64_MAX, 1}, {1, 1}).has_value());
}

// Each table row must parse back through parse_unit to the same dimension and factor, with a zero
// offset, because only the Celsius spellings carry an offset. The count pins the table at 49 rows.
// "mg" is not a row, although parse_unit still accepts it through the prefix path.
TEST(Units, EveryTableSymbolParsesToItsRow) {
  ASSERT_EQ(unit_symbols().size(), 49u);
  for (std::string_view symbol : unit_symbols()) {
    auto row = unit_symbol(symbol);
    ASSERT_TRUE(row.has_value());
    auto u = parse_unit(symbol);
    ASSERT_TRUE(u.has_value()) << symbol << ": " << u.error();
    EXPECT_EQ(u->dims, Dimension::of(row->exps)) << symbol;
    EXPECT_EQ(u->factor, row->factor) << symbol;
    EXPECT_EQ(u->offset, 0.0) << symbol;
  }
  EXPECT_FALSE(unit_symbol("M").has_value());
  EXPECT_FALSE(unit_symbol("mg").has_value());  // prefixes are not rows
}

// dims uses dim_of's order; factor and offset are compared exactly against the parsed result.
struct UnitCase {
  const char* text;
  const char* dims;  // kg m s A K mol cd rad
  double factor;
  double offset;
};

// Prefixed factors are written as prefix times row factor, as the parser multiplies them: "µL" is
// 1e-6 * 0.001, and "mmol/L" is (1e-3 * 1) / 0.001. Superscripts, the middle dots and the minus
// sign are normalised before tokenising, and "**" becomes "^".
TEST(Units, ParsesProductsQuotientsPowersPrefixesAndSpecialForms) {
  const UnitCase cases[] = {
      {"m**2", "0 2 0 0 0 0 0 0", 1.0, 0.0},
      {"m\u00B2", "0 2 0 0 0 0 0 0", 1.0, 0.0},
      {"m^2", "0 2 0 0 0 0 0 0", 1.0, 0.0},
      {"m\u00B3", "0 3 0 0 0 0 0 0", 1.0, 0.0},
      {"N\u00B7m", "1 2 -2 0 0 0 0 0", 1.0, 0.0},
      {"N\u22C5m", "1 2 -2 0 0 0 0 0", 1.0, 0.0},
      {"1/s", "0 0 -1 0 0 0 0 0", 1.0, 0.0},
      {"1", "0 0 0 0 0 0 0 0", 1.0, 0.0},
      {"%", "0 0 0 0 0 0 0 0", 0.01, 0.0},
      {"J/mol/K", "1 2 -2 0 -1 -1 0 0", 1.0, 0.0},
      {"J/(mol*K)", "1 2 -2 0 -1 -1 0 0", 1.0, 0.0},
      {"  kg * m / s^2 ", "1 1 -2 0 0 0 0 0", 1.0, 0.0},
      {"m^(1/2)", "0 1/2 0 0 0 0 0 0", 1.0, 0.0},
      {"m^( -1 / 2 )", "0 -1/2 0 0 0 0 0 0", 1.0, 0.0},
      {"m^1.5", "0 3/2 0 0 0 0 0 0", 1.0, 0.0},
      {"m^-1", "0 -1 0 0 0 0 0 0", 1.0, 0.0},
      {"m^(-1)", "0 -1 0 0 0 0 0 0", 1.0, 0.0},
      {"m^\u22122", "0 -2 0 0 0 0 0 0", 1.0, 0.0},  // minus sign
      {"(m/s)^2", "0 2 -2 0 0 0 0 0", 1.0, 0.0},
      {"km^2", "0 2 0 0 0 0 0 0", 1e6, 0.0},
      {"Mm", "0 1 0 0 0 0 0 0", 1e6, 0.0},
      {"min", "0 0 1 0 0 0 0 0", 60.0, 0.0},
      {"cd", "0 0 0 0 0 0 1 0", 1.0, 0.0},
      {"mmHg", "1 -1 -2 0 0 0 0 0", 133.322387415, 0.0},
      {"kcal", "1 2 -2 0 0 0 0 0", 4184.0, 0.0},
      {"\u00B5L", "0 3 0 0 0 0 0 0", 1e-6 * 0.001, 0.0},
      {"uL", "0 3 0 0 0 0 0 0", 1e-6 * 0.001, 0.0},
      {"\u03BCL", "0 3 0 0 0 0 0 0", 1e-6 * 0.001, 0.0},
      {"k\u03A9", "1 2 -3 -2 0 0 0 0", 1000.0, 0.0},
      {"kohm", "1 2 -3 -2 0 0 0 0", 1000.0, 0.0},
      {"GHz", "0 0 -1 0 0 0 0 0", 1e9, 0.0},
      {"cm", "0 1 0 0 0 0 0 0", 1e-2, 0.0},
      {"mmol/L", "0 -3 0 0 0 1 0 0", 1e-3 / 0.001, 0.0},
      {"nm", "0 1 0 0 0 0 0 0", 1e-9, 0.0},
      {"pF", "-1 -2 4 2 0 0 0 0", 1e-12, 0.0},
      {"fmol", "0 0 0 0 0 1 0 0", 1e-15, 0.0},
      {"rpm", "0 0 -1 0 0 0 0 1", 0.10471975511965977, 0.0},
      {"rev", "0 0 0 0 0 0 0 1", 6.283185307179586, 0.0},
      {"\u00B0", "0 0 0 0 0 0 0 1", 0.017453292519943295, 0.0},
      {"deg", "0 0 0 0 0 0 0 1", 0.017453292519943295, 0.0},
      {"\u00B0C", "0 0 0 0 1 0 0 0", 1.0, 273.15},
      {"degC", "0 0 0 0 1 0 0 0", 1.0, 273.15},
      {"(degC)", "0 0 0 0 1 0 0 0", 1.0, 273.15},
      {"((\u00B0C))", "0 0 0 0 1 0 0 0", 1.0, 273.15},
      {"1/(1/s)", "0 0 1 0 0 0 0 0", 1.0, 0.0},
  };
  for (const UnitCase& c : cases) {
    auto u = parse_unit(c.text);
    ASSERT_TRUE(u.has_value()) << c.text << ": " << u.error();
    // Comparing dim_text strings makes a mismatch print the exponents as readable text.
    EXPECT_EQ(dim_text(u->dims), dim_text(dim_of(c.dims))) << c.text;
    EXPECT_EQ(u->factor, c.factor) << c.text;
    EXPECT_EQ(u->offset, c.offset) << c.text;
  }
}

// Messages quote the caller's original text, so " 1.5 m" keeps its leading space. The size check
// runs before tokenising, so 61 "m"s are oversized while 60 reach symbol lookup and fail there as
// unknown. Structural failures such as a second power, a trailing "*", "+" or a bare "^" all
// report "not a unit". An offset unit is refused when it is combined with another unit or raised
// to a power, even inside parentheses or with an exponent of 1.
TEST(Units, RefusesWithExactMessages) {
  const std::string sixty(60, 'm');
  const std::string sixty_one = "m" + std::string(59, ' ') + "s";  // 61 characters after trimming
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {sixty_one, "empty or oversized unit"},
      {std::string(61, 'm'), "empty or oversized unit"},
      {sixty, "unknown unit: " + sixty},
      {"10/s", "not a unit: 10/s"},
      {"/s", "not a unit: /s"},
      {"m s", "not a unit: m s"},
      {"m)", "not a unit: m)"},
      {"()", "not a unit: ()"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^(1.5)", "not a unit: m^(1.5)"},
      {"m^2^3", "not a unit: m^2^3"},
      {"s\u207B\u00B9", "not a unit: s\u207B\u00B9"},
      {" 1.5 m", "not a unit:  1.5 m"},
      {"1a", "not a unit: 1a"},
      {"1_m", "not a unit: 1_m"},
      {"m*", "not a unit: m*"},
      {"^2", "not a unit: ^2"},
      {"m-1", "not a unit: m-1"},
      {"m+s", "not a unit: m+s"},
      // Factors past the double range: 1e-999 and 1e999.
      {"L^333", "not a unit: L^333"},
      {"km^333", "not a unit: km^333"},
      {"m^+2", "not a unit: m^+2"},
      {"m^(1/0)", "not a unit: m^(1/0)"},
      {"(m", "unbalanced parenthesis"},
      {"((m)", "unbalanced parenthesis"},
      {"mM", "unknown unit: mM"},
      {"M", "unknown unit: M"},
      {"mmin", "unknown unit: mmin"},
      {"kh", "unknown unit: kh"},
      {"mkg", "unknown unit: mkg"},
      {"kNm", "unknown unit: kNm"},
      {"\u00B0F", "unknown unit: \u00B0F"},
      {"k%", "unknown unit: k"},  // "%" is its own token; "k" alone is no unit
      {"dm", "unknown unit: dm"},
      {"\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"m*degC", "an offset unit cannot be combined with another unit"},
      {"(\u00B0C)*1", "an offset unit cannot be combined with another unit"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"(degC)^1", "an offset unit cannot be raised to a power"},
  };
  for (const Case& c : cases) {
    auto u = parse_unit(c.text);
    ASSERT_FALSE(u.has_value()) << c.text;
    EXPECT_EQ(u.error(), c.message) << c.text;
  }
}

// The text is "kg" plus 29 copies of "*m": 2 + 29 * 2 = 60 code points. The surrounding spaces are
// trimmed before counting, so the limit still holds.
TEST(Units, SixtyCharactersAreAcceptedAfterNormalising) {
  std::string text = "kg";
  for (int i = 0; i < 29; ++i) text += "*m";
  ASSERT_EQ(text.size(), 60u);
  auto u = parse_unit(" " + text + " ");
  ASSERT_TRUE(u.has_value()) << u.error();
  EXPECT_EQ(u->dims[Base::Length], (Exponent{29, 1}));
  EXPECT_EQ(u->dims[Base::Mass], (Exponent{1, 1}));
  // A superscript counts as the two characters it becomes.
  EXPECT_EQ(parse_unit(std::string(59, 'm') + "\u00B2").error(), "empty or oversized unit");
}

// Multiplying the inner exponent by the outer one needs 999999999999 squared, about 1e24, in the
// numerator. That exceeds int64, so unit_power fails and the parser reports "not a unit".
TEST(Units, AbsurdPowersFailInsteadOfOverflowing) {
  auto u = parse_unit("(m^(999999999999/7))^(999999999999/11)");
  ASSERT_FALSE(u.has_value());
  EXPECT_EQ(u.error(), "not a unit: (m^(999999999999/7))^(999999999999/11)");
}

// Each of the 64 fixture entries has a "unit" string and a "dim" array of exponent texts. Every
// unit must parse to exactly that dimension with factor 1 and no offset.
TEST(Units, EveryQuantityKindUnitParsesToItsOwnDimension) {
  auto doc = json::parse_json_text(testing::read_fixture("kinds.json"));
  ASSERT_TRUE(doc.has_value());
  ASSERT_EQ(doc->as_object().size(), 64u);
  for (const json::Member& m : doc->as_object().members()) {
    std::string dims;
    for (const json::Value& d : m.second.get("dim")->as_array()) dims += d.as_string() + " ";
    auto u = parse_unit(m.second.get("unit")->as_string());
    ASSERT_TRUE(u.has_value()) << m.first;
    EXPECT_EQ(u->dims, dim_of(dims)) << m.first;
    EXPECT_EQ(u->factor, 1.0) << m.first;
    EXPECT_EQ(u->offset, 0.0) << m.first;
  }
}

}  // namespace
}  // namespace engine
