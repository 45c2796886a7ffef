// The Match value: its groups by number or name, code-point positions, and repr.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/match.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points:
// "é" is two bytes but only one lead byte.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Code points of text before byte offset b.
std::int64_t char_position(std::string_view text, std::size_t b) {
  // b must not exceed text.size(); every lead byte before b adds one.
  std::int64_t n = 0;
  for (std::size_t i = 0; i < b; ++i) {
    if (!is_continuation(text[i])) ++n;
  }
  return n;
}

// The group a Str name or an Int number selects; Index (no message) for anything else.
Expected<std::uint64_t> select_group(const PyMatch& m, const PyValue& g) {
  // Names are compared in stored order and the first equal one wins; an unknown name is an Index
  // failure, the same as a bad number.
  if (g.is_str()) {
    for (const GroupName& n : m.group_names) {
      if (n.name == g.str()) return n.index;
    }
    return index_error();
  }
  // Numbers run from 0 (the whole match) through group_count inclusive; a negative number is
  // rejected.
  if (g.is_int() && g.int_value() >= 0 &&
      static_cast<std::uint64_t>(g.int_value()) <= m.group_count()) {
    return static_cast<std::uint64_t>(g.int_value());
  }
  return index_error();
}

PyValue group_text(const PyMatch& m, std::uint64_t g) {
  const GroupSpan& s = m.spans[g];
  // A group that took no part has no span and reads as None; otherwise the byte span is cut from
  // the subject.
  if (!s) return PyValue::none();
  return make_str(std::string_view(m.subject_text()).substr(s->start, s->end - s->start));
}

// (start, end) in code points; (-1, -1) for a group that took no part.
std::pair<std::int64_t, std::int64_t> char_span(const PyMatch& m, std::uint64_t g) {
  const GroupSpan& s = m.spans[g];
  if (!s) return {-1, -1};
  std::string_view t = m.subject_text();
  std::int64_t start = char_position(t, s->start);
  // Counts only the match's own bytes for the end. For subject "aéb" and bytes 1..4 ("éb"), start
  // is 1 and the slice holds 2 code points, so the result is (1, 3).
  return {start, start + char_position(t.substr(s->start), s->end - s->start)};
}

PyResult groups(const PyMatch& m, std::span<const PyValue> args) {
  // Groups that took no part get the first argument, or None when no argument is given.
  PyValue fallback = args.empty() ? PyValue::none() : args[0];
  std::vector<PyValue> items;
  items.reserve(m.group_count());
  // Starts at 1 because groups() leaves out the whole match.
  for (std::uint64_t g = 1; g <= m.group_count(); ++g) {
    items.push_back(m.spans[g] ? group_text(m, g) : fallback);
  }
  return make_tuple(std::move(items));
}

PyResult group(const PyMatch& m, std::span<const PyValue> args) {
  // No argument gives the whole match and one argument gives a bare value. Several arguments give
  // a tuple, and the first unknown group stops it with that error.
  if (args.empty()) return group_text(m, 0);
  if (args.size() == 1) return group_value(m, args[0]);
  std::vector<PyValue> items;
  items.reserve(args.size());
  for (const PyValue& a : args) {
    auto v = group_value(m, a);
    if (!v) return v;
    items.push_back(std::move(*v));
  }
  return make_tuple(std::move(items));
}

// start, end and span share the group argument (0 when absent).
PyResult position(const PyMatch& m, std::string_view name, std::span<const PyValue> args) {
  std::uint64_t g = 0;
  if (!args.empty()) {
    auto sel = select_group(m, args[0]);
    if (!sel) return Fail(sel.error());
    g = *sel;
  }
  auto [s, e] = char_span(m, g);
  if (name == "start") return PyValue::from_int(s);
  if (name == "end") return PyValue::from_int(e);
  // Any name other than start or end gets the (start, end) pair; match_method sends only "span"
  // here.
  return make_tuple({PyValue::from_int(s), PyValue::from_int(e)});
}

}  // namespace

std::string PyMatch::repr() const {
  auto [s, e] = char_span(*this, 0);
  std::string out = "<re.Match object; span=(";
  out += int_to_text(s);
  out += ", ";
  out += int_to_text(e);
  out += "), match=";
  // Reads spans[0] without a check, so every Match must carry the whole-match span.
  const ByteSpan& b = *spans[0];
  out += repr_text(std::string_view(subject_text()).substr(b.start, b.end - b.start));
  out += '>';
  return out;
}

// m[g] behaves like m.group(g) with one argument.
PyResult PyMatch::get_item(const PyValue& key) const { return group_value(*this, key); }

PyResult group_value(const PyMatch& m, const PyValue& g) {
  auto sel = select_group(m, g);
  if (!sel) return Fail(sel.error());
  return group_text(m, *sel);
}

PyResult match_method(const PyMatch& m, std::string_view name, std::span<const PyValue> args) {
  if (name == "group") return group(m, args);
  if (name == "groups") return groups(m, args);
  if (name == "start" || name == "end" || name == "span") return position(m, name, args);
  std::string msg = "Match.";
  msg += name;
  return unsupported(std::move(msg));
}

// The new value owns m before its fields are filled. The names are copied from the pattern, and
// the subject is kept as its Str value.
PyValue make_match(const CompiledPattern& pattern, const PyValue& subject, EngineMatch found) {
  auto* m = new PyMatch;
  PyValue v = PyValue::adopt(Tag::Match, m);
  m->spans = std::move(found.spans);
  m->group_names = pattern.group_names;
  m->subject = subject;
  return v;
}

std::pair<std::size_t, std::size_t> char_range_to_bytes(std::string_view text, std::int64_t start,
                                                         std::optional<std::int64_t> end) {
  // Byte offset of code point k (clamped to 0 .. n; n gives the text's length).
  auto offset = [&](std::int64_t k) -> std::size_t {
    // Returns the byte index of the k-th lead byte. For "aéb" and k = 2, 'a' and 'é' are passed
    // over, and 'b' is found at byte 3. A k past the last code point gives the text's length.
    if (k <= 0) return 0;
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (is_continuation(text[i])) continue;
      if (seen == k) return i;
      ++seen;
    }
    return text.size();
  };
  std::size_t b = offset(start);
  // No check keeps the end at or after the start.
  std::size_t e = end ? offset(*end) : text.size();
  return {b, e};
}

}  // namespace py
