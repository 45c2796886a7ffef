// The value steps of a reading: explicit assignments, written lists and runs of numbers, stated
// numbers with their units, and choices.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/unicode.hpp"
#include "engine/reader/assignment.hpp"
#include "engine/reader/reading_detail.hpp"
#include "engine/reader/words.hpp"

namespace reader::detail {

namespace {

// Caps the count of numbers one written run can gather.
constexpr std::size_t kMaxRun = 2000;
// Rival factors handed to assign_values_to_inputs, one for lists and a larger one for numbers.
constexpr float kListRivalFactor = 1.25f;
constexpr float kNumberRivalFactor = 1.5f;

// Matches the token's lower-case text against each lower-cased input symbol; the first match wins.
const engine::InputSpec* input_named(const engine::ProcedureSpec& p, const std::string& lower) {
  for (const engine::InputSpec& in : p.inputs) {
    if (uni::to_lower(in.symbol) == lower) return &in;
  }
  return nullptr;
}

// Tokens that close a written value: sentence punctuation or the word 'and'.
bool ends_value(const Token& t) {
  return t.text == "!" || t.text == "," || t.text == "." || t.text == ";" || t.text == "?" || t.lower == "and";
}

// A vector takes only a flat list (depth 1), and a matrix or edges takes only a list of lists
// (depth 2). No other input type takes a list.
bool list_fits(const json::Value& list, const engine::InputSpec& in) {
  const std::size_t depth = list_depth(list);
  if (in.type == "vector") return depth == 1;
  if (in.type == "matrix" || in.type == "edges") return depth == 2;
  return false;
}

// NaN and infinities are not whole.
bool is_whole(double x) { return std::isfinite(x) && x == std::trunc(x); }

// Truncates toward zero and clamps at plus or minus 2^63 instead of overflowing; NaN gives 0. For
// example, 3.9 gives 3, -3.9 gives -3 and 1e20 gives the int64 maximum.
std::int64_t saturated_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(x));
}

// A later value for the same symbol replaces the earlier one.
void insert_value(ReadState& s, const std::string& symbol, engine::InputValue value) {
  s.values.insert_or_assign(symbol, std::move(value));
}

// The value of 'symbol = value' for one input; none when the step makes no value.
std::optional<engine::InputValue> assigned_value(ReadState& s, const engine::InputSpec& in, std::size_t j) {
  const Tokens& tokens = s.tokens;
  const Token& t = tokens[j];
  switch (t.kind) {
    case TokenKind::Word:
      if (in.type != "text" && in.type != "choice") return std::nullopt;
      // A word is taken as text only when it ends the question or a value end follows it. So 'mode
      // = fast.' reads 'fast', while 'mode = fast car' raises a doubt.
      if (j + 1 == tokens.size() || ends_value(tokens[j + 1])) return engine::InputValue::text(t.text);
      s.issue(in.symbol + " is written as an expression this reader does not read");
      return std::nullopt;
    case TokenKind::Number: {
      if (!is_number_type(in.type)) return std::nullopt;
      const auto u = read_unit_after_number(tokens, j);
      // A dimensioned input stores the number and its unit together as text, such as '3 m', and
      // marks the unit's tokens used. A missing or ill-fitting unit raises a doubt and stores
      // nothing.
      if (const engine::QuantityKind* kind = s.dimensioned_kind(in)) {
        if (u && unit_fits(*u, *kind)) {
          for (std::size_t k = 1; k <= u->count; ++k) s.used[j + k] = true;
          return engine::InputValue::text(t.text + " " + u->text);
        }
        s.issue(in.symbol + " needs a unit of its kind");
        return std::nullopt;
      }
      if (!u || unit_dimensionless(*u)) {
        // A pure number followed by '%' is scaled, so 'rate = 5 %' stores 0.05 and marks the '%'
        // used.
        if (followed_by_percent(tokens, j)) {
          s.used[j + 1] = true;
          return engine::InputValue::real(t.number / 100);
        }
        return engine::InputValue::real(t.number);
      }
      s.issue(in.symbol + " is a pure number, but a unit is written after it");
      return std::nullopt;
    }
    case TokenKind::Mark: return std::nullopt;
    case TokenKind::Group: {
      // A bracketed group fills only non-number inputs; text that parses as no list gives no value
      // and no doubt.
      if (is_number_type(in.type)) return std::nullopt;
      auto list = parse_list_text(t.text);
      if (!list) return std::nullopt;
      return engine::InputValue::json(std::move(*list));
    }
  }
  return std::nullopt;
}

struct StatedList {
  std::size_t position;
  json::Value value;
};

// A run of at least three numbers joined by commas or "and", from p; empty when there is none.
std::vector<std::size_t> number_run(const ReadState& s, std::size_t p) {
  const Tokens& tokens = s.tokens;
  const std::size_t n = tokens.size();
  std::vector<std::size_t> run = {p};
  if (!std::isfinite(tokens[p].number)) return {};
  std::size_t q = p;
  while (true) {
    std::size_t r = q + 1;
    bool comma = false;
    bool conj = false;
    // One step takes an optional comma and then an optional 'and'; a step with neither ends the
    // run.
    if (r < n && tokens[r].text == ",") {
      ++r;
      comma = true;
    }
    if (r < n && tokens[r].lower == "and") {
      ++r;
      conj = true;
      // A number after 'and' that is itself followed by a comma starts a new phrase, so the run
      // ends before it.
      if (r + 1 < n && tokens[r + 1].text == ",") break;
    }
    if (!comma && !conj) break;
    // A number that is not finite cannot be written into the list: the run ends before it.
    if (r >= n || tokens[r].kind != TokenKind::Number || s.used[r] || !std::isfinite(tokens[r].number)) break;
    if (run.size() >= kMaxRun) break;
    run.push_back(r);
    q = r;
    // 'and' closes the run after the number it introduces. For example, '1, 2, 3 and 4' gathers
    // all four numbers and stops.
    if (conj) break;
  }
  // Two numbers such as '3 and 4' make no list.
  return run.size() >= 3 ? run : std::vector<std::size_t>{};
}

// Places lists in stated order onto the list inputs, moving forward from a cursor. Each list takes
// the first input that fits; it skips optional inputs that do not fit but stops at a required
// input that does not. A list left without an input counts as unread, and the cursor stays at the
// input where the search stopped, so the next list starts there.
void list_fallback(ReadState& s, std::vector<StatedList>& lists, const std::vector<const engine::InputSpec*>& inputs) {
  std::size_t cursor = 0;
  for (StatedList& list : lists) {
    std::size_t k = cursor;
    bool taken = false;
    for (; k < inputs.size(); ++k) {
      if (list_fits(list.value, *inputs[k])) {
        insert_value(s, inputs[k]->symbol, engine::InputValue::json(std::move(list.value)));
        cursor = k + 1;
        taken = true;
        break;
      }
      if (inputs[k]->required) break;
    }
    if (!taken) {
      ++s.reading.unread;
      cursor = k;
    }
  }
}

}  // namespace

// Scans 'word = value' and 'word : value' triples. A word that is another capability's input
// symbol, known to the index but not this capability, followed by a number or group marks that
// value used and counts it unread. For this capability's inputs, a value that is made is stored
// and all three tokens are marked used; a second value replaces the first and raises a doubt.
void read_assignments(ReadState& s) {
  const Tokens& tokens = s.tokens;
  if (tokens.size() < 3) return;
  for (std::size_t i = 0; i + 3 <= tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || (tokens[i + 1].text != "=" && tokens[i + 1].text != ":")) continue;
    const engine::InputSpec* in = input_named(s.capability, tokens[i].lower);
    if (in == nullptr) {
      const TokenKind k = tokens[i + 2].kind;
      if (s.index.input_symbols.count(tokens[i].lower) > 0 && (k == TokenKind::Number || k == TokenKind::Group)) {
        s.used[i + 2] = true;
        ++s.reading.unread;
      }
      continue;
    }
    auto value = assigned_value(s, *in, i + 2);
    if (!value) continue;
    if (s.values.count(in->symbol) > 0) s.issue(in->symbol + " is given twice");
    insert_value(s, in->symbol, std::move(*value));
    s.used[i] = s.used[i + 1] = s.used[i + 2] = true;
  }
}

// Collects lists in question order: every unused group, and every run of three or more numbers
// when the capability has a list input. When two or more lists meet two or more unfilled list
// inputs, they are matched by the context words before each list. A full match stores them all.
// Otherwise a doubt is raised when any score was positive, and the positional fallback runs, as it
// does for a single list or a single input.
void read_lists(ReadState& s) {
  const Tokens& tokens = s.tokens;
  const bool has_list_input = std::any_of(s.capability.inputs.begin(), s.capability.inputs.end(),
                                          [](const engine::InputSpec& in) { return is_list_type(in.type); });
  const auto paren_groups = std::count_if(tokens.begin(), tokens.end(), [](const Token& t) {
    return t.kind == TokenKind::Group && !t.text.empty() && t.text[0] == '(';
  });
  std::vector<StatedList> lists;
  std::size_t p = 0;
  while (p < tokens.size()) {
    const Token& t = tokens[p];
    if (t.kind == TokenKind::Group && !s.used[p]) {
      // Each parenthesised group raises this doubt once there are two or more such groups.
      if (t.text[0] == '(' && paren_groups >= 2) s.issue("points written as pairs are read only by a documented form");
      if (auto v = parse_list_text(t.text)) {
        lists.push_back({p, std::move(*v)});
      } else {
        s.issue("a list that is not a list of numbers");
      }
      // A group is marked used even when it is not a list, so no later step reads it.
      s.used[p] = true;
      ++p;
      continue;
    }
    if (t.kind == TokenKind::Number && !s.used[p] && has_list_input) {
      const std::vector<std::size_t> run = number_run(s, p);
      if (!run.empty()) {
        json::Array items;
        for (const std::size_t r : run) {
          items.push_back(json::Value::from_double(tokens[r].number));
          s.used[r] = true;
        }
        lists.push_back({p, json::Value(std::move(items))});
        // Resumes after the run's last number, passing over its commas and 'and'.
        p = run.back() + 1;
        continue;
      }
    }
    ++p;
  }
  if (lists.empty()) return;
  const std::vector<const engine::InputSpec*> inputs = unfilled_list_inputs(s.capability, s.values);
  if (lists.size() >= 2 && inputs.size() >= 2) {
    ScoreTable table;
    bool any_positive = false;
    for (const StatedList& list : lists) {
      const std::vector<ContextWord> context = value_context_words(tokens, list.position, 0);
      std::vector<float>& row = table.emplace_back();
      for (const engine::InputSpec* in : inputs) {
        // A list whose depth does not fit the input scores zero in that cell.
        const float cell = list_fits(list.value, *in) ? input_context_score(context, input_words(*in), s.index.term_weights) : 0.0f;
        any_positive = any_positive || cell > 0.0f;
        row.push_back(cell);
      }
    }
    const Assignment a = assign_values_to_inputs(table, kListRivalFactor);
    if (a.open_rows.empty()) {
      for (const auto& [row, column] : a.pairs) {
        insert_value(s, inputs[column]->symbol, engine::InputValue::json(std::move(lists[row].value)));
      }
      return;
    }
    if (any_positive) s.issue("which list is which is not clear from the words before them");
  }
  list_fallback(s, lists, inputs);
}

// Gathers every unused number not right after '^', together with any unit or '%' after it and its
// context words. Each number is scored against every unfilled number input it is compatible with.
// The assignment then pairs numbers with inputs, and numbers left open count as unread. Paired
// values are converted by kind, percent or integer type before being stored.
void read_numbers(ReadState& s) {
  const Tokens& tokens = s.tokens;
  struct Free {
    std::size_t position;
    std::optional<UnitReading> unit;
    bool percent;
    std::vector<ContextWord> context;
  };
  std::vector<Free> free;
  for (std::size_t p = 0; p < tokens.size(); ++p) {
    if (tokens[p].kind != TokenKind::Number || s.used[p]) continue;
    if (p > 0 && tokens[p - 1].text == "^") continue;
    Free f{p, read_unit_after_number(tokens, p), followed_by_percent(tokens, p), {}};
    // further counts the tokens that belong to the value: one for '%', or else the unit's tokens.
    const std::size_t further = f.percent ? 1 : (f.unit ? f.unit->count : 0);
    f.context = value_context_words(tokens, p, further);
    free.push_back(std::move(f));
  }
  if (free.empty()) return;
  const std::vector<const engine::InputSpec*> inputs = unfilled_number_inputs(s.capability, s.values);
  std::vector<WordSet> words;
  for (const engine::InputSpec* in : inputs) words.push_back(input_words(*in));
  const auto compatible = [&](const Free& f, const engine::InputSpec& in) {
    if (const engine::QuantityKind* kind = s.dimensioned_kind(in)) {
      if (!f.unit || !unit_fits(*f.unit, *kind)) return false;
    } else if (f.unit && !unit_dimensionless(*f.unit)) {
      return false;
    }
    // An integer input takes only a whole number not marked as percent, so 2.5 or '5 %' cannot
    // fill it.
    return in.type != "integer" || (is_whole(tokens[f.position].number) && !f.percent);
  };
  ScoreTable table;
  for (const Free& f : free) {
    std::vector<float>& row = table.emplace_back(inputs.size(), 0.0f);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      if (compatible(f, *inputs[c])) row[c] = input_context_score(f.context, words[c], s.index.term_weights);
    }
  }
  Assignment a = assign_values_to_inputs(table, kNumberRivalFactor);
  // Assigns a single leftover number to the single open required input when nothing else could
  // name it. This needs all of the following: the number scored zero everywhere; the input is a
  // pure number, whole if integer, with no dimensioned unit after it; the input's meaning has no
  // content word of two or more code points beyond list nouns; and the number's context matches no
  // output.
  if (a.open_rows.size() == 1) {
    std::vector<std::size_t> required;
    for (const std::size_t c : a.open_columns) {
      if (inputs[c]->required) required.push_back(c);
    }
    const std::size_t row = a.open_rows[0];
    const Free& f = free[row];
    if (required.size() == 1) {
      const engine::InputSpec& in = *inputs[required[0]];
      bool lone = std::all_of(table[row].begin(), table[row].end(), [](float v) { return v == 0.0f; }) &&
                  s.dimensioned_kind(in) == nullptr && (in.type != "integer" || is_whole(tokens[f.position].number)) &&
                  (!f.unit || unit_dimensionless(*f.unit));
      if (lone) {
        for (const std::string& w : normalised_words(in.meaning)) {
          if (!is_list_noun(w) && uni::code_point_count(w) >= 2) lone = false;
        }
      }
      if (lone) {
        for (const engine::OutputSpec& out : s.capability.outputs) {
          if (input_context_score(f.context, word_set_from_list(normalised_words(out.meaning)), s.index.term_weights) > 0.0f) {
            lone = false;
          }
        }
      }
      if (lone) {
        a.pairs.emplace_back(row, required[0]);
        a.open_rows.clear();
      }
    }
  }
  // Output words are built as if each output were an input, so their scores compare with the
  // inputs' own.
  std::vector<WordSet> result_words;
  for (const engine::OutputSpec& out : s.capability.outputs) {
    engine::InputSpec as_input;
    as_input.symbol = out.symbol;
    as_input.meaning = out.meaning;
    result_words.push_back(input_words(as_input));
  }
  for (const auto& [row, column] : a.pairs) {
    const Free& f = free[row];
    const engine::InputSpec& in = *inputs[column];
    const float own = input_context_score(f.context, words[column], s.index.term_weights);
    for (const WordSet& out : result_words) {
      // A pair whose context scores higher for some output than for its own input raises a doubt
      // but is still stored.
      if (input_context_score(f.context, out, s.index.term_weights) > own) {
        s.issue("the words before " + tokens[f.position].text + " describe a result, not " + in.symbol);
        break;
      }
    }
    const double x = tokens[f.position].number;
    engine::InputValue value = engine::InputValue::real(x);
    // Conversion is tried in this order: a dimensioned input with a unit becomes text; a percent
    // is divided by 100 unless the input's meaning says 'percent'; an integer input is saturated.
    // For example, '12 %' for a growth rate stores 0.12, but for an input whose meaning contains
    // 'percent' it stays 12.
    if (s.dimensioned_kind(in) != nullptr && f.unit) {
      value = engine::InputValue::text(tokens[f.position].text + " " + f.unit->text);
    } else if (f.percent && uni::to_lower(in.meaning).find("percent") == std::string::npos) {
      value = engine::InputValue::real(x / 100);
    } else if (in.type == "integer") {
      value = engine::InputValue::integer(saturated_int(x));
    }
    insert_value(s, in.symbol, std::move(value));
  }
  s.reading.unread += a.open_rows.size();
}

// For each unfilled choice input, looks for each choice's phrase words as a contiguous run in the
// question's words. Exactly one found choice is stored as text, two or more raise a doubt, and
// none leaves the input open.
void read_choices(ReadState& s) {
  const std::vector<std::string> words = question_words(s.tokens);
  for (const engine::InputSpec* in : unfilled_choice_inputs(s.capability, s.values)) {
    std::vector<const std::string*> written;
    for (const std::string& choice : in->choices) {
      const std::vector<std::string> phrase = text_phrase_words(choice);
      // Empty phrases and phrases longer than the question are skipped.
      if (phrase.empty() || phrase.size() > words.size()) continue;
      const auto it = std::search(words.begin(), words.end(), phrase.begin(), phrase.end());
      if (it != words.end()) written.push_back(&choice);
    }
    if (written.size() == 1) {
      insert_value(s, in->symbol, engine::InputValue::text(*written[0]));
    } else if (written.size() >= 2) {
      s.issue("several values of " + in->symbol + " are written");
    }
  }
}

}  // namespace reader::detail
