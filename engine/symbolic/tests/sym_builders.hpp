// Short builders for symbolic tests: x, y, R(1, 2), add({...}), mul({...}), pw(a, b), fn(...).
#pragma once

#include <string>

#include "engine/symbolic/canonical.hpp"
#include "engine/symbolic/functions.hpp"

namespace sym::test {

// Short builders for symbolic tests: symbols, fractions, and sums, products, powers and function
// calls.
inline Expr S(const char* name) { return Expr::symbol(name); }
// R(n) passes a denominator of 1.
inline Expr R(long n, long d = 1) { return Expr::fraction(n, d); }
// Sums, products, powers and calls go through the make_ builders rather than raw nodes, so tests
// compare canonical forms.
inline Expr add(std::vector<Expr> t) { return make_sum(std::move(t)); }
inline Expr mul(std::vector<Expr> f) { return make_product(std::move(f)); }
inline Expr pw(Expr b, Expr x) { return make_power(std::move(b), std::move(x)); }
inline Expr fn(FunctionId id, Expr a) { return make_function(id, std::move(a)); }
inline Expr pi() { return Expr::pi(); }
inline Expr E() { return Expr::e(); }
inline Expr zoo() { return Expr::zoo(); }
inline Expr nan() { return Expr::nan(); }
// Printed text, for string comparisons.
inline std::string T(const Expr& e) { return expr_to_text(e); }

}  // namespace sym::test
