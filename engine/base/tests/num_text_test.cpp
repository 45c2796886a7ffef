/*
 * Checks the num text routines against fixed expected strings, and against std::to_chars and
 * std::from_chars on large random samples. The areas covered are Python-style float repr, shortest
 * round-trip digits with their decimal exponent, and a fast decimal reader that may decline. They
 * also include %g-style formatting to a count of significant digits, a lenient text parser, JSON
 * number spelling and integer text. Each random loop uses an xorshift generator with a fixed seed,
 * so a failing value repeats on every run.
 */
#include "engine/base/num_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Shared inputs; kNan is also negated below to check that no sign ever appears on NaN output.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- float_repr

struct ReprCase {
  // One input and the exact text expected for it; the repr and JSON tables both use this shape.
  double x;
  const char* text;
};

// The rows pin where repr switches layout: decimal exponents -4 to 15 print fixed, and whole
// numbers keep ".0" (1e15 gives "1000000000000000.0"). Beyond that range it prints scientific with
// a sign and at least two exponent digits (1e16 gives "1e+16", 0.00001 gives "1e-05").
TEST(FloatRepr, PythonLayout) {
  const ReprCase cases[] = {
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {5e-324, "5e-324"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1.2345678901234568e17, "1.2345678901234568e+17"},
      {1e100, "1e+100"},
      {1.5e-7, "1.5e-07"},
      {123.456, "123.456"},
      {100.0, "100.0"},
      {0.001, "0.001"},
      {-2.5, "-2.5"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {0.00012345, "0.00012345"},
      {-1e-05, "-1e-05"},
      {kNan, "nan"},
      {-kNan, "nan"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const auto& c : cases) {
    // Streaming the expected text labels which row failed.
    EXPECT_EQ(num::float_repr(c.x), c.text) << c.text;
  }
}

// The append form adds to the end of the string without clearing it, so successive calls
// concatenate.
TEST(FloatRepr, AppendKeepsWhatIsThere) {
  std::string out = "x=";
  num::append_float_repr(out, 0.5);
  num::append_float_repr(out, -kInf);
  EXPECT_EQ(out, "x=0.5-inf");
}

// The exponent is the power of ten of the first digit: 123.456 is 1.23456e2, so 2. The sign is
// dropped, so -0.00125 gives "125" with -3.
TEST(ShortestDigits, DigitsAndExponentOfFirstDigit) {
  const num::ShortestDigits a = num::shortest_digits(123.456);
  EXPECT_EQ(std::string(a.digits, static_cast<std::size_t>(a.length)), "123456");
  EXPECT_EQ(a.exponent, 2);
  const num::ShortestDigits b = num::shortest_digits(-0.00125);
  EXPECT_EQ(std::string(b.digits, static_cast<std::size_t>(b.length)), "125");
  EXPECT_EQ(b.exponent, -3);
  const num::ShortestDigits c = num::shortest_digits(5e-324);
  EXPECT_EQ(std::string(c.digits, static_cast<std::size_t>(c.length)), "5");
  EXPECT_EQ(c.exponent, -324);
}

// The digits of to_chars' shortest scientific form, the reference for the short-decimal path.
std::string reference_digits(double x, int& exponent) {
  // fabs keeps a '-' out of buf[0]. Shortest scientific text for a finite double is at most 17
  // digits, a point and an exponent, well within 40 bytes.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  // The first character is the leading digit; a point and fraction digits follow only when there
  // are two or more digits, so "5e-324" has none.
  std::string digits(1, buf[0]);
  const char* p = buf + 1;
  if (*p == '.') {
    for (++p; *p != 'e'; ++p) digits += *p;
  }
  // Parses the exponent between 'e' and the end to_chars reported: "1.23456e+02" gives "+02",
  // which stoi reads as 2.
  exponent = std::stoi(std::string(p + 1, static_cast<const char*>(r.ptr)));
  return digits;
}

TEST(ShortestDigits, AgreeWithToCharsOnDecimalsAndRandomBits) {
  // xorshift64 state; the fixed seed makes the 200000-round sample identical on every run.
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Fixed values first, including the smallest normal and subnormal, the largest double, and sums
  // such as 0.1 + 0.2 that are not the nearest double to a short decimal.
  std::vector<double> xs = {0.05, 298.15, 1e-06, 0.1, 0.3, 1e22, 1e23, 1e-22, 123456789012345.0,
                            1125899906842623.0, 1125899906842624.0, 1125899906842625.0, 9007199254740993.0,
                            0.0016666666666666668, 2.2250738585072014e-308, 5e-324, 1.7976931348623157e308,
                            0.30000000000000004, 999999999999999.9, 0.1 + 0.2, 1.0 / 3.0};
  for (int i = 0; i < 200000; ++i) {
    // A decimal of 1 to 17 digits at a power of ten from 1e-30 to 1e20, and its neighbours.
    const int digits = 1 + static_cast<int>(next() % 17);
    // m starts below 10^17, and the loop divides it by ten (17 - digits) times, so it has at most
    // `digits` digits. For digits = 3 it is divided 14 times, leaving m < 1000.
    std::uint64_t m = next() % 100000000000000000ull;
    for (int d = digits; d < 17; ++d) m /= 10;
    // e falls in -30..20.
    const int e = static_cast<int>(next() % 51) - 30;
    // stod rounds the decimal to the nearest double, which should come back as its own short
    // digits.
    const double x = std::stod(std::to_string(m) + "e" + std::to_string(e));
    xs.push_back(x);
    // The neighbours one step toward zero and toward infinity usually need up to 17 digits,
    // testing the long end.
    xs.push_back(std::nextafter(x, 0.0));
    xs.push_back(std::nextafter(x, kInf));
    xs.push_back(std::bit_cast<double>(next() >> 1));
  }
  for (const double x : xs) {
    // Zero and non-finite values are skipped; reference_digits expects an 'e' in to_chars output,
    // which "inf" and "nan" lack.
    if (x == 0.0 || !std::isfinite(x)) continue;
    int exponent = 0;
    const std::string want = reference_digits(x, exponent);
    const num::ShortestDigits sd = num::shortest_digits(x);
    // ASSERT stops the test at the first mismatch rather than reporting thousands of them.
    ASSERT_EQ(std::string(sd.digits, static_cast<std::size_t>(sd.length)), want) << x;
    ASSERT_EQ(sd.exponent, exponent) << x;
  }
}

// read_short_decimal may decline with nullopt. Whenever it answers, it must equal from_chars bit
// for bit, so comparing bit patterns also tells -0 from 0.
TEST(ReadShortDecimal, AgreesWithFromCharsOrDeclines) {
  for (const char* text : {"0", "-0", "0.0", "-0.000e5", "1", "0.05", "298.15", "1e-06", "1E22", "-1.5e-22",
                           "123456789012345", "0.000000000000000000000123456789012345", "9007199254740993",
                           "1e23", "1e-23", "1234567890123456", "0.1e+2", "00012.5000"}) {
    double want = 0.0;
    const std::string t(text);
    std::from_chars(t.data(), t.data() + t.size(), want);
    const auto got = num::read_short_decimal(t);
    // Declined texts are skipped here; the lines below check which texts must decline.
    if (!got) continue;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << text;
  }
  // Sixteen digits, an exponent of 23, and a long fraction are all declined, even though that
  // fraction has only 15 significant digits.
  EXPECT_FALSE(num::read_short_decimal("1234567890123456"));  // 16 digits
  EXPECT_FALSE(num::read_short_decimal("1e23"));
  EXPECT_EQ(num::read_short_decimal("0.000000000000000000000123456789012345"), std::nullopt);
  // Empty, partial, doubled-point, trailing-junk and leading-space texts are refused, along with
  // the inf word and an exponent too large to read.
  for (const char* bad : {"", "-", ".", "e5", "1e", "1e+", "1.2.3", "1x", " 1", "inf", "1e99999"}) {
    EXPECT_FALSE(num::read_short_decimal(bad)) << bad;
  }
  std::uint64_t state = 2463534242ull;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Mantissas below 10^15 have at most 15 digits. (state >> 50) is below 16384, so the exponent
    // is % 45 - 22, which ranges over -22..22.
    const std::string t = std::to_string(state % 1000000000000000ull) + "e" + std::to_string(static_cast<int>(state >> 50) % 45 - 22);
    double want = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), want);
    const auto got = num::read_short_decimal(t);
    // Unlike the fixed list, every text of this shape must be accepted.
    ASSERT_TRUE(got.has_value()) << t;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << t;
  }
}

// ---------------------------------------------------------------- format_significant

struct SigCase {
  // Value, requested significant-digit count, expected text.
  double x;
  unsigned n;
  const char* text;
};

// Same rule as C's %g: scientific when the rounded decimal exponent is below -4 or at least n,
// fixed otherwise, with trailing zeros and a bare point removed. 1234567 with 6 has exponent 6, so
// "1.23457e+06"; 123456 has exponent 5, so it stays fixed. 95 with 1 rounds 9.5 up to 10, giving
// 1e+02.
TEST(FormatSignificant, WorkedExamples) {
  const SigCase cases[] = {
      {1234567, 6, "1.23457e+06"},
      {123456, 6, "123456"},
      {1000000, 6, "1e+06"},
      {0.0001, 6, "0.0001"},
      {0.00001234, 6, "1.234e-05"},
      {2.5, 6, "2.5"},
      {3.0, 6, "3"},
      {-0.5, 6, "-0.5"},
      {1e100, 6, "1e+100"},
      {1e-100, 6, "1e-100"},
      {3.14159, 4, "3.142"},
      {12345, 4, "1.234e+04"},  // the exact tie goes to the even digit
      {0.000123456, 4, "0.0001235"},
      {0.5, 1, "0.5"},
      {15, 1, "2e+01"},
      {95, 1, "1e+02"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num::format_significant(c.x, c.n), c.text) << c.x << " with " << c.n;
  }
}

// 9.9999999 with 6 rounds to 10.0000, exponent 1, fixed "10". 999999.7 rounds to 1000000, exponent
// 6 ≥ 6, scientific. 0.25 with 1 is an exact tie and goes to the even 2. 5e-324 prints digits of
// its exact value, not the shortest "5".
TEST(FormatSignificant, EdgeCases) {
  const SigCase cases[] = {
      // Non-finite values never carry a sign on NaN.
      {kNan, 6, "nan"},
      {-kNan, 3, "nan"},
      {kInf, 6, "inf"},
      {-kInf, 1, "-inf"},
      // Zeros keep their sign for every count; a count of 0 behaves as 1.
      {0.0, 6, "0"},
      {-0.0, 6, "-0"},
      {-0.0, 0, "-0"},
      {0.0, 0, "0"},
      {7.0, 0, "7"},
      // Rounding into a new decade moves the exponent.
      {9.9999999, 6, "10"},
      {999999.7, 6, "1e+06"},
      {0.000099999999, 6, "0.0001"},
      // Two exponent digits below 100, more beyond.
      {1.5e-7, 6, "1.5e-07"},
      {2e300, 6, "2e+300"},
      // Trailing zeros go everywhere, and the point with them.
      {120000, 2, "1.2e+05"},
      {100, 3, "100"},
      {0.25, 1, "0.2"},
      {0.35, 1, "0.3"},  // the binary value lies below the half
      // The boundaries between the notations.
      {0.0001, 1, "0.0001"},
      {0.00009, 1, "9e-05"},
      {99999, 5, "99999"},
      {100000, 5, "1e+05"},
      {-123.0, 3, "-123"},
      {5e-324, 6, "4.94066e-324"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num::format_significant(c.x, c.n), c.text) << c.x << " with " << c.n;
  }
}

TEST(FormatSignificant, LargeCountsPrintTheExactExpansion) {
  EXPECT_EQ(num::format_significant(0.1, 60), "0.1000000000000000055511151231257827021181583404541015625");
  // No double has more significant digits than this, so any larger count prints the same.
  const std::string exact = num::format_significant(5e-324, 800);
  // 5e-324 has exponent -324 < -4, so it prints in scientific form.
  EXPECT_EQ(exact.size(), 751u + 6u);  // 751 digits, ".", "e-324"
  EXPECT_EQ(num::format_significant(5e-324, 65536), exact);
  // A count near the top of unsigned must give the same text as 800.
  EXPECT_EQ(num::format_significant(5e-324, 4'000'000'000u), exact);
  // 1e22 is exact in binary; 2^70 is not a power of ten, so all its digits show.
  EXPECT_EQ(num::format_significant(1e22, 65536), "1" + std::string(22, '0'));
  // With 22 digits the exponent 22 reaches n, so it prints scientific and the zeros are removed.
  // With 23 it prints fixed, and the zeros stay because they are in the integer part.
  EXPECT_EQ(num::format_significant(1e22, 22), "1e+22");
  EXPECT_EQ(num::format_significant(1e22, 23), "1" + std::string(22, '0'));
  EXPECT_EQ(num::format_significant(0x1p70, 22), "1180591620717411303424");
  // 21 digits rounds away the final 4 of 2^70, and exponent 21 ≥ 21 selects scientific.
  EXPECT_EQ(num::format_significant(0x1p70, 21), "1.18059162071741130342e+21");
  // 2^1023 is a 308-digit integer; with 400 digits it prints fixed with no point.
  EXPECT_EQ(num::format_significant(0x1p1023, 400).size(), 308u);
}

// ---------------------------------------------------------------- parse_float_text

struct ParseCase {
  // nullopt means the text must be refused.
  const char* text;
  std::optional<double> value;
};

// Accepted: white space around the number, a leading '+', a point at either end of the digits, and
// leading zeros. An underscore is accepted only singly between two digits, in the mantissa or the
// exponent. "3e-324" rounds up to the smallest subnormal.
TEST(ParseFloatText, AcceptsAndRefuses) {
  const ParseCase cases[] = {
      {"1.5", 1.5},
      {"  -2.25e3\n", -2250.0},
      {" \u00a0 1.5 \u3000", 1.5},
      {"\u2028+7\u205f", 7.0},
      {"+0.5", 0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E3", 1000.0},
      {"1e+3", 1000.0},
      {"2.5e-3", 0.0025},
      {"007", 7.0},
      {"1_000", 1000.0},
      {"1_000.000_5", 1000.0005},
      {"1e5_0", 1e50},
      {"0.1", 0.1},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9406564584124654e-324", 5e-324},
      {"3e-324", 5e-324},
      {"_1", std::nullopt},
      {"1_", std::nullopt},
      {"1__0", std::nullopt},
      {"1_.5", std::nullopt},
      {"1._5", std::nullopt},
      {"1_e5", std::nullopt},
      {".5_", std::nullopt},
      {"e5", std::nullopt},
      {"+e5", std::nullopt},
      {"E5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x10", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"1 000", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e5.5", std::nullopt},
      {"1e5e5", std::nullopt},
      {"1-2", std::nullopt},
      {"in", std::nullopt},
      {"infinit", std::nullopt},
      {"nan1", std::nullopt},
      {"\x1c" "1", std::nullopt},  // information separators are not white space here
      {"\xd9\xa1", std::nullopt},  // only ASCII digits count
  };
  for (const auto& c : cases) {
    const std::optional<double> got = num::parse_float_text(c.text);
    if (!c.value) {
      EXPECT_FALSE(got.has_value()) << '"' << c.text << "\" gave " << *got;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
    // Exact comparison: the parse must give the correctly rounded double.
    EXPECT_EQ(*got, *c.value) << '"' << c.text << '"';
  }
}

TEST(ParseFloatText, InfinitiesAndNan) {
  // The words are case-insensitive, take a sign, and may have white space around them; partial
  // words are refused above.
  for (const char* text : {"inf", "INF", "Infinity", "InFiNiTy", "+inf", " infinity "}) {
    const auto v = num::parse_float_text(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_EQ(*v, kInf) << text;
  }
  for (const char* text : {"-inf", "-INFINITY", "\t-Inf"}) {
    const auto v = num::parse_float_text(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_EQ(*v, -kInf) << text;
  }
  // NaN is positive whatever the sign written.
  for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) {
    const auto v = num::parse_float_text(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_TRUE(std::isnan(*v)) << text;
    EXPECT_FALSE(std::signbit(*v)) << text;
  }
}

// Too large gives a signed infinity and too small a signed zero, even with exponents whose digits
// overflow any integer. Leading zeros count against the exponent: "0.0000001e316" is 1e309, so
// infinity. "2e-324" lies below half the smallest subnormal, so it gives zero.
TEST(ParseFloatText, OutOfRangeKeepsTheSign) {
  const ParseCase cases[] = {
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1.8e308", kInf},
      {"123456789e99999999999999999999", kInf},
      {"0.0000001e316", kInf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"2e-324", 0.0},
      {"-1e-99999999999999999999", -0.0},
      {"1000000e-330", 0.0},
      {"0e999999", 0.0},
      {"-0", -0.0},
      {"-0.0e-5", -0.0},
  };
  for (const auto& c : cases) {
    const auto got = num::parse_float_text(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, *c.value) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked separately.
    EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
  }
}

TEST(ParseFloatText, LongLiteralsRoundCorrectly) {
  // Exactly halfway between 1 and the next double, then a hair above it.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125";
  // half is the exact midpoint between 1 and the next double; ties go to even, giving 1.0. A
  // nonzero digit far out tips it above, so every digit must be read.
  EXPECT_EQ(*num::parse_float_text(half), 1.0);
  EXPECT_EQ(*num::parse_float_text(half + "0000000000000000000001"), std::nextafter(1.0, 2.0));
  // 400 zeros and a 1 make 1e-401, scaled back by e401 to exactly 1.
  EXPECT_EQ(*num::parse_float_text("0." + std::string(400, '0') + "1e401"), 1.0);
}

// ---------------------------------------------------------------- JSON numbers

TEST(JsonNumber, Spelling) {
  // JSON layout differs from repr: the exponent has no '+' and no padding ("1e16", "1e-6"). Fixed
  // layout extends down to exponent -5, so 1e-5 gives "0.00001" but 1e-6 gives "1e-6". Digits are
  // the shortest that round-trip, so 1234567890123456.7 shows as ...456.8.
  const ReprCase cases[] = {
      {2.0, "2.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {12.34, "12.34"},
      {0.001234, "0.001234"},
      {0.0001, "0.0001"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {1.5e300, "1.5e300"},
      {1.234e-7, "1.234e-7"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {1234567890123456.7, "1234567890123456.8"},
      {0.5, "0.5"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {-2.5, "-2.5"},
      {-1e16, "-1e16"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      // Seventeen digits and a sign in each layout: the longest texts each one writes.
      {-1234567890123456.7, "-1234567890123456.8"},
      {-0.12345678901234568, "-0.12345678901234568"},
      {-1.2345678901234567e-5, "-0.000012345678901234568"},
      {-1.2345678901234567e-300, "-1.2345678901234568e-300"},
      {-9007199254740993e-16, "-0.9007199254740993"},
      {-4.5e15, "-4500000000000000.0"},
      // Whole numbers on both sides of 10^15, where the integer's own digits stop being used.
      {1.0, "1.0"},
      {-300.0, "-300.0"},
      {999999999999999.0, "999999999999999.0"},
      {-123456789012345.0, "-123456789012345.0"},
      {1e15 + 2, "1000000000000002.0"},
      {999999999999999.5, "999999999999999.5"},
  };
  for (const auto& c : cases) {
    // A fresh string per row, so each text is compared on its own.
    std::string out;
    num::append_json_number(out, c.x);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST(JsonNumber, NonFiniteValuesGetPythonsJsonWords) {
  std::string out;
  // The words Python's json module writes for non-finite values.
  num::append_json_number(out, kNan);
  out += ' ';
  num::append_json_number(out, kInf);
  out += ' ';
  num::append_json_number(out, -kInf);
  EXPECT_EQ(out, "NaN Infinity -Infinity");
}

// ---------------------------------------------------------------- integers

TEST(IntToText, Values) {
  // int64 min has a magnitude no positive int64 can hold, so it checks that the extreme prints
  // correctly.
  const struct {
    std::int64_t v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {-1234567, "-1234567"},
      {1000000000000000000, "1000000000000000000"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num::int_to_text(c.v), c.text);
  }
  // As with floats, the append form keeps the existing text.
  std::string out = "n=";
  num::append_int(out, -42);
  EXPECT_EQ(out, "n=-42");
}

}  // namespace
