// Failure sentences and text writers of the formula path.
#include "engine/core/formula_text.hpp"

#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/core/procedure.hpp"

namespace engine {

namespace {

// Shared ending of the NotAdmissible, NoRealValue and ImpossibleMagnitude sentences, where the
// inputs contradict each other rather than one being wrong alone.
constexpr std::string_view kClosing = "These inputs cannot all hold at once: check each value and its unit.";

// Only two sign rules have their own words; any other sign text, "any" among them, gives "valid".
std::string sign_word(std::string_view sign) {
  if (sign == "positive") return "greater than zero";
  if (sign == "nonnegative") return "zero or more";
  return "valid";
}

// The unit a sentence shows: none for an unknown kind or a pure number.
std::string shown_unit(const ModelPack& model, std::string_view kind) {
  // A pure number's SI unit is "1", which would read oddly after a value, so it is dropped; an
  // unknown kind already gives "".
  std::string unit = relation_kind_unit(model, kind);
  return unit == "1" ? std::string() : unit;
}

// Rounds the decimal logarithm down to a whole power of ten: an exponent of 308.7 shows as 1e308,
// and one of -308.2 as 1e-309.
std::string floor_text(double x) { return whole_number_text(std::floor(x)); }

}  // namespace

std::string check_formula_solution(const std::vector<RelationSymbol>& symbols, const ModelPack& model,
                                   const SolveError& error, const GivenTexts& given) {
  // When the error names none of the relation's symbols there is nothing to describe, and the
  // caller gets "".
  const RelationSymbol* symbol = find_relation_symbol(symbols, error.symbol);
  if (symbol == nullptr) return {};
  const std::string phrase = symbol->desc.empty() ? kind_words(symbol->kind) : symbol->desc;
  const std::string unit = shown_unit(model, symbol->kind);
  // Used only by the exponent sentences, where the unit follows "1eN" directly; the value
  // sentences pass unit to value_with_unit_text instead.
  const std::string suffix = unit.empty() ? std::string() : " " + unit;
  const std::string who = phrase + " (" + symbol->name + ")";
  switch (error.kind) {
    case SolveErrorKind::SignViolation: {
      std::string text = value_with_unit_text(error.value, unit);
      // The text the user wrote replaces the reformatted SI value, so an input given as "2 kg"
      // shows as written. If a name appears twice in given, the last match wins.
      for (const auto& [name, written] : given) {
        if (name == symbol->name) text = written;
      }
      return who + " must be " + sign_word(symbol->sign) + ", but it was given as " + text + ". Check this input.";
    }
    case SolveErrorKind::NotAdmissible:
      // Only the first rejected value is shown; an empty list yields no sentence.
      if (error.values.empty()) return {};
      return "with these inputs, " + who + " would come out as " + value_with_unit_text(error.values.front(), unit) +
             ", which is impossible: it must be " + sign_word(symbol->sign) + ". " + std::string(kClosing);
    case SolveErrorKind::NoRealValue:
      return "with these inputs, no real value of " + who +
             " satisfies the formula (it would need, for example, the square root or logarithm of a negative "
             "number, or a division by zero). " +
             std::string(kClosing);
    case SolveErrorKind::Ambiguous: {
      if (error.values.empty()) return {};
      std::vector<std::string> values;
      for (double v : error.values) values.push_back(value_with_unit_text(v, unit));
      return "these inputs allow " + std::to_string(error.values.size()) + " values of " + who + ": " +
             join_texts(values, ", ") +
             ". The formula alone cannot choose between them; use a capability or a condition that tells them "
             "apart.";
    }
    case SolveErrorKind::OutOfRange:
      // Exponents of zero or more mean the value is past the double range upward; negative ones
      // mean it underflows toward zero.
      if (error.exponent >= 0) {
        return "with these inputs, " + who + " comes out at about 1e" + floor_text(error.exponent) + suffix +
               ", larger than the largest number this program can represent (about 1e308).";
      }
      return "with these inputs, " + who + " comes out at about 1e" + floor_text(error.exponent) + suffix +
             ", smaller than the smallest number this program can represent (about 1e-308): it is effectively zero.";
    case SolveErrorKind::Unreliable:
      return "with these inputs " + who +
             " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of the "
             "result survives in double precision. Check each value and its unit.";
    case SolveErrorKind::ImpossibleMagnitude:
      // The sign is written separately because exponent is the logarithm of |value| and carries no
      // sign.
      return "with these inputs, " + who + " would come out at about " + (error.sign < 0 ? "-" : "") + "1e" +
             floor_text(error.exponent) + suffix + ", which is impossible: it must be " + sign_word(symbol->sign) +
             ". " + std::string(kClosing);
  }
  // Reached only when error.kind holds a value outside the listed enumerators.
  return {};
}

std::string value_with_unit_text(double value, std::string_view unit) {
  std::string out = num::format_significant(value, 4);
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

std::vector<std::string> value_texts(const std::vector<double>& values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(num::format_significant(v, 6));
  return out;
}

std::vector<std::string> example_arguments(const std::vector<RelationSymbol>& symbols, std::string_view target,
                                           const ModelPack& model) {
  std::vector<std::string> out;
  for (const RelationSymbol& s : symbols) {
    // One hint per non-target symbol, such as x='... m'. The raw SI unit is used here, so a pure
    // number shows "1" and an unknown kind shows an empty unit.
    if (s.name != target) out.push_back(s.name + "='... " + relation_kind_unit(model, s.kind) + "'");
  }
  return out;
}

std::vector<std::string> symbol_descriptions(const std::vector<std::string>& names,
                                             const std::vector<RelationSymbol>& symbols, const ModelPack& model) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& n : names) {
    const RelationSymbol* s = find_relation_symbol(symbols, n);
    // Names that are not symbols are skipped silently, so the result can be shorter than names.
    if (s == nullptr) continue;
    // Unlike the failure sentences, this falls back on the raw kind name rather than its words,
    // and it keeps a "1" unit.
    out.push_back(n + " (" + (s->desc.empty() ? s->kind : s->desc) + ", " + relation_kind_unit(model, s->kind) + ")");
  }
  return out;
}

std::string join_texts(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The separator goes before every element but the first, so an empty list gives "" and one
    // element comes back unchanged.
    if (i) out += separator;
    out += texts[i];
  }
  return out;
}

}  // namespace engine
