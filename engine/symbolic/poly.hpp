// Univariate polynomials with exact rational coefficients (lowest degree first, never ending in
// zero) in one named generator; optionally the coefficients of a polynomial whose coefficients
// are not all rational, kept as expressions.
#pragma once

#include <gmpxx.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/symbolic/expr.hpp"

namespace sym {

using Coefficients = std::vector<mpq_class>;

struct Poly {
  Coefficients coeffs;
  std::string generator;
  // Present only when the coefficients are not all rational; then coeffs is empty.
  std::shared_ptr<const std::vector<Expr>> symbolic;
};

// Past this many coefficients a product or power is not built as a polynomial (the operators
// take the expression path instead), so repeated squaring cannot run away.
inline constexpr std::size_t kMaxPolyTerms = 8193;

Poly make_poly(Coefficients coeffs, std::string generator);  // trailing zeros removed
Poly poly_add(const Poly& p, const Coefficients& q);
Poly poly_neg(const Poly& p);
Poly poly_mul(const Poly& p, const Coefficients& q);
Poly poly_pow(const Poly& p, unsigned n);
Poly poly_monic(const Poly& p);
Poly poly_diff(const Poly& p);
mpq_class poly_eval(const Coefficients& c, const mpq_class& x);

// The polynomial written as an expression (reads only the rational coefficients).
Expr poly_to_expr(const Poly& p);
// The expression of a polynomial held with expression coefficients.
Expr symbolic_poly_to_expr(const Poly& p);

// NotPolynomial also when reading e would pass the work bound; TooLarge when its expression
// coefficients would pass their size bound.
enum class PolyFailure { NotPolynomial, NotRational, TooLarge };

// e's coefficients in g (lowest degree first), or why e is not read as a polynomial in g.
std::expected<std::vector<Expr>, PolyFailure> expr_coefficients(const Expr& e, const std::string& g);

std::expected<Poly, PolyFailure> expr_to_poly(const Expr& e, const std::string& g);

}  // namespace sym
