// PCRE2 behind the regex module: one compile context and one match context per thread, holding
// the settings every pattern shares (UTF, Unicode properties, LF newlines, the backtracking limit).
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/runtime/regex_engine.hpp"

#include <pcre2.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace py {

RegexCode::~RegexCode() { pcre2_code_free(code_); }

Fail regex_error(std::string_view reason) {
  std::string m = "re.error: ";
  m += reason;
  return other_error(std::move(m));
}

namespace regex_engine {
namespace {

// Bounds one search from one start position: the backtracking budget, and the heap PCRE2 may use
// for its backtracking frames (a group repeated once per character keeps one frame per
// repetition, about 150,000 of them in this much), so that no pattern exhausts memory and
// growing the frames stays well under a second.
constexpr std::uint32_t kHeapLimitKiB = 32 * 1024;

// Every pattern item tried calls back here (automatic callouts); one operation's searches share
// kRegexOperationStepLimit steps in all.
int count_step(pcre2_callout_block*, void* data) {
  auto* left = static_cast<std::uint64_t*>(data);
  if (*left == 0) return PCRE2_ERROR_MATCHLIMIT;
  --*left;
  return 0;
}

struct Contexts {
  pcre2_compile_context* compile = nullptr;
  pcre2_match_context* match = nullptr;
  Contexts() {
    compile = pcre2_compile_context_create(nullptr);
    match = pcre2_match_context_create(nullptr);
    if (compile == nullptr || match == nullptr) std::abort();
    pcre2_set_newline(compile, PCRE2_NEWLINE_LF);
    pcre2_set_match_limit(match, kRegexMatchLimit);
    pcre2_set_depth_limit(match, kRegexMatchLimit);
    pcre2_set_heap_limit(match, kHeapLimitKiB);
  }
  ~Contexts() {
    pcre2_match_context_free(match);
    pcre2_compile_context_free(compile);
  }
  Contexts(const Contexts&) = delete;
  Contexts& operator=(const Contexts&) = delete;
};

Contexts& contexts() {
  thread_local Contexts c;
  return c;
}

thread_local std::uint64_t steps_taken = 0;

std::string error_text(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  if (n < 0) return "regular expression engine error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}  // namespace

Expected<RegexCode> compile(std::string_view text) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  // \C could end a match inside a character and split the UTF-8 text: refused.
  const std::uint32_t options =
      PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C | PCRE2_AUTO_CALLOUT;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options,
                                   &err, &offset, contexts().compile);
  if (code == nullptr) return regex_error(error_text(err));
  return RegexCode(code);
}

std::uint64_t capture_count(const RegexCode& code) {
  std::uint32_t n = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &n);
  return n;
}

std::vector<GroupName> group_names(const RegexCode& code) {
  std::uint32_t count = 0, entry = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code.get(), PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code.get(), PCRE2_INFO_NAMEENTRYSIZE, &entry);
  pcre2_pattern_info(code.get(), PCRE2_INFO_NAMETABLE, &table);
  std::vector<GroupName> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    PCRE2_SPTR e = table + static_cast<std::size_t>(i) * entry;
    std::uint64_t index = (static_cast<std::uint64_t>(e[0]) << 8) | e[1];
    names.push_back({std::string(reinterpret_cast<const char*>(e + 2)), index});
  }
  // The table is sorted by name; the callers want group order.
  std::sort(names.begin(), names.end(),
            [](const GroupName& a, const GroupName& b) { return a.index < b.index; });
  return names;
}

Searcher::Searcher(const CompiledPattern& pattern)
    : group_count_(pattern.group_count),
      steps_left_(kRegexOperationStepLimit),
      data_(pcre2_match_data_create_from_pattern(pattern.search_regex.get(), nullptr)) {
  if (data_ == nullptr) std::abort();
}

Searcher::~Searcher() {
  steps_taken += kRegexOperationStepLimit - steps_left_;
  pcre2_match_data_free(static_cast<pcre2_match_data*>(data_));
}

Expected<bool> Searcher::find(const RegexCode& code, std::string_view text, std::size_t from,
                              MatchList& into) {
  auto* data = static_cast<pcre2_match_data*>(data_);
  pcre2_set_callout(contexts().match, count_step, &steps_left_);
  // Runtime texts are valid UTF-8 and `from` is always a character boundary.
  int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                       PCRE2_NO_UTF_CHECK, data, contexts().match);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) return regex_error(error_text(rc));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
  const std::uint32_t pairs = pcre2_get_ovector_count(data);
  std::vector<GroupSpan>& out = into.storage();
  const std::size_t base = out.size();
  out.resize(base + group_count_ + 1);
  for (std::uint64_t g = 0; g <= group_count_ && g < pairs; ++g) {
    PCRE2_SIZE s = ov[2 * g], e = ov[2 * g + 1];
    if (s == PCRE2_UNSET) continue;
    if (s > e) {
      // \K can report a start after the end; such a span is not a text.
      out.resize(base);
      return regex_error("match start after its end");
    }
    out[base + g] = ByteSpan{s, e};
  }
  return true;
}

}  // namespace regex_engine

std::uint64_t regex_steps_taken() { return regex_engine::steps_taken; }
}  // namespace py
