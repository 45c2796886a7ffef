/*
 * Turns text into index words for comparison. normalised_words tokenises with tokenize_question
 * and keeps Word tokens only. It removes apostrophes, normalises each word and drops stop words. A
 * hyphenated word is also split at each hyphen, and its non-stop pieces follow the whole word.
 * question_words gives a lighter form: the hyphen pieces of each lower-case word, without
 * apostrophes, with no normalising or stop-word filter.
 */
#include "engine/reader/words.hpp"

#include <algorithm>
#include <array>

#include "engine/base/unicode.hpp"

namespace reader {

namespace {

// Searched linearly by is_stop_word; normalised_words checks both the apostrophe-free and the
// normalised form against it.
constexpr std::array<std::string_view, 110> kStopWords = {
    "a",      "an",      "the",     "of",     "in",       "on",       "at",     "to",     "for",   "and",
    "or",     "is",      "are",     "was",    "were",     "be",       "been",   "by",     "with",  "from",
    "as",     "that",    "this",    "these",  "those",    "it",       "its",    "what",   "which", "who",
    "whom",   "find",    "compute", "calculate", "determine", "given", "give",   "using",  "use",   "how",
    "does",   "do",      "if",      "when",   "where",    "there",    "then",   "than",   "into",  "per",
    "has",    "have",    "had",     "will",   "would",    "can",      "could",  "should", "must",  "we",
    "you",    "your",    "our",     "i",      "me",       "my",       "they",   "their",  "he",    "she",
    "his",    "her",     "them",    "so",     "such",     "each",     "any",    "all",    "some",  "about",
    "after",  "before",  "over",    "under",  "between",  "through",  "during", "out",    "up",    "down",
    "off",    "not",     "no",      "only",   "also",     "very",     "just",   "please", "evaluate", "obtain",
    "get",    "whats",   "what's",  "let",    "suppose",  "assume",   "consider", "value", "result", "answer",
};

struct Greek {
  char32_t c;
  std::string_view name;
};
// Some names appear for two code points, so either spelling of that letter indexes the same.
constexpr std::array<Greek, 12> kGreekNames = {{
    {0x03C3, "sigma"}, {0x03BC, "mu"},   {0x00B5, "mu"},    {0x03BB, "lambda"},
    {0x03B1, "alpha"}, {0x03B2, "beta"}, {0x03C1, "rho"},   {0x03B8, "theta"},
    {0x03C9, "omega"}, {0x03B4, "delta"}, {0x0394, "delta"}, {0x03C0, "pi"},
}};

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool is_stop_word(std::string_view word) {
  return std::find(kStopWords.begin(), kStopWords.end(), word) != kStopWords.end();
}

std::string without_apostrophes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\'') out += c;
  }
  return out;
}

// A word of at most four bytes that is exactly one code point is looked up in kGreekNames.
// Otherwise "ies" becomes "y" when the word has more than four code points, and a final "s" is
// dropped from words of four or more code points unless they end in "ss", "us" or "is". Examples:
// "studies" gives "study", "forces" gives "force", and "gas", "mass", "radius" and "times" stay as
// they are.
std::string normalise_word(std::string_view w) {
  if (!w.empty() && w.size() <= 4) {
    std::size_t pos = 0;
    const char32_t c = uni::next_code_point(w, pos);
    // pos reaching the end means the whole word is that one code point.
    if (pos == w.size()) {
      for (const Greek& g : kGreekNames) {
        if (g.c == c) return std::string(g.name);
      }
    }
  }
  if (w == "times") return std::string(w);
  const std::size_t n = uni::code_point_count(w);
  if (n > 4 && ends_with(w, "ies")) return std::string(w.substr(0, w.size() - 3)) + "y";
  if (n >= 4 && ends_with(w, "s") && !ends_with(w, "ss") && !ends_with(w, "us") && !ends_with(w, "is")) {
    return std::string(w.substr(0, w.size() - 1));
  }
  return std::string(w);
}

std::vector<std::string> normalised_words(std::string_view text) {
  std::vector<std::string> out;
  for (const Token& t : tokenize_question(text)) {
    if (t.kind != TokenKind::Word) continue;
    const std::string w = without_apostrophes(t.lower);
    std::string n = normalise_word(w);
    // Checking both forms drops a word that only becomes a stop word after normalising.
    if (!is_stop_word(w) && !is_stop_word(n)) out.push_back(std::move(n));
    if (w.find('-') == std::string::npos) continue;
    std::size_t from = 0;
    // Example: "time-dependent" adds "time-dependent", then "time" and "dependent"; each piece is
    // normalised on its own.
    while (from <= w.size()) {
      std::size_t to = w.find('-', from);
      if (to == std::string::npos) to = w.size();
      const std::string_view piece = std::string_view(w).substr(from, to - from);
      if (!piece.empty() && !is_stop_word(piece)) out.push_back(normalise_word(piece));
      from = to + 1;
    }
  }
  return out;
}

// Cuts at hyphens before removing apostrophes, and keeps stop words and plural endings.
std::vector<std::string> question_words(const Tokens& tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    const std::string_view lower = t.lower;
    std::size_t from = 0;
    while (from <= lower.size()) {
      std::size_t to = lower.find('-', from);
      if (to == std::string::npos) to = lower.size();
      if (to > from) out.push_back(without_apostrophes(lower.substr(from, to - from)));
      from = to + 1;
    }
  }
  return out;
}

}  // namespace reader
