// Big-integer and rational helpers: normalisation, exact conversions, nearest doubles.
#include "engine/runtime/bigint.hpp"

#include <mpfr.h>

#include <cmath>
#include <limits>

namespace py {

bool fits_int64(const mpz_class& n) {
  // long is 64 bits on the supported platforms.
  static_assert(sizeof(long) == 8);
  // With long at 64 bits, mpz_fits_slong_p tests exactly the Int range, INT64_MIN to INT64_MAX.
  return mpz_fits_slong_p(n.get_mpz_t()) != 0;
}

std::int64_t to_int64(const mpz_class& n) {
  assert(fits_int64(n));
  return mpz_get_si(n.get_mpz_t());
}

std::size_t bit_length(const mpz_class& n) {
  // mpz_sizeinbase reports 1 for zero, so zero is answered first; for other values it is exact in
  // base 2, e.g. 5 gives 3 and -8 gives 4.
  if (sgn(n) == 0) return 0;
  return mpz_sizeinbase(n.get_mpz_t(), 2);
}

PyValue normalize_int(mpz_class n) {
  // Only values outside the 64-bit range are boxed, which keeps the BigIntBox invariant: INT64_MAX
  // + 1 becomes a BigInt, INT64_MIN stays an Int.
  if (fits_int64(n)) return PyValue::from_int(to_int64(n));
  auto* box = new BigIntBox;
  box->v = std::move(n);
  return PyValue::adopt(Tag::BigInt, box);
}

PyResult bounded_int_result(mpz_class n) {
  // The size is checked before boxing: an integer of exactly 4194304 bits passes, one bit more
  // fails.
  if (bit_length(n) > kMaxIntBits) return integer_beyond_64();
  return normalize_int(std::move(n));
}

PyValue make_fraction(mpq_class q) {
  assert(is_canonical(q));
  auto* box = new FractionBox;
  box->v = std::move(q);
  return PyValue::adopt(Tag::Fraction, box);
}

std::optional<mpz_class> value_to_bigint(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
      return bigint_from(v.int_value());
    case Tag::BigInt:
      return bigint_of(v);
    default:
      return std::nullopt;
  }
}

std::optional<mpq_class> to_ratio(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
      return mpq_class(bigint_from(v.int_value()));
    case Tag::BigInt:
      return mpq_class(bigint_of(v));
    case Tag::Fraction:
      return fraction_of(v);
    default:
      return std::nullopt;
  }
}

Expected<mpq_class> float_to_ratio(double x) {
  // Non-finite inputs are turned away before mpq_set_d, which takes only finite doubles.
  if (std::isnan(x)) return nan_to_ratio();
  if (std::isinf(x)) return overflow_error();
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), x);  // exact for every finite double
  q.canonicalize();
  return q;
}

mpz_class integral_double_to_bigint(double x) {
  mpz_class n;
  mpz_set_d(n.get_mpz_t(), x);  // exact: x has no fractional part
  return n;
}

double nearest_double(const mpz_class& n) {
  mpfr_t f;
  // 53 bits match a double's significand, so mpfr_set_z rounds once to nearest-even and mpfr_get_d
  // is then exact, or infinite past the largest double.
  mpfr_init2(f, 53);
  mpfr_set_z(f, n.get_mpz_t(), MPFR_RNDN);
  double d = mpfr_get_d(f, MPFR_RNDN);
  mpfr_clear(f);
  return d;
}

double nearest_double(const mpq_class& q) {
  mpfr_t f;
  mpfr_init2(f, 53);
  // The default exponent range is far wider than a double's: a tiny ratio keeps its exponent
  // here, so subnormal results need one more correct rounding.
  int t = mpfr_set_q(f, q.get_mpq_t(), MPFR_RNDN);
  mpfr_exp_t old_emin = mpfr_get_emin();
  mpfr_exp_t old_emax = mpfr_get_emax();
  // In MPFR's convention these bounds are a double's range: the largest double lies below 2^1024
  // and the smallest subnormal 2^-1074 is 0.5·2^-1073; subnormalize then keeps only the bits a
  // subnormal has, e.g. 5 bits for a value near 2^-1070.
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  t = mpfr_check_range(f, t, MPFR_RNDN);
  mpfr_subnormalize(f, t, MPFR_RNDN);
  double d = mpfr_get_d(f, MPFR_RNDN);
  // The exponent bounds are MPFR settings shared with every other MPFR call, so they are put back
  // before returning.
  mpfr_set_emin(old_emin);
  mpfr_set_emax(old_emax);
  mpfr_clear(f);
  return d;
}

Expected<double> bigint_to_double(const mpz_class& n) {
  double d = nearest_double(n);
  if (std::isinf(d)) return overflow_error();
  return d;
}

Expected<double> ratio_to_double(const mpq_class& q) {
  double d = nearest_double(q);
  if (std::isinf(d)) return overflow_error();
  return d;
}

}  // namespace py
