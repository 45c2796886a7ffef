// Python's matching operations on a CompiledPattern (match, search, full match, findall, split,
// sub) and the Match value with group, groups, start, end and span. Callers count positions in
// code points; inside, every offset is a byte offset into the UTF-8 subject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/ext.hpp"
#include "engine/runtime/pattern.hpp"

namespace py {

struct ByteSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const ByteSpan&) const = default;
};
using GroupSpan = std::optional<ByteSpan>;  // absent: the group took no part

// What one search found: group_count + 1 spans, entry 0 the whole match.
struct EngineMatch {
  std::vector<GroupSpan> spans;
};

// The matches of a walk, their spans stored flat (group_count + 1 per match), so that a walk over
// a long text allocates once rather than once per match.
class MatchList {
 public:
  explicit MatchList(std::uint64_t group_count) : width_(group_count + 1) {}
  std::size_t size() const { return spans_.size() / width_; }
  const GroupSpan& span(std::size_t i, std::uint64_t g) const { return spans_[i * width_ + g]; }
  const ByteSpan& whole(std::size_t i) const { return *spans_[i * width_]; }
  EngineMatch at(std::size_t i) const {
    auto first = spans_.begin() + static_cast<std::ptrdiff_t>(i * width_);
    return EngineMatch{std::vector<GroupSpan>(first, first + static_cast<std::ptrdiff_t>(width_))};
  }
  void drop_last() { spans_.resize(spans_.size() - width_); }
  std::vector<GroupSpan>& storage() { return spans_; }

 private:
  std::size_t width_;
  std::vector<GroupSpan> spans_;
};

// The payload of a Match value; immutable once built. It does not refer to its pattern.
struct PyMatch final : ExtBox {
  std::vector<GroupSpan> spans;
  std::vector<GroupName> group_names;
  PyValue subject;  // the searched Str, shared

  const std::string& subject_text() const { return subject.str(); }
  std::uint64_t group_count() const { return spans.size() - 1; }

  std::string repr() const override;  // <re.Match object; span=(s, e), match='...'>
  PyResult get_item(const PyValue& key) const override;  // m[g]
};

// The payload of a Match value (v must be a Match).
inline const PyMatch& match_of(const PyValue& v) { return payload_of<PyMatch>(v); }

// op is "match", "search" or "fullmatch"; subject a Str; pos in code points (clamped).
// A Match value or None.
[[nodiscard]] PyResult re_match_op(const CompiledPattern& pattern, std::string_view op,
                                   const PyValue& subject, std::int64_t pos);

// Match methods: group, groups, start, end, span; any other name is Unsupported "Match.{}".
[[nodiscard]] PyResult match_method(const PyMatch& m, std::string_view name,
                                    std::span<const PyValue> args);
// One group's text as a Str, None when it took no part; Index for an unknown group.
[[nodiscard]] PyResult group_value(const PyMatch& m, const PyValue& g);

PyValue make_match(const CompiledPattern& pattern, const PyValue& subject, EngineMatch found);

// Every match of the unanchored regex over the text; an empty match right after the previous
// match is skipped.
[[nodiscard]] Expected<MatchList> collect_matches(const CompiledPattern& pattern,
                                                 std::string_view text);

[[nodiscard]] PyResult re_findall(const CompiledPattern& pattern, std::string_view subject,
                                  std::int64_t pos);
// maxsplit <= 0: no limit.
[[nodiscard]] PyResult re_split(const CompiledPattern& pattern, std::string_view subject,
                                std::int64_t maxsplit);
// repl a Str template or a Function of the Match; subject a Str. Every match is replaced.
[[nodiscard]] PyResult re_sub(const CompiledPattern& pattern, const PyValue& repl,
                              const PyValue& subject);

// Code-point positions (clamped to the text) as byte offsets; no end means the text's end.
std::pair<std::size_t, std::size_t> char_range_to_bytes(std::string_view text, std::int64_t start,
                                                         std::optional<std::int64_t> end);

}  // namespace py
