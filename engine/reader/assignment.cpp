/*
 * Works out which number in a question fills which input. value_context_words gathers the words
 * around a value, each weighted by how near it stands. input_context_score scores these context
 * words against an input's words. assign_values_to_inputs then pairs values with inputs from a
 * table of such scores, holding back any pair that a close rival makes doubtful. The remaining
 * functions build and compare word sets.
 */
#include "engine/reader/assignment.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

bool is_separator(const Token& t) {
  // Unlike a sentence end, a comma here also stops the context walk.
  return t.kind == TokenKind::Mark && (t.text == "." || t.text == "?" || t.text == "!" || t.text == ";" || t.text == ",");
}

// One direction of the walk; false when the walk ends at this token.
bool take_context(const Token& t, std::size_t& counted, std::size_t most, const float* weights,
                  std::vector<ContextWord>& out) {
  // Numbers, groups, separators and "and" end the walk, so context never reaches across another
  // value or clause; other marks are stepped over without using up a weight.
  if (t.kind == TokenKind::Number || t.kind == TokenKind::Group || is_separator(t) || t.lower == "and") return false;
  if (t.kind == TokenKind::Mark) return true;
  // Each counted word takes the weight of its place and each of its hyphen parts shares that
  // weight; parts that are stop words are dropped.
  const float weight = weights[counted];
  ++counted;
  std::size_t from = 0;
  const std::string_view lower = t.lower;
  while (from <= lower.size()) {
    std::size_t to = lower.find('-', from);
    if (to == std::string_view::npos) to = lower.size();
    std::string part = normalise_word(without_apostrophes(lower.substr(from, to - from)));
    if (!is_stop_word(part)) out.push_back({std::move(part), weight});
    from = to + 1;
  }
  return counted < most;
}

}  // namespace

std::vector<ContextWord> value_context_words(const Tokens& tokens, std::size_t p, std::size_t s) {
  assert(p + s < tokens.size());
  // The two nearest words before weigh 1.0 and the next four 0.8; the first word after weighs 1.5
  // and the next two 0.5, so the walk covers up to 6 words before and 3 after.
  static constexpr float kBefore[6] = {1.0f, 1.0f, 0.8f, 0.8f, 0.8f, 0.8f};
  static constexpr float kAfter[3] = {1.5f, 0.5f, 0.5f};
  std::vector<ContextWord> out;
  std::size_t counted = 0;
  for (std::size_t i = p; i > 0; --i) {
    if (!take_context(tokens[i - 1], counted, 6, kBefore, out)) break;
  }
  counted = 0;
  // The value spans tokens p to p + s, so the walk after starts past its last token.
  for (std::size_t i = p + s + 1; i < tokens.size(); ++i) {
    if (!take_context(tokens[i], counted, 3, kAfter, out)) break;
  }
  return out;
}

float input_context_score(const std::vector<ContextWord>& context, const WordSet& words,
                          const std::unordered_map<std::string, float>& term_weights) {
  float score = 0.0f;
  if (context.empty() || words.empty()) return score;
  std::vector<std::string_view> counted;
  for (const ContextWord& c : context) {
    if (words.count(c.word) == 0) continue;
    // A word scores only once, at its first place in the context, where words before the value
    // come first, nearest first.
    if (std::find(counted.begin(), counted.end(), c.word) != counted.end()) continue;
    counted.emplace_back(c.word);
    const auto it = term_weights.find(c.word);
    // Term weights below 0.5 are raised to 0.5, so a context weight of 1.5 with a term weight of
    // 0.2 adds 0.75.
    const float factor = it == term_weights.end() ? 1.0f : std::max(it->second, 0.5f);
    score = score + c.weight * factor;
  }
  return score;
}

Assignment assign_values_to_inputs(const ScoreTable& table, float factor) {
  Assignment result;
  const std::size_t rows = table.size();
  const std::size_t columns = rows == 0 ? 0 : table[0].size();
  std::vector<bool> row_open(rows, true), row_aside(rows, false), column_open(columns, true), column_aside(columns, false);
  // Short rows read as zeros, and the column count comes from the first row.
  const auto cell = [&](std::size_t i, std::size_t j) { return j < table[i].size() ? table[i][j] : 0.0f; };
  // Each round pairs or sets aside one row or column, so rows + columns rounds bound the loop.
  for (std::size_t round = 0; rows > 0 && columns > 0 && round < rows + columns; ++round) {
    bool found = false;
    std::size_t bi = 0;
    std::size_t bj = 0;
    float best = 0.0f;
    for (std::size_t i = 0; i < rows; ++i) {
      if (!row_open[i] || row_aside[i]) continue;
      for (std::size_t j = 0; j < columns; ++j) {
        if (!column_open[j] || column_aside[j]) continue;
        const float v = cell(i, j);
        // Only positive cells count, and the strict > keeps the first of equal cells in row order.
        if (v > 0.0f && (!found || v > best)) {
          found = true;
          best = v;
          bi = i;
          bj = j;
        }
      }
    }
    if (!found) break;
    float row_rival = 0.0f;
    for (std::size_t j = 0; j < columns; ++j) {
      // Rivals are sought in every other cell of the row and the column, including cells of rows
      // or columns already paired.
      if (j != bj && cell(bi, j) > row_rival) row_rival = cell(bi, j);
    }
    float column_rival = 0.0f;
    for (std::size_t i = 0; i < rows; ++i) {
      if (i != bi && cell(i, bj) > column_rival) column_rival = cell(i, bj);
    }
    // With factor 1.2, a best of 0.9 and a row rival of 0.8, 0.96 exceeds 0.9, so the row is set
    // aside unpaired and ends up in open_rows.
    if (factor * row_rival > best) {
      row_aside[bi] = true;
    } else if (factor * column_rival > best) {
      column_aside[bj] = true;
    } else {
      result.pairs.emplace_back(bi, bj);
      row_open[bi] = false;
      column_open[bj] = false;
    }
  }
  for (std::size_t i = 0; i < rows; ++i) {
    if (row_open[i]) result.open_rows.push_back(i);
  }
  for (std::size_t j = 0; j < columns; ++j) {
    if (column_open[j]) result.open_columns.push_back(j);
  }
  return result;
}

std::vector<std::string> text_phrase_words(std::string_view text) {
  std::string lower = uni::to_lower(text);
  // Hyphens and underscores become spaces, so "heat-capacity" and "heat_capacity" give the same
  // words.
  std::replace(lower.begin(), lower.end(), '-', ' ');
  std::replace(lower.begin(), lower.end(), '_', ' ');
  return question_words(tokenize_question(lower));
}

WordSet word_set_from_list(std::vector<std::string> words) {
  WordSet set;
  for (std::string& w : words) set.insert(std::move(w));
  return set;
}

std::size_t count_shared_words(const WordSet& a, const WordSet& b) {
  std::size_t n = 0;
  for (const std::string& w : a) n += b.count(w);
  return n;
}

engine::InputValue clone_input_value(const engine::InputValue& value) { return value; }

}  // namespace reader
