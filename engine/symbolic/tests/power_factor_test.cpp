// Perfect powers pulled out of large numbers: passing over the candidates whose primes the number
// lacks gives what trying every candidate gives, and a number of 262,145 bits is searched too.
#include <gtest/gtest.h>

#include <random>

#include "engine/symbolic/rational.hpp"

namespace sym {
namespace {

// Every candidate tried in turn, as the rule is written.
std::pair<mpz_class, mpz_class> every_candidate(mpz_class m, unsigned long q) {
  mpz_class outside = 1;
  for (unsigned long d = 2; d <= 99999; ++d) {
    mpz_class dd = d;
    if (dd * dd > m) break;
    mpz_class dq;
    mpz_pow_ui(dq.get_mpz_t(), dd.get_mpz_t(), q);
    while (mpz_divisible_p(m.get_mpz_t(), dq.get_mpz_t()) != 0) {
      m /= dq;
      outside *= d;
    }
  }
  mpz_class s;
  if (mpz_root(s.get_mpz_t(), m.get_mpz_t(), q) != 0) return {outside * s, mpz_class(1)};
  return {outside, m};
}

TEST(PowerFactor, LargeNumbersAgreeWithTryingEveryCandidate) {
  std::mt19937_64 rng(31);
  const unsigned long primes[] = {2, 3, 5, 7, 11, 97, 101, 9973, 99991, 100003};
  for (int i = 0; i < 80; ++i) {
    // A random part of up to 704 bits times small primes to random powers.
    mpz_class n = 0;
    for (int w = 0; w < 11; ++w) n = (n << 64) + mpz_class(static_cast<unsigned long>(rng()));
    n >>= static_cast<unsigned long>(rng() % 700);
    n += 2;
    for (unsigned long p : primes) {
      const unsigned long e = rng() % 7 == 0 ? rng() % 9 : 0;
      mpz_class pe;
      mpz_ui_pow_ui(pe.get_mpz_t(), p, e);
      n *= pe;
    }
    const unsigned q = 2 + static_cast<unsigned>(rng() % 3);
    const auto expected = every_candidate(n, q);
    const auto got = extract_power_factor(n, q);
    EXPECT_EQ(got.first, expected.first) << n.get_str() << " q=" << q;
    EXPECT_EQ(got.second, expected.second) << n.get_str() << " q=" << q;
  }
}

// 9 * (2**262144 + 1): the Fermat number's primes are all past the candidates, so the 3 is the
// only factor found. The formula reader reaches this through sqrt(9*(((2**64)**64)**64+1)).
TEST(PowerFactor, NumberOfAQuarterMillionBits) {
  const mpz_class fermat = (mpz_class(1) << 262144) + 1;
  const auto [outside, inside] = extract_power_factor(9 * fermat, 2);
  EXPECT_EQ(outside, 3);
  EXPECT_EQ(inside, fermat);
  const auto [o2, i2] = extract_power_factor(fermat * fermat * 36, 2);
  EXPECT_EQ(o2, 6 * fermat);
  EXPECT_EQ(i2, 1);
}

}  // namespace
}  // namespace sym
