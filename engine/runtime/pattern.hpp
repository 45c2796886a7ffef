// Compiled regular expressions in Python's syntax: the pattern is rewritten where Python's syntax
// and PCRE2's differ, compiled once in its four anchorings, and kept in a per-thread cache keyed by
// its exact text. The payload of a Pattern value is the CompiledPattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/ext.hpp"

struct pcre2_real_code_8;  // PCRE2's compiled regex (8-bit code units); pcre2.h stays out of here

namespace py {

// Owns one compiled PCRE2 regex.
class RegexCode {
 public:
  RegexCode() = default;
  explicit RegexCode(pcre2_real_code_8* code) noexcept : code_(code) {}
  RegexCode(RegexCode&& o) noexcept : code_(std::exchange(o.code_, nullptr)) {}
  RegexCode& operator=(RegexCode&& o) noexcept {
    std::swap(code_, o.code_);
    return *this;
  }
  RegexCode(const RegexCode&) = delete;
  RegexCode& operator=(const RegexCode&) = delete;
  ~RegexCode();

  pcre2_real_code_8* get() const noexcept { return code_; }

 private:
  pcre2_real_code_8* code_ = nullptr;
};

struct GroupName {
  std::string name;
  std::uint64_t index = 0;  // 1 is the pattern's first group
  bool operator==(const GroupName&) const = default;
};

// Immutable once built; shared between the cache, Pattern values and running operations.
struct CompiledPattern final : ExtBox {
  RegexCode search_regex;        // T, unanchored
  RegexCode match_regex;         // \A(?:T)
  RegexCode fullmatch_regex;     // \A(?:T)\z
  RegexCode end_anchored_regex;  // (?:T)\z, for a full match from a later position
  std::string source;            // the text as the caller gave it, before translation
  std::vector<GroupName> group_names;  // increasing group index
  std::uint64_t group_count = 0;       // group 0 not counted

  std::string repr() const override;  // re.compile('...')
};

// The backtracking budget of one search from one start position.
inline constexpr std::uint32_t kRegexMatchLimit = 1'000'000;

// The pattern items one operation (a match, a search, or a whole findall, split or sub) may try
// in all its searches together. PCRE2's limit above counts afresh at every start position, so
// without this a scan costing a little under it at each of many positions would run for minutes.
// A search that reaches PCRE2's limit from one position tries about 1.3 million items, so that
// limit still ends it first; an operation stays near 30 ms, and under a second with sanitizers.
inline constexpr std::uint64_t kRegexOperationStepLimit = 2'000'000;

// Pattern items tried by this thread's finished regex operations (for tests and diagnostics).
std::uint64_t regex_steps_taken();

// Python's syntax rewritten for PCRE2: "\Z" -> "\z", "$" -> end or before a final newline,
// "{,m}" -> "{0,m}", braces that open no repetition escaped, "[" inside a class and a leading "]"
// of a class escaped. Fails (Other "re.error: ...") on a backslash at the end and, as Python
// does, on a quantifier after an anchor (^ $ \A \Z \b \B).
[[nodiscard]] Expected<std::string> translate_pattern(std::string_view pattern);

// A Pattern value for the text, from this thread's cache or freshly compiled and cached.
// Failures are kind Other, "re.error: " and the reason.
[[nodiscard]] PyResult re_compile(std::string_view pattern);

// The payload of a Pattern value (v must be a Pattern).
inline const CompiledPattern& pattern_of(const PyValue& v) { return payload_of<CompiledPattern>(v); }

// Entries in this thread's cache (for tests and diagnostics).
std::size_t pattern_cache_size();
// Empties this thread's cache (for tests and the fuzzer, which check that an input leaves
// nothing behind); values already handed out stay valid.
void clear_pattern_cache();

// The texts of the regex module's failures.
Fail regex_error(std::string_view reason);  // Other "re.error: {reason}"

}  // namespace py
