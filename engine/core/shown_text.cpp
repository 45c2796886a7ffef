#include "engine/core/shown_text.hpp"

#include <cassert>
#include <cstdio>

#include "engine/base/unicode.hpp"

namespace engine {
namespace {

bool hidden_mark(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
         c == 0xFEFF;
}

void append_escape(std::string& out, const char* format, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

// The length of the valid UTF-8 sequence at pos, or 0.
std::size_t sequence_length(std::string_view text, std::size_t pos) {
  assert(pos < text.size());
  const std::size_t n = text.size() - pos;
  std::size_t len = 1;
  while (len <= 4 && len <= n && !uni::is_valid_utf8(text.substr(pos, len))) ++len;
  return len <= 4 && len <= n ? len : 0;
}

}  // namespace

std::string shown_text(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t pos = 0;
  std::size_t shown = 0;
  while (pos < text.size()) {
    // Checked before counting the next character, so the ellipsis is added only when characters
    // remain beyond limit.
    if (shown == limit) {
      out += "\u2026";
      break;
    }
    ++shown;
    const std::size_t len = sequence_length(text, pos);
    if (len == 0) {
      append_escape(out, "\\x%02x", static_cast<unsigned char>(text[pos]));
      ++pos;
      continue;
    }
    std::size_t next = pos;
    const char32_t c = uni::next_code_point(text, next);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      append_escape(out, "\\x%02x", static_cast<unsigned>(c));
    } else if (hidden_mark(c)) {
      append_escape(out, "\\u%04x", static_cast<unsigned>(c));
    } else {
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

std::string quoted_text(std::string_view text) { return "'" + shown_text(text) + "'"; }

}  // namespace engine
