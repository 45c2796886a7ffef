// Exact powers of rationals: 4**(1/2) is 2, 8**(1/2) is 2*sqrt(2), (1/2)**(-2) is 4.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/symbolic/expr.hpp"

namespace sym {

// Largest magnitude, in bits, of a number an exact power builds; past it the power stays unevaluated.
inline constexpr std::size_t kMaxPowerBits = 4194304;

// base**exponent exactly, or nothing when the power stays unevaluated (negative base to a
// fractional exponent, or a result past the size bound).
std::optional<Expr> rational_pow(const mpq_class& base, const mpq_class& exponent);

// (outside, inside) with n = outside**q * inside; n >= 1, q >= 2.
std::pair<mpz_class, mpz_class> extract_power_factor(const mpz_class& n, std::uint32_t q);

}  // namespace sym
