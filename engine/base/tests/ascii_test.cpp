/*
 * Checks the ASCII character classes and case mappings one byte at a time. Each class must hold
 * exactly its ASCII range. Bytes with the high bit set, taken as a signed char holds them, and
 * code points past ASCII must fall in no class. to_lower and to_upper may change only the letters
 * of the other case.
 */
#include "engine/base/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte of a class's edges and one past them, and the bytes of "é" as a signed char holds them.
TEST(AsciiTest, ClassesEndAtTheirEdges) {
  // b runs from -128 so every signed char value is tried; 128..255 then wrap to the same chars
  // again. The bytes is_digit accepts, kept in order, must be exactly the ten digits, so any stray
  // byte or repeat fails.
  EXPECT_EQ(std::string("0123456789"), [] {
    std::string out;
    for (int b = -128; b < 256; ++b) {
      if (ascii::is_digit(static_cast<char>(b))) out += static_cast<char>(b);
    }
    return out;
  }());
  struct Case {
    char c;
    bool digit, upper, lower, hex;
  };
  // Pairs such as '/' and ':', '@' and '[', '`' and '{', 'F' and 'G', 'f' and 'g' put the byte
  // just outside each edge beside the byte on it.
  const Case cases[] = {
      {'/', false, false, false, false}, {'0', true, false, false, true},  {'9', true, false, false, true},
      {':', false, false, false, false}, {'@', false, false, false, false}, {'A', false, true, false, true},
      {'F', false, true, false, true},   {'G', false, true, false, false}, {'Z', false, true, false, false},
      {'[', false, false, false, false}, {'`', false, false, false, false}, {'a', false, false, true, true},
      {'f', false, false, true, true},   {'g', false, false, true, false}, {'z', false, false, true, false},
      {'{', false, false, false, false},  {'\xC3', false, false, false, false}, {'\xA9', false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(k.c)));
    EXPECT_EQ(ascii::is_digit(k.c), k.digit);
    EXPECT_EQ(ascii::is_upper(k.c), k.upper);
    EXPECT_EQ(ascii::is_lower(k.c), k.lower);
    EXPECT_EQ(ascii::is_letter(k.c), k.upper || k.lower);
    EXPECT_EQ(ascii::is_hex_digit(k.c), k.hex);
  }
  // A code point past ASCII is in no class, whatever its low byte.
  EXPECT_FALSE(ascii::is_digit(U'\uFF10'));  // fullwidth zero
  EXPECT_FALSE(ascii::is_letter(U'\u0141'));
}

TEST(AsciiTest, CaseMappingsTouchOnlyLetters) {
  std::string all;
  for (int b = -128; b < 128; ++b) all += static_cast<char>(b);
  std::string lower = all;
  std::string upper = all;
  for (char& c : lower) c = ascii::to_lower(c);
  for (char& c : upper) c = ascii::to_upper(c);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const char c = all[i];
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(lower[i], c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    EXPECT_EQ(upper[i], c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  }
}

}  // namespace
