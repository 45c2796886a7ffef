// Canonical constructors: every compound expression is built here (functions.hpp for function
// applications), flattened, collected, exactly computed and sorted, so that equal inputs in any
// order or grouping give equal results. None of them can fail.
#pragma once

#include <vector>

#include "engine/symbolic/expr.hpp"

namespace sym {

Expr make_sum(std::vector<Expr> terms);
Expr make_product(std::vector<Expr> factors);
Expr make_power(Expr base, Expr exponent);

Expr expr_mul(Expr a, Expr b);
Expr expr_div(Expr a, Expr b);
Expr expr_neg(Expr a);
Expr expr_add(Expr a, Expr b);
Expr expr_sub(Expr a, Expr b);

// c times e, trusting that e carries no rational coefficient of its own (the rests of
// split_coefficient and exact radicals).
Expr scale_expr(const mpq_class& c, Expr e);

// Whether e reads as negative: -x, -2*x*y, 1 - x.
bool looks_negative(const Expr& e);

}  // namespace sym
