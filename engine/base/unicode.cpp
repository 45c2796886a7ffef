/*
 * Classifies code points and maps case, answering ASCII input with inline tests and passing the
 * rest to ICU property lookups and ICU's UTF-8 case maps, and it walks, counts and checks UTF-8.
 * All three case operations go through append_case_mapped, which writes in place after whatever
 * the output already holds and retries once with the size ICU reports when the first buffer is too
 * small. next_code_point is a lenient decoder that trusts its input, while decode_utf8_step checks
 * every rule and is_valid_utf8 chains those steps. trim_white_space joins next_code_point with
 * is_white_space from both ends of the text.
 */
#include "engine/base/unicode.hpp"

#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <cstring>

#include "engine/base/ascii.hpp"

namespace uni {

namespace {

// Picks the byte-wise path of to_upper and to_lower; an empty text counts as ASCII, so it never
// reaches ICU.
bool is_ascii_text(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

enum class CaseOp { upper, lower, title };

// One ICU case mapping over UTF-8 in the root locale ("" means language-neutral rules).
void append_case_mapped(std::string& out, std::string_view src, CaseOp op) {
  const auto src_len = static_cast<int32_t>(src.size());
  // out may already hold text, such as the "<" a caller puts first, so every resize is relative to
  // base and a failure restores exactly that prefix.
  const std::size_t base = out.size();
  // Full mappings expand by at most three code points per code point; start with a little room.
  std::size_t room = src.size() + src.size() / 2 + 8;
  // Two attempts: the guessed room first, then, after U_BUFFER_OVERFLOW_ERROR, exactly the length
  // ICU reported as needed. A two-byte source starts with 2 + 1 + 8 = 11 bytes of room.
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(base + room);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    char* dest = out.data() + base;
    const auto cap = static_cast<int32_t>(room);
    switch (op) {
      case CaseOp::upper:
        written = icu::CaseMap::utf8ToUpper("", 0, src.data(), src_len, dest, cap, nullptr, status);
        break;
      case CaseOp::lower:
        written = icu::CaseMap::utf8ToLower("", 0, src.data(), src_len, dest, cap, nullptr, status);
        break;
      case CaseOp::title:
        // The whole text is one title unit, and its first code point is mapped as it stands.
        written = icu::CaseMap::utf8ToTitle("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT |
                                                    U_TITLECASE_NO_LOWERCASE,
                                            nullptr, src.data(), src_len, dest, cap, nullptr, status);
        break;
    }
    // On overflow ICU returns the full length it would need in written, which sizes the retry.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      room = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status)) {
      // Only malformed input can fail; keep the text as it was.
      out.resize(base);
      out.append(src);
      return;
    }
    // Cuts the buffer down to the bytes ICU actually wrote.
    out.resize(base + static_cast<std::size_t>(written));
    return;
  }
  // Reached only when the retry overflows too; the source is appended unchanged.
  out.resize(base);
  out.append(src);
}

}  // namespace

bool is_white_space(char32_t c) {
  // Tab, line feed, vertical tab, form feed and carriage return (0x09 to 0x0D) plus space; the
  // separators 0x1C to 0x1F are excluded.
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // Eleven spaces from U+2000 to U+200A; U+200B is outside the range. With the six ASCII and
      // eight listed code points this makes 25.
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool is_alphabetic(char32_t c) {
  // OR with 0x20 folds ASCII capitals onto small letters: 'Q' (0x51) becomes 0x71 'q', so one
  // range test covers both cases.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  // Any Numeric_Type counts, not only decimal digits, so '½' and the ideograph for one are numeric
  // too.
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) != 0;
}

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) != 0;
}

std::string to_upper(std::string_view text) {
  std::string out;
  // ASCII letters map one to one, so a byte-wise map gives the same result as the full mapping
  // without calling ICU.
  if (is_ascii_text(text)) {
    out.assign(text);
    for (char& ch : out) {
      ch = ascii::to_upper(ch);
    }
    return out;
  }
  append_case_mapped(out, text, CaseOp::upper);
  return out;
}

std::string to_lower(std::string_view text) {
  std::string out;
  if (is_ascii_text(text)) {
    out.assign(text);
    for (char& ch : out) {
      ch = ascii::to_lower(ch);
    }
    return out;
  }
  append_case_mapped(out, text, CaseOp::lower);
  return out;
}

void append_title_case(std::string& out, char32_t c) {
  if (c < 0x80) {
    // For ASCII the title case is the upper case.
    out.push_back(static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c));
    return;
  }
  // The code point is encoded alone and title-mapped as a whole string, so one code point can give
  // several: 'ß' gives "Ss".
  std::string one;
  append_utf8(one, c);
  append_case_mapped(out, one, CaseOp::title);
}

void append_lower_case(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
    return;
  }
  // A lone capital sigma has no cased letter before it, so ICU gives the ordinary small sigma.
  std::string one;
  append_utf8(one, c);
  append_case_mapped(out, one, CaseOp::lower);
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  // Needs pos < text.size(). Lead bytes are not checked: anything from 0x80 to 0xDF is read as a
  // two-byte lead.
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t c = 0;
  if (b0 >= 0xF0) {
    extra = 3;
    c = b0 & 0x07u;
  } else if (b0 >= 0xE0) {
    extra = 2;
    c = b0 & 0x0Fu;
  } else {
    extra = 1;
    c = b0 & 0x1Fu;
  }
  ++pos;
  // Stops at the end of the text, so a truncated sequence yields the bits read so far and never
  // reads past the end.
  for (int i = 0; i < extra && pos < text.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[pos]) & 0x3Fu);
    ++pos;
  }
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  // Picks the byte count by range: U+00E9 is below 0x800 and becomes 0xC3 0xA9.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 2);
  } else if (c < 0x10000) {
    const char b[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 4);
  }
}

std::size_t code_point_count(std::string_view text) {
  // Every byte except a continuation byte (10xxxxxx) starts a code point: the continuation
  // bytes of each word are marked by a one in their lowest bit and added up by one multiply.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t continuation = 0;
  std::size_t i = 0;
  // Written as size minus i so that the bound cannot overflow; i never exceeds the size.
  for (; text.size() - i >= sizeof(std::uint64_t); i += sizeof(std::uint64_t)) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, sizeof w);
    // A continuation byte has bit 7 set and bit 6 clear. Shifting by 7 and by 6 moves those bits
    // to bit 0 of the same byte, and the kOnes mask drops the bits shifted in from the next byte.
    const std::uint64_t marks = (w >> 7) & ~(w >> 6) & kOnes;
    // Multiplying by kOnes adds all eight byte lanes into the top byte; the sum is at most 8, so
    // nothing carries. Shifting right by 56 reads that sum.
    continuation += static_cast<std::size_t>((marks * kOnes) >> 56);
  }
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++continuation;
  }
  // Each non-continuation byte counts once, so a stray 0xFF or an ASCII byte counts as one code
  // point.
  return text.size() - continuation;
}

std::size_t byte_offset_of(std::string_view text, std::size_t i) {
  std::size_t pos = 0;
  std::size_t seen = 0;
  for (; pos < text.size(); ++pos) {
    // Counts the bytes that start a code point. In "aé中😀b", index 3 gives 6 and index 5 or more
    // gives the size, 11.
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      if (seen == i) return pos;
      ++seen;
    }
  }
  return text.size();
}

Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(bytes[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  int extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall with 0x80 to 0xBF and 0xF5 to 0xFF
  // into the bad-lead case, which has length 1.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    c = b0 & 0x1Fu;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    c = b0 & 0x0Fu;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    c = b0 & 0x07u;
    min = 0x10000;
  } else {
    return {0, 1, false};
  }
  std::size_t end = pos + 1;
  for (int k = 0; k < extra; ++k, ++end) {
    // Truncated: the length covers the lead and the continuation bytes already read, so "\xE4\xB8"
    // gives 2.
    if (end >= bytes.size()) return {0, end - pos, false};
    const auto b = static_cast<unsigned char>(bytes[end]);
    // The breaking byte is not consumed, so a reader resumes at it: "\xE4(" gives length 1.
    if ((b & 0xC0u) != 0x80u) return {0, end - pos, false};
    c = (c << 6) | (b & 0x3Fu);
  }
  // min rejects overlong forms: "\xE0\x80\xAF" decodes to 0x2F, which is below 0x800, so it is
  // invalid with length 3. Surrogates and values above U+10FFFF fail here too.
  const bool valid = c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  return {valid ? c : 0, end - pos, valid};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Utf8Step step = decode_utf8_step(bytes, i);
    if (!step.valid) return false;
    // Each step's length is at least 1, so the loop always advances.
    i += step.length;
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    // Decodes into a copy of the position, so begin moves past a code point only when it is white
    // space.
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!is_white_space(next_code_point(text, probe))) break;
    end = start;
  }
  // Returns a view into the caller's text, which must outlive it. A text made only of white space
  // gives begin equal to end, so the view is empty.
  return text.substr(begin, end - begin);
}

}  // namespace uni
