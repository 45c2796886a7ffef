// Python's repr() and str() of every runtime value, and the printers under them. Printing never
// fails: a big integer beyond the 4300-digit limit prints as "<int of {} bits>".
#pragma once

#include <string>
#include <string_view>

#include <gmpxx.h>

#include "engine/base/num_text.hpp"
#include "engine/runtime/value.hpp"

namespace py {

using num::float_repr;
using num::int_to_text;

// Decimal digits of a big integer; kind Value past 4300 digits (decided by bit length alone
// except for four bit lengths around the limit).
Expected<std::string> bigint_to_text(const mpz_class& n);

// One part of a complex number's repr: the float repr without a final ".0".
std::string complex_part_text(double x);
// Python's repr of a string: quotes chosen as Python chooses them, escapes for controls.
std::string repr_text(std::string_view s);

std::string value_repr(const PyValue& v);
std::string value_str(const PyValue& v);
void append_repr(std::string& out, const PyValue& v);

}  // namespace py
