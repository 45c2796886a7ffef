// The model pack: the model's reader data (quantity kinds, procedure and formula capabilities,
// labels, documented questions, context terms) and its loader.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/dimension.hpp"
#include "engine/core/expr.hpp"
#include "engine/core/units.hpp"

namespace engine {

struct QuantityKind {
  std::string name;
  std::string unit;  // the SI unit in unit syntax
  Dimension dim;
  bool difference = false;  // a unit's offset is not applied
};

// The quantity kind that a spec's kind names, looked up once when the pack is loaded (a spec
// built by other means has none and is looked up each time).
struct KindLookup {
  bool done = false;
  std::optional<QuantityKind> kind;  // none for "number" and for a kind the pack lacks
  // The kind's unit as parsed, when it reads with the kind's dimension: a bare number, the
  // commonest input, then needs no unit reading.
  std::optional<ParsedUnit> own_unit;
};

// A number bound of an input: its value and the text the input checks show.
struct NumberBound {
  double value = 0.0;
  std::string text;
};

struct InputSpec {
  std::string symbol;
  std::string kind;  // a quantity kind's name, or "number"
  std::string meaning;
  std::string type;  // "number", "integer", "text", "choice", "vector", ...
  std::vector<std::string> choices;
  std::optional<NumberBound> min;
  std::optional<NumberBound> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  bool required = true;
  KindLookup looked_up;
};

struct OutputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<ExprNode> expr;
  KindLookup looked_up;
};

struct ConditionSpec {
  std::string text;
  ExprNode diff;
  std::string op;
};

struct EquationSpec {
  ExprNode lhs;
  ExprNode rhs;
};

struct ProcedureSpec {
  std::string key;
  std::string name;
  std::string method;
  std::string primary;
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<ConditionSpec> conditions;
  std::vector<EquationSpec> equations;
  std::vector<std::string> assumptions;
  std::string structured_example;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  bool native = false;  // computed by the model's native entry, else by the output expressions
};

struct SymbolDefault {
  double value = 0.0;
  std::string unit;
  std::optional<std::string> assumption;
  std::vector<std::string> unless;
};

struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;  // "plain" when the pack gives none
  std::string sign;  // "any" when the pack gives none
  std::string desc;
  std::optional<SymbolDefault> default_value;
};

struct RelationForm {
  ExprNode form;
  std::optional<ExprNode> alt;
  std::vector<ExprNode> variants;
  std::vector<ExprNode> terms;
  std::vector<ExprNode> bounded_terms;
};

// A formula capability: a relation solved for whichever symbol is asked.
struct RelationSpec {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;  // in the relation's "order"
  std::vector<std::string> assumptions;
  std::vector<std::string> requirements;  // "requires"
  std::vector<std::string> excludes;
  std::vector<ExprNode> residual_terms;
  std::vector<ExprNode> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  std::map<std::string, std::vector<RelationForm>> forms;
  bool dimensions_consistent = false;
};

// A phrase of the question language mapped to a quantity kind and a role.
struct Label {
  std::string kind;
  std::string role;
};

// The procedures' places by key, made when a pack is loaded: an open-addressed table of
// places in the list, each one past its place (0 for an empty slot).
struct ProcedureIndex {
  std::vector<std::uint32_t> slots;
  std::size_t count = 0;  // the number of procedures it was made for
};

struct ModelPack {
  std::string model;
  std::string distribution;
  std::string version;
  std::vector<RelationSpec> relations;
  std::vector<ProcedureSpec> procedures;
  std::vector<json::Value> forms;  // documented questions, for the question reader
  json::Value terms;               // context terms, for capability reading
  std::map<std::string, QuantityKind, std::less<>> kinds;
  std::map<std::string, Label, std::less<>> labels;
  // The model's native entry: absent after loading, set once by the model's initialisation.
  NativeFn native = nullptr;
  ProcedureIndex procedure_index;

  const QuantityKind* find_kind(std::string_view name) const;
  // The kind of an input or output spec ("number" and unknown kinds give null).
  const QuantityKind* kind_of(const InputSpec& spec) const;
  const QuantityKind* kind_of(const OutputSpec& spec) const;
};

// Builds the pack from its JSON text, or gives the text of the first failure: the JSON
// reader's "{} at line {} column {}", "no kinds", "bad dimension of {}", "no relations", per
// relation "no symbols", "order names no symbol {}", the default-value failures, "no forms",
// "bad forms", the expression reader's messages, "expected a list", and per procedure the
// expression reader's messages. Fields of other types fall back to empty defaults.
[[nodiscard]] std::expected<ModelPack, std::string> load_pack(std::string_view text);
[[nodiscard]] std::expected<ModelPack, std::string> load_pack_value(const json::Value& document);

// The first record whose key equals key byte for byte (procedures or relations).
template <class Spec>
const Spec* find_procedure(std::span<const Spec> specs, std::string_view key) {
  for (const Spec& s : specs) {
    if (s.key == key) return &s;
  }
  return nullptr;
}
template <class Spec>
const Spec* find_procedure(const std::vector<Spec>& specs, std::string_view key) {
  return find_procedure(std::span<const Spec>(specs), key);
}

// find_procedure(model.procedures, key) through the pack's index: a record it names is taken
// only when its key is key, and the list is scanned when the index names none or the list has
// grown or shrunk since the index was made. (Only a key edited in place to repeat a later
// record's key could tell the two apart.)
const ProcedureSpec* find_procedure(const ModelPack& model, std::string_view key);

// The string held by key, else "" (also for a value that is no object).
std::string json_text(const json::Value& object, std::string_view key);
// The string elements of the array held by key, in order; others are skipped.
std::vector<std::string> json_text_list(const json::Value& object, std::string_view key);
// A JSON array of expression trees; anything else is "expected a list".
[[nodiscard]] ExprResult<std::vector<ExprNode>> read_expr_list(const json::Value& value);
// Position of key in an object's member order.
std::optional<std::size_t> json_map_index_of(const json::Object& object, std::string_view key);

}  // namespace engine
