// x ** 2 takes the product x * x only where the C library's pow must give the same double; the
// library itself answers elsewhere. Held against pow with an exponent the compiler cannot see
// (it would fold pow(x, 2.0) into the product): random doubles, and squares that lie within a
// hair of a halfway point between two doubles, where pow and the product part.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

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

}  // namespace
}  // namespace py
