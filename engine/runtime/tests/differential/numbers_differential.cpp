// Compares fraction_from_float with fractions.Fraction of the float's repr, and the big-float
// operator rules and comparison with mpmath at the same precisions (64 bits in, 117 bits working,
// the nearest double out), through numbers_differential.py beside this file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/tests/differential/cpython.hpp"
#include "engine/base/num_text.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/fraction_module.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

namespace fs = std::filesystem;

// Operand kinds: i Int, b BigInt, f Float, q Fraction, m Mpf of a double, d Mpf of decimal text
// (64 bits), s Str.
struct Operand {
  char kind;
  std::string text;  // decimal, hex float (%a) or "n/d"
};

struct Case {
  char what;  // F fraction of a float, A arithmetic, O order
  Operand a;
  std::string op;
  Operand b;
  std::string known;  // key of a documented difference
};

// Where this runtime means to differ from mpmath, with the reason; each key has a case. The run
// fails on an unlisted difference and on a listed one that no longer occurs.
struct KnownDifference {
  const char* key;
  const char* reason;
};
constexpr KnownDifference kKnownDifferences[] = {
    {"zero-to-minus-inf", "0 ** -inf divides by zero here; mpmath gives +inf"},
    {"negative-to-huge-integer",
     "an integral exponent of magnitude 1e9 or more takes the general power, which refuses a "
     "negative base; mpmath raises to the integer"},
    {"nan-to-zero", "nan ** 0 is 1 here (integer power); mpmath gives nan"},
};

// %a prints each finite double exactly, so the Python side reads back the same bits that this side
// tests.
std::string hex_double(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", x);
  return buf;
}

// strtod reads both the %a texts and the plain decimal texts of the fixed cases below; anything
// after the number is ignored.
double read_double(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

// 'i' and 'b' are built from the same decimal text and differ only in how large the generated
// values are. The Fraction is canonicalized because mpq_class reads "n/d" as written, without
// reducing it. 'd' dereferences the parse result, so its text must parse, and any unlisted kind
// letter becomes a Str.
PyValue make_operand(const Operand& o) {
  switch (o.kind) {
    case 'i':
    case 'b': return normalize_int(mpz_class(o.text, 10));
    case 'f': return PyValue::from_float(read_double(o.text));
    case 'q': {
      mpq_class q(o.text, 10);
      q.canonicalize();
      return make_fraction(q);
    }
    case 'm': return make_mpf(read_double(o.text));
    case 'd': return make_mpf(*parse_decimal_mpf(o.text, kMpfInputBits));
    default: return make_str(std::string_view(o.text));
  }
}

// Produces the same text shape as the script's answer line: "n/d" or "none" for a fraction, an
// order name, "NotMine" when mpf_arith declines the pair, "!" and an error kind, or the result's
// repr.
std::string ours(const Case& c) {
  if (c.what == 'F') {
    auto q = fraction_from_float(read_double(c.a.text));
    return q ? q->get_str() : "none";
  }
  PyValue a = make_operand(c.a), b = make_operand(c.b);
  if (c.what == 'O') {
    // Indexed by the value of mpf_order, so this list must follow that enum's order.
    const char* names[] = {"Less", "Equal", "Greater", "Unordered"};
    return names[static_cast<int>(mpf_order(a, b))];
  }
  HookResult h = mpf_arith(a, b, c.op);
  if (!h.mine()) return "NotMine";
  PyResult r = h.take();
  if (!r) return std::string("!") + kind_name(r.error().kind);
  return value_repr(*r);
}

// Cycles through four shapes by i % 4: raw 64-bit patterns (NaN, infinities and subnormals
// included), values scaled by 2^-40 to 2^39, the integers -1000 to 1000, and scales across the
// whole exponent range.
std::vector<double> sample_doubles(std::mt19937_64& rng, int n) {
  std::vector<double> xs;
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // Each draw is its own statement, so that every compiler draws in the same order.
  const auto scaled = [&](int spread, int low) {
    const double m = unit(rng);
    const int e = static_cast<int>(rng() % static_cast<unsigned>(spread)) + low;
    return std::ldexp(m, e);
  };
  for (int i = 0; i < n; ++i) {
    switch (i % 4) {
      case 0: xs.push_back(std::bit_cast<double>(rng())); break;  // any finite or not
      case 1: xs.push_back(scaled(80, -40)); break;
      case 2: xs.push_back(static_cast<double>(static_cast<std::int64_t>(rng() % 2001) - 1000)); break;
      // Exponents run from -1075 to 1024 (2100 values from -1075), so ldexp also lands on zero,
      // subnormals and infinity.
      default: xs.push_back(scaled(2100, -1075)); break;
    }
  }
  return xs;
}

// With mpf_only set, only the first two kinds ('m', 'd') can be drawn. The double x lies within
// 2^-60 to 2^59 in magnitude.
Operand random_operand(std::mt19937_64& rng, bool mpf_only) {
  const char kinds[] = {'m', 'd', 'i', 'b', 'f', 'q'};
  char k = kinds[rng() % (mpf_only ? 2 : 6)];
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double mantissa = unit(rng);
  const double x = std::ldexp(mantissa, static_cast<int>(rng() % 120) - 60);
  switch (k) {
    case 'm':
    case 'f': return {k, hex_double(x)};
    case 'd': {
      char buf[64];
      const int precision = 1 + static_cast<int>(rng() % 30);
      const double m = unit(rng);
      const int e = static_cast<int>(rng() % 80) - 40;
      // For example, precision 3, m = -0.1234 and e = 5 give "-0.123e5".
      std::snprintf(buf, sizeof buf, "%.*ge%d", precision, m, e);
      return {k, buf};
    }
    // The arithmetic shift by 0 to 62 spreads magnitudes from the full 64 bits down to 0 or -1.
    case 'i': return {k, std::to_string(static_cast<std::int64_t>(rng()) >> (rng() % 63))};
    case 'b': {
      mpz_class n(std::to_string(rng()), 10);
      // Shifting by 64 to 213 bits puts the value beyond 64 bits, unless the first draw is zero.
      n <<= static_cast<unsigned>(64 + rng() % 150);
      n += mpz_class(std::to_string(rng()), 10);
      if (rng() % 2) n = -n;
      return {k, n.get_str()};
    }
    default: {
      mpz_class num(std::to_string(rng() >> (rng() % 63)), 10);
      // "| 1" makes the denominator odd, so it is never zero. The numerator can be zero.
      mpz_class den(std::to_string((rng() >> (rng() % 63)) | 1), 10);
      if (rng() % 4 == 0) num <<= 100;
      return {k, num.get_str() + "/" + den.get_str()};
    }
  }
}

// The fixed seed and the order of the draws make the case list identical on every run. In the
// arithmetic loop, even i restricts a and odd i restricts b to Mpf kinds, so each pair has at
// least one Mpf operand.
std::vector<Case> all_cases() {
  std::vector<Case> cases;
  std::mt19937_64 rng(4242);
  for (double x : sample_doubles(rng, 2000)) cases.push_back({'F', {'f', hex_double(x)}, "", {}, ""});
  for (double x : {0.1, 0.1 + 0.2, 1.0 / 3.0, -0.0, 5e-324, 1e22, 1e16, 1.7976931348623157e308,
                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    cases.push_back({'F', {'f', hex_double(x)}, "", {}, ""});
  }
  const char* ops[] = {"+", "-", "*", "/"};
  for (int i = 0; i < 1500; ++i) {
    Operand a = random_operand(rng, i % 2 == 0);
    Operand b = random_operand(rng, i % 2 == 1);
    cases.push_back({'A', a, ops[i % 4], b, ""});
    // Every third pair is also compared for order.
    if (i % 3 == 0) cases.push_back({'O', a, "", b, ""});
  }
  std::uniform_real_distribution<double> expo(-6.0, 6.0);
  for (int i = 0; i < 400; ++i) {
    // Positive bases with any exponent; negative bases with integers.
    Operand base = random_operand(rng, true);
    // Reads the sign from the text: a leading '-' in decimal or %a form, so -0.0 counts as
    // negative.
    const bool positive = base.text[0] != '-';
    Operand e = positive ? Operand{'f', hex_double(expo(rng))}
                         : Operand{'i', std::to_string(static_cast<int>(rng() % 41) - 20)};
    // Every fifth case replaces that exponent with a fraction from 0/1 to 6/4, whatever the base's
    // sign.
    if (i % 5 == 0) {
      const std::string num = std::to_string(rng() % 7);
      e = Operand{'q', num + "/" + std::to_string(1 + rng() % 4)};
    }
    cases.push_back({'A', base, "**", e, ""});
  }
  const std::string nan = hex_double(std::numeric_limits<double>::quiet_NaN());
  const std::string inf = hex_double(INFINITY);
  // An empty key means the two sides must agree exactly.
  auto A = [&](Operand a, const char* op, Operand b, const char* known = "") {
    cases.push_back({'A', std::move(a), op, std::move(b), known});
  };
  A({'m', "1"}, "/", {'i', "3"});
  A({'m', "0"}, "/", {'i', "0"});
  A({'m', "0"}, "**", {'i', "-1"});
  A({'m', "0"}, "**", {'i', "0"});
  A({'m', "0"}, "**", {'f', "0.5"});
  A({'m', "-8"}, "**", {'f', hex_double(1.0 / 3.0)});
  A({'m', "-8"}, "**", {'i', "3"});
  A({'m', "-8"}, "**", {'i', "-1"});
  A({'m', "2"}, "**", {'f', "0.5"});
  A({'m', "1"}, "+", {'s', "a"});
  // The two operands differ by one in the last digit.
  A({'b', "36893488147419103233"}, "-", {'m', "36893488147419103232"});
  A({'d', "0.1"}, "+", {'d', "0.2"});
  A({'q', "1/3"}, "*", {'d', "3"});
  A({'m', "2"}, "**", {'i', "-1074"});
  A({'m', "2"}, "**", {'i', "1024"});
  A({'m', "0"}, "**", {'f', nan});
  A({'m', "0"}, "**", {'f', "-" + inf}, "zero-to-minus-inf");
  A({'m', "-8"}, "**", {'f', "2e9"}, "negative-to-huge-integer");
  A({'m', nan}, "**", {'i', "0"}, "nan-to-zero");
  return cases;
}

// Kind letters are kept in the message so a failure shows which constructor ran.
std::string describe(const Case& c) {
  if (c.what == 'F') return "fraction of " + c.a.text;
  return std::string(1, c.a.kind) + ":" + c.a.text + " " + (c.what == 'O' ? "<=>" : c.op) + " " +
         c.b.kind + ":" + c.b.text;
}

TEST(NumbersDifferential, AgreesWithFractionsAndMpmath) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
  const std::vector<Case> cases = all_cases();
  const fs::path script =
      fs::path(OV_SOURCE_DIR) / "engine/runtime/tests/differential/numbers_differential.py";
  // The process id keeps concurrent runs from sharing one input file.
  const fs::path input = fs::temp_directory_path() / ("ov_numbers_cases_" + std::to_string(getpid()));
  {
    std::ofstream in(input);
    for (const Case& c : cases) {
      in << c.what << '\t';
      // Fraction lines carry only the float text; order lines below also leave out the operator.
      if (c.what == 'F') {
        in << c.a.text << '\n';
        continue;
      }
      in << c.a.kind << '\t' << c.a.text << '\t';
      if (c.what == 'A') in << c.op << '\t';
      in << c.b.kind << '\t' << c.b.text << '\n';
    }
  }
  const std::string text = ov_testing::run_python(script, input);
  fs::remove(input);
  std::vector<std::string> theirs;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) theirs.push_back(line);
  // Answers are matched to cases by position, so a missing line would shift every comparison after
  // it.
  ASSERT_EQ(theirs.size(), cases.size()) << "CPython did not answer every case";

  bool have_mpmath = true;
  std::set<std::string> seen;
  int failures = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The script answers "no mpmath" for the cases it needs mpmath for. Those cases are skipped,
    // while the fraction cases are still compared.
    if (theirs[i] == "no mpmath") {
      have_mpmath = false;
      continue;
    }
    const std::string mine = ours(c);
    // A listed difference counts as a failure when the outputs now match.
    if (!c.known.empty()) {
      seen.insert(c.known);
      if (mine == theirs[i]) ADD_FAILURE() << "documented difference " << c.known << " is gone";
      continue;
    }
    // Every mismatch is counted, but only the first 30 are printed.
    if (mine != theirs[i] && ++failures <= 30) {
      ADD_FAILURE() << describe(c) << "\n  ours:   " << mine << "\n  Python: " << theirs[i];
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
  // scripts/test.sh installs mpmath and sets OV_REQUIRE_ORACLES: there a missing oracle fails.
  if (!have_mpmath && std::getenv("OV_REQUIRE_ORACLES") != nullptr) {
    FAIL() << "mpmath is not installed (python3-mpmath), and OV_REQUIRE_ORACLES asks for it";
  }
  // The skip ends the test before the coverage check, since the listed differences are all mpmath
  // cases.
  if (!have_mpmath) GTEST_SKIP() << "mpmath is not installed: only the fractions were compared";
  for (const KnownDifference& k : kKnownDifferences) {
    // Each listed key must be carried by at least one case, so a removed case cannot hide its
    // entry.
    EXPECT_TRUE(seen.count(k.key)) << "no case exercises documented difference " << k.key;
  }
}

}  // namespace
}  // namespace py
