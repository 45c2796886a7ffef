// Compiling a pattern into its four anchorings, and the per-thread cache that makes every later
// compile of the same text a lookup.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/runtime/pattern.hpp"
#include "engine/runtime/regex_engine.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

// Released with every entry when the thread ends. Callers compile fixed patterns; should one
// compile texts without end, the cache starts afresh past this many entries (Python bounds its
// own cache at the same size).
constexpr std::size_t kPatternCacheLimit = 512;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct PatternCache {
  std::unordered_map<std::string, PyValue, TextHash, std::equal_to<>> entries;
};

PatternCache& pattern_cache() {
  thread_local PatternCache cache;
  return cache;
}

Expected<PyValue> compile_pattern(std::string_view pattern) {
  auto t = translate_pattern(pattern);
  if (!t) return Fail(t.error());
  const std::string& T = *t;
  auto search = regex_engine::compile(T);
  if (!search) return Fail(search.error());
  auto match = regex_engine::compile("\\A(?:" + T + ")");
  if (!match) return Fail(match.error());
  auto full = regex_engine::compile("\\A(?:" + T + ")\\z");
  if (!full) return Fail(full.error());
  auto end = regex_engine::compile("(?:" + T + ")\\z");
  if (!end) return Fail(end.error());

  auto* p = new CompiledPattern;
  PyValue value = PyValue::adopt(Tag::Pattern, p);
  p->group_count = regex_engine::capture_count(*search);
  p->group_names = regex_engine::group_names(*search);
  p->search_regex = std::move(*search);
  p->match_regex = std::move(*match);
  p->fullmatch_regex = std::move(*full);
  p->end_anchored_regex = std::move(*end);
  p->source = std::string(pattern);
  return value;
}

}  // namespace

std::string CompiledPattern::repr() const { return "re.compile(" + repr_text(source) + ")"; }

PyResult re_compile(std::string_view pattern) {
  PatternCache& cache = pattern_cache();
  if (auto it = cache.entries.find(pattern); it != cache.entries.end()) {
    return it->second;
  }
  auto compiled = compile_pattern(pattern);
  if (!compiled) return compiled;
  if (cache.entries.size() >= kPatternCacheLimit) cache.entries.clear();
  cache.entries.emplace(std::string(pattern), *compiled);
  return compiled;
}

std::size_t pattern_cache_size() { return pattern_cache().entries.size(); }

void clear_pattern_cache() { pattern_cache().entries.clear(); }

}  // namespace py
