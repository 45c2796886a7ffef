/*
 * Reads a question against the formula relations among the search hits, returning one reading per
 * usable hit plus issues about the whole question. It first gathers question-wide facts: wordings
 * the pack marks as not read, situation tags from context phrases and from the dimensions of
 * stated values, each stated number with its unit and nearby words, and the asked quantity named
 * by the longest pack label found in the asked phrase. Then, for each hit, it takes the relation
 * symbol matching that label as target and places stated values on the other symbols through a
 * score table and assign_values_to_inputs. It also fills implied values and lists the inputs still
 * needed and any doubts. Without a label no reading is produced.
 */
#include "engine/reader/relations.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/reader/asked.hpp"
#include "engine/reader/assignment.hpp"
#include "engine/reader/values.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// Only the first 40 hits, in the given order, are read.
constexpr std::size_t kMaxRelationHits = 40;
// Passed as is to assign_values_to_inputs when placing stated values on inputs.
constexpr float kRelationRivalFactor = 1.25f;

// A number as written, with the unit text appended when a unit follows it, the words around it,
// and the unit's dimension, which stays default-constructed when no unit is read.
struct StatedValue {
  std::string text;
  std::vector<ContextWord> context;
  engine::Dimension dimension;
};

// The pack's context terms, read loosely: a missing or misshapen key reads as empty and an
// item of another shape as the empty text.
struct Terms {
  const json::Value* root;

  const json::Array* array(std::string_view key) const {
    const json::Value* v = root != nullptr ? root->get(key) : nullptr;
    return v != nullptr && v->is_array() ? &v->as_array() : nullptr;
  }
  static std::string text(const json::Value& v) { return v.is_string() ? v.as_string() : std::string(); }
  static std::string member(const json::Value& v, std::string_view key) {
    const json::Value* m = v.get(key);
    return m != nullptr ? text(*m) : std::string();
  }
};

// The phrase must occur as a contiguous run of whole words; an empty phrase is never found.
bool phrase_found(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
  if (phrase.empty() || phrase.size() > words.size()) return false;
  return std::search(words.begin(), words.end(), phrase.begin(), phrase.end()) != words.end();
}

// One-word phrases of at least six bytes are also found at the start of a word.
bool phrase_found_or_prefix(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
  if (phrase_found(phrase, words)) return true;
  if (phrase.size() != 1 || phrase[0].size() < 6) return false;
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.starts_with(phrase[0]); });
}

std::string spaced(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

struct AskedLabel {
  std::string kind;
  std::string role;
  WordSet words;
};

// Picks the label whose phrase is the longest one found inside the asked phrase; for labels
// "speed" and "average speed" and the asked words "average speed", the two-word label wins. Two
// found phrases of the same greatest length with a different kind or role make the result empty,
// though a later, longer match clears that. Among equal-length phrases with the same kind and
// role, the words of the first one in byte order are kept.
std::optional<AskedLabel> asked_label(const engine::ModelPack& pack, const std::vector<std::string>& asked_phrase) {
  std::size_t best_length = 0;
  std::optional<AskedLabel> best;
  bool ambiguous = false;
  // The labels map keeps its phrases in byte order, and a phrase is held once.
  for (const auto& [phrase, label] : pack.labels) {
    const std::vector<std::string> p = text_phrase_words(phrase);
    // Phrases shorter than the best so far, or longer than the asked phrase, cannot win and are
    // skipped before the search.
    if (p.empty() || p.size() < best_length || p.size() > asked_phrase.size() || !phrase_found(p, asked_phrase)) continue;
    if (p.size() > best_length) {
      best = AskedLabel{label.kind, label.role, {}};
      for (const std::string& w : p) best->words.insert(normalise_word(w));
      best_length = p.size();
      ambiguous = false;
    } else if (!(best && label.kind == best->kind && label.role == best->role)) {
      ambiguous = true;
    }
  }
  if (ambiguous) return std::nullopt;
  return best;
}

std::vector<std::string> unless_tags(const engine::RelationSymbol& s) {
  // Tags that, when set, stop the symbol's default from being used; the list is empty when the
  // symbol has no default.
  return s.default_value ? s.default_value->unless : std::vector<std::string>{};
}

}  // namespace

void add_underscore_pieces(WordSet& set, std::string_view text) {
  std::size_t from = 0;
  while (true) {
    const std::size_t to = text.find('_', from);
    // Empty pieces are inserted too, each passed through normalise_word.
    set.insert(normalise_word(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from)));
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
}

RelationReadings read_relation_candidates(const engine::ModelPack& pack, const QuestionIndex& index, const Tokens& tokens,
                                          const std::vector<EntryScore>& hits) {
  RelationReadings out;
  const Terms terms{&pack.terms};
  const std::vector<std::string> words = question_words(tokens);

  if (const json::Array* items = terms.array("unsupported")) {
    for (const json::Value& item : *items) {
      // Unsupported wordings must match as whole words, while the sign and refine terms below may
      // also match by prefix.
      if (phrase_found(text_phrase_words(Terms::text(item)), words)) {
        out.issues.push_back({"the wording '" + Terms::text(item) + "' is not read by this reader", true});
      }
    }
  }
  for (const char* key : {"sign", "refine"}) {
    if (const json::Array* items = terms.array(key)) {
      for (const json::Value& item : *items) {
        if (phrase_found_or_prefix(text_phrase_words(Terms::text(item)), words)) {
          out.issues.push_back({"the wording '" + Terms::text(item) + "' is not read by this reader", true});
        }
      }
    }
  }
  WordSet tags;
  if (const json::Array* items = terms.array("context")) {
    for (const json::Value& item : *items) {
      // The tag is taken even when it is empty or the item has no tag member.
      if (phrase_found(text_phrase_words(Terms::member(item, "phrase")), words)) tags.insert(Terms::member(item, "tag"));
    }
  }

  std::vector<StatedValue> stated;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::Group) {
      // A group token is reported but never placed as a value, and this issue is not marked as
      // being about wording.
      out.issues.push_back({"a list of values"});
      continue;
    }
    // A number right after "^" is an exponent and is not taken as a stated value.
    if (t.kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) continue;
    StatedValue v{t.text, {}, {}};
    std::size_t covered = 0;
    if (const auto u = read_unit_after_number(tokens, i)) {
      v.text += " " + u->text;
      v.dimension = u->unit.dims;
      covered = u->count;
    }
    v.context = value_context_words(tokens, i, covered);
    stated.push_back(std::move(v));
    // Skips the tokens the unit used, so they are not read again as values.
    i += covered;
  }

  // A kind's tag is set when any stated value has that kind's dimension; dimensionless kinds are
  // skipped.
  if (const json::Value* kind_tags = pack.terms.get("kind_tags"); kind_tags != nullptr && kind_tags->is_object()) {
    for (const auto& [kind_name, tag] : kind_tags->as_object().members()) {
      const engine::QuantityKind* kind = pack.find_kind(kind_name);
      if (kind == nullptr || kind->dim.is_dimensionless()) continue;
      if (std::any_of(stated.begin(), stated.end(), [&](const StatedValue& v) { return v.dimension == kind->dim; })) {
        tags.insert(Terms::text(tag));
      }
    }
  }
  if (const json::Array* items = terms.array("role_default_tags")) {
    for (const json::Value& item : *items) {
      // One issue is added for each such tag that is set.
      if (tags.count(Terms::text(item)) > 0) out.issues.push_back({"the wording sets which state a stated quantity belongs to", true});
    }
  }

  std::vector<std::string> asked_phrase;
  const auto [start, end] = find_asked_verb(tokens);
  // "how" is kept at the front when the asked verb starts there, so labels phrased with "how" can
  // match.
  if (start < tokens.size() && tokens[start].lower == "how") asked_phrase.push_back("how");
  for (const std::string& w : find_asked_phrase(tokens)) {
    std::size_t from = 0;
    // Hyphenated asked words are split into their parts, dropping empty parts, so "half-life" is
    // searched as "half" and "life".
    while (from <= w.size()) {
      std::size_t to = w.find('-', from);
      if (to == std::string::npos) to = w.size();
      if (to > from) asked_phrase.push_back(w.substr(from, to - from));
      from = to + 1;
    }
  }
  WordSet asked;
  for (const std::string& w : asked_phrase) {
    // asked keeps only non-stop words, normalised. It is used both to find unexplained words and
    // to break ties between target symbols.
    if (!is_stop_word(w)) asked.insert(normalise_word(w));
  }
  const std::optional<AskedLabel> label = asked_label(pack, asked_phrase);
  std::vector<std::string> unexplained;
  if (label) {
    for (const std::string& w : asked) {
      if (label->words.count(w) == 0) unexplained.push_back(w);
    }
    // Sorting makes the first unexplained word, the only one later reported, independent of hash
    // order.
    std::sort(unexplained.begin(), unexplained.end());
  }
  std::vector<std::string> shared_issues;
  // A snapshot of the issues so far; each reading takes them all as doubts, whether they concern
  // wording or not. The "not named" issue added at the end is not among them.
  for (const RelationIssue& issue : out.issues) shared_issues.push_back(issue.text);

  for (std::size_t h = 0; h < hits.size() && h < kMaxRelationHits; ++h) {
    const engine::RelationSpec* r = engine::find_procedure(pack.relations, index.entries[hits[h].entry].key);
    // Without a label no target can be chosen, so every hit is skipped.
    if (r == nullptr || !label) continue;
    std::vector<const engine::RelationSymbol*> matching;
    for (const engine::RelationSymbol& s : r->symbols) {
      // A label with role "plain" matches symbols of its kind in any role.
      if (s.kind == label->kind && (label->role == "plain" || s.role == label->role)) matching.push_back(&s);
    }
    if (matching.empty()) continue;
    const engine::RelationSymbol* target = matching[0];
    if (matching.size() > 1) {
      std::vector<std::pair<std::size_t, const engine::RelationSymbol*>> counted;
      for (const engine::RelationSymbol* s : matching) {
        counted.emplace_back(count_shared_words(word_set_from_list(normalised_words(s->desc)), asked), s);
      }
      std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      // The highest count of shared words must be above zero and held by one symbol alone. Counts
      // 3 and 1 pick the first symbol; counts 2 and 2 drop this hit.
      if (counted[0].first == 0 || counted[1].first == counted[0].first) continue;
      target = counted[0].second;
    }
    Reading reading;
    reading.key = r->key;
    reading.target = target->name;
    for (const std::string& tag : r->requirements) {
      // A missing required situation only adds a doubt, while a set excluded tag below drops the
      // relation altogether.
      if (tags.count(tag) == 0) reading.doubt.push_back("the situation '" + spaced(tag) + "' is not stated");
    }
    if (std::any_of(r->excludes.begin(), r->excludes.end(), [&](const std::string& t) { return tags.count(t) > 0; })) continue;

    std::vector<const engine::RelationSymbol*> inputs;
    std::vector<WordSet> input_word_sets;
    for (const engine::RelationSymbol& s : r->symbols) {
      if (s.name == target->name) continue;
      inputs.push_back(&s);
      // Each input's words are its description plus the words of every label phrase with the same
      // kind and role.
      WordSet set = word_set_from_list(normalised_words(s.desc));
      for (const auto& [phrase, l] : pack.labels) {
        if (l.kind == s.kind && l.role == s.role) {
          for (std::string& w : normalised_words(phrase)) set.insert(std::move(w));
        }
      }
      input_word_sets.push_back(std::move(set));
    }
    // Rows are stated values and columns are inputs. A cell stays 0 unless the input's kind has
    // the value's dimension; it then holds the context score plus 1 when that input is the only
    // one with this dimension, so a lone dimensional match is preferred.
    ScoreTable table(stated.size(), std::vector<float>(inputs.size(), 0.0f));
    if (!stated.empty() && !inputs.empty() && !pack.kinds.empty()) {
      for (std::size_t v = 0; v < stated.size(); ++v) {
        for (std::size_t c = 0; c < inputs.size(); ++c) {
          const engine::QuantityKind* kind = pack.find_kind(inputs[c]->kind);
          if (kind == nullptr || !(kind->dim == stated[v].dimension)) continue;
          const auto same = std::count_if(inputs.begin(), inputs.end(), [&](const engine::RelationSymbol* o) {
            const engine::QuantityKind* k = pack.find_kind(o->kind);
            return k != nullptr && k->dim == stated[v].dimension;
          });
          table[v][c] = input_context_score(stated[v].context, input_word_sets[c], index.term_weights) + (same == 1 ? 1.0f : 0.0f);
        }
      }
    }
    const Assignment a = assign_values_to_inputs(table, kRelationRivalFactor);
    // A reading is dropped when any stated value could not be placed.
    if (!a.open_rows.empty()) continue;
    std::unordered_map<std::string, std::string> values;
    for (const auto& [row, column] : a.pairs) values[inputs[column]->name] = stated[row].text;
    if (const json::Array* items = terms.array("implied")) {
      for (const json::Value& item : *items) {
        if (!phrase_found(text_phrase_words(Terms::member(item, "phrase")), words)) continue;
        const std::string kind = Terms::member(item, "kind");
        std::string role = Terms::member(item, "role");
        // A missing role member means "plain", which here must equal the symbol's role exactly.
        if (item.get("role") == nullptr) role = "plain";
        for (const engine::RelationSymbol* s : inputs) {
          // The implied value goes to the first input of that kind and role that still has no
          // value, so stated values are never replaced.
          if (s->kind != kind || s->role != role || values.count(s->name) > 0) continue;
          const json::Value* number = item.get("value");
          // A value that is missing or not a number becomes NaN before formatting.
          const double x = number != nullptr && number->is_number() ? number->as_double() : std::nan("");
          values[s->name] = num::float_repr(x) + " " + Terms::member(item, "unit");
          break;
        }
      }
    }
    for (const engine::RelationSymbol* s : inputs) {
      if (values.count(s->name) > 0) continue;
      const auto unless = unless_tags(*s);
      const bool unless_set = std::any_of(unless.begin(), unless.end(), [&](const std::string& t) { return tags.count(t) > 0; });
      // An input is needed when it has no default, or when one of its unless tags is set.
      if (!s->default_value || unless_set) reading.needs.push_back(s->name);
    }
    // Values are emitted in the relation's symbol order, not in the map's order.
    for (const engine::RelationSymbol& s : r->symbols) {
      if (const auto it = values.find(s.name); it != values.end()) {
        reading.values.emplace_back(s.name, engine::InputValue::text(std::move(it->second)));
      }
    }
    reading.score = hits[h].score;
    reading.doubt.insert(reading.doubt.end(), shared_issues.begin(), shared_issues.end());
    // The target's words cover its description and the underscore pieces of its kind and role.
    WordSet target_words = word_set_from_list(normalised_words(target->desc));
    add_underscore_pieces(target_words, target->kind);
    add_underscore_pieces(target_words, target->role);
    for (const std::string& w : unexplained) {
      if (target_words.count(w) > 0 || is_list_noun(w)) continue;
      reading.doubt.push_back("the asked '" + w + "' is not part of " + target->desc);
      // At most one such doubt is added, for the first unexplained word in sorted order.
      break;
    }
    out.readings.push_back(std::move(reading));
  }
  // Added after the snapshot, so it reaches the issues but no reading's doubts.
  if (!label) out.issues.push_back({"the asked quantity is not named"});
  return out;
}

}  // namespace reader
