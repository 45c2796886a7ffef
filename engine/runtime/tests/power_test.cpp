// x ** 2 takes the product x * x only where the C library's pow must give the same double; the
// library itself answers elsewhere. Held against pow with an exponent the compiler cannot see
// (it would fold pow(x, 2.0) into the product): random doubles, and squares that lie within a
// hair of a halfway point between two doubles, where pow and the product part.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/float_pow.hpp"

namespace py {
namespace {

__extension__ typedef unsigned __int128 Wide;

volatile double g_two = 2.0;

double library_square(double x) { return std::pow(x, g_two); }

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// floor(sqrt(v)) for v < 2^106.
std::uint64_t isqrt(Wide v) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (static_cast<Wide>(r) * r > v) --r;
  while (static_cast<Wide>(r + 1) * (r + 1) <= v) ++r;
  return r;
}

TEST(FloatPower, SquareIsTheLibrarysPowEvenNearHalfwayPoints) {
  int checked = 0;
  int apart = 0;  // hard cases where the library's pow is not the rounded product
  // m = 2^52 + t; the bits of m^2 below its last kept bit are those of t^2 (the cross term
  // 2^53 t drops out), modulo 2^52 when m^2 < 2^105 and modulo 2^53 above. Choosing t^2 just
  // past a halfway point puts the exact square within a hair of it.
  for (int high = 0; high < 2; ++high) {
    const Wide ulp = static_cast<Wide>(1) << (52 + high);
    for (std::uint64_t j = 1; j < 4000; ++j) {
      const Wide target = ulp / 2 + ulp * (j * 977 + (high ? (std::uint64_t{1} << 49) : 0));
      const std::uint64_t t = isqrt(target) + 1;
      if (t >= (std::uint64_t{1} << 52)) continue;
      const double x = std::ldexp(static_cast<double>((std::uint64_t{1} << 52) + t), -52);
      for (int scale : {-600, -30, 0, 1, 41, 500}) {
        for (const double y : {std::ldexp(x, scale), -std::ldexp(x, scale)}) {
          ASSERT_TRUE(same_bits(square(y), library_square(y))) << std::hexfloat << y;
          if (!same_bits(y * y, library_square(y))) ++apart;
          ++checked;
        }
      }
    }
  }
  std::mt19937_64 rng(20261212);
  for (int i = 0; i < 200000; ++i) {
    const double y = std::bit_cast<double>(rng());
    if (!std::isfinite(y)) continue;
    ASSERT_TRUE(same_bits(square(y), library_square(y))) << std::hexfloat << y;
    ++checked;
  }
  EXPECT_GT(checked, 200000);
  EXPECT_GT(apart, 0) << "the hard cases no longer tell pow from the product";
}

TEST(FloatPower, SquareKeepsTheRulesOfThePower) {
  EXPECT_EQ(float_power(3.0, 2.0)->float_value(), 9.0);
  EXPECT_TRUE(same_bits(float_power(-0.0, 2.0)->float_value(), 0.0));
  EXPECT_TRUE(std::isnan(float_power(NAN, 2.0)->float_value()));
  EXPECT_EQ(float_power(-INFINITY, 2.0)->float_value(), INFINITY);
  const PyResult big = float_power(1e200, 2.0);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().kind, PyErrorKind::Overflow);
  EXPECT_EQ(float_power(1e-200, 2.0)->float_value(), 0.0);
  const double hard = 0x1.00000fa126deap-30;  // the library's square is one below the product
  EXPECT_TRUE(same_bits(float_power(hard, 2.0)->float_value(), 0x1.00001f424eb18p-60));
}

// Every branch of the complex power at the edges of the float range: repeated multiplication for
// n > 0 and for n <= 0 (through the scaled division), and the polar form. Finite operands whose
// result has an infinite or a NaN part are an overflow; every finite answer is CPython's, bit for bit.
TEST(ComplexPower, EdgesOfTheFloatRangeOnEveryBranch) {
  using Parts = std::pair<double, double>;
  const double kMax = 0x1.fffffffffffffp+1023;
  const double kTiny = 0x0.0000000000001p-1022;
  const double kHuge = 0x1.1ccf385ebc8a0p+1023;  // squares of its parts are inf, and inf - inf is NaN
  const double kBig = 0x1.4e718d7d7625ap+664;
  const auto kOverflow = std::optional<PyErrorKind>(PyErrorKind::Overflow);
  const auto kZero = std::optional<PyErrorKind>(PyErrorKind::ZeroDivision);
  const auto kValue = std::optional<PyErrorKind>();
  struct Case {
    const char* what;
    Parts a, b;
    std::optional<PyErrorKind> error;
    Parts value;
  };
  const Case cases[] = {
      // n > 0
      {"huge parts squared: NaN parts", {kHuge, kHuge}, {2, 0}, kOverflow, {}},
      {"big parts squared: NaN parts", {kBig, kBig}, {2, 0}, kOverflow, {}},
      {"1e200 squared: an infinite part", {1e200, 0}, {2, 0}, kOverflow, {}},
      {"1e154(1+1j) squared: an infinite imaginary part", {1e154, 1e154}, {2, 0}, kOverflow, {}},
      {"2 ** 1024 is past the range", {2, 0}, {1024, 0}, kOverflow, {}},
      {"the largest double to the first", {kMax, 0}, {1, 0}, kValue, {kMax, 0}},
      {"the largest parts to the first", {kMax, kMax}, {1, 0}, kValue, {kMax, kMax}},
      {"subnormal parts squared underflow to zero", {kTiny, kTiny}, {2, 0}, kValue, {0, 0}},
      {"2 ** 100, the last repeated multiplication", {2, 0}, {100, 0}, kValue, {0x1p+100, 0}},
      {"(0.5+0.5j) ** 100", {0.5, 0.5}, {100, 0}, kValue, {-0x1p-50, 0}},
      // n <= 0
      {"0j ** 0", {0, 0}, {0, 0}, kValue, {1, 0}},
      {"the largest parts ** 0", {kMax, kMax}, {0, 0}, kValue, {1, 0}},
      {"0j ** -1", {0, 0}, {-1, 0}, kZero, {}},
      {"the largest parts ** -1", {kMax, kMax}, {-1, 0}, kValue, {0.0, -0.0}},
      {"the largest double ** -1 is subnormal", {kMax, 0}, {-1, 0}, kValue, {0x0.4p-1022, 0}},
      {"the smallest subnormal ** -1", {kTiny, 0}, {-1, 0}, kOverflow, {}},
      {"1e-160 ** -2", {1e-160, 0}, {-2, 0}, kOverflow, {}},
      {"the square underflows to 0j", {1e-170, 1e-170}, {-2, 0}, kZero, {}},
      {"the square has NaN parts, so the quotient too", {1e200, 1e200}, {-2, 0}, kOverflow, {}},
      {"2 ** -100", {2, 0}, {-100, 0}, kValue, {0x1p-100, 0}},
      {"1j ** -3", {0, 1}, {-3, 0}, kValue, {-0.0, 1}},
      // the polar form
      {"0j ** 0.5", {0, 0}, {0.5, 0}, kValue, {0, 0}},
      {"0j ** -0.5", {0, 0}, {-0.5, 0}, kZero, {}},
      {"0j ** (1+1j)", {0, 0}, {1, 1}, kZero, {}},
      {"the modulus of the largest parts is infinite", {kMax, kMax}, {0.5, 0}, kOverflow, {}},
      {"1e300 ** 0.5", {1e300, 0}, {0.5, 0}, kValue, {0x1.38d352e5096afp+498, 0}},
      {"2 ** 1e308", {2, 0}, {1e308, 0}, kOverflow, {}},
      {"2 ** -1e308", {2, 0}, {-1e308, 0}, kValue, {0.0, -0.0}},
      {"(-1) ** 1e300j", {-1, 0}, {0, 1e300}, kValue, {0, 0}},
      {"(-1) ** -1e300j", {-1, 0}, {0, -1e300}, kOverflow, {}},
      {"an infinite phase: NaN parts", {-1, 0}, {1.5e308, 0}, kOverflow, {}},
      {"0 / 0 of underflowed parts", {-5, 0}, {-1e190, -1e164}, kOverflow, {}},
      {"(1+1j) ** 0.5", {1, 1}, {0.5, 0}, kValue, {0x1.19435caffa9f8p+0, 0x1.d203138f6c828p-2}},
      {"subnormal parts ** 0.5", {kTiny, kTiny}, {0.5, 0}, kValue, {0x1.d906bcf328d46p-538, 0x1.87de2a6aea963p-539}},
      {"1e-300(1+1j) ** 101", {1e-300, 1e-300}, {101, 0}, kValue, {-0.0, -0.0}},
      // non-finite operands give the computed parts
      {"inf ** 2", {INFINITY, 0}, {2, 0}, kValue, {NAN, NAN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = complex_power(c.a, c.b);
    if (c.error) {
      ASSERT_FALSE(r) << std::hexfloat << r->first << " " << r->second;
      EXPECT_EQ(r.error().kind, *c.error);
      continue;
    }
    ASSERT_TRUE(r) << static_cast<int>(r.error().kind);
    const bool nan_re = std::isnan(c.value.first);
    const bool nan_im = std::isnan(c.value.second);
    EXPECT_TRUE(nan_re ? std::isnan(r->first) : same_bits(r->first, c.value.first)) << std::hexfloat << r->first;
    EXPECT_TRUE(nan_im ? std::isnan(r->second) : same_bits(r->second, c.value.second)) << std::hexfloat << r->second;
  }
}

}  // namespace
}  // namespace py
