// Equality, ordering and identity: == (value_eq, never fails), < and <= (op_lt, op_le, one step
// each), `is` (op_is), and the three-way comparisons under them. Numbers of different kinds
// compare by value, exactly when a big integer or a fraction takes part; texts by bytes; lists
// and tuples element by element; sets by inclusion. Nothing is hashed anywhere in the runtime.
#pragma once

#include <vector>

#include "engine/runtime/ext.hpp"
#include "engine/runtime/value.hpp"

namespace py {

bool value_eq(const PyValue& a, const PyValue& b);
Expected<bool> op_lt(const PyValue& a, const PyValue& b);
Expected<bool> op_le(const PyValue& a, const PyValue& b);
bool op_is(const PyValue& a, const PyValue& b);

Expected<Ordering> value_compare(const PyValue& a, const PyValue& b);
// At least one of a, b is a BigInt or a Fraction; Unordered when a NaN takes part.
Expected<Ordering> exact_compare(const PyValue& a, const PyValue& b);
// Every element of a is equal to some element of b (both Sets).
bool set_subset(const PyValue& a, const PyValue& b);

// The values in first-occurrence order with later equal ones dropped (quadratic).
std::vector<PyValue> distinct_values(std::vector<PyValue> values);

}  // namespace py
