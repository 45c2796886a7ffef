// Fractions from floats: the exact value of the float's shortest text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/runtime/fraction_module.hpp"

namespace py {
namespace {

// Returns "none" when fraction_from_float gives no value, which is what the non-finite test
// expects.
std::string text_of(double x) {
  auto q = fraction_from_float(x);
  return q ? q->get_str() : "none";
}

// Each expected fraction is the exact value of the shortest round-trip text, not of the binary
// double. For example, 0.1 + 0.2 prints as 0.30000000000000004, i.e. 30000000000000004/10^17,
// which reduces by 4 to 7500000000000001/25000000000000000. -0.0 gives plain "0".
TEST(FractionFromFloat, ShortestDecimalText) {
  EXPECT_EQ(text_of(0.1), "1/10");
  EXPECT_EQ(text_of(2.5e-3), "1/400");
  EXPECT_EQ(text_of(1e16), "10000000000000000");
  EXPECT_EQ(text_of(0.1 + 0.2), "7500000000000001/25000000000000000");
  EXPECT_EQ(text_of(1.0 / 3.0), "3333333333333333/10000000000000000");
  EXPECT_EQ(text_of(3.0), "3");
  EXPECT_EQ(text_of(1e22), "10000000000000000000000");
  EXPECT_EQ(text_of(-1.5), "-3/2");
  EXPECT_EQ(text_of(0.0), "0");
  EXPECT_EQ(text_of(-0.0), "0");
  EXPECT_EQ(text_of(5e-324), "1/2" + std::string(323, '0'));
  EXPECT_EQ(text_of(1.7976931348623157e308), "17976931348623157" + std::string(292, '0'));
  EXPECT_EQ(text_of(-1.5e-7), "-3/20000000");
  EXPECT_EQ(text_of(123456.789), "123456789/1000");
}

TEST(FractionFromFloat, NoRationalForNonFinite) {
  EXPECT_EQ(text_of(std::nan("")), "none");
  EXPECT_EQ(text_of(INFINITY), "none");
  EXPECT_EQ(text_of(-INFINITY), "none");
}

}  // namespace
}  // namespace py
