// format(value, spec): the format-spec mini-language for integers, floats, complex numbers and
// fractions; every other kind accepts only the empty spec. A spec is parsed into a FormatSpec,
// then rendered. Float specs without a width, an alignment or a space sign go through a simpler
// reader (a precision is only ".N"; 'E', 'F', 'G' act as 'e', 'f', 'g'; an unknown type prints
// the repr), which is what the procedures' final format(v, ".12g") uses.
//
// Widths above kMaxFormatWidth and precisions above kMaxFormatPrecision (digits after the point
// for 'f', 'e' and '%', significant digits plus one for 'g' and the default) fail with Overflow,
// so no input can make a text of unbounded size.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <gmpxx.h>

#include "engine/runtime/value.hpp"

namespace py {

inline constexpr std::uint64_t kMaxFormatWidth = 1048576;
inline constexpr std::uint64_t kMaxFormatPrecision = 65535;

struct FormatSpec {
  std::optional<std::uint64_t> precision;  // present only when '.' and a digit were read
  std::string type;                        // zero or one code point
  std::uint64_t width = 0;
  char32_t fill = U' ';
  char sign = '-';      // ' ', '+' or '-'
  char align = '\0';    // '<', '>', '=', '^', or '\0' for none
  char grouping = '\0';  // ',', '_' or '\0'
  bool alternate = false;
  bool zero = false;
};

enum class SpecFailure { NotASpec, TooWide };

// The spec's fields, or why it is not one (TooWide: a width above kMaxFormatWidth).
std::expected<FormatSpec, SpecFailure> parse_format_spec(std::string_view spec);

// format(value, spec); a Str on success.
[[nodiscard]] PyResult builtin_format(const PyValue& value, std::string_view spec);

// The integer rules: the text, an error, or nothing when the spec asks for float formatting.
[[nodiscard]] Expected<std::optional<std::string>> format_int_spec(const mpz_class& n, std::string_view spec);
// The float rules (Overflow only past the width and precision bounds).
[[nodiscard]] Expected<std::string> format_float_spec(double x, std::string_view spec);

// x with exactly p digits after the point, correctly rounded; grouping adds commas.
std::string format_fixed(double x, unsigned p, bool group);
// Commas every three digits in the leading run of digits (after a leading '-').
std::string insert_commas(std::string_view text);

}  // namespace py
