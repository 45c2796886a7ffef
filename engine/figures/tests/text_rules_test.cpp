// Value and label texts: the documented examples and the boundaries of each rule.
#include "engine/figures/text_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using figures::OutputEntry;
using figures::OutputRef;

// Dereferences the parse result at once, so it is only given fixed JSON literals that the cases
// expect to parse.
json::Value parse(std::string_view text) { return *json::parse_json_text(text); }

// Booleans read yes and no, and null has no text; an array holding a null loses its text as a
// whole. Integers are kept digit for digit however long. Reals keep six significant digits
// (3.14159265 gives 3.14159), and an overflowing 1e400 reads inf. Integer -0 prints 0, but real
// -0.0 keeps its sign. An object of exactly the keys re and im, in either order, is written as a
// complex number. A third key turns it back into a plain object, and a non-number im gives no
// text.
TEST(ValueText, WritesEveryJsonKind) {
  struct Case {
    const char* json;
    // No value means value_text is expected to return no text at all.
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"true", "yes"},
      {"false", "no"},
      {"null", std::nullopt},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"-0", "0"},
      {"-0.0", "-0"},
      {"42", "42"},
      {"3.14159265", "3.14159"},
      {"1E3", "1000"},
      {"1e400", "inf"},
      {"0.000012345678", "1.23457e-05"},
      {"\"kDa\"", "kDa"},
      {"[1, 2, 3]", "[1, 2, 3]"},
      {"[]", "[]"},
      {"[1, null]", std::nullopt},
      {"{\"a\": 1, \"b\": true}", "{a: 1, b: yes}"},
      {"{}", "{}"},
      {"{\"re\": 1.5, \"im\": -2}", "1.5 - 2i"},
      {"{\"re\": 1, \"im\": -0.0}", "1 - 0i"},
      {"{\"re\": 1, \"im\": 0.333333333}", "1 + 0.333333i"},
      {"{\"im\": 2, \"re\": 1}", "1 + 2i"},
      {"{\"re\": 1, \"im\": \"x\"}", std::nullopt},
      {"{\"re\": 1, \"im\": 2, \"z\": 3}", "{re: 1, im: 2, z: 3}"},
      {"[[1.5], {\"k\": \"v\"}]", "[[1.5], {k: v}]"},
  };
  // The JSON text is added to each failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(figures::value_text(parse(c.json)), c.text) << c.json;
}

// short_value_text accepts only non-empty strings of at most 48 characters, and booleans as yes or
// no; numbers get no short text even though value_text writes them. scalar_text differs: an empty
// text stays an empty string, a real keeps a point or exponent, and a JSON boolean reads false
// rather than no.
TEST(ShortAndScalarText, Boundaries) {
  EXPECT_EQ(figures::short_value_text(json::Value(std::string(48, 'a'))), std::string(48, 'a'));
  EXPECT_EQ(figures::short_value_text(json::Value(std::string(49, 'a'))), std::nullopt);
  // 48 characters of two bytes each still fit: the limit counts characters.
  std::string greek;
  // Each alpha is two bytes in UTF-8, so this string is 96 bytes but 48 characters.
  for (int i = 0; i < 48; ++i) greek += "\u03b1";
  EXPECT_EQ(figures::short_value_text(json::Value(greek)), greek);
  EXPECT_EQ(figures::short_value_text(json::Value("")), std::nullopt);
  EXPECT_EQ(figures::short_value_text(parse("5")), std::nullopt);
  EXPECT_EQ(figures::short_value_text(json::Value(true)), "yes");

  using engine::InputValue;
  EXPECT_EQ(figures::scalar_text(InputValue::text("")), "");
  EXPECT_EQ(figures::scalar_text(InputValue::integer(-12)), "-12");
  // A whole-valued real keeps its .0, so it does not read like the integer case above.
  EXPECT_EQ(figures::scalar_text(InputValue::real(37.0)), "37.0");
  EXPECT_EQ(figures::scalar_text(InputValue::real(1e-5)), "1e-05");
  EXPECT_EQ(figures::scalar_text(InputValue::json(json::Value(false))), "false");
  // Arrays and null are not scalars, so no text comes back.
  EXPECT_EQ(figures::scalar_text(InputValue::json(parse("[1]"))), std::nullopt);
  EXPECT_EQ(figures::scalar_text(InputValue::json(json::Value())), std::nullopt);
}

// leading_number reads an optional sign, which may be the Unicode minus U+2212, then digits with
// an optional fraction and exponent. It returns the rest, trimmed, as the unit. An e without
// digits after it stays in the unit (1e gives 1 and e), and so does an exponent parted from the
// number by a space. Rejected: a remainder holding *, parentheses or a spaced minus, a bare sign,
// a point without digits, 1.2.3, an overflowing 1e999, and text with no number.
TEST(LeadingNumber, ReadsNumberAndUnit) {
  using R = std::optional<std::pair<double, std::string>>;
  struct Case {
    const char* text;
    R result;
  };
  // A bare number such as 7 still succeeds, with an empty unit rather than a missing result.
  const Case cases[] = {
      {"\u22125 kg", R{{-5.0, "kg"}}},
      {" 2.5e3 s ", R{{2500.0, "s"}}},
      {"5 e3", R{{5.0, "e3"}}},
      {"1e", R{{1.0, "e"}}},
      {"1e+", R{{1.0, "e+"}}},
      {"+.5mol", R{{0.5, "mol"}}},
      {"7", R{{7.0, ""}}},
      {"2*x", std::nullopt},
      {"3 (mol)", std::nullopt},
      {"4 - 1", std::nullopt},
      {"+", std::nullopt},
      {"-.", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(figures::leading_number(c.text), c.result) << c.text;
}

// complex_value takes an object only when both re and im are finite numbers, and takes a plain
// number as a real with imaginary part 0; a numeric string is refused.
TEST(ComplexAndNumbers, ReadOnlyFiniteNumbers) {
  using P = std::optional<std::pair<double, double>>;
  EXPECT_EQ(figures::complex_value(parse("{\"re\": 1, \"im\": \"2\"}")), std::nullopt);
  EXPECT_EQ(figures::complex_value(parse("{\"re\": 1}")), std::nullopt);
  EXPECT_EQ(figures::complex_value(parse("{\"re\": 1, \"im\": 1e999}")), std::nullopt);
  EXPECT_EQ(figures::complex_value(parse("3")), P({3.0, 0.0}));
  EXPECT_EQ(figures::complex_value(parse("\"3\"")), std::nullopt);
  // complex_text drops a zero imaginary part, negative zero included, and writes a negative one as
  // a minus and its magnitude (1.5, -2 gives 1.5 - 2i).
  EXPECT_EQ(figures::complex_text(2, 0), "2");
  EXPECT_EQ(figures::complex_text(2, -0.0), "2");
  EXPECT_EQ(figures::complex_text(0, -1), "0 - 1i");
  EXPECT_EQ(figures::complex_text(1.5, -2), "1.5 - 2i");
  // NaN is written as nan with a plus sign and the i suffix.
  EXPECT_EQ(figures::complex_text(1, std::nan("")), "1 + nani");

  // An empty array yields an empty list, which counts as a result, whereas one non-finite or
  // non-number entry makes the whole list missing.
  EXPECT_EQ(figures::finite_numbers(parse("[]").as_array()), std::vector<double>{});
  EXPECT_EQ(figures::finite_numbers(parse("[1, 2.5]").as_array()), (std::vector<double>{1, 2.5}));
  EXPECT_EQ(figures::finite_numbers(parse("[1, 1e400]").as_array()), std::nullopt);
  EXPECT_EQ(figures::finite_numbers(parse("[1, \"2\"]").as_array()), std::nullopt);
}

// The expected texts show the forms output_value_text picks. Numbers get four significant digits
// (1234567 gives 1.235e+06) and their unit, except that the unit 1 is left out. Complex values and
// strings appear without the unit. Arrays are cut to their first four entries, followed by ... and
// the unit. An empty array, null, an overflowing number and the 401-entry array give no text.
TEST(OutputValueText, PicksTheFirstFittingForm) {
  auto entry = [](const char* value, const char* unit) {
    // The fields are name, unit, meaning and value, with the meaning left empty.
    return OutputEntry{"x", unit, "", parse(value)};
  };
  // Builds [1,1,...,1] with 401 entries; only the first gets no comma before it.
  std::string big = "[";
  for (int i = 0; i < 401; ++i) big += i ? ",1" : "1";
  big += "]";
  struct Case {
    OutputEntry e;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {entry("1234567", "m"), "x = 1.235e+06 m"},
      {entry("0.5", "1"), "x = 0.5"},
      {entry("{\"re\": 1, \"im\": 2}", "m"), "x = 1 + 2i"},
      {entry("[1, 2, 3, 4, 5]", "s"), "x = [1, 2, 3, 4, ...] s"},
      {entry("[1, 2]", ""), "x = [1, 2]"},
      {entry(big.c_str(), ""), std::nullopt},
      {entry("[]", ""), std::nullopt},
      {entry("\"ATG\"", "m"), "x = ATG"},
      {entry("null", ""), std::nullopt},
      {entry("1e400", ""), std::nullopt},
  };
  // Failures print the value as JSON, since every entry here shares the name x.
  for (const Case& c : cases) EXPECT_EQ(figures::output_value_text(c.e), c.text) << json::to_json(c.e.value);
}

// ellipsize keeps max characters in all, three of them the dots, so abcdef cut to 5 keeps ab.
// Spaces and no-break spaces left at the cut are dropped before the dots (ab cdef cut to 6 keeps
// ab, not ab and a space). ellipsize_front keeps the tail behind two dots and drops a space at its
// start, so Sample A1 cut to 5 gives ..A1, one character short. Text within the limit comes back
// unchanged.
TEST(Cutting, CountsCharactersNotBytes) {
  EXPECT_EQ(figures::ellipsize("abcdef", 5), "ab...");
  EXPECT_EQ(figures::ellipsize("abcde", 5), "abcde");
  EXPECT_EQ(figures::ellipsize("ab cdef", 6), "ab...");
  EXPECT_EQ(figures::ellipsize("\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6", 5), "\u03b1\u03b2...");
  EXPECT_EQ(figures::ellipsize("a\u00a0\u00a0bcdef", 6), "a...");
  EXPECT_EQ(figures::ellipsize_front("abcdef", 5), "..def");
  EXPECT_EQ(figures::ellipsize_front("\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6", 4), "..\u03b5\u03b6");
  EXPECT_EQ(figures::ellipsize_front("abc", 3), "abc");
  EXPECT_EQ(figures::ellipsize_front("Sample A1", 5), "..A1");
  // cut_at_paren removes only a parenthesized group that ends the text, with the space before it;
  // a group in the middle stays, and a text that is only such a group becomes empty.
  EXPECT_EQ(figures::cut_at_paren("Melting temperature (basic)"), "Melting temperature");
  EXPECT_EQ(figures::cut_at_paren("Rate (per hour) of growth"), "Rate (per hour) of growth");
  EXPECT_EQ(figures::cut_at_paren("Rate (a) (b)"), "Rate (a)");
  EXPECT_EQ(figures::cut_at_paren(" (x)"), "");
}

// capitalize_first uses full case mapping, so sharp s becomes SS. lowercase_first lowers an
// initial capital only in an ordinary word, so Km becomes km. Case is kept when the second
// character is also upper case (DNA, GC, delta G), for a one-letter word, for Michaelis-Menten
// with its later capital, and when the text starts with a space.
TEST(CaseRules, NamesAndAbbreviationsStay) {
  EXPECT_EQ(figures::capitalize_first(""), "");
  EXPECT_EQ(figures::capitalize_first("\u00dfx"), "SSx");
  EXPECT_EQ(figures::capitalize_first("rate"), "Rate");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Melting temperature", "melting temperature"},
      {"Km", "km"},
      {"DNA length", "DNA length"},
      {"pH", "pH"},
      {"A", "A"},
      {"Michaelis-Menten rate", "Michaelis-Menten rate"},
      {"GC content", "GC content"},
      {" Melting", " Melting"},
      {"", ""},
      {"\u0394G change", "\u0394G change"},
  };
  for (const Case& c : cases) EXPECT_EQ(figures::lowercase_first(c.in), c.out) << c.in;
  // Greek capital delta followed by an upper-case letter is a symbol, not a word.
  EXPECT_EQ(figures::lowercase_first("\u0394G"), "\u0394G");
  // A Greek capital before lower-case letters is lowered like a Latin one.
  EXPECT_EQ(figures::lowercase_first("\u0394elta"), "\u03b4elta");
}

// computed_phrase appends , as computed to a text that opens with the word the, capitalizing it.
// Otherwise it puts The computed before the text with its first letter lowered; Theory does not
// count as the word the. The 80-character case comes out 83 long: the prefix, 67 x and the dots.
TEST(Phrases, ComputedPhraseAndLabels) {
  EXPECT_EQ(figures::computed_phrase("the mass of one cell"), "The mass of one cell, as computed");
  EXPECT_EQ(figures::computed_phrase("Melting temperature"), "The computed melting temperature");
  EXPECT_EQ(figures::computed_phrase("The yield"), "The yield, as computed");
  EXPECT_EQ(figures::computed_phrase("Theory value"), "The computed theory value");
  EXPECT_EQ(figures::computed_phrase(std::string(80, 'x')), "The computed " + std::string(67, 'x') + "...");

  const std::vector<OutputEntry> outs = {
      {"fc", "1/s", "fold change", parse("[1,2,3]")},
      {"n", "1", "", parse("3")},
      {"g", "", "genotype", parse("\"Aa\"")},
  };
  // entry_label capitalizes the meaning, or the name when the meaning is empty or the name is not
  // listed. It shows the index one-based and adds the unit in brackets unless that is 1 or empty.
  // A 60-character meaning is cut to 48 characters, 45 letters and the dots, before the unit.
  EXPECT_EQ(figures::entry_label(outs, OutputRef{"fc", 2}), "Fold change, entry 3 (1/s)");
  EXPECT_EQ(figures::entry_label(outs, OutputRef{"n", {}}), "N");
  EXPECT_EQ(figures::entry_label(outs, OutputRef{"zz", 0}), "Zz, entry 1");
  EXPECT_EQ(figures::entry_label({{"a", "m", std::string(60, 'q'), {}}}, OutputRef{"a", {}}),
            "Q" + std::string(44, 'q') + "... (m)");
  // output_meaning falls back to the name both for an empty meaning and for a name not in the
  // list.
  EXPECT_EQ(figures::output_meaning(outs, "fc"), "fold change");
  EXPECT_EQ(figures::output_meaning(outs, "n"), "n");
  EXPECT_EQ(figures::output_meaning(outs, "q"), "q");
  // Only a string value has short text here; the numeric n and an absent name give none.
  EXPECT_EQ(figures::output_short_text(outs, std::string("g")), "Aa");
  EXPECT_EQ(figures::output_short_text(outs, std::string("n")), std::nullopt);
  EXPECT_EQ(figures::output_short_text(outs, std::nullopt), std::nullopt);
}

TEST(Lists, LabelValuesAndReplacedInputs) {
  // Labels beyond the last value are dropped, and a missing value reads no answer.
  EXPECT_EQ(figures::label_value_texts({"a", "b", "c"}, {2.5, std::nullopt}),
            (std::vector<std::string>{"a: 2.5", "b: no answer"}));
  using engine::InputValue;
  // Two inputs share the name S, one real and one text, so the check shows that every match is
  // replaced whatever its kind.
  const engine::RequestInputs in = {{"S", InputValue::real(1.5)}, {"n", InputValue::integer(2)},
                                    {"S", InputValue::text("4 mM")}};
  // Order and the other inputs are kept; a name with no match leaves the list as it was, as the
  // last check shows.
  const auto out = figures::inputs_with_value(in, "S", "2.0");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].second.as_text(), "2.0");
  EXPECT_EQ(out[1].second.as_int(), 2);
  EXPECT_EQ(out[2].second.as_text(), "2.0");
  EXPECT_EQ(figures::inputs_with_value(in, "zz", "1")[0].second.as_float(), 1.5);
}

}  // namespace
