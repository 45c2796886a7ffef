// Big binary floats (MPFR) behind the Mpf kind. They compute wide and answer as doubles: every
// operation works at 117 bits and returns a Float; values convert into big floats at 64 bits.
#pragma once

#include <mpfr.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/ext.hpp"

namespace py {

inline constexpr mpfr_prec_t kMpfWorkBits = 117;  // the operators' working precision
inline constexpr mpfr_prec_t kMpfInputBits = 64;  // conversions of other numbers

// One MPFR number, owned.
class BigFloat {
 public:
  explicit BigFloat(mpfr_prec_t bits) { mpfr_init2(v_, bits); }
  BigFloat(const BigFloat& o) {
    mpfr_init2(v_, mpfr_get_prec(o.v_));
    mpfr_set(v_, o.v_, MPFR_RNDN);
  }
  BigFloat(BigFloat&& o) noexcept {
    mpfr_init2(v_, MPFR_PREC_MIN);
    mpfr_swap(v_, o.v_);
  }
  BigFloat& operator=(BigFloat o) noexcept {
    mpfr_swap(v_, o.v_);
    return *this;
  }
  ~BigFloat() { mpfr_clear(v_); }

  mpfr_ptr get() noexcept { return v_; }
  mpfr_srcptr get() const noexcept { return v_; }

 private:
  mpfr_t v_;
};

// The payload of an Mpf value; immutable.
struct MpfPayload final : ExtBox {
  BigFloat value;
  explicit MpfPayload(BigFloat v) : value(std::move(v)) {}

  std::string repr() const override;  // mpf('...') with the nearest double's repr
  bool truthy() const override;       // not zero
  Expected<double> to_float() const override;
  PyResult negate() const override;    // a Float
  PyResult absolute() const override;  // a Float
  HookResult binary_op(const PyValue& a, const PyValue& b, std::string_view op) const override;
  bool equals(const PyValue& self, const PyValue& other) const override;
  Ordering compare(const PyValue& self, const PyValue& other) const override;
  json::Value to_json() const override;
};

// The payload of an Mpf value (v must be an Mpf).
const MpfPayload& mpf_of(const PyValue& v);

// Mpf values: a double's exact value; a big float as it is.
PyValue make_mpf(double x);
PyValue make_mpf(BigFloat v);

// Decimal text read correctly rounded at `bits`; nothing when the text is not a number.
std::optional<BigFloat> parse_decimal_mpf(std::string_view text, mpfr_prec_t bits);
// The big float of a number (64 bits; an Mpf as it is); nothing for other kinds.
std::optional<BigFloat> to_mpf(const PyValue& v);
// The nearest double: the mantissa rounded to 53 bits (ties to even), then scaled as scalbn
// does; beyond the range an infinity, tiny values subnormal or zero; any zero gives +0.0.
double mpf_to_f64(mpfr_srcptr x);

// The big-float rules of + - * / ** (any other operator text is **); NotMine unless an operand is
// an Mpf and neither is a Complex. Results are Floats.
HookResult mpf_arith(const PyValue& a, const PyValue& b, std::string_view op);
// Both sides as big floats; Unordered for a NaN or a value with no big float.
Ordering mpf_order(const PyValue& a, const PyValue& b);

// Entries of this thread's MPFR constant cache are released when the thread ends; an operation
// that fills the cache first makes sure of that.
void use_mpf_constants();

}  // namespace py
