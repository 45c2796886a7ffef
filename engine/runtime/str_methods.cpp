// The methods of Str values. Texts are UTF-8; every position a caller gives or receives counts
// code points. Searching compares bytes, which on valid UTF-8 only ever matches at code-point
// boundaries.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"
#include "engine/runtime/arith.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/methods_impl.hpp"

namespace py::methods {
namespace {

using Args = std::span<const PyValue>;

// The enumerators are in the same order as kNames, because str_method casts the position that
// find_name returns straight to StrMethod; a new method must go at the same place in both.
enum class StrMethod {
  Join, Find, Upper, Lower, Title, Strip, Split, Index, Count, Zfill, Ljust, Rjust, Lstrip,
  Rstrip, Center, Replace, Isdigit, Isascii, Isalpha, Isupper, Islower, Isspace,
};

// One name per StrMethod enumerator, in enumerator order; str_method treats a result of
// kNames.size() from find_name as an unknown name.
constexpr std::array<std::string_view, 22> kNames = {
    "join",  "find",  "upper", "lower",  "title",  "strip",  "split",   "index",
    "count", "zfill", "ljust", "rjust",  "lstrip", "rstrip", "center",  "replace",
    "isdigit", "isascii", "isalpha", "isupper", "islower", "isspace",
};

// The searched part of a text after the optional start argument: the bytes from code point s
// on, and s. Nothing when s lies beyond the end (no text to search).
struct SearchPart {
  // The bytes of the text from the start position to the end.
  std::string_view text;
  // The code-point position where `text` begins; search adds it back to every position it finds in
  // `text`.
  std::size_t start = 0;
};

// `ascii`: every code point of text is one byte.
Expected<std::optional<SearchPart>> slice_from_start(std::string_view text, bool ascii, Args args) {
  // args[0] is the substring, so a start argument is args[1]; when it is absent or None, the whole
  // text is searched from position 0.
  if (args.size() < 2 || args[1].is_none()) return std::optional<SearchPart>(SearchPart{text, 0});
  auto d = require_int(args[1]);
  if (!d) return Fail(d.error());
  const auto n = static_cast<std::int64_t>(ascii ? text.size() : uni::code_point_count(text));
  // A negative start counts from the end and is clamped at 0; a positive start is capped at n + 1
  // so that a start past the end shows as s > n. With n = 5, start -7 gives 0 and start 9 gives 6,
  // which means nothing to search. A start of exactly 5 gives an empty part, so find("") still
  // answers 5.
  std::int64_t s = *d < 0 ? std::max<std::int64_t>(n + *d, 0) : std::min<std::int64_t>(*d, n + 1);
  if (s > n) return std::optional<SearchPart>();
  // On an ASCII text code-point positions are byte offsets, so the walk over the text is skipped.
  std::size_t off = ascii ? static_cast<std::size_t>(s) : uni::byte_offset_of(text, static_cast<std::size_t>(s));
  return std::optional<SearchPart>(SearchPart{text.substr(off), static_cast<std::size_t>(s)});
}

PyValue int_value(std::size_t n) { return PyValue::from_int(static_cast<std::int64_t>(n)); }

// find, index and count share the reading of sub and start.
PyResult search(std::string_view text, bool ascii, Args args, StrMethod which) {
  auto sub = text_arg(args, args.size(), 0);
  if (!sub) return Fail(sub.error());
  auto part = slice_from_start(text, ascii, args);
  if (!part) return Fail(part.error());
  // A start past the end answers before sub is looked at, even an empty sub: index fails, count
  // gives 0 and find gives -1.
  if (!*part) {
    if (which == StrMethod::Index) return substring_not_found();
    return PyValue::from_int(which == StrMethod::Count ? 0 : -1);
  }
  const std::string_view hay = (*part)->text;
  if (which == StrMethod::Count) {
    // An empty sub matches at every code-point boundary of the part, so "héllo" counts 6 even
    // though it holds 6 bytes plus the end.
    if (sub->empty()) return int_value((ascii ? hay.size() : uni::code_point_count(hay)) + 1);
    // A one-byte sub is an ASCII byte, which valid UTF-8 never uses inside a multi-byte code
    // point, so counting the bytes counts the matches.
    if (sub->size() == 1) return int_value(static_cast<std::size_t>(std::count(hay.begin(), hay.end(), (*sub)[0])));
    std::size_t count = 0;
    // Each search resumes after the end of the last match, so matches never overlap:
    // "aaaa".count("aa") is 2.
    for (std::size_t pos = hay.find(*sub); pos != std::string_view::npos; pos = hay.find(*sub, pos + sub->size())) {
      ++count;
    }
    return int_value(count);
  }
  std::size_t pos = hay.find(*sub);
  if (pos == std::string_view::npos) {
    if (which == StrMethod::Index) return substring_not_found();
    return PyValue::from_int(-1);
  }
  // The byte position in the part becomes a code-point position. For "héllo" with start 1 and sub
  // "l", the part is "éllo" and the match is at byte 2, which is 1 code point in, so the result is
  // 2.
  return int_value((*part)->start + (ascii ? pos : uni::code_point_count(hay.substr(0, pos))));
}

// Byte offsets of the code-point boundaries of text, the start and the end included.
std::vector<std::size_t> boundaries(std::string_view text) {
  std::vector<std::size_t> out;
  // One offset per byte plus the end is the most there can be, reached when every code point is
  // one byte.
  out.reserve(text.size() + 1);
  std::size_t pos = 0;
  out.push_back(0);
  while (pos < text.size()) {
    uni::next_code_point(text, pos);
    out.push_back(pos);
  }
  return out;
}

PyResult replace(std::string_view text, Args args) {
  auto old = text_arg(args, args.size(), 0);
  if (!old) return Fail(old.error());
  auto repl = text_arg(args, args.size(), 1);
  if (!repl) return Fail(repl.error());
  std::string out;
  // An empty old inserts repl before every code point and after the last one: "ab".replace("",
  // "-") gives "-a-b-".
  if (old->empty()) {
    const std::size_t count = uni::code_point_count(text) + 1;
    // The count is compared with the limit divided by the size of repl, so the product count *
    // repl size is never formed and cannot overflow.
    if (repl->size() > 0 && count > (kMaxRepeatBytes - text.size()) / repl->size()) return size_limit();
    out.reserve(text.size() + count * repl->size());
    std::size_t pos = 0;
    out += *repl;
    while (pos < text.size()) {
      std::size_t begin = pos;
      uni::next_code_point(text, pos);
      out.append(text.substr(begin, pos - begin));
      out += *repl;
    }
    return make_str(std::move(out));
  }
  if (old->size() == 1 && repl->size() == 1) {
    // One byte for another (an ASCII character: a one-byte text): the text keeps its length.
    std::string swapped(text);
    std::ranges::replace(swapped, (*old)[0], (*repl)[0]);
    return make_str(std::move(swapped));
  }
  std::size_t from = 0;
  out.reserve(text.size());
  // Matches are replaced left to right without overlap, each search starting after the previous
  // match. The size limit is checked after every replacement, so a growing result fails as soon as
  // it passes kMaxRepeatBytes.
  for (std::size_t pos = text.find(*old); pos != std::string_view::npos; pos = text.find(*old, from)) {
    out.append(text.substr(from, pos - from));
    out += *repl;
    if (out.size() > kMaxRepeatBytes) return size_limit();
    from = pos + old->size();
  }
  // The tail after the last match, or the whole text when nothing matched.
  out.append(text.substr(from));
  return make_str(std::move(out));
}

PyResult split(std::string_view text, Args args) {
  std::vector<PyValue> items;
  // With no argument the text is split on runs of whitespace code points. `word` holds the byte
  // start of the current word, or npos between words. Leading and trailing space yield no empty
  // items, and an all-space text gives [].
  if (args.empty()) {
    std::size_t pos = 0;
    std::size_t word = std::string_view::npos;
    while (pos < text.size()) {
      std::size_t begin = pos;
      const char32_t c = uni::next_code_point(text, pos);
      if (uni::is_white_space(c)) {
        if (word != std::string_view::npos) items.push_back(make_str(text.substr(word, begin - word)));
        word = std::string_view::npos;
      } else if (word == std::string_view::npos) {
        word = begin;
      }
    }
    if (word != std::string_view::npos) items.push_back(make_str(text.substr(word)));
    return make_list(std::move(items));
  }
  auto sep = text_arg(args, args.size(), 0);
  if (!sep) return Fail(sep.error());
  if (sep->empty()) {
    // An empty separator occurs at every boundary: the pieces are '' , each character, ''.
    const std::vector<std::size_t> cuts = boundaries(text);
    items.push_back(make_str(std::string_view()));
    for (std::size_t i = 1; i < cuts.size(); ++i) items.push_back(make_str(text.substr(cuts[i - 1], cuts[i] - cuts[i - 1])));
    items.push_back(make_str(std::string_view()));
    return make_list(std::move(items));
  }
  std::size_t from = 0;
  // Every occurrence of sep cuts, so adjacent separators give empty items: "a,,b".split(",") gives
  // ['a', '', 'b']. The last piece is always pushed, so an empty text gives [''].
  for (std::size_t pos = text.find(*sep); pos != std::string_view::npos; pos = text.find(*sep, from)) {
    items.push_back(make_str(text.substr(from, pos - from)));
    from = pos + sep->size();
  }
  items.push_back(make_str(text.substr(from)));
  return make_list(std::move(items));
}

PyResult join(std::string_view sep, Args args) {
  if (args.empty()) return method_needs_argument("join");
  // All items are collected before anything is written, so a non-Str item fails without building
  // any partial output.
  auto items = iterate_values(args[0]);
  if (!items) return Fail(items.error());
  std::size_t total = 0;
  for (const PyValue& item : *items) {
    if (!item.is_str()) return str_required();
    // Each item is counted with one separator, which is one more separator than the result has.
    // The limit test and the reserve therefore overestimate by sep.size() bytes.
    total += item.str().size() + sep.size();
  }
  if (total > kMaxRepeatBytes) return size_limit();
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (i > 0) out += sep;
    out += (*items)[i].str();
  }
  return make_str(std::move(out));
}

enum class Ends { Both, Left, Right };

PyResult strip(std::string_view text, Args args, Ends ends) {
  std::vector<char32_t> chars;
  // With no argument, whitespace code points are stripped. Otherwise any code point of the
  // argument is stripped. The test compares whole code points, so a multi-byte character in the
  // set is removed as a unit and never split.
  const bool white = args.empty();
  if (!white) {
    auto set = text_arg(args, args.size(), 0);
    if (!set) return Fail(set.error());
    for (std::size_t pos = 0; pos < set->size();) chars.push_back(uni::next_code_point(*set, pos));
  }
  auto strippable = [&](char32_t c) {
    if (white) return uni::is_white_space(c);
    for (char32_t x : chars) {
      if (x == c) return true;
    }
    return false;
  };
  std::size_t begin = 0;
  std::size_t end = text.size();
  // The left end, skipped for rstrip, moves forward one code point at a time while that code point
  // is strippable.
  if (ends != Ends::Right) {
    while (begin < end) {
      std::size_t next = begin;
      if (!strippable(uni::next_code_point(text, next))) break;
      begin = next;
    }
  }
  if (ends != Ends::Left) {
    while (end > begin) {
      std::size_t last = end - 1;
      while (last > begin && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
      std::size_t next = last;
      if (!strippable(uni::next_code_point(text, next))) break;
      end = last;
    }
  }
  return make_str(text.substr(begin, end - begin));
}

// Pieces cut at single spaces only: first code point upper-cased, the rest lower-cased.
PyResult title(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (true) {
    const std::size_t space = text.find(' ', from);
    // Only ' ' separates words, so "a\tb".title() gives "A\tb". Consecutive spaces give empty
    // pieces, and only their spaces are copied.
    const std::string_view piece = text.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from);
    if (!piece.empty()) {
      std::size_t pos = 0;
      const char32_t first = uni::next_code_point(piece, pos);
      // The first code point is upper-cased as a text, so an upper form that has several code
      // points is kept whole.
      out += uni::to_upper(piece.substr(0, pos));
      // Lower-casing the whole piece keeps the final-sigma context; the first code point's own
      // lower form (never context dependent at the start of a piece) is then dropped.
      std::string first_lower;
      uni::append_lower_case(first_lower, first);
      // The cut works because to_lower(piece) begins with the lower form of the first code point.
      // For "hELLO", first_lower is "h", 1 byte, and the rest is "ello", giving "Hello".
      out.append(uni::to_lower(piece).substr(first_lower.size()));
    }
    if (space == std::string_view::npos) break;
    out += ' ';
    from = space + 1;
  }
  return make_str(std::move(out));
}

// method_word names the method in the error raised when the width argument is missing; the width
// must be an int.
Expected<std::int64_t> width_arg(Args args, std::string_view method_word) {
  if (args.empty()) return method_needs_argument(method_word);
  return require_int(args[0]);
}

// Each copy is a whole code point, so padding with a multi-byte fill keeps the result valid UTF-8.
std::string repeat_code_point(std::size_t count, std::string_view unit) {
  std::string out;
  out.reserve(count * unit.size());
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

PyResult pad(std::string_view text, Args args, StrMethod which) {
  auto width = width_arg(args, "width");
  if (!width) return Fail(width.error());
  // The fill defaults to a space. Only the first code point of a given fill is used, and an empty
  // fill leaves the space.
  std::string_view fill = " ";
  if (args.size() >= 2) {
    auto f = text_arg(args, 2, 1);
    if (!f) return Fail(f.error());
    if (!f->empty()) {
      std::size_t pos = 0;
      uni::next_code_point(*f, pos);
      fill = f->substr(0, pos);
    }
  }
  const auto n = static_cast<std::int64_t>(uni::code_point_count(text));
  // A width at or below the length in code points, negative widths included, returns the text
  // unchanged.
  if (*width <= n) return make_str(text);
  const auto count = static_cast<std::uint64_t>(*width - n);
  // The limit is in bytes: count copies of fill.size() bytes each, plus the text. The test divides
  // so the product never overflows.
  if (count > (kMaxRepeatBytes - text.size()) / fill.size()) return size_limit();
  std::size_t left = 0;
  switch (which) {
    case StrMethod::Ljust: left = 0; break;
    case StrMethod::Rjust: left = count; break;
    // For center, an odd count puts its extra cell on the left only when the width is also odd.
    // "ab" with width 5 has count 3 and an odd width, so left is 2: "  ab ". "abc" with width 6
    // has count 3 and an even width, so left is 1: " abc  ".
    default: left = count / 2 + ((count & 1) != 0 && (*width & 1) != 0 ? 1 : 0); break;
  }
  std::string out = repeat_code_point(left, fill);
  out += text;
  out += repeat_code_point(count - left, fill);
  return make_str(std::move(out));
}

PyResult zfill(std::string_view text, Args args) {
  auto width = width_arg(args, "zfill");
  if (!width) return Fail(width.error());
  const auto n = static_cast<std::int64_t>(uni::code_point_count(text));
  if (*width <= n) return make_str(text);
  const auto count = static_cast<std::uint64_t>(*width - n);
  // The zeros are one byte each, so count is also their size in bytes.
  if (count > kMaxRepeatBytes - text.size()) return size_limit();
  std::string out;
  out.reserve(text.size() + count);
  std::string_view rest = text;
  // A leading sign stays in front of the zeros and counts toward the width: "-42".zfill(5) has
  // count 2 and gives "-0042".
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    out += rest[0];
    rest.remove_prefix(1);
  }
  out.append(count, '0');
  out += rest;
  return make_str(std::move(out));
}

template <class Pred>
bool all_code_points(std::string_view text, Pred pred) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!pred(uni::next_code_point(text, pos))) return false;
  }
  return true;
}

// isupper / islower: some Alphabetic character and none of the opposite case.
bool cased_test(std::string_view text, bool (*opposite)(char32_t)) {
  bool alpha = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = uni::next_code_point(text, pos);
    if (opposite(c)) return false;
    alpha = alpha || uni::is_alphabetic(c);
  }
  return alpha;
}

PyValue boolean(bool b) { return PyValue::boolean(b); }

}  // namespace

PyResult str_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  const std::size_t found = find_name(kNames, name);
  if (found == kNames.size()) return unknown_str_method(name);
  // The text of self is read before dispatch, so self must be a Str value.
  const std::string_view text = self.str();
  switch (static_cast<StrMethod>(found)) {
    // str_is_ascii lets search treat byte positions as code-point positions.
    case StrMethod::Find: return search(text, str_is_ascii(self), args, StrMethod::Find);
    case StrMethod::Index: return search(text, str_is_ascii(self), args, StrMethod::Index);
    case StrMethod::Count: return search(text, str_is_ascii(self), args, StrMethod::Count);
    case StrMethod::Replace: return replace(text, args);
    case StrMethod::Split: return split(text, args);
    case StrMethod::Join: return join(text, args);
    case StrMethod::Strip: return strip(text, args, Ends::Both);
    case StrMethod::Lstrip: return strip(text, args, Ends::Left);
    case StrMethod::Rstrip: return strip(text, args, Ends::Right);
    case StrMethod::Upper: return make_str(uni::to_upper(text));
    case StrMethod::Lower: return make_str(uni::to_lower(text));
    case StrMethod::Title: return title(text);
    case StrMethod::Ljust:
    case StrMethod::Rjust:
    case StrMethod::Center: return pad(text, args, static_cast<StrMethod>(found));
    case StrMethod::Zfill: return zfill(text, args);
    case StrMethod::Isdigit:
      // ascii::is_digit accepts only '0' to '9', so other digits give False.
      return boolean(!text.empty() && all_code_points(text, ascii::is_digit));
    case StrMethod::Isascii:
      return boolean(all_code_points(text, [](char32_t c) { return c < 0x80; }));
    case StrMethod::Isalpha: return boolean(!text.empty() && all_code_points(text, uni::is_alphabetic));
    case StrMethod::Isupper: return boolean(cased_test(text, uni::is_lowercase));
    case StrMethod::Islower: return boolean(cased_test(text, uni::is_uppercase));
    case StrMethod::Isspace: return boolean(!text.empty() && all_code_points(text, uni::is_white_space));
  }
  // Every enumerator returns inside the switch, so this is reached only for a value outside
  // StrMethod.
  return unknown_str_method(name);
}

}  // namespace py::methods
