// Big binary floats: conversions in, the operator rules at 117 bits, the nearest double out, and
// the per-thread constant cache of MPFR released with the thread.
#include "engine/runtime/mpf.hpp"

#include <cmath>
#include <string>

#include "engine/base/json.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/boundary.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

// MPFR keeps pi, log 2 and the like per thread; this hands them back when the thread ends.
struct MpfConstants {
  // Runs only on threads that called use_mpf_constants, since the thread_local object exists only
  // after that first call.
  ~MpfConstants() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

// The integer is rounded once at the requested precision, so 2^64 + 1 read at 64 bits becomes
// 2^64.
BigFloat from_bigint(const mpz_class& n, mpfr_prec_t bits) {
  BigFloat f(bits);
  mpfr_set_z(f.get(), n.get_mpz_t(), MPFR_RNDN);  // rounded once, to nearest
  return f;
}

// A NaN counts as not negative, so a NaN base never reaches the negative-base refusal in power.
bool is_negative(mpfr_srcptr x) { return !mpfr_nan_p(x) && mpfr_sgn(x) < 0; }

// Every operator result leaves as a Float: the 117-bit value is rounded a second time, to a
// double.
PyResult as_float(mpfr_srcptr x) { return PyValue::from_float(mpf_to_f64(x)); }

// An integral exponent below 1e9 in size fits a 32-bit long, so mpfr_get_si and -n are exact. A
// negative exponent computes base^|n| and then its reciprocal: 2 ** -3 gives 8, then 1/8 = 0.125.
PyResult power(mpfr_srcptr base, mpfr_srcptr exp) {
  BigFloat r(kMpfWorkBits);
  const bool integral = mpfr_number_p(exp) && mpfr_integer_p(exp) &&
                        std::fabs(mpfr_get_d(exp, MPFR_RNDN)) < 1e9;
  if (integral) {
    long n = mpfr_get_si(exp, MPFR_RNDN);
    if (mpfr_zero_p(base) && n < 0) return zero_division();
    if (n >= 0) {
      mpfr_pow_ui(r.get(), base, static_cast<unsigned long>(n), MPFR_RNDN);
    } else {
      mpfr_pow_ui(r.get(), base, static_cast<unsigned long>(-n), MPFR_RNDN);
      mpfr_ui_div(r.get(), 1, r.get(), MPFR_RNDN);
    }
    return as_float(r.get());
  }
  // A non-integral power of a negative base would be complex, which this module refuses.
  if (is_negative(base)) return unsupported("a complex power (mpc) of a negative mpf");
  // A NaN exponent is answered here, so 0 ** nan gives nan rather than reaching the zero-base
  // rules below.
  if (mpfr_nan_p(exp)) return PyValue::from_float(std::nan(""));  // before the zero base's rule
  // A zero base with a negative non-integral exponent, such as 0 ** -0.5, divides by zero; a
  // positive exponent gives 0.0.
  if (mpfr_zero_p(base)) {
    if (is_negative(exp)) return zero_division();
    return PyValue::from_float(0.0);
  }
  // mpfr_pow may fill the thread's constant cache, so its release is arranged first.
  use_mpf_constants();
  mpfr_pow(r.get(), base, exp, MPFR_RNDN);
  return as_float(r.get());
}

}  // namespace

// The thread_local is constructed on the first call in each thread, which registers its
// destructor; later calls do nothing.
void use_mpf_constants() {
  thread_local MpfConstants constants;
  (void)constants;
}

const MpfPayload& mpf_of(const PyValue& v) { return payload_of<MpfPayload>(v); }

PyValue make_mpf(BigFloat v) { return PyValue::adopt(Tag::Mpf, new MpfPayload(std::move(v))); }

PyValue make_mpf(double x) {
  BigFloat f(kMpfInputBits);
  mpfr_set_d(f.get(), x, MPFR_RNDN);  // exact: 53 bits fit in 64
  return make_mpf(std::move(f));
}

// The copy supplies the terminating NUL that mpfr_strtofr reads up to. Text with anything left
// unread, such as "1.5x", stopping at 'x', gives nothing, as does empty text.
std::optional<BigFloat> parse_decimal_mpf(std::string_view text, mpfr_prec_t bits) {
  use_mpf_constants();
  std::string s(text);
  BigFloat f(bits);
  char* end = nullptr;
  mpfr_strtofr(f.get(), s.c_str(), &end, 10, MPFR_RNDN);
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return f;
}

// Bool and Int are exact. A BigInt is rounded once. A Fraction rounds its numerator and
// denominator separately and then their quotient, so three roundings. An Mpf is copied at its own
// precision, not at 64 bits.
std::optional<BigFloat> to_mpf(const PyValue& v) {
  BigFloat f(kMpfInputBits);
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
      mpfr_set_si(f.get(), v.int_value(), MPFR_RNDN);  // exact in 64 bits
      return f;
    case Tag::BigInt:
      return from_bigint(bigint_of(v), kMpfInputBits);
    case Tag::Float:
      mpfr_set_d(f.get(), v.float_value(), MPFR_RNDN);
      return f;
    case Tag::Fraction: {
      BigFloat num = from_bigint(fraction_of(v).get_num(), kMpfInputBits);
      BigFloat den = from_bigint(fraction_of(v).get_den(), kMpfInputBits);
      mpfr_div(f.get(), num.get(), den.get(), MPFR_RNDN);
      return f;
    }
    case Tag::Mpf:
      return mpf_of(v).value;
    default:
      return std::nullopt;
  }
}

// The mantissa is rounded to 53 bits first, so mpfr_get_d_2exp and scalbn add no error for normal
// results. For example, 3 gives d = 0.75, e = 2, and scalbn(0.75, 2) = 3.
double mpf_to_f64(mpfr_srcptr x) {
  if (mpfr_nan_p(x)) return std::nan("");
  if (mpfr_inf_p(x)) return mpfr_sgn(x) > 0 ? INFINITY : -INFINITY;
  if (mpfr_zero_p(x)) return 0.0;
  BigFloat m(53);
  mpfr_set(m.get(), x, MPFR_RNDN);
  long e = 0;
  double d = mpfr_get_d_2exp(&e, m.get(), MPFR_RNDN);  // exact: |d| in [1/2, 1)
  // Far outside the double range scalbn's int would not hold the exponent; the answer is known.
  if (e > 4096) return std::copysign(INFINITY, d);
  if (e < -4096) return std::copysign(0.0, d);
  return std::scalbn(d, static_cast<int>(e));
}

// Complex operands are declined so the complex rules handle them. A second operand with no big
// float, such as a Str, gets the unsupported-operand error. Division checks for zero before MPFR
// would return an infinity.
HookResult mpf_arith(const PyValue& a, const PyValue& b, std::string_view op) {
  if (!a.is(Tag::Mpf) && !b.is(Tag::Mpf)) return HookResult::not_mine();
  if (a.is(Tag::Complex) || b.is(Tag::Complex)) return HookResult::not_mine();
  auto x = to_mpf(a);
  auto y = to_mpf(b);
  if (!x || !y) return PyResult(unsupported_operand_types(op));
  BigFloat r(kMpfWorkBits);
  if (op == "+") {
    mpfr_add(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "-") {
    mpfr_sub(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "*") {
    mpfr_mul(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "/") {
    if (mpfr_zero_p(y->get())) return PyResult(zero_division());
    mpfr_div(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else {
    return power(x->get(), y->get());
  }
  return as_float(r.get());
}

// A NaN on either side gives Unordered, so equals is false even when an Mpf NaN is compared with
// itself.
Ordering mpf_order(const PyValue& a, const PyValue& b) {
  auto x = to_mpf(a);
  auto y = to_mpf(b);
  if (!x || !y || mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return Ordering::Unordered;
  int c = mpfr_cmp(x->get(), y->get());
  return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
}

// --- The payload's answers to the core --------------------------------------------------------

std::string MpfPayload::repr() const { return "mpf('" + float_repr(mpf_to_f64(value.get())) + "')"; }

bool MpfPayload::truthy() const { return !mpfr_zero_p(value.get()); }

Expected<double> MpfPayload::to_float() const { return mpf_to_f64(value.get()); }

// The negation is exact at the value's own precision; only the conversion to a double rounds.
PyResult MpfPayload::negate() const {
  BigFloat n(mpfr_get_prec(value.get()));
  mpfr_neg(n.get(), value.get(), MPFR_RNDN);
  return as_float(n.get());
}

PyResult MpfPayload::absolute() const {
  BigFloat n(mpfr_get_prec(value.get()));
  mpfr_abs(n.get(), value.get(), MPFR_RNDN);
  return as_float(n.get());
}

HookResult MpfPayload::binary_op(const PyValue& a, const PyValue& b, std::string_view op) const {
  return mpf_arith(a, b, op);
}

// Equality goes through the big floats, so mpf(0.5) equals Fraction(1, 2): both become 0.5.
bool MpfPayload::equals(const PyValue& self, const PyValue& other) const {
  return mpf_order(self, other) == Ordering::Equal;
}

Ordering MpfPayload::compare(const PyValue& self, const PyValue& other) const {
  return mpf_order(self, other);
}

// The JSON holds the nearest double as a plain float, not the mpf('...') text of repr.
json::Value MpfPayload::to_json() const {
  return value_to_json(PyValue::from_float(mpf_to_f64(value.get())));
}

}  // namespace py
