// Unicode character data the runtime and the reader need (ICU underneath), and UTF-8 walking.
// Texts are UTF-8 throughout; positions count code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace uni {

bool is_white_space(char32_t c);  // the 25 White_Space code points
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);      // Numeric_Type is not None
bool is_uppercase(char32_t c);
bool is_lowercase(char32_t c);

// Full case mappings of a whole text (one code point may map to several: "ß" -> "SS").
// to_lower gives the final form of sigma at the end of a word.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Full title-case mapping of one code point, appended to out as UTF-8 (for capitalize/title).
void append_title_case(std::string& out, char32_t c);
void append_lower_case(std::string& out, char32_t c);  // without the final-sigma rule

// UTF-8 walking over valid UTF-8 (texts inside the system are always valid).
// Decodes the code point at pos and advances pos past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);
std::size_t code_point_count(std::string_view text);
// Byte offset of code point index i (text.size() when i is at or past the end).
std::size_t byte_offset_of(std::string_view text, std::size_t i);
// Whether bytes form valid UTF-8 (no surrogates, no overlongs, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// One strict decoding step at pos (pos < bytes.size()). A bad sequence (bad lead byte, missing
// continuation, overlong, surrogate, past U+10FFFF) is not valid and its length covers the lead and
// the continuation bytes read after it, so a lenient reader resumes right behind it.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};
Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos);

// Text with White_Space code points removed at both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace uni
