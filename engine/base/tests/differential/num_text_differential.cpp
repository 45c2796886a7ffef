// Compares the number printers and the float reader with CPython on a few thousand doubles:
// repr(x), format(x, '.{n}g') and float(text), line by line.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/num_text.hpp"
#include "engine/base/tests/differential/cpython.hpp"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kCounts[] = {1, 2, 4, 6, 12, 17};

// Where our output is meant to differ from CPython's, with the reason. The run fails on a
// difference that is not listed, and also when a listed one no longer occurs.
struct KnownDifference {
  const char* line_key;  // the case as written in the input file
  const char* reason;
};
// None at present: format_significant and Python's '.{n}g' agree on every sample, "-0" for negative
// zero and an unsigned "nan" included; repr and float() agree everywhere.
constexpr std::array<KnownDifference, 0> kKnownDifferences{};

const char* kScript = R"PY(
import sys
with open(sys.argv[1]) as f:
    lines = f.read().split('\n')
out = []
counts = [int(c) for c in lines[0].split()]
for line in lines[1:]:
    if not line:
        continue
    kind, arg = line[0], line[2:]
    if kind == 'X':
        x = float.fromhex(arg)
        out.append(repr(x))
        for n in counts:
            out.append(format(x, '.%dg' % n))
    elif kind == 'T':
        out.append(float(arg).hex())
sys.stdout.write('\n'.join(out) + '\n')
)PY";

std::string hex_of(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", x);
  return buf;
}

// Doubles that stress the printers: random bit patterns, subnormals, powers of ten, values at the
// notation boundaries, integers near 2^53, and short binary fractions that make exact decimal ties.
std::vector<double> sample_doubles() {
  std::mt19937_64 rng(20240611);
  std::vector<double> xs;
  for (int i = 0; i < 1500; ++i) {
    const double x = std::bit_cast<double>(rng());
    if (std::isfinite(x)) xs.push_back(x);
  }
  for (int i = 0; i < 200; ++i) xs.push_back(std::bit_cast<double>(rng() & 0x000FFFFFFFFFFFFFull));  // subnormal
  for (int i = 1; i < 40; ++i) xs.push_back(std::bit_cast<double>(static_cast<std::uint64_t>(i)));
  for (int e = -325; e <= 309; ++e) {
    const double p = std::pow(10.0, e);  // not always the nearest double; its neighbours matter too
    const double q = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    for (const double v : {p, q, std::nextafter(q, 0.0), std::nextafter(q, HUGE_VAL)}) {
      if (std::isfinite(v) && v != 0.0) xs.push_back(v);
    }
  }
  for (const double v : {1e16, 1e15, 1e-4, 1e-5, 9999999999999998.0, 0.0001, 0.00001}) {
    for (double y = v, z = v, k = 0; k < 4; ++k) {
      xs.push_back(y);
      xs.push_back(z);
      y = std::nextafter(y, 0.0);
      z = std::nextafter(z, HUGE_VAL);
    }
  }
  const double two53 = 9007199254740992.0;
  for (int d = -20; d <= 20; ++d) xs.push_back(two53 + 2.0 * d);
  for (int i = 0; i < 400; ++i) {
    // Small integers over small powers of two: many are exact ties at some digit count.
    const auto m = static_cast<double>(rng() % 200000);
    const int k = static_cast<int>(rng() % 12);
    xs.push_back(std::ldexp(m, -k));
    xs.push_back(std::ldexp(m, 20 + k));
  }
  for (int i = 0; i < 300; ++i) {
    // Random digits at random decades, the everyday case.
    const double mant = static_cast<double>(rng() % 1000000000) / 1e6;
    const int e = static_cast<int>(rng() % 60) - 30;
    xs.push_back(mant * std::pow(10.0, e));
  }
  for (const double v : {0.5, 2.5, 0.125, 0.25, 0.35, 95.0, 15.0, 12345.0, 999999.7, 9.9999999,
                         1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, 1.0 / 3.0}) {
    xs.push_back(v);
  }
  const std::size_t n = xs.size();
  for (std::size_t i = 0; i < n; i += 3) xs.push_back(-xs[i]);
  for (const double v : {0.0, -0.0, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::quiet_NaN()}) {
    xs.push_back(v);
  }
  return xs;
}

// Decimal texts for the reader: exact midpoints between neighbouring doubles (ties to even),
// a hair off them, long digit strings, and the boundaries of the range.
std::vector<std::string> sample_texts(const std::vector<double>& xs) {
  std::mt19937_64 rng(7);
  std::vector<std::string> texts;
  char buf[1200];
  for (std::size_t i = 0; i < xs.size(); i += 7) {
    const double x = std::fabs(xs[i]);
    if (!std::isfinite(x) || x == 0.0 || x > 1e300 || x < 1e-300) continue;
    // long double holds the midpoint of two doubles exactly (64-bit significand).
    const long double mid = (static_cast<long double>(x) + std::nextafter(x, HUGE_VAL)) / 2;
    std::snprintf(buf, sizeof buf, "%.900Lg", mid);
    const std::string exact = buf;
    texts.push_back(exact);
    if (exact.find('e') == std::string::npos && exact.find('.') != std::string::npos) {
      texts.push_back(exact + "000000000000000000001");
      std::string below = exact;
      while (below.back() == '0') below.pop_back();
      if (below.back() != '.') {
        below.back() = static_cast<char>(below.back() - 1);
        texts.push_back(below + "9999999999");
      }
    }
    std::snprintf(buf, sizeof buf, "%.25g", x);
    texts.push_back(buf);
  }
  for (int i = 0; i < 300; ++i) {
    std::string t;
    const int len = 1 + static_cast<int>(rng() % 40);
    for (int k = 0; k < len; ++k) t.push_back(static_cast<char>('0' + rng() % 10));
    const auto point = rng() % (t.size() + 1);
    t.insert(point, ".");
    if (rng() % 2) t += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
    texts.push_back(t);
  }
  for (const char* t : {"1e308", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
                        "2.4703282292062327e-324", "2.4703282292062328e-324", "4.9406564584124654e-324",
                        "2.2250738585072011e-308", "2.2250738585072012e-308", "1e-400", "1e400", "0.0", "00.000",
                        "123456789012345678901234567890", "9007199254740993", "9007199254740995",
                        ".5", "5.", "1E5", "1e+5", "0e0"}) {
    texts.push_back(t);
  }
  // The JSON spelling of every sample must read back (here and in CPython) as the same double.
  for (const double x : xs) {
    if (!std::isfinite(x)) continue;
    std::string j;
    num::append_json_number(j, x);
    texts.push_back(j);
  }
  return texts;
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(NumTextDifferential, AgreesWithCPython) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";

  const std::vector<double> xs = sample_doubles();
  const std::vector<std::string> texts = sample_texts(xs);

  const fs::path dir = fs::temp_directory_path() / ("ov_num_text_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "oracle.py";
  const fs::path input = dir / "cases.txt";
  std::ofstream(script) << kScript;
  {
    std::ofstream in(input);
    for (const unsigned n : kCounts) in << n << ' ';
    in << '\n';
    for (const double x : xs) in << "X " << hex_of(x) << '\n';
    for (const std::string& t : texts) in << "T " << t << '\n';
  }
  const std::string output = ov_testing::run_python(script, input);
  fs::remove_all(dir);

  // Our side, in the same order; each expected line carries the case that produced it.
  struct Line {
    std::string key;
    std::string ours;
    bool is_float_text;
  };
  std::vector<Line> lines;
  for (const double x : xs) {
    lines.push_back({"repr " + hex_of(x), num::float_repr(x), false});
    for (const unsigned n : kCounts) {
      lines.push_back({"g" + std::to_string(n) + " " + hex_of(x), num::format_significant(x, n), false});
    }
  }
  for (const std::string& t : texts) {
    const auto v = num::parse_float_text(t);
    lines.push_back({"float " + t, v ? hex_of(*v) : "(none)", true});
  }

  std::istringstream py(output);
  std::string theirs;
  std::vector<std::string> unexpected;
  std::vector<std::string> seen_known;
  std::size_t compared = 0;
  for (const Line& line : lines) {
    if (!std::getline(py, theirs)) break;
    ++compared;
    bool same = false;
    if (line.is_float_text) {
      // CPython prints float.hex(); compare the doubles, not the spellings.
      const auto v = num::parse_float_text(line.key.substr(6));
      same = v && bits(std::strtod(theirs.c_str(), nullptr)) == bits(*v);
    } else {
      same = theirs == line.ours;
    }
    if (same) continue;
    bool known = false;
    for (const auto& k : kKnownDifferences) {
      if (line.key == k.line_key) {
        known = true;
        seen_known.push_back(k.line_key);
      }
    }
    if (!known) unexpected.push_back(line.key + ": ours \"" + line.ours + "\", CPython \"" + theirs + "\"");
  }
  ASSERT_EQ(compared, lines.size()) << "CPython gave fewer lines than expected";
  EXPECT_GT(compared, 10000u);
  for (std::size_t i = 0; i < unexpected.size() && i < 40; ++i) ADD_FAILURE() << unexpected[i];
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " differences";
  for (const auto& k : kKnownDifferences) {
    bool seen = false;
    for (const auto& s : seen_known) seen = seen || s == k.line_key;
    EXPECT_TRUE(seen) << "a listed difference no longer occurs: " << k.line_key << " (" << k.reason << ")";
  }
}

TEST(NumTextDifferential, JsonSpellingReadsBack) {
  // Independent of CPython: every finite sample survives the JSON spelling and our reader.
  for (const double x : sample_doubles()) {
    if (!std::isfinite(x)) continue;
    std::string j;
    num::append_json_number(j, x);
    const auto back = num::parse_float_text(j);
    ASSERT_TRUE(back.has_value()) << j;
    EXPECT_EQ(bits(*back), bits(x)) << j;
  }
}

}  // namespace
