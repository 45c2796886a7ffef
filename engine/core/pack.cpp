/*
 * Builds a ModelPack from a parsed JSON document in a fixed order: kinds, relations, procedures,
 * then labels and plain texts, and finally a hash index over procedure keys. Procedures come after
 * kinds because each input and output spec caches its kind lookup against the kinds already read.
 * Readers stop at the first failure and return its text. Members that are absent or have the wrong
 * JSON type mostly fall back to empty text, an empty list or a stated default instead of failing.
 * Procedure lookups go through the open-addressing index when it matches the procedure list, and
 * otherwise fall back on a search.
 */
#include "engine/core/pack.hpp"

#include <cmath>
#include <cstring>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/number_read.hpp"

namespace engine {

namespace {

using Failure = std::unexpected<std::string>;

Failure fail(std::string message) { return std::unexpected(std::move(message)); }

// Returned for any missing member, so readers can test its type without checking for absence. It
// lives for the whole run, so the returned reference stays valid.
const json::Value kNull;

const json::Value& member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.get(key);
  return v ? *v : kNull;
}

// Anything but a JSON bool gives the fallback, including the strings "true" and "false".
bool json_bool(const json::Value& object, std::string_view key, bool fallback) {
  const json::Value& v = member(object, key);
  return v.is_bool() ? v.as_bool() : fallback;
}

// "min"/"max": only a JSON number; whole numbers show as integers, others by their repr.
std::optional<NumberBound> read_number_bound(const json::Value& v) {
  if (!v.is_number()) return std::nullopt;
  const std::string& text = v.number_text();
  // Integer text is tried first so a bound like 10 keeps "10" as its display. Text like "2.5" or
  // "1e3" fails that reader and goes through the float path, and a non-finite result yields no
  // bound.
  if (auto i = parse_decimal_int64(text)) return NumberBound{static_cast<double>(*i), num::int_to_text(*i)};
  auto d = parse_decimal_float(text);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return NumberBound{*d, num::float_repr(*d)};
}

std::optional<std::uint64_t> read_length_bound(const json::Value& v) {
  if (!v.is_number()) return std::nullopt;
  // Negative or fractional lengths fail the unsigned reader and give no bound.
  return parse_decimal_uint64(v.number_text());
}

std::expected<QuantityKind, std::string> read_kind(const std::string& name, const json::Value& entry) {
  QuantityKind kind;
  kind.name = name;
  std::vector<std::string> dims = json_text_list(entry, "dim");
  // Exponents past kBaseCount are ignored, and a shorter list leaves the remaining exponents
  // untouched.
  for (std::size_t i = 0; i < dims.size() && i < kBaseCount; ++i) {
    auto e = parse_exponent(dims[i]);
    if (!e) return fail("bad dimension of " + name);
    kind.dim.exps[i] = *e;
  }
  kind.unit = json_text(entry, "unit");
  kind.difference = json_bool(entry, "difference", false);
  return kind;
}

InputSpec read_input(const json::Value& v) {
  InputSpec in;
  in.symbol = json_text(v, "symbol");
  in.kind = json_text(v, "kind");
  in.meaning = json_text(v, "meaning");
  // An input is required unless "required" is the JSON value false.
  in.required = json_bool(v, "required", true);
  in.type = json_text(v, "type");
  in.choices = json_text_list(v, "choices");
  in.min = read_number_bound(member(v, "min"));
  in.max = read_number_bound(member(v, "max"));
  in.min_length = read_length_bound(member(v, "min_length"));
  in.max_length = read_length_bound(member(v, "max_length"));
  return in;
}

std::expected<ProcedureSpec, std::string> read_procedure(const json::Value& v) {
  ProcedureSpec p;
  if (const json::Value& inputs = member(v, "inputs"); inputs.is_array()) {
    for (const json::Value& i : inputs.as_array()) p.inputs.push_back(read_input(i));
  }
  if (const json::Value& outputs = member(v, "outputs"); outputs.is_array()) {
    for (const json::Value& o : outputs.as_array()) {
      OutputSpec out;
      // An output's expression is optional: if it is absent or null, out.expr is left as
      // constructed, but a present, malformed one fails the pack.
      if (const json::Value& expr = member(o, "expr"); !expr.is_null()) {
        auto node = read_expr_node(expr);
        if (!node) return fail(node.error());
        out.expr = std::move(*node);
      }
      out.symbol = json_text(o, "symbol");
      out.kind = json_text(o, "kind");
      out.meaning = json_text(o, "meaning");
      p.outputs.push_back(std::move(out));
    }
  }
  if (const json::Value& conditions = member(v, "conditions"); conditions.is_array()) {
    for (const json::Value& c : conditions.as_array()) {
      ConditionSpec cond;
      cond.text = json_text(c, "text");
      // Conditions and equations read their expressions unconditionally, so an absent member
      // reaches read_expr_node, and its handling of null decides the outcome.
      auto diff = read_expr_node(member(c, "diff"));
      if (!diff) return fail(diff.error());
      cond.diff = std::move(*diff);
      cond.op = json_text(c, "op");
      p.conditions.push_back(std::move(cond));
    }
  }
  if (const json::Value& equations = member(v, "equations"); equations.is_array()) {
    for (const json::Value& e : equations.as_array()) {
      auto lhs = read_expr_node(member(e, "lhs"));
      if (!lhs) return fail(lhs.error());
      auto rhs = read_expr_node(member(e, "rhs"));
      if (!rhs) return fail(rhs.error());
      p.equations.push_back(EquationSpec{std::move(*lhs), std::move(*rhs)});
    }
  }
  p.key = json_text(v, "key");
  p.name = json_text(v, "name");
  p.method = json_text(v, "method");
  p.primary = json_text(v, "primary");
  p.assumptions = json_text_list(v, "assumptions");
  p.structured_example = json_text(v, "structured_example");
  p.native = json_bool(v, "native", false);
  p.topic = json_text(v, "topic");
  p.keywords = json_text_list(v, "keywords");
  p.templates = json_text_list(v, "templates");
  p.questions = json_text_list(v, "questions");
  return p;
}

std::expected<double, std::string> read_default_value(const json::Value& v, const std::string& relation_key) {
  if (v.is_number()) {
    auto d = parse_decimal_float(v.number_text());
    // A numeric default that does not parse or is not finite quietly becomes 0.0. A string default
    // that fails to parse fails the pack, while a string "inf" is kept as infinity.
    return d && std::isfinite(*d) ? *d : 0.0;
  }
  if (v.is_string()) {
    std::string_view text = uni::trim_white_space(v.as_string());
    // Surrounding white space is trimmed here because the strict float reader accepts none.
    if (text.empty()) return fail("cannot parse float from empty string");
    auto d = parse_decimal_float(text);
    if (!d) return fail("invalid float literal");
    return *d;
  }
  return fail(relation_key + ": bad default");
}

std::expected<RelationSymbol, std::string> read_symbol(const std::string& name, const json::Value& v,
                                                       const std::string& relation_key) {
  RelationSymbol sym;
  sym.name = name;
  // Only an object counts as a default; any other JSON type leaves the symbol without one.
  if (const json::Value& d = member(v, "default"); d.is_object()) {
    auto value = read_default_value(member(d, "value"), relation_key);
    if (!value) return fail(value.error());
    SymbolDefault def;
    def.value = *value;
    def.unit = json_text(d, "unit");
    if (const json::Value& a = member(d, "assumption"); a.is_string()) def.assumption = a.as_string();
    def.unless = json_text_list(d, "unless");
    sym.default_value = std::move(def);
  }
  sym.role = json_text(v, "role");
  // A missing or empty role becomes "plain" and a missing or empty sign becomes "any"; failure
  // sentences word "any" as "valid".
  if (sym.role.empty()) sym.role = "plain";
  sym.sign = json_text(v, "sign");
  if (sym.sign.empty()) sym.sign = "any";
  sym.kind = json_text(v, "kind");
  sym.desc = json_text(v, "desc");
  return sym;
}

std::expected<RelationForm, std::string> read_form(const json::Value& v) {
  RelationForm f;
  // alt and variants are optional, but form, terms and bounded_terms are not: read_expr_list fails
  // on anything that is not a list, so a missing "terms" fails the relation.
  if (const json::Value& alt = member(v, "alt"); alt.is_object()) {
    auto node = read_expr_node(alt);
    if (!node) return fail(node.error());
    f.alt = std::move(*node);
  }
  if (const json::Value& variants = member(v, "variants"); variants.is_array()) {
    auto nodes = read_expr_list(variants);
    if (!nodes) return fail(nodes.error());
    f.variants = std::move(*nodes);
  }
  auto form = read_expr_node(member(v, "form"));
  if (!form) return fail(form.error());
  f.form = std::move(*form);
  auto terms = read_expr_list(member(v, "terms"));
  if (!terms) return fail(terms.error());
  f.terms = std::move(*terms);
  auto bounded = read_expr_list(member(v, "bounded_terms"));
  if (!bounded) return fail(bounded.error());
  f.bounded_terms = std::move(*bounded);
  return f;
}

std::expected<RelationSpec, std::string> read_relation(const json::Value& v) {
  RelationSpec r;
  const std::string key = json_text(v, "key");
  const json::Value& symbols = member(v, "symbols");
  if (!symbols.is_object()) return fail("no symbols");
  // Symbols are read in the order of "order", not the object's order. A symbol left out of "order"
  // is never read, a name with no entry fails, and a repeated name gives a repeated symbol.
  for (const std::string& name : json_text_list(v, "order")) {
    const json::Value* entry = symbols.as_object().find(name);
    if (!entry) return fail("order names no symbol " + name);
    auto sym = read_symbol(name, *entry, key);
    if (!sym) return fail(sym.error());
    r.symbols.push_back(std::move(*sym));
  }
  const json::Value& forms = member(v, "forms");
  if (!forms.is_object()) return fail("no forms");
  for (const json::Member& m : forms.as_object().members()) {
    // Every forms member must be an array of form objects; if a key repeats, insert_or_assign lets
    // the later list replace the earlier one.
    if (!m.second.is_array()) return fail("bad forms");
    std::vector<RelationForm> variants;
    for (const json::Value& element : m.second.as_array()) {
      auto f = read_form(element);
      if (!f) return fail(f.error());
      variants.push_back(std::move(*f));
    }
    r.forms.insert_or_assign(m.first, std::move(variants));
  }
  r.key = key;
  r.name = json_text(v, "name");
  r.equation = json_text(v, "equation");
  r.lhs = json_text(v, "lhs");
  r.assumptions = json_text_list(v, "assumptions");
  r.requirements = json_text_list(v, "requires");
  r.excludes = json_text_list(v, "excludes");
  r.dimensions_consistent = json_bool(v, "dimensions_consistent", false);
  // Both residual lists are required, for the same reason as terms in a form.
  auto residual = read_expr_list(member(v, "residual_terms"));
  if (!residual) return fail(residual.error());
  r.residual_terms = std::move(*residual);
  auto bounded = read_expr_list(member(v, "residual_bounded"));
  if (!bounded) return fail(bounded.error());
  r.residual_bounded = std::move(*bounded);
  r.family = json_text(v, "family");
  r.examples = json_text_list(v, "examples");
  return r;
}

}  // namespace

const QuantityKind* ModelPack::find_kind(std::string_view name) const {
  auto it = kinds.find(name);
  return it == kinds.end() ? nullptr : &it->second;
}

namespace {

const QuantityKind* kind_through(const ModelPack& pack, const std::string& kind, const KindLookup& looked_up) {
  // Once look_up_kind has run, its cached result answers, including a cached miss. Before that,
  // "number" never names a kind and any other name is searched in the pack.
  if (looked_up.done) return looked_up.kind ? &*looked_up.kind : nullptr;
  return kind == "number" ? nullptr : pack.find_kind(kind);
}

void look_up_kind(const ModelPack& pack, const std::string& kind, KindLookup& looked_up) {
  // The reset clears done, so kind_through searches afresh instead of returning a stale cache.
  looked_up = KindLookup{};
  if (const QuantityKind* k = kind_through(pack, kind, looked_up)) {
    looked_up.kind = *k;
    // The kind's unit is cached only when its text parses and its dimensions equal the kind's;
    // otherwise own_unit stays unset.
    if (auto unit = parse_unit(k->unit); unit && unit->dims == k->dim) looked_up.own_unit = *unit;
  }
  looked_up.done = true;
}

}  // namespace

const QuantityKind* ModelPack::kind_of(const InputSpec& spec) const {
  return kind_through(*this, spec.kind, spec.looked_up);
}

const QuantityKind* ModelPack::kind_of(const OutputSpec& spec) const {
  return kind_through(*this, spec.kind, spec.looked_up);
}

std::string json_text(const json::Value& object, std::string_view key) {
  const json::Value& v = member(object, key);
  return v.is_string() ? v.as_string() : std::string();
}

std::vector<std::string> json_text_list(const json::Value& object, std::string_view key) {
  std::vector<std::string> out;
  const json::Value& v = member(object, key);
  if (!v.is_array()) return out;
  for (const json::Value& e : v.as_array()) {
    if (e.is_string()) out.push_back(e.as_string());
  }
  return out;
}

ExprResult<std::vector<ExprNode>> read_expr_list(const json::Value& value) {
  if (!value.is_array()) return fail("expected a list");
  return collect_nodes(value.as_array());
}

// A linear scan that returns the member's position, so the first of repeated keys wins.
std::optional<std::size_t> json_map_index_of(const json::Object& object, std::string_view key) {
  const auto& members = object.members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].first == key) return i;
  }
  return std::nullopt;
}

std::expected<ModelPack, std::string> load_pack(std::string_view text) {
  auto document = json::parse_json_text(text);
  if (!document) {
    const json::ParseError& e = document.error();
    // Errors that carry a line number use their display form; otherwise only the message is
    // returned.
    return fail(e.line > 0 ? e.display() : e.message);
  }
  return load_pack_value(*document);
}

namespace {

// A hash of a key from its length and its first and last eight bytes: the keys share their
// first letters, so the last ones tell them apart.
std::size_t key_hash(std::string_view key) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  // Keys of at least eight bytes read both ends, which overlap for keys shorter than sixteen. A
  // shorter key fills head only, zero-padded, with tail left 0. memcpy avoids unaligned loads.
  if (key.size() >= sizeof head) {
    std::memcpy(&head, key.data(), sizeof head);
    std::memcpy(&tail, key.data() + key.size() - sizeof tail, sizeof tail);
  } else if (!key.empty()) {
    std::memcpy(&head, key.data(), key.size());
  }
  const std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ key.size();
  // Folding the high bits down matters because the index keeps only the low bits through its mask.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Room for twice the procedures, so that a probe mostly ends at once; the first of a repeated
// key keeps its slot.
ProcedureIndex index_procedures(const std::vector<ProcedureSpec>& procedures) {
  ProcedureIndex index;
  index.count = procedures.size();
  // The size is a power of two so that & (size - 1) can stand in for a modulo. For example, 5
  // procedures start at 8, 8 < 10, so the table doubles to 16.
  std::size_t size = 8;
  while (size < 2 * procedures.size()) size *= 2;
  index.slots.assign(size, 0);
  for (std::size_t place = 0; place < procedures.size(); ++place) {
    // Linear probing, wrapping at the end. Because the size is at least twice the count, an empty
    // slot always remains and each probe ends.
    for (std::size_t i = key_hash(procedures[place].key) & (size - 1);; i = (i + 1) & (size - 1)) {
      const std::uint32_t slot = index.slots[i];
      if (slot == 0) {
        // Slots store position plus one, so 0 can mean empty.
        index.slots[i] = static_cast<std::uint32_t>(place + 1);
        break;
      }
      // A repeated key stops without storing anything, so lookups find the earlier procedure.
      if (procedures[slot - 1].key == procedures[place].key) break;
    }
  }
  return index;
}

}  // namespace

const ProcedureSpec* find_procedure(const ModelPack& model, std::string_view key) {
  const std::vector<ProcedureSpec>& procedures = model.procedures;
  const ProcedureIndex& index = model.procedure_index;
  // The index is trusted only when it was built for the same number of procedures and is not
  // empty; a default index or a list whose size has changed falls back on the search.
  if (index.count == procedures.size() && !index.slots.empty()) {
    const std::size_t mask = index.slots.size() - 1;
    // Probing ends at the first empty slot, which means the key is absent from the index, and
    // control then falls through to the search.
    for (std::size_t i = key_hash(key) & mask; index.slots[i] != 0; i = (i + 1) & mask) {
      const ProcedureSpec& spec = procedures[index.slots[i] - 1];
      if (spec.key == key) return &spec;
    }
  }
  return find_procedure(procedures, key);
}

std::expected<ModelPack, std::string> load_pack_value(const json::Value& doc) {
  ModelPack pack;
  const json::Value& kinds = member(doc, "kinds");
  if (!kinds.is_object()) return fail("no kinds");
  for (const json::Member& m : kinds.as_object().members()) {
    auto kind = read_kind(m.first, m.second);
    if (!kind) return fail(kind.error());
    pack.kinds.insert_or_assign(m.first, std::move(*kind));
  }
  const json::Value& relations = member(doc, "relations");
  if (!relations.is_array()) return fail("no relations");
  for (const json::Value& r : relations.as_array()) {
    auto relation = read_relation(r);
    if (!relation) return fail(relation.error());
    pack.relations.push_back(std::move(*relation));
  }
  if (const json::Value& procedures = member(doc, "procedures"); procedures.is_array()) {
    for (const json::Value& p : procedures.as_array()) {
      auto procedure = read_procedure(p);
      if (!procedure) return fail(procedure.error());
      // Kinds are already in the pack, so each spec's lookup cache is filled here, before kind_of
      // is ever called on it.
      for (InputSpec& in : procedure->inputs) look_up_kind(pack, in.kind, in.looked_up);
      for (OutputSpec& out : procedure->outputs) look_up_kind(pack, out.kind, out.looked_up);
      pack.procedures.push_back(std::move(*procedure));
    }
  }
  if (const json::Value& labels = member(doc, "labels"); labels.is_object()) {
    for (const json::Member& m : labels.as_object().members()) {
      // Labels that are not two-element arrays are skipped, and a non-string element leaves its
      // field empty.
      if (!m.second.is_array() || m.second.as_array().size() != 2) continue;
      const json::Array& pair = m.second.as_array();
      Label label;
      if (pair[0].is_string()) label.kind = pair[0].as_string();
      if (pair[1].is_string()) label.role = pair[1].as_string();
      pack.labels.insert_or_assign(m.first, std::move(label));
    }
  }
  pack.model = json_text(doc, "model");
  pack.distribution = json_text(doc, "distribution");
  pack.version = json_text(doc, "version");
  pack.terms = member(doc, "terms");
  if (const json::Value& forms = member(doc, "forms"); forms.is_array()) pack.forms = forms.as_array();
  // Built last, over the final list, so slot numbers match positions in pack.procedures.
  pack.procedure_index = index_procedures(pack.procedures);
  return pack;
}

}  // namespace engine
