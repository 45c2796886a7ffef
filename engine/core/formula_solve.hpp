// Solving a formula capability for one of its symbols: candidates from the relation's solved
// forms, each with an error bound, polished by Newton steps on the residual and kept only when
// the residual check holds; plus the small name, value and text helpers of the formula path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/expr.hpp"
#include "engine/core/pack.hpp"

namespace engine {

struct FormulaSolution {
  double value = 0.0;
  double bound = 0.0;  // may be +infinity
};

// Why a relation gave no value for its target, in the order the compute entry maps to codes.
enum class SolveErrorKind {
  SignViolation,
  NotAdmissible,
  NoRealValue,
  Ambiguous,
  OutOfRange,
  Unreliable,
  ImpossibleMagnitude,
};

struct SolveError {
  SolveErrorKind kind = SolveErrorKind::NoRealValue;
  std::string symbol;          // the violating input for SignViolation, else the target
  double value = 0.0;          // SignViolation: the input's value
  std::vector<double> values;  // NotAdmissible: rejected values; Ambiguous: the solutions
  double exponent = 0.0;       // OutOfRange, ImpossibleMagnitude: decimal logarithm of |value|
  double sign = 0.0;           // ImpossibleMagnitude: +1 or -1
};

using SolveResult = std::expected<FormulaSolution, SolveError>;

// env holds the SI values of every symbol but the target; it is only read.
[[nodiscard]] SolveResult solve_formula(const RelationSpec& relation, std::string_view target, const ValueEnv& env);

// Relative residual of the relation and its relative error bound, for an env that binds every
// symbol; none when a term fails or is not finite.
struct RelativeResidual {
  double r = 0.0;
  double t = 0.0;
};
std::optional<RelativeResidual> relation_residual(const RelationSpec& relation, const ValueEnv& env);
// A value is one of the relation's when its relative residual is at most 1e-9 or within four
// times its bound.
bool residual_check_passes(const RelativeResidual& rr);

// The residual sum with the target bound to x, and the sum of its terms' bounds; none when a
// term fails, is not finite or is complex.
struct ResidualSum {
  double sum = 0.0;
  double bound = 0.0;
};
std::optional<ResidualSum> residual_at(const std::vector<ExprNode>& terms, const ValueEnv& env,
                                       std::string_view target, double x);

// Symbol name to the value and unit as the user wrote them ("2 kg", "default: ...").
using GivenTexts = std::vector<std::pair<std::string, std::string>>;
void record_given_text(GivenTexts& texts, std::string_view name, std::string text);

const RelationSymbol* find_relation_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name);
std::vector<std::string> names_except(const std::vector<std::string>& names, const std::optional<std::string>& excluded);
// Every name must be bound.
std::vector<std::pair<std::string, double>> named_values(const std::vector<std::string>& names, const ValueEnv& env);
std::vector<std::string> kind_words_list(const std::vector<std::string>& texts);
// The SI unit of a kind, "" when the pack does not have it.
std::string relation_kind_unit(const ModelPack& model, std::string_view kind);
// One GivenInput per name (each bound in env): unit of its symbol's kind, SI value, given text.
std::vector<GivenInput> given_inputs_list(const std::vector<std::string>& names, const RelationSpec& relation,
                                          const ModelPack& model, const ValueEnv& env, const GivenTexts& texts);

}  // namespace engine
