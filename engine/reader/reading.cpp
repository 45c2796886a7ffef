/*
 * Builds one capability's Reading of a tokenised question by running a fixed order of steps over a
 * shared ReadState. The value steps (assignments, lists, numbers and choices) run first and mark
 * the tokens they take in used, so later steps skip those tokens. assemble then sorts what was
 * read into values and needs. After that the asked target is found, and the wording checks and the
 * scoring of the asked phrase follow, each only adding doubts. The order matters because the
 * checks read question_words, rarity, used and asked_head, which the earlier steps fill.
 */
#include "engine/reader/reading.hpp"

#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/reader/asked.hpp"
#include "engine/reader/assignment.hpp"
#include "engine/reader/reading_detail.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace detail {

// A word the index does not know weighs zero.
float ReadState::weight_of(const std::string& word) const {
  const auto it = index.term_weights.find(word);
  return it == index.term_weights.end() ? 0.0f : it->second;
}

// A word is rare only when the index knows it and its weight reaches rarity. Before assemble sets
// rarity it is zero, so until then any indexed word of weight zero or more counts as rare.
bool ReadState::is_rare(const std::string& word) const {
  const auto it = index.term_weights.find(word);
  return it != index.term_weights.end() && it->second >= rarity;
}

// Returns the input's kind only when that kind has a dimension. A missing or dimensionless kind
// gives null, which the value steps treat as a pure number.
const engine::QuantityKind* ReadState::dimensioned_kind(const engine::InputSpec& input) const {
  const engine::QuantityKind* kind = pack.find_kind(input.kind);
  return kind != nullptr && !kind->dim.is_dimensionless() ? kind : nullptr;
}

bool unit_fits(const UnitReading& u, const engine::QuantityKind& kind) { return u.unit.dims == kind.dim; }
bool unit_dimensionless(const UnitReading& u) { return u.unit.dims.is_dimensionless(); }
// The size test comes first, so a number that ends the question never reads past the last token.
bool followed_by_percent(const Tokens& tokens, std::size_t p) { return p + 1 < tokens.size() && tokens[p + 1].text == "%"; }

}  // namespace detail

namespace {

using detail::ReadState;

// A word is rare enough to stand for a capability when its weight reaches ln(N / 15 + 1) for an
// index of N entries: the threshold grows slowly with the model, so small models keep words.
constexpr float kRarityEntries = 15.0f;
// The primary output is the likely target when the question names none: it wins over an output
// matched by one asked word (1.5 > 1) but not over one matched by two.
constexpr float kPrimaryBonus = 1.5f;

// Inputs are visited in the capability's order, so values keep that order. An input with a read
// value goes to values, and a required input without one goes to needs. An optional, non-choice
// input left open raises at most one doubt: this happens when a rare word of its meaning, other
// than a list noun, appears in the question.
void assemble(ReadState& s) {
  for (const std::string& w : question_words(s.tokens)) s.question_words.insert(normalise_word(w));
  // For example, with 150 index entries rarity is ln(150 / 15 + 1) = ln 11, about 2.40.
  s.rarity = std::log(static_cast<float>(s.index.entries.size()) / kRarityEntries + 1.0f);
  for (const engine::InputSpec& in : s.capability.inputs) {
    if (const auto it = s.values.find(in.symbol); it != s.values.end()) {
      s.reading.values.emplace_back(in.symbol, it->second);
    } else if (in.required) {
      s.reading.needs.push_back(in.symbol);
    } else if (in.type != "choice") {
      for (const std::string& w : normalised_words(in.meaning)) {
        if (is_list_noun(w)) continue;
        if (s.question_words.count(w) > 0 && s.is_rare(w)) {
          s.issue("the question mentions '" + w + "' of the optional input " + in.symbol + ", which is not read");
          break;
        }
      }
    }
  }
}

// Takes the tokens of the asked span, skipping a leading asking word, and splits them into head
// and tail. reader_score is the count of asked content words shared with the target's meaning and
// lower-cased symbol, plus 1.5 when the target is the primary output. For example, one shared word
// on the primary output gives 2.5.
void asked_phrase_and_score(ReadState& s) {
  const auto [start, end] = find_asked_verb(s.tokens);
  const std::size_t skip =
      start < s.tokens.size() && s.tokens[start].kind == TokenKind::Word && is_asking_word(s.tokens[start].lower) ? 1 : 0;
  // Head and tail stay empty when no asked phrase is found, which raises the doubt below.
  if (!find_asked_phrase(s.tokens).empty()) {
    FillerStripped stripped = strip_filler_words(s.tokens, start + skip, end);
    s.asked_head = std::move(stripped.head);
    s.asked_tail = std::move(stripped.tail);
  }
  if (s.asked_head.empty()) s.issue("the question does not say which quantity it asks for");
  WordSet asked;
  for (const std::string& w : s.asked_head) add_content_word(asked, w);
  for (const std::string& w : s.asked_tail) add_content_word(asked, w);
  // Without a target, reader_score keeps its zero.
  if (!s.reading.target) return;
  const std::string& target = *s.reading.target;
  WordSet target_words;
  // Every output whose symbol equals the target adds its words, so outputs with the same symbol
  // pool their words.
  for (const engine::OutputSpec& out : s.capability.outputs) {
    if (out.symbol != target) continue;
    for (std::string& w : normalised_words(out.meaning)) target_words.insert(std::move(w));
    target_words.insert(normalise_word(uni::to_lower(out.symbol)));
  }
  const std::size_t c = count_shared_words(asked, target_words);
  s.reading.reader_score = static_cast<float>(c) + (target == s.capability.primary ? kPrimaryBonus : 0.0f);
  for (const engine::InputSpec& in : s.capability.inputs) {
    // Only strictly more shared words flag an input; a tie leaves the target standing.
    if (count_shared_words(asked, input_words(in)) > c) {
      s.issue("the asked quantity is the input " + in.symbol);
      break;
    }
  }
}

}  // namespace

Reading read_with_capability(const QuestionIndex& index, const engine::ModelPack& pack,
                             const engine::ProcedureSpec& capability, const Tokens& tokens) {
  // used starts with one false flag per token, and rarity starts at zero.
  ReadState s{index, pack, capability, tokens, {}, std::vector<bool>(tokens.size(), false), {}, {}, 0.0f, {}, {}};
  s.reading.key = capability.key;
  detail::read_assignments(s);
  detail::read_lists(s);
  detail::read_numbers(s);
  detail::read_choices(s);
  assemble(s);
  s.reading.target = find_asked_target(capability, tokens);
  // check_result_qualifier dereferences the target, so it runs only in the branch where one was
  // found.
  if (!s.reading.target) {
    s.issue("the question does not name a result this capability gives");
  } else {
    detail::check_result_qualifier(s);
  }
  detail::check_unmentioned_words(s);
  detail::check_rivals(s);
  asked_phrase_and_score(s);
  detail::check_asked_words(s);
  detail::check_tail_result(s);
  return std::move(s.reading);
}

}  // namespace reader
