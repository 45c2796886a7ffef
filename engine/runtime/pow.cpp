// ** and //: exact integer powers within the size limit, exact fraction powers, float powers
// that turn complex for a negative base, complex powers, and floor division.
#include <cmath>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/ext.hpp"
#include "engine/runtime/float_pow.hpp"

namespace py {
namespace {

using Parts = std::pair<double, double>;

// The complex product (a+bi)(c+di) on raw doubles; infinities and NaNs are not treated specially.
Parts cmul(Parts p, Parts u) {
  return {p.first * u.first - p.second * u.second, p.first * u.second + p.second * u.first};
}

// Square and multiply: mask walks the bits of n, and p holds a^mask. For n = 5 (binary 101), r = a
// * a^4. For n = 0 the result is 1.
Parts cpow_unsigned(Parts a, std::uint64_t n) {
  Parts r{1.0, 0.0};
  Parts p = a;
  for (std::uint64_t mask = 1; mask <= n; mask <<= 1) {
    if (n & mask) r = cmul(r, p);
    p = cmul(p, p);
  }
  return r;
}

// Fraction is not counted here; the callers test it separately.
bool is_real(const PyValue& v) {
  return v.is_small_int() || v.is(Tag::BigInt) || v.is_float() || v.is(Tag::Mpf);
}

// Both operands are converted to doubles; the first conversion that fails returns its error
// unchanged.
PyResult float_rule(const PyValue& a, const PyValue& b) {
  auto x = to_float(a);
  if (!x) return Fail(x.error());
  auto y = to_float(b);
  if (!y) return Fail(y.error());
  return float_power(*x, *y);
}

// A negative exponent gives a float: 2 ** -1 = 0.5, and 0 ** -1 divides by zero. The bases -1, 0
// and 1 are answered before the size limit, so any exponent works for them. For any other base, n
// >= 2^32 would need over 2^32 bits. Trace of 3 ** 5: e = 5 gives r = 3, square = 9; e = 2 gives
// square = 81; e = 1 gives r = 243. On any overflow the power restarts in big integers.
PyResult small_int_power(std::int64_t x, std::int64_t n) {
  if (n < 0) {
    if (x == 0) return zero_division();
    return float_power(static_cast<double>(x), static_cast<double>(n));
  }
  if (x == -1) return PyValue::from_int((n & 1) ? -1 : 1);
  if (x == 0) return PyValue::from_int(n == 0 ? 1 : 0);
  if (x == 1) return PyValue::from_int(1);
  if (n >= (std::int64_t{1} << 32)) return integer_beyond_64();
  std::int64_t result = 1;
  std::int64_t square = x;
  for (std::int64_t e = n; e > 0; e >>= 1) {
    if (e & 1) {
      if (__builtin_mul_overflow(result, square, &result)) {
        return bigint_power(bigint_from(x), static_cast<std::uint64_t>(n));
      }
    }
    // The final square is never used, so it is skipped when e is 1; otherwise a result that fits
    // could still report an overflow.
    if (e > 1 && __builtin_mul_overflow(square, square, &square)) {
      return bigint_power(bigint_from(x), static_cast<std::uint64_t>(n));
    }
  }
  return PyValue::from_int(result);
}

// A negative exponent takes the float rule. An exponent beyond int64 is refused unless the base is
// 0, 1 or -1.
PyResult big_int_power(const mpz_class& x, const mpz_class& n, const PyValue& a,
                       const PyValue& b) {
  if (sgn(n) < 0) return float_rule(a, b);
  if (sgn(x) == 0) return PyValue::from_int(0);
  if (x == 1) return PyValue::from_int(1);
  if (x == -1) return PyValue::from_int(mpz_odd_p(n.get_mpz_t()) ? -1 : 1);
  if (!fits_int64(n)) return integer_beyond_64();
  return bigint_power(x, static_cast<std::uint64_t>(to_int64(n)));
}

// Only an integral exponent, a small int or a Fraction with denominator 1, gives an exact result.
// An integer base with a non-negative exponent goes back to op_pow as an integer power. A negative
// one gives a Fraction, so 2 ** Fraction(-2) = 1/4. Any other exponent takes the float rule.
PyResult fraction_rules(const PyValue& a, const PyValue& b) {
  std::optional<std::int64_t> e;
  if (b.is_small_int()) {
    e = b.int_value();
  } else if (b.is(Tag::Fraction) && fraction_of(b).get_den() == 1) {
    const mpz_class& num = fraction_of(b).get_num();
    if (!fits_int64(num)) return integer_beyond_64();
    e = to_int64(num);
  }
  if (e) {
    switch (a.tag()) {
      case Tag::Bool:
      case Tag::Int:
      case Tag::BigInt: {
        if (*e >= 0) return op_pow(a, PyValue::from_int(*e));
        auto q = fraction_power(*to_ratio(a), *e);
        if (!q) return Fail(q.error());
        return make_fraction(std::move(*q));
      }
      case Tag::Float:
      case Tag::Mpf: return float_rule(a, b);
      case Tag::Fraction: {
        auto q = fraction_power(fraction_of(a), *e);
        if (!q) return Fail(q.error());
        return make_fraction(std::move(*q));
      }
      default: return unsupported_operand("**");
    }
  }
  if (is_real(a) || a.is(Tag::Fraction)) return float_rule(a, b);
  return unsupported_operand("**");
}

}  // namespace

// Since |x| < 2^bits, the result has at most bits * n bits; the check compares (bits - 1) * n with
// kMaxIntBits. bits <= 1 covers bases small enough to need no bound. normalize_int returns a small
// Int when the result fits.
PyResult bigint_power(const mpz_class& x, std::uint64_t n) {
  if (n == 0) return PyValue::from_int(1);
  std::size_t bits = bit_length(x);
  if (bits > 1) {
    if (n > kMaxIntBits / (bits - 1)) return integer_beyond_64();  // (bits - 1) * n > limit
  }
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), x.get_mpz_t(), static_cast<unsigned long>(n));
  return normalize_int(std::move(r));
}

// A negative exponent inverts first: (2/3) ** -2 becomes (3/2) ** 2 = 9/4. A zero base with a
// negative exponent divides by zero.
Expected<mpq_class> fraction_power(mpq_class q, std::int64_t e) {
  if (e > 100000 || e < -100000) return exact_power_limit();
  if (e < 0) {
    if (sgn(q) == 0) return zero_division();
    q = 1 / q;
    e = -e;
  }
  // The exponent bound alone still lets a large base grow past any memory: bound the size too.
  std::size_t bits = std::max(bit_length(q.get_num()), bit_length(q.get_den()));
  if (bits > 1 && static_cast<std::uint64_t>(e) > kMaxIntBits / (bits - 1)) {
    return overflow_error();
  }
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), q.get_num_mpz_t(), static_cast<unsigned long>(e));
  mpz_pow_ui(r.get_den_mpz_t(), q.get_den_mpz_t(), static_cast<unsigned long>(e));
  return r;  // powers of coprime parts stay coprime
}

// A real integral exponent up to 100 in size uses repeated multiplication. For a negative one, the
// power c+ei is inverted with scaled division of 1, dividing by the larger part. For example, (2j)
// ** -1: c = 0, e = 2, t = 0, s = 2, which gives -0.5j. The third branch is reached only when a
// part is NaN.
Expected<Parts> complex_power(Parts a, Parts b) {
  auto [ar, ai] = a;
  auto [br, bi] = b;
  Parts r;
  if (bi == 0.0 && std::trunc(br) == br && std::fabs(br) <= 100.0) {
    auto n = static_cast<std::int64_t>(br);
    if (n > 0) {
      r = cpow_unsigned(a, static_cast<std::uint64_t>(n));
    } else {
      auto [c, e] = cpow_unsigned(a, static_cast<std::uint64_t>(-n));
      if (std::fabs(c) >= std::fabs(e)) {
        if (c == 0.0) return zero_division();
        double t = e / c;
        double s = c + e * t;
        r = {(1.0 + 0.0 * t) / s, (0.0 - 1.0 * t) / s};
      } else if (std::fabs(e) >= std::fabs(c)) {
        double t = c / e;
        double s = c * t + e;
        r = {(1.0 * t + 0.0) / s, (0.0 * t - 1.0) / s};
      } else {
        r = {NAN, NAN};
      }
    }
  } else if (br == 0.0 && bi == 0.0) {
    r = {1.0, 0.0};
  } else if (ar == 0.0 && ai == 0.0) {
    if (bi != 0.0 || br < 0.0) return zero_division();
    r = {0.0, 0.0};
  } else {
    // The polar form: the length is |a|^br / e^(θ·bi) and the phase is θ·br + bi·ln|a|, where θ =
    // atan2(ai, ar).
    double m = std::hypot(ar, ai);
    double len = std::pow(m, br);
    double at = std::atan2(ai, ar);
    double phase = at * br;
    if (bi != 0.0) {
      len = len / std::exp(at * bi);
      phase = phase + bi * std::log(m);
    }
    r = {len * std::cos(phase), len * std::sin(phase)};
  }
  bool finite_in = std::isfinite(ar) && std::isfinite(ai) && std::isfinite(br) && std::isfinite(bi);
  // A NaN part from finite operands is an overflow too: inf - inf inside a product of huge
  // parts, or 0 / 0 of underflowed ones. CPython answers (nan+nanj) there; a refusal is sounder.
  if (finite_in && (!std::isfinite(r.first) || !std::isfinite(r.second))) return overflow_error();
  return r;
}

// The exponent is read through a volatile, so each call evaluates std::pow at run time with the
// exponent's actual value.
double libm_pow(double x, double y) {
  volatile double exponent = y;
  return std::pow(x, exponent);
}

// float_power_value reports Complex for a case such as (-8.0) ** (1/3); that case is recomputed as
// a complex power with zero imaginary parts.
PyResult float_power(double x, double y) {
  double r = 0.0;
  switch (float_power_value(x, y, r)) {
    case FloatPower::Value: return PyValue::from_float(r);
    case FloatPower::ZeroDivision: return zero_division();
    case FloatPower::Overflow: return overflow_error();
    case FloatPower::Complex: break;
  }
  auto c = complex_power({x, 0.0}, {y, 0.0});
  if (!c) return Fail(c.error());
  return make_complex(c->first, c->second);
}

// The rules are tried in a fixed order: mpf, symbolic, complex, fraction, small int, big int, then
// float. The hooks may decline, and a complex operand whose partner has no complex parts falls
// through to the later rules.
PyResult op_pow(const PyValue& a, const PyValue& b) {
  if (a.is(Tag::Mpf) || b.is(Tag::Mpf)) {
    HookResult h = mpf_binary_op(a, b, "**");
    if (h.mine()) return h.take();
  }
  if (is_symbolic(a) || is_symbolic(b)) {
    HookResult h = sym_binary_op(a, b, "**");
    if (h.mine()) return h.take();
  }
  if (a.is(Tag::Complex) || b.is(Tag::Complex)) {
    auto x = complex_parts(a);
    auto y = complex_parts(b);
    if (x && y) {
      auto c = complex_power(*x, *y);
      if (!c) return Fail(c.error());
      return make_complex(c->first, c->second);
    }
  }
  if (a.is(Tag::Fraction) || b.is(Tag::Fraction)) return fraction_rules(a, b);
  if (a.is_small_int() && b.is_small_int()) return small_int_power(a.int_value(), b.int_value());
  if (a.is(Tag::BigInt) || b.is(Tag::BigInt)) {
    auto x = value_to_bigint(a);
    auto n = value_to_bigint(b);
    if (x && n) return big_int_power(*x, *n, a, b);
  }
  if (is_real(a) && is_real(b)) return float_rule(a, b);
  return unsupported_operand("**");
}

// fmod's remainder has the sign of x; when it differs from y's sign the quotient drops by one. For
// -7 // 2: mod = -1, div = -3, then mod = 1, div = -4. A div that rounding left slightly off an
// integer is floored, then rounded up when more than 0.5 above. A zero quotient takes the sign of
// x / y, so 0.0 // -3.0 gives -0.0.
Expected<double> float_floordiv(double x, double y) {
  if (y == 0.0) return zero_division();
  double mod = std::fmod(x, y);
  double div = (x - mod) / y;
  if (mod == 0.0) {
    mod = std::copysign(0.0, y);
  } else if ((y < 0.0) != (mod < 0.0)) {
    mod = mod + y;
    div = div - 1.0;
  }
  double q;
  if (div != 0.0 || std::isnan(div)) {
    q = std::floor(div);
    if (div - q > 0.5) q = q + 1.0;
  } else {
    q = std::copysign(0.0, x / y);
  }
  return q;
}

// C++ division truncates toward zero, so the quotient drops by one when the remainder is nonzero
// and the signs differ: -7 // 2 gives -3, then -4. INT64_MIN // -1 overflows int64 and is computed
// as a big integer.
PyResult op_floordiv(const PyValue& a, const PyValue& b) {
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t x = a.int_value(), y = b.int_value();
    if (y == 0) return zero_division();
    if (x == INT64_MIN && y == -1) return normalize_int(-bigint_from(x));
    std::int64_t q = x / y;
    if ((x % y != 0) && ((x < 0) != (y < 0))) --q;
    return PyValue::from_int(q);
  }
  if (a.is(Tag::BigInt) || b.is(Tag::BigInt)) {
    auto x = value_to_bigint(a);
    auto y = value_to_bigint(b);
    if (x && y) {
      if (sgn(*y) == 0) return zero_division();
      mpz_class q;
      mpz_fdiv_q(q.get_mpz_t(), x->get_mpz_t(), y->get_mpz_t());
      return normalize_int(std::move(q));
    }
  }
  // The exact quotient is floored to an integer: Fraction(7, 2) // 1 = 3. A Fraction meets the
  // float path only beside a Float; with any other kind the operation is unsupported.
  if (a.is(Tag::Fraction) || b.is(Tag::Fraction)) {
    auto x = to_ratio(a);
    auto y = to_ratio(b);
    if (x && y) {
      if (sgn(*y) == 0) return zero_division();
      mpq_class q = *x / *y;
      mpz_class f;
      mpz_fdiv_q(f.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
      return normalize_int(std::move(f));
    }
    bool with_float = (a.is(Tag::Fraction) && b.is_float()) || (a.is_float() && b.is(Tag::Fraction));
    if (!with_float) return unsupported_operand("//");
  }
  bool a_ok = is_real(a) || (a.is(Tag::Fraction) && b.is_float());
  bool b_ok = is_real(b) || (b.is(Tag::Fraction) && a.is_float());
  if (a_ok && b_ok) {
    auto x = to_float(a);
    if (!x) return Fail(x.error());
    auto y = to_float(b);
    if (!y) return Fail(y.error());
    auto q = float_floordiv(*x, *y);
    if (!q) return Fail(q.error());
    return PyValue::from_float(*q);
  }
  return unsupported_operand("//");
}

}  // namespace py
