/*
 * Formats numbers and escapes text by appending straight to an output string, and writes elements
 * through Tag. A Tag appends its start tag on construction and leaves closing to end(), open() or
 * text(). Numbers go through std::to_chars, and a failed conversion appends nothing rather than
 * partial text.
 */
#include "engine/figures/svg.hpp"

#include <cassert>
#include <charconv>
#include <cmath>

#include "engine/base/unicode.hpp"

namespace figures {
namespace {

void append_fixed(std::string& out, double x, int digits) {
  // A conversion that does not fit this buffer makes to_chars report an error, and nothing is
  // appended.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
  if (r.ec != std::errc()) return;
  out.append(buf, r.ptr);
}

bool is_illegal_control(char32_t c) {
  return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

}  // namespace

void append_one_decimal(std::string& out, double x) { append_fixed(out, x, 1); }

std::string one_decimal(double x) {
  std::string out;
  append_one_decimal(out, x);
  return out;
}

void append_two_decimals(std::string& out, double x) { append_fixed(out, x, 2); }

void append_plain(std::string& out, double x) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (r.ec != std::errc()) return;
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  // A trailing ".0", if the conversion produced one, is dropped, so a whole number is written
  // without a point.
  if (text.ends_with(".0")) text.remove_suffix(2);
  out += text;
}

std::string plain(double x) {
  std::string out;
  append_plain(out, x);
  return out;
}

void append_xml_escaped(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    // A byte of 0x80 or more starts a multi-byte sequence. The bytes next_code_point steps over
    // are copied as they stand, so only ASCII bytes are ever escaped or replaced.
    if (byte >= 0x80) {
      const std::size_t start = pos;
      uni::next_code_point(text, pos);
      out.append(text.substr(start, pos - start));
      continue;
    }
    ++pos;
    switch (byte) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (is_illegal_control(byte)) {
          // The three UTF-8 bytes of U+FFFD.
          out += "\xEF\xBF\xBD";
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

// The start tag is written at once, so every attribute must be added before end(), open() or
// text(). name_ is a view, so the name's storage must outlive the Tag.
Tag::Tag(std::string& out, std::string_view name) : out_(out), name_(name) {
  assert(!name.empty());
  out_ += '<';
  out_ += name;
}

// The value is appended unescaped, so it must not hold a double quote or a raw ampersand.
Tag& Tag::attr(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += value;
  out_ += '"';
  return *this;
}

Tag& Tag::one(std::string_view name, double value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_one_decimal(out_, value);
  out_ += '"';
  return *this;
}

Tag& Tag::plain(std::string_view name, double value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_plain(out_, value);
  out_ += '"';
  return *this;
}

void Tag::end() { out_ += "/>"; }

void Tag::open() { out_ += '>'; }

void Tag::text(std::string_view content) {
  out_ += '>';
  append_xml_escaped(out_, content);
  out_ += "</";
  out_ += name_;
  out_ += '>';
}

}  // namespace figures
