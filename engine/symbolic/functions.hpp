// The elementary functions applied to expressions: exact values at special arguments, symmetry
// through a sign, cancelled inverses, or an unevaluated application. Never fails.
#pragma once

#include <optional>

#include "engine/symbolic/expr.hpp"

namespace sym {

Expr make_function(FunctionId id, Expr arg);

// sin(r*pi) exactly, when the reduced angle is a multiple of pi/6 or pi/4.
std::optional<Expr> sin_pi_multiple(const mpq_class& r);

// -x when x looks negative (and the negation does not itself sort after x looking negative).
std::optional<Expr> negated_if_negative(const Expr& x);

}  // namespace sym
