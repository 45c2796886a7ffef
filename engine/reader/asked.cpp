/*
 * Finds which output of a capability a question asks for. find_asked_verb marks the clause that
 * runs from the last asking word to the next sentence end. find_asked_phrase strips filler words
 * from that clause, leaving a head phrase. find_asked_target picks a head word and matches it
 * against each output's meaning head and symbol parts, then scores the words they share. When no
 * head word is found, target_from_clause counts the clause words each output shares instead; in
 * every path a tie gives no target.
 */
#include "engine/reader/asked.hpp"

#include <algorithm>
#include <array>

#include "engine/base/unicode.hpp"
#include "engine/reader/assignment.hpp"
#include "engine/reader/reading_words.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// Linear search with exact byte comparison, so a word must already be lower case and free of
// apostrophes to match.
template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view word) {
  return std::find(table.begin(), table.end(), word) != table.end();
}

constexpr std::array<std::string_view, 14> kAskingWords = {
    "how", "what", "find", "give", "which", "state", "obtain", "compute", "express", "predict", "estimate",
    "evaluate", "calculate", "determine"};

// When a question has no asking word and its first word is one of these, no phrase is read, so "Is
// ..." or "Verify ..." name no target this way.
constexpr std::array<std::string_view, 50> kVerifyWords = {
    "verify", "check", "show", "prove", "decide", "test", "confirm", "is", "are", "does", "do", "can", "will",
    "would", "should", "could", "if", "given", "suppose", "assume", "consider", "let", "use", "using", "with",
    "for", "in", "a", "an", "there", "we", "i", "you", "they", "it", "here", "this", "that", "these", "those",
    "imagine", "assess", "tell", "say", "on", "at", "after", "when", "two", "three"};

// Once the head phrase holds one word, any of these ends it; they also end a tail.
constexpr std::array<std::string_view, 55> kConnectiveWords = {
    "given", "with", "when", "if", "where", "using", "that", "which", "whose", "assuming", "for", "from", "of",
    "in", "at", "to", "by", "on", "after", "before", "under", "between", "while", "as", "than", "and", "or", "is",
    "are", "was", "were", "be", "will", "does", "do", "would", "should", "can", "could", "must", "has", "have",
    "had", "about", "around", "over", "across", "among", "within", "per", "versus", "vs", "into", "onto",
    "through"};

// Skipped while no head word has been taken, so in "the total resulting energy" the head starts at
// "energy".
constexpr std::array<std::string_view, 29> kLeadingFillers = {
    "a", "is", "an", "be", "are", "was", "the", "its", "new", "were", "this", "that", "will", "much", "many",
    "their", "these", "would", "value", "exact", "total", "values", "needed", "required", "expected", "resulting",
    "numerical", "approximate", "corresponding"};

// A tail follows only when the token right after the head is one of these.
constexpr std::array<std::string_view, 5> kTailOpeners = {"of", "in", "for", "about", "around"};
constexpr std::array<std::string_view, 10> kTailFillers = {"a", "an", "of", "the", "its", "for", "this", "each", "these", "their"};

bool is_sentence_end(const Token& t) {
  // Commas do not end a sentence here, so a clause runs across them.
  return t.kind == TokenKind::Mark && (t.text == "." || t.text == "?" || t.text == "!" || t.text == ";");
}

std::string plain_word(const Token& t) { return without_apostrophes(t.lower); }

// The asked words of a phrase: word forms, hyphen parts after the whole word, no stop words
// or list nouns.
std::vector<std::string> asked_words(const std::vector<std::string>& phrase) {
  std::vector<std::string> out;
  const auto keep = [&](std::string w) {
    if (!is_stop_word(w) && !is_list_noun(w)) out.push_back(std::move(w));
  };
  for (const std::string& w : phrase) {
    keep(normalise_word(w));
    // A hyphenated word adds its parts after the whole form: "heat-capacity" gives the whole form,
    // then "heat" and "capacity"; the to > from test skips empty parts left by doubled or edge
    // hyphens.
    if (w.find('-') == std::string::npos) continue;
    std::size_t from = 0;
    while (from <= w.size()) {
      std::size_t to = w.find('-', from);
      if (to == std::string::npos) to = w.size();
      if (to > from) keep(normalise_word(std::string_view(w).substr(from, to - from)));
      from = to + 1;
    }
  }
  return out;
}

std::vector<std::string> underscore_parts(const std::string& lower_symbol) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // "k_cat" yields the normalised "k" and "cat"; the loop runs until from passes the size so the
  // last part is taken, and empty parts are skipped.
  while (from <= lower_symbol.size()) {
    std::size_t to = lower_symbol.find('_', from);
    if (to == std::string::npos) to = lower_symbol.size();
    if (to > from) parts.push_back(normalise_word(std::string_view(lower_symbol).substr(from, to - from)));
    from = to + 1;
  }
  return parts;
}

WordSet output_set(const engine::OutputSpec& out, bool full) {
  WordSet set = word_set_from_list(normalised_words(out.meaning));
  const std::string lower = uni::to_lower(out.symbol);
  // Only the full set adds the symbol's parts; the whole lower-case symbol is added in both cases.
  if (full) {
    for (std::string& part : underscore_parts(lower)) set.insert(std::move(part));
  }
  set.insert(normalise_word(lower));
  return set;
}

// The word form of the last word of a text's head phrase; empty when it has none.
std::string head_of(std::string_view text) {
  const Tokens tokens = tokenize_question(text);
  // The whole text is the span, so leading fillers of a meaning are skipped too: "The melting
  // temperature of a duplex" gives the form of "temperature".
  const FillerStripped s = strip_filler_words(tokens, 0, tokens.size());
  return s.head.empty() ? std::string() : normalise_word(s.head.back());
}

std::optional<std::string> target_from_clause(const engine::ProcedureSpec& capability, const Tokens& tokens) {
  // When the question has no asking word, start is 0 and the clause begins at the first token.
  const auto [start, end] = find_asked_verb(tokens);
  WordSet clause;
  for (std::size_t i = start; i < end && i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word) continue;
    std::string w = normalise_word(plain_word(tokens[i]));
    if (!is_stop_word(w) && !is_list_noun(w)) clause.insert(std::move(w));
  }
  const auto& outputs = capability.outputs;
  if (outputs.empty()) return std::nullopt;
  std::vector<std::size_t> counts;
  for (const engine::OutputSpec& out : outputs) counts.push_back(count_shared_words(output_set(out, false), clause));
  // With a single output, any shared word picks it and none gives no target.
  if (outputs.size() == 1) {
    return counts[0] > 0 ? std::optional<std::string>(outputs[0].symbol) : std::nullopt;
  }
  std::size_t best = 0;
  for (std::size_t k = 1; k < counts.size(); ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  if (counts[best] == 0) return std::nullopt;
  // Counts {2, 2, 1} tie at the top and give no target; counts {3, 2, 1} give the first output.
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (k != best && counts[k] == counts[best]) return std::nullopt;
  }
  return outputs[best].symbol;
}

}  // namespace

bool is_asking_word(std::string_view word) { return in_table(kAskingWords, word); }

std::pair<std::size_t, std::size_t> find_asked_verb(const Tokens& tokens) {
  if (tokens.empty()) return {0, 0};
  std::size_t start = 0;
  // The last asking word in the whole token list marks the start, so in "What is x? Find y." the
  // clause is "Find y", up to the final mark.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Word && is_asking_word(tokens[i].lower)) start = i;
  }
  std::size_t end = tokens.size();
  // end is the first sentence end after start, or the token count when there is none.
  for (std::size_t i = start + 1; i < tokens.size(); ++i) {
    if (is_sentence_end(tokens[i])) {
      end = i;
      break;
    }
  }
  return {start, end};
}

FillerStripped strip_filler_words(const Tokens& tokens, std::size_t start, std::size_t end) {
  FillerStripped out;
  const std::size_t stop = std::min(end, tokens.size());
  if (start >= stop) return out;
  std::size_t p = start;
  for (; p < stop; ++p) {
    const Token& t = tokens[p];
    if (out.head.empty()) {
      // Before the head begins, numbers and the marks ' and % are passed over and leading fillers
      // are skipped; any other non-word ends the phrase empty.
      if (t.kind == TokenKind::Number || (t.kind == TokenKind::Mark && (t.text == "'" || t.text == "%"))) continue;
      if (t.kind != TokenKind::Word) break;
      std::string w = plain_word(t);
      if (in_table(kLeadingFillers, w)) continue;
      out.head.push_back(std::move(w));
    } else {
      if (t.kind != TokenKind::Word) break;
      std::string w = plain_word(t);
      // "of", "in" and "for" are both connectives and tail openers: in "melting temperature of the
      // duplex" the head stops at "of", which then opens the tail ["duplex"].
      if (in_table(kConnectiveWords, w)) break;
      out.head.push_back(std::move(w));
    }
    // At eight words the head is full and p moves past its last word, so the tail test looks at
    // the next token.
    if (out.head.size() == 8) {
      ++p;
      break;
    }
  }
  // The opener test reads lower rather than plain_word, so apostrophes stay in this comparison.
  if (p >= stop || !in_table(kTailOpeners, tokens[p].lower)) return out;
  // The size check runs before each push, so the tail holds at most six words.
  for (std::size_t i = p + 1; i < stop && out.tail.size() <= 5; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word) break;
    std::string w = plain_word(t);
    if (in_table(kTailFillers, w)) continue;
    if (in_table(kConnectiveWords, w)) break;
    out.tail.push_back(std::move(w));
  }
  return out;
}

std::vector<std::string> find_asked_phrase(const Tokens& tokens) {
  if (tokens.empty()) return {};
  const auto [start, end] = find_asked_verb(tokens);
  // start is 0 both when the first token asks and when no token does, so the token itself is
  // checked.
  if (start < tokens.size() && tokens[start].kind == TokenKind::Word && is_asking_word(tokens[start].lower)) {
    return strip_filler_words(tokens, start + 1, end).head;
  }
  // Without an asking word, a text that starts with a verify word or with a non-word names no
  // phrase.
  if (tokens[0].kind != TokenKind::Word || in_table(kVerifyWords, tokens[0].lower)) return {};
  return strip_filler_words(tokens, 0, end).head;
}

std::optional<std::string> find_asked_target(const engine::ProcedureSpec& capability, const Tokens& tokens) {
  const std::vector<std::string> asked = asked_words(find_asked_phrase(tokens));
  std::optional<std::string> head;
  // The head is the only asked word, or else the last one longer than one code point, so a
  // trailing symbol such as "x" gives way to a real word.
  if (asked.size() == 1) {
    head = asked[0];
  } else {
    for (auto it = asked.rbegin(); it != asked.rend(); ++it) {
      if (uni::code_point_count(*it) > 1) {
        head = *it;
        break;
      }
    }
  }
  if (!head) return target_from_clause(capability, tokens);
  const auto& outputs = capability.outputs;
  std::vector<std::size_t> candidates;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    // An output is a candidate when its meaning's head word, or one part of its symbol split at
    // underscores, equals the head; when there is no candidate, all outputs compete.
    bool candidate = head_of(outputs[k].meaning) == *head;
    if (!candidate) {
      const auto parts = underscore_parts(uni::to_lower(outputs[k].symbol));
      candidate = std::find(parts.begin(), parts.end(), *head) != parts.end();
    }
    if (candidate) candidates.push_back(k);
  }
  if (candidates.empty()) {
    for (std::size_t k = 0; k < outputs.size(); ++k) candidates.push_back(k);
  }
  std::optional<std::size_t> best;
  bool tie = false;
  std::size_t best_score = 0;
  for (const std::size_t k : candidates) {
    const WordSet set = output_set(outputs[k], true);
    // Only outputs whose full word set holds the head get a score; each asked word found adds one,
    // so a word asked twice counts twice.
    if (set.count(*head) == 0) continue;
    std::size_t score = 0;
    for (const std::string& w : asked) score += set.count(w);
    // A higher score clears an earlier tie, while a later equal score marks one; a tie at the best
    // score gives no target.
    if (!best || score > best_score) {
      best = k;
      best_score = score;
      tie = false;
    } else if (score == best_score) {
      tie = true;
    }
  }
  if (best) return tie ? std::nullopt : std::optional<std::string>(outputs[*best].symbol);
  // When no output holds the head, the capability's own name may: if its head matches, the primary
  // output is chosen when it is among the outputs, otherwise the only output.
  if (head_of(capability.name) != *head || outputs.empty()) return std::nullopt;
  for (const engine::OutputSpec& out : outputs) {
    if (out.symbol == capability.primary) return capability.primary;
  }
  if (outputs.size() == 1) return outputs[0].symbol;
  return std::nullopt;
}

}  // namespace reader
