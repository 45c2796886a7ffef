// format(value, spec): the worked examples digit for digit, the integer layout, the float reader
// for specs without padding, fractions in exact fixed form, and the size bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/format.hpp"
#include "engine/runtime/tests/method_test_util.hpp"

namespace py {
namespace {

using namespace mtest;

// One table row. run_cases hands value and spec to fmt and compares plain strings, so an error is
// matched as text just like a successful result.
struct Case {
  PyValue value;
  const char* spec;
  const char* expected;  // the text, or "Kind: message"
};

// Returns the str itself when builtin_format yields one. When r holds no value or a non-str, it
// goes through out instead, so an error such as "Overflow" or "Value: ..." compares with ordinary
// string equality.
std::string fmt(const PyValue& v, std::string_view spec) {
  auto r = builtin_format(v, spec);
  if (r && r->is_str()) return r->str();
  return out(r);
}

// EXPECT_EQ rather than ASSERT lets every row run after a failure, and the streamed message names
// the failing row's value and spec.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(fmt(c.value, c.spec), c.expected) << "format(" << value_repr(c.value) << ", '" << c.spec << "')";
  }
}

// Rounding follows the stored binary value. For example, 0.1 + 0.2 is 0.30000000000000004, which
// becomes "0.3" at twelve significant digits, and 123456789012.5 with ".12g" drops the tie to the
// even "...012". Specs such as "q", "abc" and ".+1f" still yield the same text as the empty spec.
TEST(Format, FloatsWithoutPadding) {
  run_cases({
      {f(0.1 + 0.2), ".12g", "0.3"},
      {f(1234567.0), ".3g", "1.23e+06"},
      {f(1e-05), "g", "1e-05"},
      {f(-0.0), ".12g", "-0"},
      {f(1e16), ".12g", "1e+16"},
      {f(123456789012.5), ".12g", "123456789012"},
      {f(1.5), "", "1.5"},
      {f(1e16), "", "1e+16"},
      {f(1.5), "q", "1.5"},
      {f(1.5), "abc", "1.5"},
      {f(2.5), "+", "+2.5"},
      {f(-2.5), "+", "-2.5"},
      {f(1234.5), ",", "1,234.5"},
      {f(1.0), ".3", "1"},
      {f(1.0), ",", "1"},
      {f(1234.5678), ",.2f", "1,234.57"},
      {f(0.25), ".1%", "25.0%"},
      {f(1234.5), ".2e", "1.23e+03"},
      {f(1234.5), ".2E", "1.23e+03"},
      {f(5e-7), ".0e", "5e-07"},
      {f(1234.5), "e", "1.234500e+03"},
      {f(INFINITY), "f", "inf"},
      {f(-INFINITY), "e", "-inf"},
      {f(NAN), "%", "nan%"},
      {f(1.5), "#.2f", "1.500000"},
      {f(1.5), "_.2f", "1.500000"},
      {f(2.5), ".0f", "2"},
      {f(0.125), ".2f", "0.12"},
      {f(1e22), ",.0f", "10,000,000,000,000,000,000,000"},
      {f(-1234.5), ",", "-1,234.5"},
      {f(1.5), "+.1F", "+1.5"},
      {f(1.5), ".+1f", "1.5"},
  });
}

// A zero flag puts the sign before the padding, so -3.14159 with "08.2f" gives "-" plus "0003.14"
// for eight characters. Centering puts the odd pad at the right: "3.14" in width 9 leaves 5, split
// 2 left and 3 right. "é^7" shows that width and fill count code points, not bytes.
TEST(Format, FloatsWithPadding) {
  run_cases({
      {f(3.14159), "08.2f", "00003.14"},
      {f(-3.14159), "08.2f", "-0003.14"},
      {f(3.14159), " .2f", " 3.14"},
      {f(-3.14159), " .2f", "-3.14"},
      {f(3.14159), "^9.2f", "  3.14   "},
      {f(1.5), "10", "       1.5"},
      {f(1.5), "<6", "1.5   "},
      {f(1.5), "*>+7.2f", "**+1.50"},
      {f(-1.5), "=+8.2f", "-   1.50"},
      {f(1.5), "é^7", "éé1.5éé"},
      {f(1234.5), "12,.1f", "     1,234.5"},
      {f(NAN), "08.2f", "00000nan"},
  });
}

// Grouping with "_" on hex splits every four digits, so 1234567 = 0x12d687 gives "12_d687". The
// "#" prefix counts toward the width in "#010x". Float types such as "f" and "e" convert the
// integer first. The INT64_MIN row is the one value whose magnitude does not fit in int64.
TEST(Format, Integers) {
  run_cases({
      {i(255), "#x", "0xff"},
      {i(-255), "#X", "-0XFF"},
      {i(255), "#010x", "0x000000ff"},
      {i(1234567), ",", "1,234,567"},
      {i(1234567), "_x", "12_d687"},
      {i(255), "_b", "1111_1111"},
      {i(65), "c", "A"},
      {i(0x1F600), ">3c", "  \xF0\x9F\x98\x80"},
      {i(42), ".2d", "Value: Precision not allowed in integer format specifier"},
      {i(42), ",x", "Value: Cannot specify ',' with 'x'."},
      {i(-1), "c", "Value: %c arg not in range(0x110000)"},
      {i(0xD800), "c", "Value: %c arg not in range(0x110000)"},
      {i(0x110000), "c", "Value: %c arg not in range(0x110000)"},
      {i(42), ".2f", "42.00"},
      {i(42), "e", "4.200000e+01"},
      {i(5), "s", "5.0"},
      {b(true), "d", "1"},
      {b(true), "", "True"},
      {i(-42), "08d", "-0000042"},
      {i(42), "+d", "+42"},
      {i(42), " d", " 42"},
      {i(42), "^6", "  42  "},
      {i(0), "#o", "0o0"},
      {i(-7), "b", "-111"},
      {i(INT64_MIN), ",", "-9,223,372,036,854,775,808"},
      {big("123456789012345678901234567890"), ",", "123,456,789,012,345,678,901,234,567,890"},
      {big("123456789012345678901234567890"), "d", "123456789012345678901234567890"},
      {big("123456789012345678901234567890"), "x", "18ee90ff6c373e0ee4e3f0ad2"},
      {big("123456789012345678901234567890"), ".3e", "1.235e+29"},
  });
}

// For complex values, the width applies to each part separately: "6.1f" pads "1.0" and "2.0" to
// six characters each. Fractions with ".0f" round ties to even (5/2 to 2, 7/2 to 4), and -1/1000
// keeps its sign as "-0.00".
TEST(Format, ComplexFractionsAndOtherKinds) {
  run_cases({
      {make_complex(1, 2), ".1f", "1.0+2.0j"},
      {make_complex(1, -2), ".1f", "1.0-2.0j"},
      {make_complex(1, 2), "+.1f", "+1.0+2.0j"},
      {make_complex(1, 2), " .1f", " 1.0+2.0j"},
      {make_complex(1, -2), " .1f", " 1.0-2.0j"},
      {make_complex(1, 2), "6.1f", "   1.0+   2.0j"},
      {make_complex(1, 2), "", "(1+2j)"},
      {frac(1, 3), ".5f", "0.33333"},
      {frac(5, 2), ".0f", "2"},
      {frac(7, 2), ".0f", "4"},
      {frac(-1, 1000), ".2f", "-0.00"},
      {frac(-7, 2), ".1f", "-3.5"},
      {frac(1, 3), ".+3f", "0.333"},
      {frac(1, 3), "g", "0.333333"},
      {frac(1, 3), "", "1/3"},
      {frac(4, 1), "", "4"},
      {s("abc"), "", "abc"},
      {s("abc"), "s", "Unsupported: format spec s for this value"},
      {list({i(1)}), "", "[1]"},
      {none(), "", "None"},
      {list({i(1)}), "5", "Unsupported: format spec 5 for this value"},
  });
}

// A width of 1048576 is accepted and one more gives Overflow. Precision ".65535f" on 1.5 gives
// "1." plus 65535 digits, so 65537 characters. 1e300 with ".1f" gives 301 integer digits, the
// point and one decimal, so 303.
TEST(Format, SizesAreBounded) {
  EXPECT_EQ(fmt(f(1.5), "1048576").size(), 1048576u);
  EXPECT_EQ(fmt(f(1.5), "1048577"), "Overflow");
  EXPECT_EQ(fmt(i(1), "99999999999999999999999d"), "Overflow");
  EXPECT_EQ(fmt(f(1.5), ".65535f").size(), 65537u);
  EXPECT_EQ(fmt(f(1.5), ".65536f"), "Overflow");
  EXPECT_EQ(fmt(f(1.5), ".65536e"), "Overflow");
  EXPECT_EQ(fmt(f(1.5), ".99999999999999999999999g"), "Overflow");
  EXPECT_EQ(fmt(f(0.1), ".65536g"), "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(fmt(frac(1, 3), ".65536f"), "Overflow");
  EXPECT_EQ(fmt(frac(1, 3), ".9999999999999999f"), "Overflow");
  EXPECT_EQ(fmt(f(1e300), ".1f").size(), 303u);
}

// With an explicit '<', the zero flag is recorded but the fill stays '*'. A bare "08" sets fill
// '0' and align '='. A point with no digits (".f") and a two-letter type ("ff") fail to parse,
// while a leading "z" is accepted.
TEST(Format, ParsedSpecFields) {
  auto spec = parse_format_spec("*<+#012,.3f");
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->fill, U'*');
  EXPECT_EQ(spec->align, '<');
  EXPECT_EQ(spec->sign, '+');
  EXPECT_TRUE(spec->alternate);
  EXPECT_TRUE(spec->zero);
  EXPECT_EQ(spec->width, 12u);
  EXPECT_EQ(spec->grouping, ',');
  EXPECT_EQ(spec->precision, 3u);
  EXPECT_EQ(spec->type, "f");
  auto zero = parse_format_spec("08");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->fill, U'0');
  EXPECT_EQ(zero->align, '=');
  EXPECT_FALSE(parse_format_spec(".f"));
  EXPECT_FALSE(parse_format_spec("ff"));
  EXPECT_TRUE(parse_format_spec("z.2f"));
}

}  // namespace
}  // namespace py
