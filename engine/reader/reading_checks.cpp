// The wording checks of a reading: they only add issues, for a result qualifier the question
// does not state, words the capability does not know, words that tell a rival capability
// apart, and an asked quantity that is not a word of the capability.
#include <algorithm>
#include <array>

#include "engine/base/ascii.hpp"
#include "engine/base/unicode.hpp"
#include "engine/reader/asked.hpp"
#include "engine/reader/reading_detail.hpp"
#include "engine/reader/words.hpp"

namespace reader::detail {

namespace {

// At most this many rivals other than the capability itself are examined. The counter is tested
// before it is incremented, so the 65th rival ends the loop.
constexpr std::size_t kMaxRivals = 64;

constexpr std::array<std::string_view, 30> kArithmeticWords = {
    "divided", "divide", "ratio", "times", "plus", "minus", "multiplied", "multiply", "product", "squared",
    "square", "root", "twice", "double", "triple", "half", "adding", "add", "subtract", "subtracting",
    "difference", "quotient", "reciprocal", "inverse", "percent", "percentage", "fraction", "proportion",
    "total", "combined"};

bool is_arithmetic_word(std::string_view w) {
  return std::find(kArithmeticWords.begin(), kArithmeticWords.end(), w) != kArithmeticWords.end();
}

// Only these four marks count as operators inside the asked span.
bool is_operator_mark(const Token& t) {
  return t.kind == TokenKind::Mark && (t.text == "/" || t.text == "+" || t.text == "*" || t.text == "|");
}

// A word of at least two characters, each an upper-case letter or a digit.
bool is_acronym(const Token& t) {
  if (t.kind != TokenKind::Word) return false;
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < t.text.size()) {
    const char32_t c = uni::next_code_point(t.text, pos);
    // Beyond ASCII, only code points from U+00C0 upward that the Unicode table calls upper case
    // are accepted.
    const bool ok = ascii::is_upper(c) || ascii::is_digit(c) || (c >= 0xC0 && uni::is_uppercase(c));
    if (!ok) return false;
    ++count;
  }
  // A single capital such as 'A' is not an acronym.
  return count >= 2;
}

// is_acronym also accepts all-digit tokens such as '42'; this test keeps those tokens from being
// treated as words.
bool has_letter(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xAA && uni::is_alphabetic(c))) return true;
  }
  return false;
}

const engine::OutputSpec* output_named(const engine::ProcedureSpec& p, const std::string& symbol) {
  for (const engine::OutputSpec& out : p.outputs) {
    if (out.symbol == symbol) return &out;
  }
  return nullptr;
}

void add_words(WordSet& set, std::string_view text) {
  for (std::string& w : normalised_words(text)) set.insert(std::move(w));
}

// Splits a lower-case symbol at underscores and adds each non-empty piece, normalised. The loop
// runs while from <= size so the last piece is taken, and empty pieces from doubled or edge
// underscores are skipped.
void add_symbol_parts(WordSet& set, const std::string& lower_symbol) {
  std::size_t from = 0;
  while (from <= lower_symbol.size()) {
    std::size_t to = lower_symbol.find('_', from);
    if (to == std::string::npos) to = lower_symbol.size();
    if (to > from) set.insert(normalise_word(std::string_view(lower_symbol).substr(from, to - from)));
    from = to + 1;
  }
}

// A linear scan; the first entry with the key wins.
std::optional<std::size_t> entry_of(const QuestionIndex& index, const std::string& key) {
  for (std::size_t e = 0; e < index.entries.size(); ++e) {
    if (index.entries[e].key == key) return e;
  }
  return std::nullopt;
}

// The capability's word set W: name, topic, keywords and the asked output's words.
WordSet capability_words(const ReadState& s) {
  WordSet set;
  add_words(set, s.capability.name);
  add_words(set, s.capability.topic);
  for (const std::string& k : s.capability.keywords) add_words(set, k);
  // Only the asked output joins W. Its symbol is added whole and also in its underscore parts.
  if (s.reading.target) {
    if (const engine::OutputSpec* out = output_named(s.capability, *s.reading.target)) {
      add_words(set, out->meaning);
      const std::string lower = uni::to_lower(out->symbol);
      add_symbol_parts(set, lower);
      set.insert(normalise_word(lower));
    }
  }
  return set;
}

// The capability's result set B: name, outputs, input meanings and keywords.
WordSet result_words(const ReadState& s) {
  WordSet set;
  add_words(set, s.capability.name);
  for (const engine::OutputSpec& out : s.capability.outputs) {
    add_words(set, out.meaning);
    set.insert(normalise_word(uni::to_lower(out.symbol)));
  }
  for (const engine::InputSpec& in : s.capability.inputs) add_words(set, in.meaning);
  for (const std::string& k : s.capability.keywords) add_words(set, k);
  return set;
}

// Callers return its void result directly, so each check stops at its first doubt.
void not_mentioned(ReadState& s, const std::string& what) {
  s.issue("the question asks about '" + what + "', which this capability does not mention");
}

}  // namespace

// Requires a target. Takes the head words of the asked output's meaning after filler is stripped,
// drops the last head word, and splits the rest at hyphens. The word next_new_content_word picks
// from those parts against question_words, when not empty, becomes a doubt. A one-word head has no
// qualifier and returns at once.
void check_result_qualifier(ReadState& s) {
  const engine::OutputSpec* out = output_named(s.capability, *s.reading.target);
  if (out == nullptr) return;
  const Tokens meaning = tokenize_question(out->meaning);
  const std::vector<std::string> head = strip_filler_words(meaning, 0, meaning.size()).head;
  if (head.size() < 2) return;
  std::vector<std::string> parts;
  for (std::size_t k = 0; k + 1 < head.size(); ++k) {
    for (std::string& part : hyphen_parts(head[k])) parts.push_back(std::move(part));
  }
  std::size_t pos = 0;
  const std::string word = next_new_content_word(parts, pos, s.question_words);
  if (!word.empty()) s.issue("the result is the '" + word + "' one, which the question does not say");
}

// Does nothing when the capability has no index entry. The first pass flags an unplaced acronym
// that contains a letter, appears anywhere in the question, is known to the index and is missing
// from this entry. The second pass, inside the asked span, flags an operator mark at once. It then
// takes each hyphen piece of at least two code points that is not a stop word, and flags it when
// the entry lacks it and it is an acronym piece, an arithmetic word or a rare word.
void check_unmentioned_words(ReadState& s) {
  const auto entry = entry_of(s.index, s.capability.key);
  if (!entry) return;
  const auto has = [&](const std::string& w) { return entry_has_word(s.index.entries, *entry, w); };
  // A value the reading has placed (a sequence typed in capitals, say) is not a word of the asking.
  const auto placed = [&](std::size_t i) { return i < s.used.size() && s.used[i]; };
  for (std::size_t i = 0; i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    if (placed(i) || !is_acronym(t) || !has_letter(t.text)) continue;
    const std::string w = normalise_word(t.lower);
    // An acronym absent from term_weights is passed over.
    if (s.index.term_weights.count(w) > 0 && !has(w)) return not_mentioned(s, w);
  }
  const auto [start, end] = find_asked_verb(s.tokens);
  for (std::size_t i = start; i < end && i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    if (placed(i)) continue;
    if (is_operator_mark(t)) return not_mentioned(s, t.text);
    if (t.kind != TokenKind::Word) continue;
    const bool acronym = is_acronym(t);
    const std::string_view lower = t.lower;
    std::size_t from = 0;
    while (from <= lower.size()) {
      std::size_t to = lower.find('-', from);
      if (to == std::string_view::npos) to = lower.size();
      // Apostrophes are removed before normalising, so each piece is compared in the same form as
      // index words.
      const std::string w = normalise_word(without_apostrophes(lower.substr(from, to - from)));
      from = to + 1;
      if (is_stop_word(w) || uni::code_point_count(w) < 2) continue;
      if ((acronym || is_arithmetic_word(w)) && !has(w)) return not_mentioned(s, w);
      if (s.is_rare(w) && !has(w)) return not_mentioned(s, w);
    }
  }
}

// Gathers, without duplicates, the keys whose input-kind signature matches this capability's. It
// matches once with all inputs plus a '*' marker and once with only the required inputs. For each
// rival, the content words of this capability's name that the rival's name lacks are the telling
// words. If the question says none of them, a doubt names the alphabetically first.
void check_rivals(ReadState& s) {
  InputSignature all = input_kind_signature(s.capability.inputs, false);
  all.emplace_back("*", "all");
  const InputSignature required = input_kind_signature(s.capability.inputs, true);
  std::vector<std::string> keys;
  for (const InputSignature* sig : std::array<const InputSignature*, 2>{&all, &required}) {
    const auto it = s.index.signatures.find(*sig);
    if (it == s.index.signatures.end()) continue;
    for (const std::string& k : it->second) {
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
  }
  // Fewer than two keys leaves no rival besides this capability.
  if (keys.size() < 2) return;
  const WordSet own = content_words(s.capability.name);
  std::size_t examined = 0;
  for (const std::string& key : keys) {
    if (key == s.capability.key) continue;
    if (examined++ == kMaxRivals) break;
    const engine::ProcedureSpec* rival = engine::find_procedure(s.pack.procedures, key);
    if (rival == nullptr) continue;
    const WordSet theirs = content_words(rival->name);
    std::vector<std::string> telling;
    for (const std::string& w : own) {
      if (theirs.count(w) == 0) telling.push_back(w);
    }
    // A rival whose name holds every word of ours gives no telling word and is skipped, as is
    // every rival when our name has no content words.
    if (own.empty() || telling.empty()) continue;
    // Sorting makes the named word the same on every run, whatever the set's order.
    std::sort(telling.begin(), telling.end());
    const bool said = std::any_of(telling.begin(), telling.end(), [&](const std::string& w) { return s.question_words.count(w) > 0; });
    if (!said) s.issue("the question does not say '" + telling[0] + "', which tells this capability from " + rival->name);
  }
}

// Each asked head word that is not a stop word or list noun must be in W. A word of under three
// code points is taken as a written symbol. An unknown hyphenated word passes only when every
// piece of three or more code points, other than stop words and list nouns, is in W. For example,
// 'heat-transfer' passes when both 'heat' and 'transfer' are known. Only the first failure is
// reported.
void check_asked_words(ReadState& s) {
  if (s.asked_head.empty()) return;
  const WordSet known = capability_words(s);
  for (const std::string& word : s.asked_head) {
    const std::string w = normalise_word(word);
    if (is_stop_word(w) || is_list_noun(w)) continue;
    if (uni::code_point_count(w) < 3) {
      s.issue("the asked quantity is written as the symbol '" + w + "'");
      return;
    }
    bool recognised = known.count(w) > 0;
    if (!recognised && word.find('-') != std::string::npos) {
      recognised = true;
      std::size_t from = 0;
      while (from <= word.size()) {
        std::size_t to = word.find('-', from);
        if (to == std::string::npos) to = word.size();
        const std::string piece = normalise_word(std::string_view(word).substr(from, to - from));
        from = to + 1;
        if (uni::code_point_count(piece) < 3 || is_stop_word(piece) || is_list_noun(piece) || known.count(piece) > 0) continue;
        recognised = false;
      }
    }
    if (!recognised) {
      s.issue("the asked '" + w + "' is not a word of this capability");
      return;
    }
  }
}

// Each hyphen part of a tail word must be a stop word, a list noun or a word of B; the first part
// that is not raises the only doubt.
void check_tail_result(ReadState& s) {
  if (s.asked_tail.empty()) return;
  const WordSet results = result_words(s);
  for (const std::string& word : s.asked_tail) {
    for (const std::string& part : hyphen_parts(word)) {
      if (is_stop_word(part) || is_list_noun(part) || results.count(part) > 0) continue;
      s.issue("the question asks about a result of '" + part + "', which this capability does not name");
      return;
    }
  }
}

}  // namespace reader::detail
