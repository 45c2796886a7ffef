#include "engine/base/unicode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Unicode, WhiteSpaceIsExactlyTheTwentyFiveCodePoints) {
  std::vector<char32_t> expected = {0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c = 0x09; c <= 0x0D; ++c) expected.push_back(c);
  for (char32_t c = 0x2000; c <= 0x200A; ++c) expected.push_back(c);
  ASSERT_EQ(expected.size(), 25u);
  std::vector<char32_t> found;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (uni::is_white_space(c)) found.push_back(c);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (char32_t c = 0x1C; c <= 0x1F; ++c) EXPECT_FALSE(uni::is_white_space(c)) << static_cast<unsigned>(c);
  EXPECT_FALSE(uni::is_white_space(0x200B));  // zero width space is not white space
  EXPECT_FALSE(uni::is_white_space(0xFEFF));
}

TEST(Unicode, Properties) {
  const struct {
    char32_t c;
    bool alphabetic, numeric, upper, lower;
  } cases[] = {
      {U'a', true, false, false, true},
      {U'Z', true, false, true, false},
      {U'5', false, true, false, false},
      {U'_', false, false, false, false},
      {U' ', false, false, false, false},
      {U'é', true, false, false, true},
      {U'Σ', true, false, true, false},
      {U'ß', true, false, false, true},
      {U'ǅ', true, false, false, false},   // title case: neither upper nor lower
      {U'中', true, false, false, false},
      {U'一', true, true, false, false},   // this ideograph has a numeric value
      {U'٣', false, true, false, false},   // Arabic-Indic digit three
      {U'½', false, true, false, false},
      {U'Ⅻ', true, true, true, false},     // Roman numeral twelve
      {U'ª', true, false, false, true},
      {U'ʰ', true, false, false, true},    // modifier letter small h
      {U'\u0345', true, false, false, true},
      {U'€', false, false, false, false},
  };
  for (const auto& c : cases) {
    const auto code = static_cast<unsigned>(c.c);
    EXPECT_EQ(uni::is_alphabetic(c.c), c.alphabetic) << std::hex << code;
    EXPECT_EQ(uni::is_numeric(c.c), c.numeric) << std::hex << code;
    EXPECT_EQ(uni::is_uppercase(c.c), c.upper) << std::hex << code;
    EXPECT_EQ(uni::is_lowercase(c.c), c.lower) << std::hex << code;
  }
}

TEST(Unicode, FullCaseMappingOfTexts) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"Hello, World 42", "HELLO, WORLD 42", "hello, world 42"},
      {"straße", "STRASSE", "straße"},
      {"ﬁx", "FIX", "ﬁx"},
      {"İstanbul", "İSTANBUL", "i\u0307stanbul"},
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},  // the sigma that ends a word takes its final form
      {"ΟΔΟΣ ΟΔΟΣ.", "ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},
      {"ΣΑ", "ΣΑ", "σα"},        // not at the end of a word
      {"Σ", "Σ", "σ"},           // alone: no cased letter before it
      {"ǆemal", "ǄEMAL", "ǆemal"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uni::to_upper(c.text), c.upper) << c.text;
    EXPECT_EQ(uni::to_lower(c.text), c.lower) << c.text;
  }
}

TEST(Unicode, CaseMappingOfOneCodePoint) {
  const struct {
    char32_t c;
    const char* title;
    const char* lower;
  } cases[] = {
      {U'a', "A", "a"},
      {U'Q', "Q", "q"},
      {U'7', "7", "7"},
      {U'ß', "Ss", "ß"},
      {U'ǆ', "ǅ", "ǆ"},
      {U'Ǆ', "ǅ", "ǆ"},
      {U'ǅ', "ǅ", "ǆ"},
      {U'ﬁ', "Fi", "ﬁ"},
      {U'ŉ', "ʼN", "ŉ"},
      {U'Σ', "Σ", "σ"},
      {U'ς', "Σ", "ς"},
      {U'İ', "İ", "i\u0307"},
      {U'\u0345', "\u0399", "\u0345"},
      {U'中', "中", "中"},
  };
  for (const auto& c : cases) {
    std::string title = "<";
    uni::append_title_case(title, c.c);
    EXPECT_EQ(title, std::string("<") + c.title) << std::hex << static_cast<unsigned>(c.c);
    std::string lower;
    uni::append_lower_case(lower, c.c);
    EXPECT_EQ(lower, c.lower) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(Unicode, Utf8Walking) {
  const std::string text = "aé中😀b";  // 1, 2, 3, 4 and 1 bytes
  std::vector<char32_t> seen;
  for (std::size_t pos = 0; pos < text.size();) seen.push_back(uni::next_code_point(text, pos));
  EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'é', U'中', U'😀', U'b'}));

  std::string rebuilt;
  for (const char32_t c : seen) uni::append_utf8(rebuilt, c);
  EXPECT_EQ(rebuilt, text);

  EXPECT_EQ(uni::code_point_count(text), 5u);
  EXPECT_EQ(uni::code_point_count(""), 0u);
  // Every byte value at every place of texts up to three words long, beside letters of two,
  // three and four bytes: one count for each byte that is no continuation byte.
  const std::string letters = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  for (int c = 0; c < 256; ++c) {
    for (std::size_t at = 0; at <= 24; ++at) {
      std::string text;
      while (text.size() < at) text += letters;
      text.resize(at);
      text += static_cast<char>(c);
      text += letters;
      std::size_t expected = 0;
      for (const char ch : text) expected += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
      EXPECT_EQ(uni::code_point_count(text), expected) << c << " at " << at;
    }
  }
  const std::size_t offsets[] = {0, 1, 3, 6, 10, 11, 11};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(uni::byte_offset_of(text, i), offsets[i]) << i;
}

TEST(Unicode, Utf8Validation) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"aé中😀", true},
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
      {"\xED\x9F\xBF", true},           // U+D7FF
      {"\xEE\x80\x80", true},           // U+E000
      {"\x80", false},                  // lone continuation byte
      {"\xC3", false},                  // truncated
      {"\xE4\xB8", false},              // truncated
      {"\xC0\xAF", false},              // overlong "/"
      {"\xC1\xBF", false},              // overlong
      {"\xE0\x80\xAF", false},          // overlong
      {"\xF0\x80\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},          // surrogate U+D800
      {"\xED\xBF\xBF", false},          // surrogate U+DFFF
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"a\xC3(", false},                // bad continuation
      {std::string("a\0b", 3), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uni::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
  }
}

// A bad sequence covers its lead and the continuation bytes after it, so a lenient reader
// puts one replacement for it and resumes at the next byte that could start a character.
TEST(Unicode, Utf8StepLengths) {
  const struct {
    std::string bytes;
    char32_t code_point;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"a", U'a', 1, true},
      {"\xC3\xA9x", 0xE9, 2, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\x80\x80", 0, 1, false},              // lone continuation byte
      {"\xFF" "a", 0, 1, false},              // never a lead byte
      {"\xE4\xB8", 0, 2, false},              // truncated at the end
      {"\xE4(", 0, 1, false},                 // broken right after the lead
      {"\xF0\x9F\x98(", 0, 3, false},         // broken at the last byte
      {"\xE0\x80\xAFx", 0, 3, false},         // overlong: whole sequence
      {"\xED\xA0\x80", 0, 3, false},          // surrogate
      {"\xF4\x90\x80\x80", 0, 4, false},      // above U+10FFFF
  };
  for (const auto& c : cases) {
    const uni::Utf8Step step = uni::decode_utf8_step(c.bytes, 0);
    EXPECT_EQ(step.valid, c.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(step.length, c.length) << testing::PrintToString(c.bytes);
    if (c.valid) {
      EXPECT_EQ(step.code_point, c.code_point) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(Unicode, TrimWhiteSpace) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\u00a0\u3000中\u2029", "中"},
      {"\u0085é\u1680", "é"},
      {"\u200b x \u200b", "\u200b x \u200b"},  // zero width space stays
      {"\x1c" "x" "\x1f", "\x1c" "x" "\x1f"},  // so do the information separators
      {" \u2000\u200a ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uni::trim_white_space(c.text), c.trimmed) << c.text;
  }
}

}  // namespace
