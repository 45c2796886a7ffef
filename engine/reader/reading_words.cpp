/*
 * Word helpers for reading a question against a capability. They pick a procedure's inputs that
 * still lack a value, by type family, and build the word set of an input from its meaning and
 * symbol. They also filter question words into content words by dropping short words, stop words,
 * list nouns and words already known. The shared unfilled template walks the inputs in their
 * declared order, so each list it returns keeps the capability's order.
 */
#include "engine/reader/reading_words.hpp"

#include <array>
#include <cassert>

#include "engine/base/unicode.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// Words are matched by exact equality only, so callers must pass words already in the same form as
// these entries.
constexpr std::array<std::string_view, 26> kListNouns = {
    "set",    "data",   "list",   "item",   "value",   "given",   "score",     "point",      "these",
    "those",  "above",  "below",  "entry",  "group",   "sample",  "number",    "series",     "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement",
};

// Keep decides the type family. An input is returned only when it passes Keep and its symbol is
// absent from values; for example, a "vector" input whose symbol was already read is skipped.
template <class Keep>
std::vector<const engine::InputSpec*> unfilled(const engine::ProcedureSpec& p, const ValuesRead& values, Keep keep) {
  std::vector<const engine::InputSpec*> out;
  for (const engine::InputSpec& in : p.inputs) {
    if (keep(in.type) && values.find(in.symbol) == values.end()) out.push_back(&in);
  }
  return out;
}

}  // namespace

bool is_list_noun(std::string_view word) {
  // No listed noun has fewer than 3, exactly 8 or more than 11 bytes, so these lengths are
  // rejected before the scan without changing the result.
  if (word.size() < 3 || word.size() == 8 || word.size() > 11) return false;
  for (const std::string_view noun : kListNouns) {
    if (noun == word) return true;
  }
  return false;
}

bool is_list_type(std::string_view type) { return type == "vector" || type == "matrix" || type == "edges"; }
// An input with an empty type counts as a number.
bool is_number_type(std::string_view type) { return type == "number" || type == "integer" || type.empty(); }

std::vector<const engine::InputSpec*> unfilled_list_inputs(const engine::ProcedureSpec& p, const ValuesRead& values) {
  return unfilled(p, values, is_list_type);
}
std::vector<const engine::InputSpec*> unfilled_number_inputs(const engine::ProcedureSpec& p, const ValuesRead& values) {
  return unfilled(p, values, is_number_type);
}
std::vector<const engine::InputSpec*> unfilled_choice_inputs(const engine::ProcedureSpec& p, const ValuesRead& values) {
  return unfilled(p, values, [](std::string_view type) { return type == "choice"; });
}

WordSet input_words(const engine::InputSpec& input) {
  WordSet set;
  for (std::string& w : normalised_words(input.meaning)) set.insert(std::move(w));
  const std::string symbol = uni::to_lower(input.symbol);
  std::size_t from = 0;
  // The bound uses <= so the piece after the last underscore is still read. Empty pieces, as in
  // "a__b" or after a trailing "_", add nothing. For "mean_x" the pieces "mean" and "x" are each
  // passed through normalise_word.
  while (from <= symbol.size()) {
    std::size_t to = symbol.find('_', from);
    if (to == std::string::npos) to = symbol.size();
    if (to > from) set.insert(normalise_word(std::string_view(symbol).substr(from, to - from)));
    from = to + 1;
  }
  return set;
}

// An entry holds the word when any of its fields does; the word is compared as given, so it must
// be in the same form as the field words.
bool entry_has_word(const std::vector<IndexEntry>& entries, std::size_t entry, const std::string& word) {
  assert(entry < entries.size());
  for (const WeightedField& f : entries[entry].fields) {
    if (f.words.count(word) > 0) return true;
  }
  return false;
}

std::vector<std::string> hyphen_parts(std::string_view word) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t to = word.find('-', from);
    // Unlike the symbol split in input_words, empty parts are kept, so "a--b" yields three parts
    // with an empty middle one.
    parts.push_back(normalise_word(word.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from)));
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  return parts;
}

std::string next_new_content_word(const std::vector<std::string>& words, std::size_t& pos, const WordSet& known) {
  while (pos < words.size()) {
    // pos advances past every word examined, skipped ones included, so repeated calls walk the
    // list once. At the end pos equals words.size() and the empty string is returned.
    const std::string& w = words[pos++];
    if (uni::code_point_count(w) < 3 || is_stop_word(w) || is_list_noun(w) || known.count(w) > 0) continue;
    return w;
  }
  return {};
}

WordSet content_words(std::string_view text) {
  WordSet set;
  for (std::string& w : normalised_words(text)) {
    // Length counts code points, not bytes. No stop-word test is made here, while add_content_word
    // below tests stop words but not length.
    if (uni::code_point_count(w) >= 3 && w.find('-') == std::string::npos && !is_list_noun(w)) set.insert(std::move(w));
  }
  return set;
}

void add_content_word(WordSet& set, std::string_view word) {
  std::string w = normalise_word(word);
  if (!is_stop_word(w) && !is_list_noun(w)) set.insert(std::move(w));
}

}  // namespace reader
