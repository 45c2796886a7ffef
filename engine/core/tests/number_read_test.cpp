/*
 * Checks the strict decimal readers. Integers must be an optional sign and digits within the
 * type's range. Floats must be a plain decimal or a complete infinity or NaN word, with no blanks,
 * hex, underscores or partial words.
 */
#include "engine/core/number_read.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(NumberRead, IntegersAndCounts) {
  EXPECT_EQ(parse_decimal_int64("+42"), std::optional<std::int64_t>(42));
  // Both int64 limits read exactly, and one past the maximum is rejected below rather than
  // wrapped.
  EXPECT_EQ(parse_decimal_int64("-9223372036854775808"), std::optional<std::int64_t>(INT64_MIN));
  EXPECT_EQ(parse_decimal_int64("9223372036854775807"), std::optional<std::int64_t>(INT64_MAX));
  for (const char* bad : {"", "-", "9223372036854775808", "1.0", " 1", "1e3", "0x1"}) {
    EXPECT_FALSE(parse_decimal_int64(bad).has_value()) << bad;
  }
  // A leading plus is accepted even for unsigned values; a minus is not.
  EXPECT_EQ(parse_decimal_uint64("+18446744073709551615"), std::optional<std::uint64_t>(UINT64_MAX));
  for (const char* bad : {"-1", "18446744073709551616", "3.0", "1e3", "+"}) {
    EXPECT_FALSE(parse_decimal_uint64(bad).has_value()) << bad;
  }
}

TEST(NumberRead, PlainDecimalFloats) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5}, {"-.5", -0.5}, {"1.", 1.0}, {"+1e-3", 0.001}, {"1E+2", 100.0},
               {"1e999", INFINITY}, {"-Infinity", -INFINITY}, {"inf", INFINITY}, {"0.1", 0.1}};
  for (const Case& c : cases) {
    auto d = parse_decimal_float(c.text);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(*d, c.value) << c.text;
  }
  EXPECT_TRUE(std::isnan(*parse_decimal_float("NaN")));
  // "infinit" is refused, so a word counts only when complete.
  for (const char* bad : {"", ".", "e5", "1e", "1e+", "1_0", " 1", "1 ", "0x10", "--1", "infinit", "1.2.3"}) {
    EXPECT_FALSE(parse_decimal_float(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace engine
