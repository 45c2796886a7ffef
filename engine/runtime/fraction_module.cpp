// A float's shortest decimal text read back as an exact decimal fraction.
#include "engine/runtime/fraction_module.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/base/num_text.hpp"

namespace py {

std::optional<mpq_class> fraction_from_float(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  const std::string text = num::float_repr(x);
  // The text is "-"? digits "." digits, or a mantissa then "e", a sign and digits.
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  std::string digits;
  long after_point = 0;
  bool in_fraction = false;
  long exponent = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      in_fraction = true;
    } else if (c == 'e') {
      exponent = std::strtol(text.c_str() + i + 1, nullptr, 10);
      break;
    } else {
      digits += c;
      if (in_fraction) ++after_point;
    }
  }
  mpz_class d(digits, 10);  // leading zeros do not matter; all zeros is 0
  long e = exponent - after_point;
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
  mpq_class q = e >= 0 ? mpq_class(d * scale) : mpq_class(d, scale);
  q.canonicalize();
  if (negative) q = -q;
  return q;
}

}  // namespace py
