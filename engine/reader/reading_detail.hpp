// The working state of one capability reading, shared by its value steps and wording checks.
#pragma once

#include <string>
#include <vector>

#include "engine/reader/reading.hpp"
#include "engine/reader/reading_words.hpp"
#include "engine/reader/values.hpp"

namespace reader::detail {

struct ReadState {
  const QuestionIndex& index;
  const engine::ModelPack& pack;
  const engine::ProcedureSpec& capability;
  const Tokens& tokens;
  Reading reading;
  std::vector<bool> used;
  ValuesRead values;
  WordSet question_words;  // normalised, stop words kept
  float rarity = 0.0f;     // the threshold t of rare words
  std::vector<std::string> asked_head;
  std::vector<std::string> asked_tail;

  void issue(std::string text) { reading.doubt.push_back(std::move(text)); }
  float weight_of(const std::string& word) const;
  bool is_rare(const std::string& word) const;
  const engine::QuantityKind* dimensioned_kind(const engine::InputSpec& input) const;
};

// Whether a unit has the eight exponents of a kind.
bool unit_fits(const UnitReading& u, const engine::QuantityKind& kind);
bool unit_dimensionless(const UnitReading& u);
bool followed_by_percent(const Tokens& tokens, std::size_t p);

// Steps 2 to 4 of a reading: explicit assignments, lists, numbers and choices.
void read_assignments(ReadState& s);
void read_lists(ReadState& s);
void read_numbers(ReadState& s);
void read_choices(ReadState& s);

// The wording checks: result qualifier (after the target), unmentioned words and rivals, and
// the asked words with the result of the tail.
void check_result_qualifier(ReadState& s);
void check_unmentioned_words(ReadState& s);
void check_rivals(ReadState& s);
void check_asked_words(ReadState& s);
void check_tail_result(ReadState& s);

}  // namespace reader::detail
