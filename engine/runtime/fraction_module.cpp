/*
 * Turns a double into an exact rational equal to the decimal text that float repr prints for it,
 * or nothing for a non-finite value, so that 0.1 becomes 1/10.
 */
#include "engine/runtime/fraction_module.hpp"

#include <cmath>
#include <string>

#include "engine/base/num_text.hpp"

namespace py {

std::optional<mpq_class> fraction_from_float(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0.0) return mpq_class(0);
  // The digits float repr prints, taken before they become text: |x| = 0.d * 10^(exponent + 1).
  const num::ShortestDigits shortest = num::shortest_digits(x);
  const mpz_class digits(std::string(shortest.digits, static_cast<std::size_t>(shortest.length)), 10);
  // Power of ten of the last digit. For 0.1 the digits are "1" with exponent -1, so e = -1 + 1 - 1
  // = -1 and q = 1/10.
  const long e = static_cast<long>(shortest.exponent) + 1 - shortest.length;
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
  mpq_class q = e >= 0 ? mpq_class(digits * scale) : mpq_class(digits, scale);
  q.canonicalize();
  if (x < 0) q = -q;
  return q;
}

}  // namespace py
