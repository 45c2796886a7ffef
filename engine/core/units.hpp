// Unit texts: one fixed table of symbols, SI prefixes, products, quotients, powers and the
// Celsius forms. A number x in a unit is x * factor + offset in SI.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/dimension.hpp"

namespace engine {

// One row of the unit table.
struct UnitDef {
  std::array<std::int64_t, kBaseCount> exps;
  double factor;
  bool prefixable;
};

// The result of parse_unit.
struct ParsedUnit {
  Dimension dims;
  double factor = 1.0;
  double offset = 0.0;  // 273.15 for the Celsius forms, else 0
};

// Unit texts longer than this (in code points, after normalising and trimming) are refused.
inline constexpr std::size_t kMaxUnitChars = 60;

// The unit of a text, or the failure message: "empty or oversized unit", "not a unit: {}",
// "unknown unit: {}", "unbalanced parenthesis", "an offset unit cannot be raised to a power",
// "an offset unit cannot be combined with another unit".
[[nodiscard]] std::expected<ParsedUnit, std::string> parse_unit(std::string_view text);

// The table row of a symbol matched as a whole, byte for byte (no prefixes, no special forms).
std::optional<UnitDef> unit_symbol(std::string_view symbol);

// The symbols of the table in table order (for tests and the question reader).
std::span<const std::string_view> unit_symbols();

// The normal text of one code point: superscript two and three become "^2" and "^3", the
// middle dot and the dot operator "*", the minus sign "-"; anything else is itself.
std::string normalise_unit_char(char32_t c);

// Every exponent multiplied by p; none when a result leaves the signed 64-bit range.
std::optional<Dimension> unit_power(const Dimension& dims, Exponent p);

}  // namespace engine
