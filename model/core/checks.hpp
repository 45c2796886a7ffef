// The input checks the procedure bodies share, and the rounding of their outputs to 12
// significant digits. A failed check is a Value error carrying a plain sentence (a refusal);
// a check that passes gives None. Errors of the runtime operations inside pass out unchanged.
#pragma once

#include <initializer_list>
#include <optional>

#include "engine/runtime/value.hpp"
#include "model/core/value_expr.hpp"

namespace cmb {

// A Value error with str(message) when cond is false, else None.
[[nodiscard]] py::PyResult require(const py::PyValue& cond, const py::PyValue& message);
[[nodiscard]] py::PyResult require(bool cond, std::string_view message);
// The form bodies write: require(Val(C2) <= C1, "..."); an error of the condition passes out.
[[nodiscard]] py::PyResult require(const Val& cond, std::string_view message);

// Bool: an Int, BigInt or Float that is neither infinite nor NaN (a Bool is not a number here).
[[nodiscard]] py::PyResult is_finite_number(const py::PyValue& v);

// "{name} must be a positive number" at the first value that is not a finite number > 0.
[[nodiscard]] py::PyResult check_positive(const py::PyValue& name, const py::PyValue& values);
// "{name} must be zero or positive" at the first value that is not a finite number >= 0.
[[nodiscard]] py::PyResult check_nonnegative(const py::PyValue& name, const py::PyValue& values);
// "every input must be a finite number". Not an overload of the list form below: compilers
// disagree on which of the two check_all_finite({x}) picks.
[[nodiscard]] py::PyResult check_all_finite_items(const py::PyValue& values);
// "{name} must be a number", then "{name} must be a fraction between 0 and 1" for the interval
// the two flags choose: (0, 1), (0, 1], [0, 1) or [0, 1].
[[nodiscard]] py::PyResult check_fraction(const py::PyValue& name, const py::PyValue& value,
                                          const py::PyValue& exclusive_low,
                                          const py::PyValue& exclusive_high);
// Four positive cell-cycle fractions that add up to 1 within 1e-06.
[[nodiscard]] py::PyResult check_phase_fractions(const py::PyValue& fractions);

// The forms bodies write: check_positive("Vmax, Km and Ki", {Vmax, Km, Ki}).
[[nodiscard]] py::PyResult check_positive(std::string_view name, std::initializer_list<Val> values);
[[nodiscard]] py::PyResult check_nonnegative(std::string_view name, std::initializer_list<Val> values);
[[nodiscard]] py::PyResult check_all_finite(std::initializer_list<Val> values);
[[nodiscard]] py::PyResult check_fraction(std::string_view name, const Val& value, bool exclusive_low,
                                          bool exclusive_high);

// A number cut to 12 significant digits (through its ".12g" text); Bool, Str, None, Int and
// BigInt unchanged; a List or Tuple element by element into a List; zero (either sign) as 0.0;
// infinities and NaN unchanged.
[[nodiscard]] py::PyResult round_value(const py::PyValue& v);
// A finite double cut to 12 significant digits: the value of float(format(x, ".12g")), or
// nothing where the plain reading declines (results below the normal range).
std::optional<double> round_to_12_digits(double x);
// A Float's rounding as round_value gives it: zero as 0.0, infinities and NaN unchanged, else
// round_to_12_digits.
std::optional<double> round_float(double x);
// A new Dict with every value of d rounded, keys and order kept.
[[nodiscard]] py::PyResult round_outputs(const py::PyValue& d);
[[nodiscard]] py::PyResult round_outputs(const Val& d);
// The same for a temporary, rounded in place when nothing else holds the dictionary.
[[nodiscard]] py::PyResult round_outputs(Val&& d);
[[nodiscard]] py::PyResult round_outputs(py::PyValue&& d);

}  // namespace cmb
