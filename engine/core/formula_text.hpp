// The sentences of the formula path: why a relation gave no value for its target, in the words
// of its symbols, and the small writers of values, example arguments and symbol descriptions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/formula_solve.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// The failure sentence for a solver error; "" when its symbol is not one of the relation's.
std::string check_formula_solution(const std::vector<RelationSymbol>& symbols, const ModelPack& model,
                                   const SolveError& error, const GivenTexts& given);

// 4 significant digits, then a blank and the unit when there is one.
std::string value_with_unit_text(double value, std::string_view unit);
// 6 significant digits each.
std::vector<std::string> value_texts(const std::vector<double>& values);

// "{name}='... {unit}'" for every symbol but the target, in order.
std::vector<std::string> example_arguments(const std::vector<RelationSymbol>& symbols, std::string_view target,
                                           const ModelPack& model);
// "{name} ({desc}, {unit})" for each name, which must be a symbol of the relation; the kind
// stands in for an empty desc.
std::vector<std::string> symbol_descriptions(const std::vector<std::string>& names,
                                             const std::vector<RelationSymbol>& symbols, const ModelPack& model);

std::string join_texts(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace engine
