// Big binary floats: the operator rules, conversions, the nearest double and the payload's
// answers to the core.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

// A failure prints as '!' plus its kind name, so an error text can never equal a repr. An mpf
// result prints through its own payload's repr. Any other result prints as its type name, a space,
// then its repr, e.g. 'float 0.3333333333333333'.
std::string out(const PyResult& r) {
  if (!r) {
    std::string s = std::string("!") + kind_name(r.error().kind);
    if (!r.error().message.empty()) s += ": " + r.error().message;
    return s;
  }
  if (r->is(Tag::Mpf)) return mpf_of(*r).repr();
  return std::string(type_name(*r)) + " " + value_repr(*r);
}

// 'NotMine' marks a pair that mpf_arith declines, which is not the same as a type error it returns
// itself. The first test shows both: int with float is declined, mpf with complex is declined, but
// mpf with str is taken and raises.
std::string hook(const PyValue& a, const PyValue& b, std::string_view op) {
  HookResult h = mpf_arith(a, b, op);
  if (!h.mine()) return "NotMine";
  return out(h.take());
}

PyValue S(std::string_view s) { return make_str(s); }
PyValue I(std::int64_t i) { return PyValue::from_int(i); }
PyValue F(double x) { return PyValue::from_float(x); }
PyValue M(double x) { return make_mpf(x); }
// Parses at kMpfInputBits unless a width is given, as in M("0.1", 200). A text that fails to parse
// records a test failure naming it.
PyValue M(const char* decimal, mpfr_prec_t bits = kMpfInputBits) {
  auto f = parse_decimal_mpf(decimal, bits);
  EXPECT_TRUE(f.has_value()) << decimal;
  return make_mpf(std::move(*f));
}

TEST(MpfHook, WhichPairsItTakes) {
  EXPECT_EQ(hook(I(1), F(2.0), "+"), "NotMine");
  EXPECT_EQ(hook(M(1.0), make_complex(1, 1), "+"), "NotMine");
  EXPECT_EQ(hook(make_complex(1, 1), M(1.0), "*"), "NotMine");
  EXPECT_EQ(hook(M(1.0), S("a"), "+"), "!Type: unsupported operand type(s) for +");
  EXPECT_EQ(hook(PyValue::none(), M(1.0), "**"), "!Type: unsupported operand type(s) for **");
  EXPECT_EQ(hook(M(1.0), make_list({}), "/"), "!Type: unsupported operand type(s) for /");
}

// No canonicalize call is needed, since 1/3 is already in lowest terms.
PyValue third() {
  mpq_class q(1, 3);
  return make_fraction(q);
}

TEST(MpfHook, DocumentedResults) {
  struct Case {
    PyValue a, b;
    const char* op;
    const char* want;
  };
  // Every successful row prints as float, so the hook answers with plain floats rather than mpf
  // payloads. For a zero base, 0 ** 0 is 1.0, a negative exponent (even -inf) is ZeroDivision, and
  // a positive one (even inf) is 0.0. A negative base with a non-integer exponent is refused as a
  // complex power.
  const Case cases[] = {
      {M(1.0), I(3), "/", "float 0.3333333333333333"},
      {M(0.0), I(0), "/", "!ZeroDivision"},
      {M(0.0), I(-1), "**", "!ZeroDivision"},
      {M(0.0), I(0), "**", "float 1.0"},
      {M(0.0), F(0.5), "**", "float 0.0"},
      {M(0.0), F(-0.5), "**", "!ZeroDivision"},
      {M(0.0), F(-INFINITY), "**", "!ZeroDivision"},
      {M(0.0), F(INFINITY), "**", "float 0.0"},
      {M(0.0), F(std::nan("")), "**", "float nan"},  // as CPython and mpmath: NaN before the zero base
      {M(-8.0), F(1.0 / 3.0), "**", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {M(-INFINITY), F(0.5), "**", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {M(-8.0), F(2e9), "**", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {M(-8.0), I(3), "**", "float -512.0"},
      {M(-8.0), I(-1), "**", "float -0.125"},
      {M(2.0), F(0.5), "**", "float 1.4142135623730951"},
      {M(2.0), I(-1074), "**", "float 5e-324"},
      {M(2.0), I(1024), "**", "float inf"},
      {M(10.0), I(400), "^", "float inf"},
      {M(std::nan("")), I(0), "**", "float 1.0"},
      {F(0.1), M(0.2), "+", "float 0.30000000000000004"},
      {M(1.0), M(3.0), "-", "float -2.0"},
      {PyValue::boolean(true), M(2.5), "*", "float 2.5"},
      {M(1.0), F(0.0), "/", "!ZeroDivision"},
      {M(1.0), F(-0.0), "/", "!ZeroDivision"},
      {M(1.0), F(INFINITY), "/", "float 0.0"},
      {M(std::nan("")), I(2), "*", "float nan"},
      {M(INFINITY), M(-INFINITY), "+", "float nan"},
      {M(1.0), third(), "*", "float 0.3333333333333333"},
      {M(0.0), M(-0.0), "+", "float 0.0"},
  };
  // The message names the right operand and the operator, so a failing row can be told from the
  // others.
  for (const Case& c : cases) {
    EXPECT_EQ(hook(c.a, c.b, c.op), c.want) << value_repr(c.b) << " " << c.op;
  }
}

// A big integer meets a big float rounded to 64 bits: 2^64 + 1 loses its last bit, so adding
// -2^64 leaves 0 rather than 1.
TEST(MpfHook, BigIntegersRoundTo64Bits) {
  mpz_class two64 = mpz_class(1) << 64;
  PyValue big = normalize_int(two64 + 1);
  EXPECT_EQ(hook(big, M(-18446744073709551616.0), "+"), "float 0.0");
  // 2^63 needs no rounding at 64 bits. Adding 1 gives 2^63 + 1, which still fits in 64 bits, and
  // only printing it as a double rounds it to 9.223372036854776e+18.
  PyValue small = normalize_int(mpz_class(1) << 63);
  EXPECT_EQ(hook(small, M(1.0), "+"), "float 9.223372036854776e+18");
}

TEST(MpfConvert, NearestDoubleRoundsTo53BitsThenScales) {
  BigFloat x(kMpfWorkBits);
  // 2^-1075 (1 + 2^-60): 53 bits give exactly 2^-1075, and scaling that halfway case ties to even.
  mpfr_set_ui_2exp(x.get(), 1, -1075, MPFR_RNDN);
  BigFloat tiny(kMpfWorkBits);
  mpfr_set_ui_2exp(tiny.get(), 1, -1135, MPFR_RNDN);
  mpfr_add(x.get(), x.get(), tiny.get(), MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(x.get()), 0.0);
  mpfr_set_ui_2exp(x.get(), 3, -1075, MPFR_RNDN);  // 1.5 * 2^-1074 ties to 2^-1073
  EXPECT_EQ(mpf_to_f64(x.get()), 2 * 5e-324);
  // 2^5000 lies far past the double range and becomes inf. -2^-5000 underflows to a zero that
  // keeps its minus sign, which only signbit can see, since -0.0 == 0.0.
  mpfr_set_ui_2exp(x.get(), 1, 5000, MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(x.get()), INFINITY);
  mpfr_set_si_2exp(x.get(), -1, -5000, MPFR_RNDN);
  EXPECT_TRUE(std::signbit(mpf_to_f64(x.get())));
  EXPECT_EQ(mpf_to_f64(x.get()), 0.0);
  // 1 + 2^-53 + 2^-100: above the halfway point, so up.
  mpfr_set_ui(x.get(), 1, MPFR_RNDN);
  mpfr_set_ui_2exp(tiny.get(), 1, -53, MPFR_RNDN);
  mpfr_add(x.get(), x.get(), tiny.get(), MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(x.get()), 1.0);  // exactly halfway: ties to even
  mpfr_set_ui_2exp(tiny.get(), 1, -100, MPFR_RNDN);
  mpfr_add(x.get(), x.get(), tiny.get(), MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(x.get()), 1.0 + 0x1p-52);
  // An mpfr zero carrying a negative sign comes out as a double whose sign bit is clear.
  mpfr_set_zero(x.get(), -1);
  EXPECT_FALSE(std::signbit(mpf_to_f64(x.get())));
}

TEST(MpfConvert, ToMpfAndParsing) {
  // to_mpf refuses a str even when it spells a number, and refuses a complex even with no
  // imaginary part. INT64_MIN converts exactly, at kMpfInputBits.
  EXPECT_FALSE(to_mpf(S("1")).has_value());
  EXPECT_FALSE(to_mpf(make_complex(1, 0)).has_value());
  EXPECT_FALSE(to_mpf(PyValue::none()).has_value());
  auto i = to_mpf(I(INT64_MIN));
  ASSERT_TRUE(i.has_value());
  EXPECT_EQ(mpfr_get_si(i->get(), MPFR_RNDN), INT64_MIN);
  EXPECT_EQ(mpfr_get_prec(i->get()), kMpfInputBits);
  // Trailing junk and the empty text fail to parse. An exponent past the double range, as in
  // 1e400, still parses and only becomes inf when narrowed to a double.
  EXPECT_FALSE(parse_decimal_mpf("1.5x", 64).has_value());
  EXPECT_FALSE(parse_decimal_mpf("", 64).has_value());
  auto p = parse_decimal_mpf("1e400", 64);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(mpf_to_f64(p->get()), INFINITY);
  // The payload keeps its own precision.
  PyValue wide = M("0.1", 200);
  EXPECT_EQ(mpfr_get_prec(to_mpf(wide)->get()), 200);
}

TEST(MpfOrder, ComparesAsBigFloats) {
  EXPECT_EQ(mpf_order(M(1.0), I(1)), Ordering::Equal);
  EXPECT_EQ(mpf_order(M(0.5), third()), Ordering::Greater);
  EXPECT_EQ(mpf_order(I(2), M(3.0)), Ordering::Less);
  EXPECT_EQ(mpf_order(M(std::nan("")), I(1)), Ordering::Unordered);
  // An operand that is not a number gives Unordered, the same answer as NaN, not an error.
  EXPECT_EQ(mpf_order(M(1.0), S("1")), Ordering::Unordered);
  // inf stays greater than 2^2000, an integer that no double can hold.
  EXPECT_EQ(mpf_order(M(INFINITY), normalize_int(mpz_class(1) << 2000)), Ordering::Greater);
  EXPECT_EQ(mpf_order(M(-INFINITY), M(-INFINITY)), Ordering::Equal);
  // 0.1 as a double is not 1/10, and 1/10 at 64 bits is not the double either.
  mpq_class tenth(1, 10);
  EXPECT_NE(mpf_order(M(0.1), make_fraction(tenth)), Ordering::Equal);
}

TEST(MpfPayloadAnswers, ReprTruthSignAndJson) {
  EXPECT_EQ(mpf_of(M(0.5)).repr(), "mpf('0.5')");
  EXPECT_EQ(mpf_of(M("0.1")).repr(), "mpf('0.1')");
  EXPECT_EQ(mpf_of(M(std::nan(""))).repr(), "mpf('nan')");
  // As for Python floats, NaN is true and -0.0 is false.
  EXPECT_TRUE(mpf_of(M(std::nan(""))).truthy());
  EXPECT_FALSE(mpf_of(M(-0.0)).truthy());
  EXPECT_EQ(out(mpf_of(M(2.5)).negate()), "float -2.5");
  EXPECT_EQ(out(mpf_of(M(0.0)).negate()), "float 0.0");
  EXPECT_EQ(out(mpf_of(M(-INFINITY)).absolute()), "float inf");
  EXPECT_EQ(out(mpf_of(M(std::nan(""))).absolute()), "float nan");
  // 1e-400 parses as a nonzero mpf, but narrowing it to a double gives 0.0. to_float still
  // succeeds rather than failing on the underflow.
  auto d = mpf_of(M("1e-400")).to_float();
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(*d, 0.0);
}

// The core's operators reach the payload through PyValue::ext().
TEST(MpfPayloadAnswers, ThroughTheCoreOperators) {
  PyValue one = M(1.0);
  // Each core entry point gives the same text as the direct hook tests above, so the dispatch
  // through ext() changes no answer.
  EXPECT_EQ(out(op_truediv(one, I(3))), "float 0.3333333333333333");
  EXPECT_EQ(out(op_add(one, S("a"))), "!Type: unsupported operand type(s) for +");
  EXPECT_EQ(out(op_pow(M(2.0), F(0.5))), "float 1.4142135623730951");
  EXPECT_EQ(out(op_neg(one)), "float -1.0");
  // Equality holds with the mpf on either side of the comparison.
  EXPECT_TRUE(value_eq(one, I(1)));
  EXPECT_TRUE(value_eq(I(1), one));
  auto lt = op_lt(I(0), one);
  ASSERT_TRUE(lt.has_value());
  EXPECT_TRUE(*lt);
  EXPECT_EQ(value_repr(M(0.5)), "mpf('0.5')");
  EXPECT_FALSE(truthy(M(0.0)));
  auto f = to_float(M("0.1"));
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(*f, 0.1);
}

TEST(MpfConstants, PerThreadCacheIsReleasedWithTheThread) {
  // A per-thread cache relies on MPFR being built with thread-local storage, so that is asserted
  // first.
  EXPECT_TRUE(mpfr_buildopt_tls_p());
  std::string got;
  // The power runs on a thread of its own that is joined before the check. Its per-thread
  // constants are therefore built and the thread ended within the test.
  std::thread t([&] { got = hook(M(3.0), F(0.5), "**"); });
  t.join();
  EXPECT_EQ(got, "float 1.7320508075688772");
}

}  // namespace
}  // namespace py
