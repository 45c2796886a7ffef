// Physical dimensions: exact fractional exponents over the eight base quantities.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A fraction in lowest terms with a positive denominator; the sign sits on the numerator.
struct Exponent {
  std::int64_t num = 0;
  std::int64_t den = 1;

  bool operator==(const Exponent&) const = default;
  bool is_zero() const { return num == 0; }
};

// Reduces n/d to lowest terms with a positive denominator; none when d is 0 or the result
// leaves the signed 64-bit range.
std::optional<Exponent> make_exponent(std::int64_t n, std::int64_t d);
// Exact sum, difference and product; none when a term leaves the signed 64-bit range.
std::optional<Exponent> exponent_add(Exponent a, Exponent b);
std::optional<Exponent> exponent_sub(Exponent a, Exponent b);
std::optional<Exponent> exponent_mul(Exponent a, Exponent b);

// "1", "-3/2", "0.5" ... (see parse_exponent); used in messages and tests.
std::string exponent_text(Exponent e);

// Places of a Dimension: kg, m, s, A, K, mol, cd, rad.
enum class Base : std::size_t { Mass, Length, Time, Current, Temperature, Amount, Luminous, Angle };
inline constexpr std::size_t kBaseCount = 8;

struct Dimension {
  std::array<Exponent, kBaseCount> exps{};

  bool operator==(const Dimension&) const = default;
  Exponent& operator[](Base b) { return exps[static_cast<std::size_t>(b)]; }
  const Exponent& operator[](Base b) const { return exps[static_cast<std::size_t>(b)]; }
  bool is_dimensionless() const;

  // Eight whole exponents in place order.
  static Dimension of(std::array<std::int64_t, kBaseCount> whole);
};

// The exponent that a text writes: "-3", " 2 ", "1/2", "6/-4", "0.5", "-.5", "2.".
// Unicode white space around the text (and around each side of "/") is allowed.
[[nodiscard]] std::optional<Exponent> parse_exponent(std::string_view text);

}  // namespace engine
