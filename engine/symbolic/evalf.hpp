// Numeric values of expressions as doubles. expr_to_f64 is strict (a finite value or a reason);
// evalf_f64 lets infinities and NaN through and tells a complex value apart from other failures.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/symbolic/expr.hpp"

namespace sym {

using SymbolLookup = std::function<std::optional<double>(std::string_view)>;

enum class NumericFailure : std::uint8_t { Undefined, Domain, NoValue, Complex };

// A lookup that knows no symbol.
SymbolLookup no_symbols();

std::expected<double, NumericFailure> expr_to_f64(const Expr& e, const SymbolLookup& lookup);
std::expected<double, NumericFailure> evalf_f64(const Expr& e, const SymbolLookup& lookup);

}  // namespace sym
