// Strict readers of decimal number texts, as the pack and the request inputs write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// A signed 64-bit decimal integer: optional "+" or "-", then ASCII digits only, within range.
[[nodiscard]] std::optional<std::int64_t> parse_decimal_int64(std::string_view text);

// An unsigned 64-bit count: optional "+", then ASCII digits only, within range.
[[nodiscard]] std::optional<std::uint64_t> parse_decimal_uint64(std::string_view text);

// A 64-bit float in the plain decimal syntax: optional sign, digits with an optional point
// (at least one digit), optional exponent "e"/"E" with optional sign and digits; or "inf",
// "infinity", "nan" in any ASCII case after the optional sign. No white space, no "_".
// Correctly rounded; magnitudes past the range give +-inf.
[[nodiscard]] std::optional<double> parse_decimal_float(std::string_view text);

}  // namespace engine
