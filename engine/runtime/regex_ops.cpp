// Python's matching operations over a CompiledPattern: match/search/fullmatch from a position,
// the walk over all matches, findall, split and sub with its replacement template.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"
#include "engine/runtime/match.hpp"
#include "engine/runtime/regex_engine.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

using regex_engine::Searcher;

// The searches skip PCRE2's UTF-8 check and step by characters, so a text that is not UTF-8 (only
// possible from a caller outside the runtime's values) is refused once per operation.
Status check_text(std::string_view text) {
  if (uni::is_valid_utf8(text)) return {};
  return regex_error("the text is not valid UTF-8");
}

// Byte length of the character at b, or 1 at the end of the text (the walk steps past the end).
std::size_t step_at(std::string_view text, std::size_t b) {
  // Returning 1 at the end lets a walk that found an empty match at text.size() move past it, so
  // its `p <= text.size()` loop ends.
  if (b >= text.size()) return 1;
  unsigned char c = static_cast<unsigned char>(text[b]);
  // The lead byte gives the length: 'a' (0x61) is 1, a byte of 0xC3 is 2, 0xE2 is 3, 0xF0 is 4.
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // Clamped so that a step never passes the end of the text.
  return std::min(n, text.size() - b);
}

std::string_view span_text(std::string_view text, const GroupSpan& s) {
  // An unset group reads as an empty text, so findall and template references give "" for it;
  // re_split tests the span itself to give None instead.
  if (!s) return {};
  return text.substr(s->start, s->end - s->start);
}

// findall from a later position: every match is taken, an empty one right after a match too.
Expected<MatchList> walk_from(const CompiledPattern& pattern, std::string_view text,
                              std::size_t from) {
  if (auto ok = check_text(text); !ok) return Fail(ok.error());
  Searcher searcher(pattern);
  MatchList found(pattern.group_count);
  std::size_t p = from;
  // `<=` so that an empty match at the very end of the text is still tried.
  while (p <= text.size()) {
    auto hit = searcher.find(pattern.search_regex, text, p, found);
    if (!hit) return Fail(hit.error());
    if (!*hit) break;
    // The match that find has just appended is always the last one in the list.
    const ByteSpan s = found.whole(found.size() - 1);
    // After an empty match the walk steps one character on, or it would find the same empty match
    // again. For `x*` on "ab" from 0 it finds empties at 0, 1 and 2, then p is 3 and the loop
    // ends. An empty match right after a longer one is kept here, unlike in collect_matches.
    p = s.start < s.end ? s.end : s.end + step_at(text, s.end);
  }
  return found;
}

// --- Replacement templates ----------------------------------------------------------------------

struct TemplateContext {
  const CompiledPattern& pattern;
  std::string_view text;
  const MatchList& matches;
  // The references are held only for one replacement, while the caller's matches and text are
  // alive.
  std::size_t index;  // the match being replaced
};

Status append_group(std::string& out, const TemplateContext& c, std::uint64_t g) {
  // Group 0 is the whole match, so valid numbers run from 0 to group_count inclusive.
  if (g > c.pattern.group_count) {
    return regex_error("invalid group reference " + std::to_string(g));
  }
  out += span_text(c.text, c.matches.span(c.index, g));
  return {};
}

// A group number written with ASCII digits, optionally after one "+", that fits 64 bits.
std::optional<std::uint64_t> group_number(std::string_view name) {
  if (!name.empty() && name[0] == '+') name.remove_prefix(1);
  // A lone "+" leaves nothing here and is then looked up as a group name.
  if (name.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char ch : name) {
    if (!ascii::is_digit(ch)) return std::nullopt;
    // A number that overflows, such as 99999999999999999999, is not a number here, so it is looked
    // up as a name and fails as an unknown group name.
    if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, unsigned(ch - '0'), &v)) {
      return std::nullopt;
    }
  }
  return v;
}

// "\g<name>" or "\g<number>" starting at the backslash at i; returns the index after ">".
Expected<std::size_t> expand_named(std::string& out, const TemplateContext& c, std::string_view t,
                                   std::size_t i) {
  std::size_t close = t.find('>', i);
  if (close == std::string_view::npos) return regex_error("missing >");
  // A missing '>' is reported before a missing '<'. A '>' directly after "\g" puts close below i +
  // 3, so it counts as a missing '<'.
  if (i + 2 >= t.size() || t[i + 2] != '<' || close < i + 3) return regex_error("missing <");
  // An empty name, "\g<>", is not a number and reaches the name lookup.
  std::string_view name = t.substr(i + 3, close - (i + 3));
  std::uint64_t g = 0;
  if (auto n = group_number(name)) {
    g = *n;
  } else {
    bool found = false;
    for (const GroupName& gn : c.pattern.group_names) {
      if (gn.name == name) {
        g = gn.index;
        found = true;
        break;
      }
    }
    if (!found) return regex_error("unknown group name '" + std::string(name) + "'");
  }
  // A number taken from the name is still range-checked here.
  auto s = append_group(out, c, g);
  if (!s) return Fail(s.error());
  return close + 1;
}

Status expand_template(std::string& out, const TemplateContext& c, std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    char ch = t[i];
    if (ch != '\\') {
      out += ch;
      ++i;
      continue;
    }
    // A backslash at the end of the template is kept as a literal backslash.
    if (i + 1 == t.size()) {
      out += '\\';
      break;
    }
    char e = t[i + 1];
    // At most two digits are read. With 12 or more groups, "\123" is group 12 followed by a
    // literal "3". With fewer groups, "\12" is an invalid reference and never falls back to group
    // 1.
    if (ascii::is_digit(e)) {
      std::uint64_t g = static_cast<std::uint64_t>(e - '0');
      i += 2;
      if (i < t.size() && ascii::is_digit(t[i])) {
        g = g * 10 + static_cast<std::uint64_t>(t[i] - '0');
        ++i;
      }
      auto s = append_group(out, c, g);
      if (!s) return s;
      continue;
    }
    if (e == 'g') {
      auto next = expand_named(out, c, t, i);
      if (!next) return Fail(next.error());
      i = *next;
      continue;
    }
    switch (e) {
      case '\\': out += '\\'; break;
      case 'a': out += '\a'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      default:
        // An unknown ASCII-letter escape is an error. Other characters, such as "\." or "\&", are
        // kept with their backslash.
        if (ascii::is_letter(e)) {
          return regex_error(std::string("bad escape \\") + e);
        }
        out += '\\';
        out += e;  // a non-ASCII character's other bytes follow as plain characters
        break;
    }
    i += 2;
  }
  return {};
}

Status append_replacement(std::string& out, const CompiledPattern& pattern, const PyValue& repl,
                          const PyValue& subject, const MatchList& matches, std::size_t i) {
  // A str repl is a template read against the subject. A function gets one Match object for match
  // i, and its result goes through value_str.
  if (repl.is_str()) {
    return expand_template(out, TemplateContext{pattern, subject.str(), matches, i}, repl.str());
  }
  if (repl.is(Tag::Function)) {
    PyValue arg = make_match(pattern, subject, matches.at(i));
    auto r = repl.function().fn(std::span<const PyValue>(&arg, 1));
    if (!r) return Fail(r.error());
    out += value_str(*r);
    return {};
  }
  return type_error("repl must be a str or a function");
}

}  // namespace

PyResult re_match_op(const CompiledPattern& pattern, std::string_view op, const PyValue& subject,
                     std::int64_t pos) {
  if (!subject.is_str()) return str_required();
  std::string_view text = subject.str();
  if (auto ok = check_text(text); !ok) return Fail(ok.error());
  // pos counts characters; b is the byte offset where it starts.
  std::size_t b = char_range_to_bytes(text, pos, std::nullopt).first;
  const bool full = op == "fullmatch";
  const bool anchored = full || op == "match";
  const RegexCode* code = &pattern.search_regex;
  // From position 0 the anchored variants do the anchoring inside PCRE2. \A matches only at the
  // start of the text, so from a later position a search is used and its start is checked below.
  // fullmatch from a later position still uses the end-anchored variant.
  if (b == 0) {
    if (op == "match") code = &pattern.match_regex;
    if (full) code = &pattern.fullmatch_regex;
  } else if (full) {
    code = &pattern.end_anchored_regex;
  }
  Searcher searcher(pattern);
  MatchList found(pattern.group_count);
  auto hit = searcher.find(*code, text, b, found);
  if (!hit) return Fail(hit.error());
  if (!*hit) return PyValue::none();
  // For match("a", pos=2) on "xxba", the search from 2 finds the "a" at 3, not at 2, so the result
  // is None.
  if (b > 0 && anchored && found.whole(0).start != b) return PyValue::none();
  return make_match(pattern, subject, found.at(0));
}

Expected<MatchList> collect_matches(const CompiledPattern& pattern, std::string_view text) {
  if (auto ok = check_text(text); !ok) return Fail(ok.error());
  Searcher searcher(pattern);
  MatchList found(pattern.group_count);
  std::size_t p = 0;
  // This is the end of the previous kept match, empty or not.
  std::optional<std::size_t> last_end;
  while (p <= text.size()) {
    auto hit = searcher.find(pattern.search_regex, text, p, found);
    if (!hit) return Fail(hit.error());
    if (!*hit) break;
    const ByteSpan s = found.whole(found.size() - 1);
    if (s.start < s.end) {
      p = s.end;
      last_end = s.end;
      continue;
    }
    p = s.end + step_at(text, s.end);
    // An empty match that starts where the last match ended is dropped. For `x*` on "xa", the
    // match "x" ends at 1, the empty match at 1 is dropped and the empty match at 2 is kept,
    // giving two matches.
    if (last_end == s.end) {
      found.drop_last();  // an empty match directly after the previous match
      continue;
    }
    last_end = s.end;
  }
  return found;
}

PyResult re_findall(const CompiledPattern& pattern, std::string_view subject, std::int64_t pos) {
  std::size_t b = char_range_to_bytes(subject, pos, std::nullopt).first;
  // From position 0 the walk drops empty matches that touch the previous match. From a later
  // position walk_from keeps them.
  auto matches = b == 0 ? collect_matches(pattern, subject) : walk_from(pattern, subject, b);
  if (!matches) return Fail(matches.error());
  std::vector<PyValue> items;
  items.reserve(matches->size());
  const std::uint64_t n = pattern.group_count;
  for (std::size_t i = 0; i < matches->size(); ++i) {
    // With no groups each item is the whole match (group 0). With one group it is that group's
    // text.
    if (n <= 1) {
      items.push_back(make_str(span_text(subject, matches->span(i, n))));
      continue;
    }
    std::vector<PyValue> parts;
    parts.reserve(n);
    // With two or more groups each item is a tuple of groups 1 to n, with "" for unset ones.
    for (std::uint64_t g = 1; g <= n; ++g) {
      parts.push_back(make_str(span_text(subject, matches->span(i, g))));
    }
    items.push_back(make_tuple(std::move(parts)));
  }
  return make_list(std::move(items));
}

PyResult re_split(const CompiledPattern& pattern, std::string_view subject, std::int64_t maxsplit) {
  auto matches = collect_matches(pattern, subject);
  if (!matches) return Fail(matches.error());
  std::vector<PyValue> items;
  std::size_t o = 0;
  std::int64_t k = 0;
  for (std::size_t i = 0; i < matches->size(); ++i) {
    // A maxsplit of 0 or below means no limit.
    if (maxsplit > 0 && k >= maxsplit) break;
    const ByteSpan& s = matches->whole(i);
    items.push_back(make_str(subject.substr(o, s.start - o)));
    for (std::uint64_t g = 1; g <= pattern.group_count; ++g) {
      const GroupSpan& gs = matches->span(i, g);
      // Unset groups appear as None. For `(-)|,` on "a-b,c` the result is 'a', '-', 'b', None,
      // 'c'.
      items.push_back(gs ? make_str(span_text(subject, gs)) : PyValue::none());
    }
    o = s.end;
    ++k;
  }
  // The text after the last match used, or the whole text when there were no matches, is always
  // the final item.
  items.push_back(make_str(subject.substr(o)));
  return make_list(std::move(items));
}

PyResult re_sub(const CompiledPattern& pattern, const PyValue& repl, const PyValue& subject) {
  if (!subject.is_str()) return str_required();
  std::string_view text = subject.str();
  // All matches are found before any replacement is built.
  auto matches = collect_matches(pattern, text);
  if (!matches) return Fail(matches.error());
  std::string out;
  std::size_t o = 0;
  for (std::size_t i = 0; i < matches->size(); ++i) {
    const ByteSpan& s = matches->whole(i);
    // The text between the previous match's end and this match's start is copied unchanged.
    out += text.substr(o, s.start - o);
    auto r = append_replacement(out, pattern, repl, subject, *matches, i);
    if (!r) return Fail(r.error());
    o = s.end;
  }
  out += text.substr(o);
  return make_str(std::move(out));
}

}  // namespace py
