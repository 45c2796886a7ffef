// Builders and a printer for the tests of methods, the math module and format().
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/errors.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/value.hpp"

namespace py::mtest {

// The one-letter builders make a str, bool, None or container value from a C++ literal, so a
// method test fits on one line. For example, list({i(1), s("a")}) builds the list [1, 'a'].
inline PyValue i(std::int64_t v) { return PyValue::from_int(v); }
inline PyValue f(double v) { return PyValue::from_float(v); }
inline PyValue s(std::string_view v) { return make_str(v); }
inline PyValue b(bool v) { return PyValue::boolean(v); }
inline PyValue none() { return PyValue::none(); }
inline PyValue list(std::initializer_list<PyValue> xs) { return make_list(std::vector<PyValue>(xs)); }
inline PyValue tuple(std::initializer_list<PyValue> xs) { return make_tuple(std::vector<PyValue>(xs)); }
inline PyValue set(std::initializer_list<PyValue> xs) { return make_set(std::vector<PyValue>(xs)); }
inline PyValue dict(std::initializer_list<PyPair> kv) { return make_dict(std::vector<PyPair>(kv)); }
// Canonicalizing removes common factors and makes the denominator positive before make_fraction
// sees the value, so frac(2, -4) holds -1/2.
inline PyValue frac(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return make_fraction(q);
}
// The digits are read in base 10 and the result goes through normalize_int, so integers past 64
// bits are built from text.
inline PyValue big(const char* decimal) { return normalize_int(mpz_class(decimal, 10)); }

// The repr of a value, or "Kind" / "Kind: message" for an error.
inline std::string out(const PyResult& r) {
  // No marker sets a failure apart from a value here, unlike the '!' printers of the other test
  // files. A failure with an empty message prints its kind name alone.
  if (r) return value_repr(*r);
  std::string text = kind_name(r.error().kind);
  if (!r.error().message.empty()) text += ": " + r.error().message;
  return text;
}

// The arguments are copied into a vector because call_method takes them as a sequence. With no
// arguments given, the method is called with none.
inline std::string call(const PyValue& self, std::string_view name, std::initializer_list<PyValue> args = {}) {
  std::vector<PyValue> a(args);
  return out(call_method(self, name, a));
}

}  // namespace py::mtest
