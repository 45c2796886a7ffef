// Rewriting a pattern in Python's syntax into PCRE2's where the two read the same text
// differently. Everything not listed here reaches PCRE2 as written. Non-ASCII characters are copied
// byte by byte: none of their bytes is ASCII, so they never meet a rule.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/ascii.hpp"
#include "engine/runtime/pattern.hpp"

namespace py {
namespace {


// The text between a "{" at `open` and the next "}" when it is n, "n,", "n,m" or ",m";
// nothing otherwise (no "}" at all included). Escapes are not special in this look-ahead.
std::optional<std::string_view> repetition_at(std::string_view p, std::size_t open) {
  std::size_t close = p.find('}', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = p.substr(open + 1, close - open - 1);
  std::size_t comma = body.find(',');
  auto digits = [](std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
      if (!ascii::is_digit(c)) return false;
    }
    return true;
  };
  if (comma == std::string_view::npos) {
    if (!digits(body)) return std::nullopt;
    return body;
  }
  std::string_view low = body.substr(0, comma);
  std::string_view high = body.substr(comma + 1);
  bool ok = (digits(low) && (high.empty() || digits(high))) || (low.empty() && digits(high));
  if (!ok) return std::nullopt;
  return body;
}

// Whether a quantifier starts at i: *, +, ? or a {n,m} repetition.
bool quantifier_at(std::string_view p, std::size_t i) {
  if (i >= p.size()) return false;
  const char c = p[i];
  return c == '*' || c == '+' || c == '?' || (c == '{' && repetition_at(p, i).has_value());
}

}  // namespace

Expected<std::string> translate_pattern(std::string_view p) {
  // Python refuses a quantifier on an anchor (`$*`, `\b+`) where PCRE2 would accept it.
  const auto anchor_repeated = [&p](std::size_t next) -> std::optional<Fail> {
    if (!quantifier_at(p, next)) return std::nullopt;
    return regex_error("quantifier does not follow a repeatable item");
  };
  std::string out;
  out.reserve(p.size() + 8);
  bool in_class = false;
  std::size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 == p.size()) return regex_error("bad escape (end of pattern)");
      char next = p[i + 1];
      if (!in_class && (next == 'A' || next == 'Z' || next == 'b' || next == 'B')) {
        if (auto refused = anchor_repeated(i + 2)) return *refused;
      }
      if (!in_class && next == 'Z') {
        out += "\\z";
      } else {
        out += c;
        out += next;
      }
      i += 2;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        out += "\\[";
      } else {
        if (c == ']') in_class = false;
        out += c;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '$':
        if (auto refused = anchor_repeated(i + 1)) return *refused;
        out += "(?:\\z|(?=\\n\\z))";
        ++i;
        break;
      case '^':
        if (auto refused = anchor_repeated(i + 1)) return *refused;
        out += c;
        ++i;
        break;
      case '[':
        out += '[';
        ++i;
        if (i < p.size() && p[i] == '^') {
          out += '^';
          ++i;
        }
        if (i < p.size() && p[i] == ']') {
          out += "\\]";
          ++i;
        }
        in_class = true;
        break;
      case '{':
        if (auto rep = repetition_at(p, i)) {
          out += '{';
          if (rep->front() == ',') out += '0';
          out += *rep;
          out += '}';
          i += rep->size() + 2;
        } else {
          out += "\\{";
          ++i;
        }
        break;
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

}  // namespace py
