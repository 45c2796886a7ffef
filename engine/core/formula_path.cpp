// The formula branch of the compute entry: request names resolved to the relation's symbols,
// values read in SI, defaults bound, the target settled, the solver run and its value checked
// once more against the whole relation before it is shown.
#include "engine/core/formula_path.hpp"
#include "engine/core/shown_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/formula_solve.hpp"
#include "engine/core/formula_text.hpp"
#include "engine/core/procedure.hpp"
#include "engine/core/units.hpp"
#include "engine/runtime/repr.hpp"

namespace engine {

namespace {

// Relative uncertainty above which cancellation has eaten the answer's digits.
constexpr double kCancellationLimit = 1e-5;
// Message of an answer whose value failed the residual or dimension check; the answer keeps its SI
// inputs and target but carries no value.
constexpr std::string_view kWithheld = "I computed a value but it did not pass the checks, so I am not showing it.";
constexpr std::string_view kMoreDigits =
    "Give the inputs with more significant digits, or check that they are not almost equal by mistake.";

// "name (kind words/role, SI unit)" for every symbol: the quantities a message says it takes.
std::string symbol_list(const RelationSpec& relation, const ModelPack& model) {
  std::vector<std::string> parts;
  for (const RelationSymbol& s : relation.symbols) {
    // The role is left out when it is "plain" and otherwise written after a slash, the same
    // "kind/role" form resolve_relation_symbol accepts.
    parts.push_back(s.name + " (" + kind_words(s.kind) + (s.role == "plain" ? "" : "/" + s.role) + ", " +
                    relation_kind_unit(model, s.kind) + ")");
  }
  return join_texts(parts, ", ");
}

// The one symbol a stage picked, or none when it found zero or several.
const RelationSymbol* only_one(const std::vector<const RelationSymbol*>& found) {
  // Zero matches and several matches both give null, so a resolution stage never guesses between
  // symbols.
  return found.size() == 1 ? found.front() : nullptr;
}

template <class Pred>
std::vector<const RelationSymbol*> symbols_where(const RelationSpec& relation, Pred pred) {
  // Pointers into relation.symbols; they are valid only while relation is alive and unchanged.
  std::vector<const RelationSymbol*> out;
  for (const RelationSymbol& s : relation.symbols) {
    if (pred(s)) out.push_back(&s);
  }
  return out;
}

// Falls back to the kind's words when the symbol has no description.
std::string phrase_of(const RelationSymbol& s) { return s.desc.empty() ? kind_words(s.kind) : s.desc; }

// Unlike a plain error_answer, carries the SI inputs and the target name, so a caller still sees
// what was being solved for.
Answer failure_answer(std::string_view code, std::string message, const SiList& si, const std::string& target) {
  Answer a = error_answer(code, std::move(message));
  a.si = si;
  a.solved_for = target;
  return a;
}

// Ambiguous keeps its own status; out-of-range and unreliable values are out of scope; every other
// solver error is invalid input.
std::string_view code_of(SolveErrorKind kind) {
  switch (kind) {
    case SolveErrorKind::Ambiguous:
      return status::kAmbiguous;
    case SolveErrorKind::OutOfRange:
    case SolveErrorKind::Unreliable:
      return status::kOutOfScope;
    default:
      return status::kInvalidInput;
  }
}

// The sentence of a solver failure; a plainer one when the error names no symbol of the relation.
std::string failure_text(const RelationSpec& relation, const ModelPack& model, const SolveError& error,
                         const GivenTexts& given) {
  // check_formula_solution writes the sentence when the error names a relation symbol; an empty
  // text sends it to the generic sentences below.
  std::string text = check_formula_solution(relation.symbols, model, error, given);
  if (!text.empty()) return text;
  switch (error.kind) {
    case SolveErrorKind::SignViolation:
      // Only a symbol the relation lacks gets here, and it has no sign word.
      return error.symbol + " = " + num::format_significant(error.value, 6) + " violates ''.";
    case SolveErrorKind::Ambiguous:
      return std::to_string(error.values.size()) + " admissible values for " + error.symbol + " (" +
             join_texts(value_texts(error.values), ", ") + "); the branch is not determined.";
    case SolveErrorKind::Unreliable:
      return error.symbol + " cannot be computed reliably.";
    default:
      return "no admissible real value for " + error.symbol + ".";
  }
}

// The OUT_OF_SCOPE answer for a value whose relative uncertainty u leaves few digits.
Answer cancellation_answer(const RelationSpec& relation, const ModelPack& model, const RelationSymbol& target,
                           double v, double u, const SiList& si) {
  // Digits follow from the relative uncertainty: u = 3e-4 gives floor(3.52) = 3, so the value is
  // shown to 3 significant figures; u = 0.02 gives 1, so no value is shown. A u of 1 or more gives
  // 0, and the count is capped at 17.
  const double certain = std::floor(-std::log10(u));
  const unsigned digits = certain > 0 ? static_cast<unsigned>(std::min(certain, 17.0)) : 0;
  const std::string description = phrase_of(target);
  std::string message;
  if (digits < 2) {
    message = relation.name + ": with these inputs " + description + " (" + target.name +
              ") cannot be computed reliably: nearly equal quantities cancel in the formula. " + std::string(kMoreDigits);
  } else {
    // The unit is left off when it is empty or "1".
    const std::string unit = relation_kind_unit(model, target.kind);
    message = relation.name + ": with these inputs only about " + std::to_string(digits) + " significant digits of " +
              description + " (" + target.name + ") are certain (nearly equal quantities cancel in the formula): " +
              description + " ≈ " + num::format_significant(v, digits) +
              (unit.empty() || unit == "1" ? "" : " " + unit) + ". " + std::string(kMoreDigits);
  }
  return failure_answer(status::kOutOfScope, std::move(message), si, target.name);
}

// What the request's inputs and the defaults bound.
struct FormulaInputs {
  // SI values of the request's inputs and of bound defaults, keyed by symbol name.
  ValueEnv env;
  // Symbols in the order they were first bound; this order becomes the answer's SI list and given
  // list.
  std::vector<std::string> given_names;
  // Display text per symbol: the value as entered with its unit, or a note that a default was
  // used.
  GivenTexts texts;
};

void bind_input(FormulaInputs& in, const std::string& symbol, double si) {
  // A symbol bound twice keeps its first position and is listed once, while the later value
  // replaces the earlier.
  if (!in.env.contains(symbol)) in.given_names.push_back(symbol);
  bind_value(in.env, symbol, si);
}

// Returns an Answer only to refuse the request; nullopt means every input resolved and read. It
// stops at the first bad name or value, and two request names resolving to one symbol leave the
// later value.
std::optional<Answer> read_formula_inputs(const ModelPack& model, const RelationSpec& relation,
                                          const RequestInputs& inputs, FormulaInputs& in) {
  for (const auto& [name, value] : inputs) {
    const RelationSymbol* symbol = resolve_relation_symbol(relation, model, name);
    if (symbol == nullptr) {
      return error_answer(status::kInvalidInput, quoted_text(name) + " is not an input of " + relation.key +
                                                     ". It takes: " + symbol_list(relation, model) + ".");
    }
    // A consistent pack names only kinds it has.
    const QuantityKind* kind = model.find_kind(symbol->kind);
    if (kind == nullptr) return internal_error_answer();
    auto read = read_quantity(name, value, *kind);
    if (!read) return std::move(read.error());
    bind_input(in, symbol->name, read->si);
    record_given_text(in.texts, symbol->name, num::format_significant(read->number, 6) + " " + read->unit);
  }
  return std::nullopt;
}

void bind_defaults(const ModelPack& model, const RelationSpec& relation, const std::optional<std::string>& target,
                   FormulaInputs& in, std::vector<std::string>& assumptions) {
  for (const RelationSymbol& s : relation.symbols) {
    // Only symbols still unbound, not the requested target, and having a default receive one, so
    // an explicit input always wins over a default.
    if (in.env.contains(s.name) || (target && *target == s.name) || !s.default_value) continue;
    const SymbolDefault& d = *s.default_value;
    auto unit = parse_unit(d.unit);
    // A default whose unit does not parse is skipped and the symbol stays unknown, which later
    // surfaces as a missing input.
    if (!unit) continue;
    // A difference of temperatures has no offset: a default warming of 5 degC is 5 K.
    const QuantityKind* kind = model.find_kind(s.kind);
    const double offset = kind != nullptr && kind->difference ? 0.0 : unit->offset;
    bind_input(in, s.name, d.value * unit->factor + offset);
    record_given_text(in.texts, s.name, "default: " + d.assumption.value_or(""));
    // Without an assumption text the recorded assumption reads "default " plus the symbol name.
    assumptions.push_back(d.assumption ? *d.assumption : "default " + s.name);
  }
}

}  // namespace

const RelationSymbol* resolve_relation_symbol(const RelationSpec& relation, const ModelPack& model,
                                              std::string_view name) {
  // Stages run in order: exact symbol name, "kind/role", kind, a pack label, then the description;
  // the first stage that settles returns.
  if (const RelationSymbol* exact = find_relation_symbol(relation.symbols, name)) return exact;
  const std::string normal = kind_words(uni::to_lower(uni::trim_white_space(name)));
  // The slash form uses the raw name and decides alone, so no later stage is tried; a name ending
  // in a slash means role "plain".
  if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    const std::string_view kind = name.substr(0, slash);
    const std::string_view role = slash + 1 < name.size() ? name.substr(slash + 1) : std::string_view("plain");
    return only_one(symbols_where(relation, [&](const RelationSymbol& s) { return s.kind == kind && s.role == role; }));
  }
  // Spaces in the normalised name become underscores before it is compared with kind names.
  std::string as_kind = normal;
  for (char& c : as_kind) {
    if (c == ' ') c = '_';
  }
  if (const RelationSymbol* s = only_one(symbols_where(relation, [&](const RelationSymbol& s) { return s.kind == as_kind; }))) {
    return s;
  }
  // A label that is found decides the result even when nothing matches: symbols with its kind and
  // role are preferred, then its kind alone, and the description stage is not reached.
  if (auto label = model.labels.find(normal); label != model.labels.end()) {
    const Label& l = label->second;
    auto found = symbols_where(relation, [&](const RelationSymbol& s) { return s.kind == l.kind && s.role == l.role; });
    if (found.empty()) found = symbols_where(relation, [&](const RelationSymbol& s) { return s.kind == l.kind; });
    return only_one(found);
  }
  // Compares each lower-cased description with the normalised name; several symbols sharing a
  // description give null.
  return only_one(symbols_where(relation, [&](const RelationSymbol& s) { return uni::to_lower(s.desc) == normal; }));
}

Answer solve_relation_request(const ModelPack& model, const RelationSpec& relation, const RequestInputs& inputs,
                              const std::optional<std::string>& requested_target) {
  FormulaInputs in;
  // Inputs are read before the target is resolved, so a target that is also given can be refused.
  if (auto refused = read_formula_inputs(model, relation, inputs, in)) return std::move(*refused);

  std::optional<std::string> target;
  if (requested_target) {
    const RelationSymbol* t = resolve_relation_symbol(relation, model, *requested_target);
    if (t == nullptr) {
      return error_answer(status::kInvalidInput, "target " + quoted_text(*requested_target) + " is not a quantity of " +
                                                     relation.key + ". It has: " + symbol_list(relation, model) + ".");
    }
    if (in.env.contains(t->name)) {
      return error_answer(status::kInvalidInput, t->name + " is given as an input and asked for as the target.");
    }
    target = t->name;
  }

  std::vector<std::string> assumptions = relation.assumptions;
  // Defaults are bound after the target is settled, so the target never receives a default.
  bind_defaults(model, relation, target, in, assumptions);

  std::vector<std::string> unknowns;
  for (const RelationSymbol& s : relation.symbols) {
    if (!in.env.contains(s.name)) unknowns.push_back(s.name);
  }
  // Without a requested target, a single unknown becomes the target; with several, the left-hand
  // side is chosen if still unknown, else the target stays unset. Example: symbols P, V, T with V
  // given and P the lhs make P the target and leave T missing.
  if (!target) {
    if (unknowns.size() == 1) {
      target = unknowns.front();
    } else if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end()) {
      target = relation.lhs;
    }
  }
  // Only reachable without a requested target, since a requested target is never bound and so
  // always stays unknown.
  if (unknowns.empty()) {
    return error_answer(status::kInvalidInput, "every quantity of " + relation.key +
                                                   " is given; leave out the one to compute (or pass target=).");
  }
  const std::vector<std::string> others = names_except(unknowns, target);
  // Any unknown besides the target makes the request incomplete; the reply lists the missing
  // quantities and a sample call built around the target, or the lhs when none was settled.
  if (!target || !others.empty()) {
    const std::vector<std::string> descriptions = symbol_descriptions(others, relation.symbols, model);
    const std::string needs =
        descriptions.empty() ? "to know which quantity to compute (pass target=)" : join_texts(descriptions, ", ");
    return error_answer(status::kNeedsInput,
                        relation.key + " needs " + needs + ". Example: solve(" + py::repr_text(relation.key) + ", " +
                            join_texts(example_arguments(relation.symbols, target.value_or(relation.lhs), model), ", ") +
                            ").");
  }

  // Includes defaults, since bind_input recorded them in given_names too.
  const SiList si = named_values(in.given_names, in.env);
  const RelationSymbol* symbol = find_relation_symbol(relation.symbols, *target);
  // A settled target is always a relation symbol name, so a miss here is internal.
  if (symbol == nullptr) return internal_error_answer();
  // An infinite input ("1e999 mL") would reach the solver and be told as a value the relation
  // has no real solution for.
  for (const auto& entry : si) {
    if (!std::isfinite(entry.second)) {
      return failure_answer(status::kInvalidInput, relation.name + ": " + std::string(kInputsNotFinite) + ".", si,
                            *target);
    }
  }
  // The solver sees the whole env, defaults included, and returns a value with its error bound or
  // a classified error.
  SolveResult solved = solve_formula(relation, *target, in.env);
  if (!solved) {
    return failure_answer(code_of(solved.error().kind),
                          relation.name + ": " + failure_text(relation, model, solved.error(), in.texts), si, *target);
  }

  const double v = solved->value;
  // The value is checked once more on a copy of the env with the target bound, across all residual
  // terms.
  ValueEnv full = in.env;
  bind_value(full, *target, v);
  auto residual = relation_residual(relation, full);
  if (!residual) {
    // A residual that cannot be evaluated is reported as the target having no real value.
    SolveError no_value{SolveErrorKind::NoRealValue, *target, 0.0, {}, 0.0, 0.0};
    return failure_answer(status::kInvalidInput, relation.name + ": " + failure_text(relation, model, no_value, in.texts),
                          si, *target);
  }
  // A value of exactly 0 counts as fully certain. Example: v = 2 with bound 1e-4 gives u = 5e-5,
  // above the limit, so a cancellation answer replaces the value.
  const double u = v == 0.0 ? 0.0 : solved->bound / std::fabs(v);
  const bool checked = residual_check_passes(*residual);
  // The cancellation answer is given only for a value that otherwise passed; a value that failed
  // the checks gets the withheld answer instead.
  if (checked && relation.dimensions_consistent && u > kCancellationLimit) {
    return cancellation_answer(relation, model, *symbol, v, u, si);
  }
  const bool solved_ok = checked && relation.dimensions_consistent;
  // A form that ignores an infinite or NaN input must not turn it into a solved answer.
  if (solved_ok) {
    for (const auto& entry : si) {
      if (!std::isfinite(entry.second)) {
        return failure_answer(status::kInvalidInput, relation.name + ": " + std::string(kInputsNotFinite) + ".", si,
                              *target);
      }
    }
  }

  if (!relation.requirements.empty()) {
    // The relation's situation requirements are reported as one more assumption.
    assumptions.push_back("the situation is: " + join_texts(kind_words_list(relation.requirements), ", "));
  }
  Answer a;
  // A value that failed the checks is reported as an internal error rather than an input error,
  // and its value field stays empty.
  a.outcome = std::string(solved_ok ? status::kSolved : status::kInternalError);
  // A value withheld needs its sentence like every other failure.
  if (!solved_ok) a.message = std::string(kWithheld);
  if (solved_ok) a.value = v;
  a.si = si;
  a.phrase = phrase_of(*symbol);
  a.assumptions = std::move(assumptions);
  a.name = relation.name;
  a.equation = relation.equation;
  a.given = given_inputs_list(in.given_names, relation, model, in.env, in.texts);
  a.unit = relation_kind_unit(model, symbol->kind);
  a.solved_for = *target;
  a.target = *target;
  return a;
}

}  // namespace engine
