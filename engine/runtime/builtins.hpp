// The numeric and container builtins: float(), int(), abs(), len(), min(), max(), round(),
// calling a function value. None counts a step itself (min and max compare through op_lt).
#pragma once

#include <cstddef>
#include <span>

#include <gmpxx.h>

#include "engine/runtime/value.hpp"

namespace py {

PyResult builtin_float(const PyValue& x);
PyResult builtin_int(const PyValue& x);
// A finite double without fractional part: Int below 9.2e18 in magnitude, else the exact BigInt.
PyValue integral_float_to_int(double x);
PyResult builtin_abs(const PyValue& x);
PyResult builtin_len(const PyValue& x);
// count 1: the candidates are the elements of args[0]; otherwise args[0] and args[1].
PyResult builtin_min_max(std::span<const PyValue> args, std::size_t count, bool is_max);
// round(x) with one argument: ties to even; exact on integers and fractions.
PyResult builtin_round(const PyValue& x);
// The integer nearest to q, ties to the even one.
mpz_class fraction_round_half_even(const mpq_class& q);
PyResult call_function(const PyValue& f, const PyValue& x);

}  // namespace py
