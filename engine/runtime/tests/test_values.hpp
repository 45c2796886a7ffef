// Small builders and a printer shared by the runtime's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/runtime.hpp"

namespace py::testing {

inline PyValue I(std::int64_t i) { return PyValue::from_int(i); }
inline PyValue B(bool b) { return PyValue::boolean(b); }
inline PyValue F(double x) { return PyValue::from_float(x); }
inline PyValue S(std::string_view s) { return make_str(s); }
inline PyValue N() { return PyValue::none(); }
inline PyValue C(double re, double im) { return make_complex(re, im); }
// Parses a base-10 literal with GMP. The tests use this for integers past 64 bits.
inline PyValue big(const char* decimal) { return normalize_int(mpz_class(decimal, 10)); }
// Built with GMP, so k may exceed 63; pow2(64) is the first power of two past 64 bits.
inline PyValue pow2(unsigned long k) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), 2, k);
  return normalize_int(n);
}
inline PyValue pow10(unsigned long k) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), 10, k);
  return normalize_int(n);
}
// canonicalize removes common factors and makes the denominator positive, so (2, -6) becomes -1/3.
inline PyValue Q(long num, long den) {
  mpq_class q(num, den);
  q.canonicalize();
  return make_fraction(q);
}
inline PyValue L(std::vector<PyValue> xs) { return make_list(std::move(xs)); }
inline PyValue T(std::vector<PyValue> xs) { return make_tuple(std::move(xs)); }
inline PyValue Set(std::vector<PyValue> xs) { return make_set(std::move(xs)); }
inline PyValue D(std::vector<PyPair> kv) { return make_dict(std::move(kv)); }
inline const double kNan = std::nan("");
inline const double kInf = INFINITY;

// "Int 2", "Float 0.5", "BigInt 9223372036854775808", or "!Kind" / "!Kind: message".
inline std::string show(const PyValue& v) { return std::string(type_name(v)) == "int" && v.is(Tag::BigInt) ? "BigInt " + value_repr(v) : std::string(v.is_bool() ? "Bool" : type_name(v)) + " " + value_repr(v); }
// Prints "!" and the kind name, adding the message only when it is non-empty, for example "!Index"
// or "!Key: 2".
inline std::string show_error(const PyError& e) {
  std::string out = "!" + std::string(kind_name(e.kind));
  if (!e.message.empty()) out += ": " + e.message;
  return out;
}
inline std::string show(const PyResult& r) { return r ? show(*r) : show_error(r.error()); }
template <class T>
std::string show(const Expected<T>& r) {
  // A bool prints as true or false, an Ordering by its name, and any other T as "?".
  if (!r) return show_error(r.error());
  if constexpr (std::is_same_v<T, bool>) {
    return *r ? "true" : "false";
  } else if constexpr (std::is_same_v<T, Ordering>) {
    // Indexed by the enum's integer value, so this order must match Ordering's declaration order.
    const char* names[] = {"Less", "Equal", "Greater", "Unordered"};
    return names[static_cast<int>(*r)];
  } else {
    return "?";
  }
}

// A table row: what was computed, its result, and the result as show() must print it.
struct Case {
  // Label streamed with a failing row.
  const char* what;
  PyResult result;
  const char* expected;
};

// Compares each row's printed result with its expected text.
inline void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(show(c.result), c.expected) << c.what;
}

}  // namespace py::testing
