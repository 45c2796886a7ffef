/*
 * Turns one documented form of the model into a DocumentedQuestion whose bindings say which inputs
 * are read from which tokens of its question. FormIndexer first proposes candidates: number or
 * group tokens whose written value agrees with an input. For a form whose key names a relation,
 * this is judged by SI value through the symbol's quantity kind. Otherwise it is judged as a plain
 * number, percent, scaled unit, unit text or list content. keep_unambiguous keeps a candidate only
 * when its position and its input each have one candidate and the token is not repeated.
 * run_checks then keeps only slots confirmed by a check question that differs in just that token,
 * and unslotted inputs become fixed bindings.
 */
#include "engine/reader/form_index.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/unicode.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/number_read.hpp"
#include "engine/reader/values.hpp"

namespace reader {

namespace {

// At most this many entries of "checks" are examined per form.
constexpr std::size_t kMaxChecks = 32;
// Marks a candidate that stands for the whole token rather than one item of a list.
constexpr std::size_t kNoItem = SIZE_MAX;

struct Candidate {
  std::string name;
  std::size_t position = 0;
  std::size_t item = kNoItem;
  SlotKind kind;
};

struct SlotEntry {
  std::string name;
  std::size_t position = 0;
  SlotKind kind;
};

bool is_integer_text(const std::string& text) {
  // Decides whether a slot reads as an integer, so the form's own spelling of the number decides.
  return engine::parse_decimal_int64(text).has_value() || engine::parse_decimal_uint64(text).has_value();
}

std::string json_string_or_empty(const json::Value& form, std::string_view key) {
  const json::Value* v = form.get(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

double si_number(const json::Value& value) {
  const json::Value* si = value.get("si");
  // Gives NaN when "si" is missing or not a number, so callers test with isfinite.
  return si != nullptr && si->is_number() ? finite_number(*si) : NAN;
}

// Everything the steps of one form share.
class FormIndexer {
 public:
  // Keeps references to the pack and the form, which must outlive the indexer. The tokens are held
  // by value.
  FormIndexer(const engine::ModelPack& pack, const json::Value& form, Tokens tokens)
      : pack_(pack), form_(form), tokens_(std::move(tokens)) {}

  std::optional<DocumentedQuestion> run(DocumentedQuestion record) {
    key_ = record.key;
    // Not null-checked, because index_documented_questions confirms that "inputs" is an object
    // before creating the indexer.
    inputs_ = &form_.get("inputs")->as_object();
    relation_ = engine::find_procedure(pack_.relations, key_);
    // The order matters: candidates come first, filtering them gives the slots, and only then can
    // checks confirm or remove slots.
    find_candidates();
    keep_unambiguous();
    if (const json::Value* checks = form_.get("checks"); checks != nullptr && checks->is_array()) {
      run_checks(checks->as_array());
    }
    // Bindings follow the member order of "inputs".
    for (const auto& [name, value] : inputs_->members()) {
      const auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const SlotEntry& s) { return s.name == name; });
      if (slot != slots_.end()) {
        set_unit_flags(record.unit_flags, *slot);
        record.bindings.push_back({name, Slot{slot->kind, slot->position}});
      } else if (relation_ != nullptr) {
        const double si = si_number(value);
        // For a relation form, an unslotted input without a finite SI value drops the whole form.
        if (!std::isfinite(si)) return std::nullopt;
        record.bindings.push_back({name, json::Value::from_double(si)});
      } else {
        record.bindings.push_back({name, value});
      }
    }
    return record;
  }

 private:
  // Finds the relation symbol with the input's name and returns its quantity kind. Returns null
  // without a relation or when no symbol matches.
  const engine::QuantityKind* symbol_kind(std::string_view name) const {
    if (relation_ == nullptr) return nullptr;
    for (const engine::RelationSymbol& s : relation_->symbols) {
      if (s.name == name) return pack_.find_kind(s.kind);
    }
    return nullptr;
  }

  void add(const std::string& name, std::size_t i, SlotKind kind, std::size_t item = kNoItem) {
    candidates_.push_back({name, i, item, std::move(kind)});
  }

  void find_candidates() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.kind != TokenKind::Number && t.kind != TokenKind::Group) continue;
      // Skips tokens right after "^", so an exponent such as the 2 in "m^2" never becomes a slot.
      // Groups are only tried for forms without a relation.
      if (i > 0 && tokens_[i - 1].text == "^") continue;
      for (const auto& [name, value] : inputs_->members()) {
        if (t.kind == TokenKind::Number) {
          if (relation_ != nullptr) {
            formula_candidate(name, value, i);
          } else {
            number_candidate(name, value, i);
          }
        } else if (relation_ == nullptr) {
          group_candidate(name, value, i);
        }
      }
    }
  }

  void formula_candidate(const std::string& name, const json::Value& value, std::size_t i) {
    const engine::QuantityKind* kind = symbol_kind(name);
    const double si = si_number(value);
    if (kind == nullptr || !std::isfinite(si)) return;
    const double x = tokens_[i].number;
    double t = 0.0;
    std::string unit_text;
    // The number is converted through the unit read after it, and the offset is applied only for a
    // kind that is not a difference. With factor 1 and offset 273.15, a written 25 becomes 298.15.
    // A dimensionless kind with no matching unit uses the number as written.
    if (const auto u = read_unit_after_number(tokens_, i); u && u->unit.dims == kind->dim) {
      t = x * u->unit.factor;
      if (!kind->difference) t = t + u->unit.offset;
      unit_text = u->text;
    } else if (kind->dim.is_dimensionless()) {
      t = x;
    } else {
      return;
    }
    if (close(t, si)) {
      add(name, i, UnitText{unit_text, false});
    } else if (close(-t, si)) {
      add(name, i, UnitText{unit_text, true});
    }
  }

  void number_candidate(const std::string& name, const json::Value& value, std::size_t i) {
    const double x = tokens_[i].number;
    // The tests run in order: an equal number, then a percent (x/100), then a value scaled by the
    // unit after the token. Only the first that holds adds a candidate.
    if (value.is_number()) {
      const double v = finite_number(value);
      if (!std::isfinite(v)) return;
      if (close(x, v)) {
        add(name, i, PlainNumber{is_integer_text(value.number_text())});
      } else if (i + 1 < tokens_.size() && tokens_[i + 1].text == "%" && close(x / 100, v)) {
        add(name, i, Percent{});
      } else if (const auto u = read_unit_after_number(tokens_, i); u && close(x * u->unit.factor + u->unit.offset, v)) {
        add(name, i, ScaledUnit{u->text});
      }
      return;
    }
    if (!value.is_string()) return;
    const std::string& s = value.as_string();
    const Tokens own = tokenize_question(s);
    // For a string input such as "150 mmol/L", the string's own first token must be the same
    // number.
    if (own.empty() || own[0].kind != TokenKind::Number || !close(own[0].number, x)) return;
    const std::string_view trimmed = uni::trim_white_space(s);
    const std::size_t cut = own[0].text.size();
    // The cut after the number must land inside the trimmed text and on a code-point boundary.
    if (cut > trimmed.size() || (cut < trimmed.size() && (static_cast<unsigned char>(trimmed[cut]) & 0xC0u) == 0x80u)) {
      return;
    }
    const std::string_view rest = uni::trim_white_space(trimmed.substr(cut));
    if (rest.empty()) return;
    // The rest of the string must equal the unit text read after the question's token exactly.
    if (const auto u = read_unit_after_number(tokens_, i); u && u->text == rest) {
      add(name, i, UnitText{std::string(rest), false});
    }
  }

  void group_candidate(const std::string& name, const json::Value& value, std::size_t i) {
    const auto list = parse_list_text(tokens_[i].text);
    if (!list) return;
    // An array input gives a whole-list candidate, and a string input is parsed as a list, with
    // brackets added if it has none. A number input gives one candidate per equal item. For group
    // [2, 3, 2] and input 2, that is two candidates, at items 0 and 2. Since the input then has
    // two candidates, keep_unambiguous drops both.
    if (value.is_array()) {
      if (lists_close(*list, value)) add(name, i, WholeList{});
    } else if (value.is_string()) {
      const std::string_view t = uni::trim_white_space(value.as_string());
      const bool bracketed = !t.empty() && t.front() == '[';
      const auto m = parse_list_text(bracketed ? std::string(t) : "[" + std::string(t) + "]");
      if (m && lists_close(*list, *m)) add(name, i, ListText{bracketed});
    } else if (value.is_number()) {
      const double v = finite_number(value);
      if (!std::isfinite(v)) return;
      const json::Array& items = list->as_array();
      for (std::size_t j = 0; j < items.size(); ++j) {
        if (items[j].is_number() && close(finite_number(items[j]), v)) {
          add(name, i, ListElement{j, is_integer_text(value.number_text())}, j);
        }
      }
    }
  }

  // Whether a token stands elsewhere in the question, written the same way.
  bool repeated(std::size_t i) const {
    const Token& t = tokens_[i];
    for (std::size_t p = 0; p < tokens_.size(); ++p) {
      if (p == i) continue;
      // Tokens right after "^" do not count as repeats, matching how candidates are found.
      if (p > 0 && tokens_[p - 1].text == "^") continue;
      if (tokens_[p].kind == t.kind && tokens_[p].lower == t.lower) return true;
    }
    return false;
  }

  void keep_unambiguous() {
    for (const Candidate& c : candidates_) {
      std::size_t same_place = 0;
      std::size_t same_name = 0;
      for (const Candidate& o : candidates_) {
        // same_place counts c itself. Items of one group at different indexes do not clash, but a
        // whole-token candidate clashes with everything at its position. If two inputs both equal
        // 10 and 10 is written once, neither is kept.
        if (o.position == c.position && (o.item == kNoItem || c.item == kNoItem || o.item == c.item)) ++same_place;
        if (o.name == c.name) ++same_name;
      }
      if (same_place == 1 && same_name == 1 && !repeated(c.position)) slots_.push_back({c.name, c.position, c.kind});
    }
  }

  void run_checks(const json::Array& checks) {
    const bool by_si = relation_ != nullptr;
    std::vector<std::string> confirmed;
    std::vector<std::string> refuted;
    for (std::size_t k = 0; k < checks.size() && k < kMaxChecks; ++k) {
      const json::Value& check = checks[k];
      const json::Value* q = check.get("q");
      const json::Value* inputs = check.get("inputs");
      if (q == nullptr || !q->is_string() || inputs == nullptr || !inputs->is_object()) continue;
      const Tokens tokens = trimmed_tokens(tokenize_question(q->as_string()));
      // A check applies only when its trimmed tokens have the same length and differ in exactly
      // one token text, at position p.
      if (tokens.size() != tokens_.size()) continue;
      std::size_t differing = 0;
      std::size_t p = 0;
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].text != tokens_[i].text) ++differing, p = i;
      }
      if (differing != 1) continue;
      std::vector<const SlotEntry*> at_p;
      for (const SlotEntry& s : slots_) {
        if (s.position == p) at_p.push_back(&s);
      }
      if (at_p.empty()) continue;
      const std::vector<std::string> changed = changed_inputs(inputs->as_object(), by_si);
      // The slots at p must be as many as the changed inputs, and each must read its expected
      // value.
      bool ok = at_p.size() == changed.size();
      for (const SlotEntry* s : at_p) {
        ok = ok && verify_check_slot(*s, tokens, inputs->as_object(), changed, by_si);
      }
      // All slots at p are confirmed or refuted together.
      for (const SlotEntry* s : at_p) (ok ? confirmed : refuted).push_back(s->name);
    }
    // A slot survives only if some check confirmed it and none refuted it. When a "checks" array
    // exists but no entry applies, every slot is removed. When there is no array, this step does
    // not run and all slots stay.
    std::erase_if(slots_, [&](const SlotEntry& s) {
      const bool yes = std::find(confirmed.begin(), confirmed.end(), s.name) != confirmed.end();
      const bool no = std::find(refuted.begin(), refuted.end(), s.name) != refuted.end();
      return !yes || no;
    });
  }

  // Lists inputs whose value differs from the check's, or that the check lacks, then names present
  // only in the check, each name once.
  std::vector<std::string> changed_inputs(const json::Object& check_inputs, bool by_si) const {
    std::vector<std::string> changed;
    for (const auto& [name, value] : inputs_->members()) {
      const json::Value* other = check_inputs.find(name);
      if (other == nullptr || !values_agree(value, *other, by_si)) changed.push_back(name);
    }
    for (const auto& [name, value] : check_inputs.members()) {
      if (inputs_->find(name) == nullptr && std::find(changed.begin(), changed.end(), name) == changed.end()) {
        changed.push_back(name);
      }
    }
    return changed;
  }

  bool verify_check_slot(const SlotEntry& s, const Tokens& tokens, const json::Object& check_inputs,
                         const std::vector<std::string>& changed, bool by_si) const {
    if (std::find(changed.begin(), changed.end(), s.name) == changed.end()) return false;
    // Reads the slot through match_documented_question, the same path a question takes at query
    // time. Every non-slot token is compared with itself, so only the slot reading can fail.
    DocumentedQuestion one;
    one.tokens = tokens;
    one.unit_flags.assign(tokens.size(), false);
    one.outcome = engine::status::kSolved;
    one.key = key_;
    one.bindings.push_back({s.name, Slot{s.kind, s.position}});
    const auto read = match_documented_question(one, tokens);
    if (!read) return false;
    const engine::InputValue& value = read->front().second;
    json::Value compared;
    // For a relation form, the read text is turned back into an SI number through its unit and
    // wrapped as {"si": x}, so it compares like the form's inputs.
    if (by_si) {
      const engine::QuantityKind* kind = symbol_kind(s.name);
      if (kind == nullptr || value.kind() != engine::InputValue::Kind::Text) return false;
      const Tokens own = tokenize_question(value.as_text());
      if (own.empty() || own[0].kind != TokenKind::Number) return false;
      double x = own[0].number;
      if (const auto u = read_unit_after_number(own, 0)) {
        x = x * u->unit.factor;
        if (!kind->difference) x = x + u->unit.offset;
      }
      json::Object si;
      si.insert("si", json::Value::from_double(x));
      compared = json::Value(std::move(si));
    } else {
      compared = input_value_json(value);
    }
    const json::Value* expected = check_inputs.find(s.name);
    return expected != nullptr && values_agree(compared, *expected, by_si);
  }

  // Marks the tokens of the unit after a unit slot, so matching compares them by exact text. Marks
  // that would fall past the end of the flags are skipped.
  void set_unit_flags(std::vector<bool>& flags, const SlotEntry& s) const {
    std::string_view unit;
    if (const auto* u = std::get_if<UnitText>(&s.kind)) unit = u->unit;
    if (const auto* u = std::get_if<ScaledUnit>(&s.kind)) unit = u->unit;
    if (unit.empty()) return;
    const auto reading = read_unit_after_number(tokens_, s.position);
    if (!reading) return;
    for (std::size_t k = 1; k <= reading->count && s.position + k < flags.size(); ++k) flags[s.position + k] = true;
  }

  const engine::ModelPack& pack_;
  const json::Value& form_;
  const Tokens tokens_;
  std::string key_;
  const json::Object* inputs_ = nullptr;
  const engine::RelationSpec* relation_ = nullptr;
  std::vector<Candidate> candidates_;
  std::vector<SlotEntry> slots_;
};

}  // namespace

// A form without a string "q" gives nothing. A form whose outcome is not solved gives a record
// with tokens and outcome but no bindings. A solved form with an empty key or no "inputs" object
// gives nothing.
std::optional<DocumentedQuestion> index_documented_questions(const engine::ModelPack& pack, const json::Value& form) {
  const json::Value* q = form.get("q");
  if (q == nullptr || !q->is_string()) return std::nullopt;
  DocumentedQuestion record;
  record.tokens = trimmed_tokens(tokenize_question(q->as_string()));
  record.unit_flags.assign(record.tokens.size(), false);
  record.outcome = json_string_or_empty(form, "outcome");
  if (record.outcome != engine::status::kSolved) return record;
  record.key = json_string_or_empty(form, "key");
  const json::Value* inputs = form.get("inputs");
  if (record.key.empty() || inputs == nullptr || !inputs->is_object()) return std::nullopt;
  if (const json::Value* target = form.get("target"); target != nullptr && target->is_string()) {
    record.target = target->as_string();
  }
  // The indexer keeps its own copy of the tokens while the record itself is moved into run.
  Tokens tokens = record.tokens;
  return FormIndexer(pack, form, std::move(tokens)).run(std::move(record));
}

}  // namespace reader
