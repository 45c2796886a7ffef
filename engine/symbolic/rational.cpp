// Exact rational powers and the extraction of perfect powers, with size estimates made from bit
// lengths before any big power is computed.
#include "engine/symbolic/rational.hpp"

#include <algorithm>
#include <vector>

#include "engine/symbolic/canonical.hpp"

namespace sym {
namespace {

// Numbers past this many bits are not searched for perfect powers: each of the 99998 trial
// divisors would cost a pass over the whole number.
constexpr std::size_t kMaxRootSearchBits = 524288;

std::size_t bits_of(const mpz_class& n) { return sgn(n) == 0 ? 0 : mpz_sizeinbase(n.get_mpz_t(), 2); }

bool fits_long(const mpz_class& n) { return mpz_fits_slong_p(n.get_mpz_t()) != 0; }

// x**n for a non-zero x and n >= 0, or nothing when the result would pass kMaxPowerBits.
std::optional<mpz_class> bounded_pow(const mpz_class& x, unsigned long n) {
  const mpz_class mag = abs(x);
  if (mag == 1) return (n % 2 == 1 && sgn(x) < 0) ? mpz_class(-1) : mpz_class(1);
  // |x| >= 2**(bits - 1), so the power has at least (bits - 1) * n + 1 bits.
  const std::size_t bits = bits_of(x);
  if (n != 0 && (bits - 1) > kMaxPowerBits / n) return std::nullopt;
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), x.get_mpz_t(), n);
  return r;
}

// (a/b)**n for an integer n, through the reciprocal when n < 0; a/b not zero.
std::optional<mpq_class> int_power(const mpq_class& q, long n) {
  const unsigned long m = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  auto num = bounded_pow(q.get_num(), m);
  if (!num) return std::nullopt;
  auto den = bounded_pow(q.get_den(), m);
  if (!den) return std::nullopt;
  mpq_class r;
  if (n < 0) {
    r = mpq_class(*den, *num);
  } else {
    r = mpq_class(*num, *den);
  }
  r.canonicalize();
  return r;
}

constexpr unsigned long kLastCandidate = 99999;

// The primes up to the last trial candidate and their product; built once.
struct SmallPrimes {
  std::vector<std::uint32_t> list;
  mpz_class product;
  SmallPrimes() {
    std::vector<bool> composite(kLastCandidate + 1, false);
    for (std::uint32_t i = 2; i <= kLastCandidate; ++i) {
      if (composite[i]) continue;
      list.push_back(i);
      for (std::uint32_t j = 2 * i; j <= kLastCandidate; j += i) composite[j] = true;
    }
    mpz_primorial_ui(product.get_mpz_t(), kLastCandidate);
  }
};

const SmallPrimes& small_primes() {
  static const SmallPrimes primes;
  return primes;
}

// n split into its part made of the primes up to the last candidate and the rest, which no
// candidate divides; and, in increasing order up to the square root of that part, the candidates
// whose primes are all in it. One gcd with the product of those primes finds the ones n has.
struct SmoothSplit {
  mpz_class smooth = 1;
  mpz_class rest;
  std::vector<std::uint32_t> candidates;
};

SmoothSplit split_small_primes(const mpz_class& n) {
  const SmallPrimes& primes = small_primes();
  SmoothSplit split;
  split.rest = n;
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), n.get_mpz_t(), primes.product.get_mpz_t());
  std::vector<std::uint32_t> found;
  mpz_class prime;
  mpz_class power;
  for (std::uint32_t p : primes.list) {
    if (g == 1) break;
    if (mpz_divisible_ui_p(g.get_mpz_t(), p) == 0) continue;
    found.push_back(p);
    mpz_divexact_ui(g.get_mpz_t(), g.get_mpz_t(), p);
    prime = p;
    const unsigned long times = mpz_remove(split.rest.get_mpz_t(), split.rest.get_mpz_t(), prime.get_mpz_t());
    mpz_ui_pow_ui(power.get_mpz_t(), p, times);
    split.smooth *= power;
  }
  mpz_class root;
  mpz_sqrt(root.get_mpz_t(), split.smooth.get_mpz_t());
  const std::uint64_t last = mpz_cmp_ui(root.get_mpz_t(), kLastCandidate) > 0 ? kLastCandidate : root.get_ui();
  // Every product of the found primes up to the last: each prime times, in turn, the products
  // of the smaller ones, to each power.
  std::vector<std::uint32_t>& c = split.candidates;
  c.push_back(1);
  for (std::uint32_t p : found) {
    if (p > last) break;
    const std::size_t before = c.size();
    for (std::size_t i = 0; i < before; ++i) {
      for (std::uint64_t x = std::uint64_t{c[i]} * p; x <= last; x *= p) c.push_back(static_cast<std::uint32_t>(x));
    }
  }
  c.erase(c.begin());
  std::sort(c.begin(), c.end());
  return split;
}

}  // namespace

std::pair<mpz_class, mpz_class> extract_power_factor(const mpz_class& n, std::uint32_t q) {
  mpz_class outside = 1;
  mpz_class m = n;
  // 2**q > m: no candidate divides, and the q-th root of m is 1.
  if (q >= bits_of(m)) return {outside, m};
  // A candidate's power divides m exactly when it divides m's part made of small primes, so the
  // trial divisions run on that part alone, and only for candidates whose primes are all in it:
  // a number of 250,000 bits took seconds, and one of 40 bits with a large prime a tenth of one.
  // The loop's early ends only pass over candidates whose power is past the number, so they hold
  // for the part as well. Below 2**16 the loop ends early anyway.
  const bool split = bits_of(m) > 16;
  SmoothSplit parts;
  if (split) {
    parts = split_small_primes(m);
    m = parts.smooth;
  }
  mpz_class dq;
  // Removes every d**q from m; false when neither d nor any later candidate can divide m.
  const auto try_candidate = [&](unsigned long d) {
    const mpz_class dd = d;
    if (dd * dd > m) return false;
    // d**q >= 2**((bits(d) - 1) * q) > m: neither this nor any later candidate divides.
    if ((bits_of(dd) - 1) * static_cast<std::size_t>(q) >= bits_of(m)) return false;
    mpz_pow_ui(dq.get_mpz_t(), dd.get_mpz_t(), q);
    // Every factor d**q at once: one division at a time would be quadratic in the count.
    const unsigned long times = mpz_remove(m.get_mpz_t(), m.get_mpz_t(), dq.get_mpz_t());
    if (times != 0) {
      mpz_class dt;
      mpz_ui_pow_ui(dt.get_mpz_t(), d, times);
      outside *= dt;
    }
    return true;
  };
  if (split) {
    for (std::uint32_t d : parts.candidates) {
      if (!try_candidate(d)) break;
    }
  } else {
    for (unsigned long d = 2; d <= kLastCandidate; ++d) {
      if (!try_candidate(d)) break;
    }
  }
  if (split) m *= parts.rest;
  mpz_class s;
  if (mpz_root(s.get_mpz_t(), m.get_mpz_t(), q) != 0) return {outside * s, mpz_class(1)};
  return {outside, m};
}

std::optional<Expr> rational_pow(const mpq_class& base, const mpq_class& x) {
  const int base_sign = sgn(base);
  if (x.get_den() == 1) {
    if (!fits_long(x.get_num())) return std::nullopt;
    const long n = x.get_num().get_si();
    if (base_sign == 0) return n > 0 ? Expr::integer(0) : Expr::zoo();
    auto r = int_power(base, n);
    if (!r) return std::nullopt;
    return Expr::rational(std::move(*r));
  }
  if (base_sign == 0) return sgn(x) > 0 ? Expr::integer(0) : Expr::zoo();
  if (base_sign < 0) return std::nullopt;
  const mpz_class& p = x.get_num();
  const mpz_class& qd = x.get_den();
  if (bits_of(qd) > 32) return std::nullopt;
  const auto q = static_cast<std::uint32_t>(qd.get_ui());
  mpz_class k;
  mpz_fdiv_q(k.get_mpz_t(), p.get_mpz_t(), qd.get_mpz_t());
  const mpz_class r_big = p - k * qd;
  if (!fits_long(k)) return std::nullopt;
  const mpz_class& a = base.get_num();
  const mpz_class& b = base.get_den();
  if (bits_of(a) > kMaxRootSearchBits || bits_of(b) > kMaxRootSearchBits) return std::nullopt;
  mpq_class c = 1;
  if (k != 0) {
    auto ck = int_power(base, k.get_si());
    if (!ck) return std::nullopt;
    c = std::move(*ck);
  }
  const unsigned long r = r_big.get_ui();
  auto [oa, ia] = extract_power_factor(a, q);
  auto [ob, ib] = extract_power_factor(b, q);
  mpz_class oar;
  mpz_class obr;
  mpz_pow_ui(oar.get_mpz_t(), oa.get_mpz_t(), r);
  mpz_pow_ui(obr.get_mpz_t(), ob.get_mpz_t(), r);
  mpq_class scale(oar, obr);
  scale.canonicalize();
  c *= scale;
  mpq_class f(mpz_class(r), qd);
  f.canonicalize();
  std::vector<Expr> radicals;
  if (ia != 1) radicals.push_back(Expr::raw_pow(Expr::rational(mpq_class(ia)), Expr::rational(f)));
  if (ib != 1) radicals.push_back(Expr::raw_pow(Expr::rational(mpq_class(ib)), Expr::rational(-f)));
  if (radicals.empty()) return Expr::rational(std::move(c));
  if (radicals.size() == 1) return scale_expr(c, std::move(radicals[0]));
  return scale_expr(c, Expr::raw_mul(std::move(radicals)));
}

}  // namespace sym
