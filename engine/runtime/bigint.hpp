// Big integers and exact rationals (GMP) behind the BigInt and Fraction kinds: payloads,
// normalisation back to Int, exact conversions and nearest doubles.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/runtime/value.hpp"

namespace py {

struct BigIntBox : Box {
  mpz_class v;  // never within the signed 64-bit range
};
struct FractionBox : Box {
  mpq_class v;  // canonical: reduced, denominator > 0
};

inline const BigIntBox& PyValue::bigint_box() const noexcept { return payload<BigIntBox>(Tag::BigInt); }
inline const FractionBox& PyValue::fraction_box() const noexcept { return payload<FractionBox>(Tag::Fraction); }

inline const mpz_class& bigint_of(const PyValue& v) { return v.bigint_box().v; }
inline const mpq_class& fraction_of(const PyValue& v) { return v.fraction_box().v; }

// Largest magnitude, in bits, of an integer the arithmetic will build.
inline constexpr std::size_t kMaxIntBits = 4194304;

bool fits_int64(const mpz_class& n);
std::int64_t to_int64(const mpz_class& n);  // only when fits_int64
inline mpz_class bigint_from(std::int64_t i) { return mpz_class(static_cast<long>(i)); }
std::size_t bit_length(const mpz_class& n);  // of the magnitude; 0 for 0

// An Int when n fits in 64 bits, else a BigInt.
PyValue normalize_int(mpz_class n);
// normalize_int, or Unsupported "an integer beyond 64 bits" past kMaxIntBits.
PyResult bounded_int_result(mpz_class n);
// Whether q is reduced with a positive denominator, as mpq_class::canonicalize leaves it.
inline bool is_canonical(const mpq_class& q) {
  return sgn(q.get_den()) > 0 && gcd(q.get_num(), q.get_den()) == 1;
}

// A Fraction value (stays a Fraction even with denominator 1); q must be canonical.
PyValue make_fraction(mpq_class q);

// The big integer of a Bool, Int or BigInt.
std::optional<mpz_class> value_to_bigint(const PyValue& v);
// The exact rational of a Bool, Int, BigInt or Fraction; nothing for other kinds (floats too).
std::optional<mpq_class> to_ratio(const PyValue& v);
// The exact value of a finite double; NaN: Value, infinity: Overflow.
Expected<mpq_class> float_to_ratio(double x);
// Exact integer of an integral finite double.
mpz_class integral_double_to_bigint(double x);

// Nearest doubles (ties to even) through MPFR, since mpz_get_d / mpq_get_d truncate.
double nearest_double(const mpz_class& n);  // may be +-inf
double nearest_double(const mpq_class& q);  // may be +-inf
// nearest_double, with Overflow when it rounds past the largest finite double.
Expected<double> bigint_to_double(const mpz_class& n);
Expected<double> ratio_to_double(const mpq_class& q);

}  // namespace py

namespace py {

// Exact powers for **: x ** n (Unsupported past kMaxIntBits), q ** e (|e| <= 100000).
PyResult bigint_power(const mpz_class& x, std::uint64_t n);
Expected<mpq_class> fraction_power(mpq_class q, std::int64_t e);

}  // namespace py
