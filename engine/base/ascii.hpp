// ASCII character classes, for grammars whose digits and names are ASCII by their own rule (number
// literals, format specs, regex escapes, unit exponents). Unicode-wide classes are in unicode.hpp.
// The parameter is char32_t so a code point and a byte both fit: a byte of a UTF-8 sequence held in a
// signed char widens past U+FFFF and so belongs to no class here.
#pragma once

namespace ascii {

constexpr bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool is_lower(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool is_letter(char32_t c) { return is_upper(c) || is_lower(c); }
constexpr bool is_hex_digit(char32_t c) { return is_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

constexpr char to_lower(char c) { return is_upper(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char to_upper(char c) { return is_lower(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace ascii
