// Exact rationals made from floats the way a reader of the float's text sees them: the value of
// its shortest round-trip decimal text, not of the binary double (0.1 gives 1/10).
#pragma once

#include <gmpxx.h>

#include <optional>

namespace py {

// Nothing for NaN and the infinities; -0.0 gives 0.
std::optional<mpq_class> fraction_from_float(double x);

}  // namespace py
