// The generic procedure wrapper: turns a body's first result into the engine's native result,
// runs the body a second time on the inputs read back from the request and reports the largest
// relative difference of the two results as the residual.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/core/answer.hpp"
#include "engine/runtime/value.hpp"
#include "model/core/procedure.hpp"

namespace cmb {

// Refusal texts for results that must not be shown as solved.
using engine::kNotFinite;
inline constexpr std::string_view kDividesByZero = "these inputs make the calculation divide by zero";
inline constexpr std::string_view kTooLarge = "these inputs make the numbers too large to compute";
// A division by a zero that came from underflow (every input may be positive).
inline constexpr std::string_view kTooSmall = "these inputs make the numbers too small to compute";

// A Value error is a refusal; a ZeroDivision or Overflow error refuses with the texts above
// (kTooSmall for a ZeroDivision when the run underflowed). A "math domain error" of a run that
// underflowed (or overflowed) came from an intermediate that did, not from the inputs as given:
// it refuses with kTooSmall (kTooLarge) instead. Other errors and a result that is no
// Dict give no answer. A Dict becomes its outputs in order (refused when a float in it is
// infinite or NaN), checked by a second run of row's body.
// plain_args, when given, are the first run's arguments, all None, bools, ints or floats: the
// second run takes copies of them instead of reading the inputs again.
engine::NativeResult finish_procedure(py::PyResult first, const engine::InputMap& inputs,
                                      const ProcRow& row, bool underflowed = false,
                                      std::optional<std::span<const py::PyValue>> plain_args = std::nullopt,
                                      bool overflowed = false);

// The relative difference of two runtime values: 0.0, a positive Float, inf or NaN; an error
// that escapes the comparison passes out.
[[nodiscard]] py::PyResult value_difference(const py::PyValue& a, const py::PyValue& b);

// A text as a double-quoted literal: \" \\ \t \n \r \0 and \u{hex} for other controls.
// Not the JSON writer on purpose: a check line spells a control, C1 ones included, as \u{hex}.
void append_quoted_debug(std::string& out, std::string_view text);

// Kind name, and for the kinds with a message the message as a quoted literal in parentheses.
void error_kind_debug(std::string& out, const py::PyError& error);
std::string error_kind_debug(const py::PyError& error);

// The residual as the debug line prints it: shortest digits without an exponent, "inf", "NaN".
std::string residual_text(double residual);

}  // namespace cmb
