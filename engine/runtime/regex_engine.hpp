// The regex module's only contact with PCRE2: compiling a text and searching from a byte offset.
// Internal to the regex files.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/runtime/match.hpp"
#include "engine/runtime/pattern.hpp"

namespace py::regex_engine {

// PCRE2 with UTF and Unicode properties, newline LF; on failure the engine's own error text.
[[nodiscard]] Expected<RegexCode> compile(std::string_view text);

std::uint64_t capture_count(const RegexCode& code);
std::vector<GroupName> group_names(const RegexCode& code);

// Match data sized for one pattern, reused by the searches of one operation.
class Searcher {
 public:
  explicit Searcher(const CompiledPattern& pattern);
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // The leftmost match of `code` in text from byte offset `from` (the whole text visible),
  // appended to `into`; false when there is none; Other "re.error: ..." when the engine gives up.
  [[nodiscard]] Expected<bool> find(const RegexCode& code, std::string_view text, std::size_t from,
                                    MatchList& into);

 private:
  std::uint64_t group_count_;
  std::uint64_t steps_left_;  // shared by the searches of one operation
  void* data_;  // pcre2_match_data_8
};

}  // namespace py::regex_engine
