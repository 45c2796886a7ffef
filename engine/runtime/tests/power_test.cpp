// The square on the fast path of float ** 2 is x * x; the C library's pow must give the same
// bits, also where the exact square lies closest to a halfway point between two doubles (there
// a pow that is not correctly rounded would differ first).
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "engine/runtime/arith.hpp"

namespace py {
namespace {

__extension__ typedef unsigned __int128 Wide;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// floor(sqrt(v)) for v < 2^106.
std::uint64_t isqrt(Wide v) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (static_cast<Wide>(r) * r > v) --r;
  while (static_cast<Wide>(r + 1) * (r + 1) <= v) ++r;
  return r;
}

TEST(FloatPower, SquareOfTheLibraryEqualsTheProduct) {
  int checked = 0;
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
        const double y = std::ldexp(x, scale);
        ASSERT_TRUE(same_bits(std::pow(y, 2.0), y * y)) << std::hexfloat << y;
        ASSERT_TRUE(same_bits(std::pow(-y, 2.0), y * y)) << std::hexfloat << -y;
        ++checked;
      }
    }
  }
  std::mt19937_64 rng(20261212);
  for (int i = 0; i < 200000; ++i) {
    const double y = std::bit_cast<double>(rng() & 0x7fffffffffffffffULL);
    if (!std::isfinite(y)) continue;
    ASSERT_TRUE(same_bits(std::pow(y, 2.0), y * y)) << std::hexfloat << y;
    ++checked;
  }
  EXPECT_GT(checked, 200000);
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
}

}  // namespace
}  // namespace py
