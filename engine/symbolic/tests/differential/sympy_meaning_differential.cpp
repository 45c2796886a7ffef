// Random expressions built through the canonical constructors, compared in meaning with SymPy
// building the same expressions (sympy_meaning.py): exact values at random rational points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "engine/base/tests/differential/cpython.hpp"
#include "engine/symbolic/canonical.hpp"
#include "engine/symbolic/functions.hpp"

namespace sym {
namespace {

// Differences SymPy's reading of a case may show, by the category the script prints first. Each
// must occur in the corpus (a difference that stops occurring is reported).
struct KnownDifference {
  // Draws 3000 random expressions from a fixed seed, building each one twice in step: as an Expr
  // through the canonical constructors and as SymPy source text. Both forms go to
  // sympy_meaning.py, one tab-separated line per case. The script answers ok, or a category
  // followed by details. Disagreements in a category listed in kKnownDifferences are tallied and
  // must each occur at least once; any other disagreement is a failure.
  const char* category;
  const char* reason;
};
constexpr KnownDifference kKnownDifferences[] = {
    {"undefined", "an undefined part makes the whole expression undefined here (0**x of zoo, atan of "
                  "zoo and every sum or product holding them are nan or zoo), while SymPy keeps zoo "
                  "inside and may still find a value at a point (zoo**x at x < 0 is 0; atan(zoo) "
                  "is an interval of bounds)"},
};

// One generated case. e is the canonical form and src is the SymPy text of the same construction;
// every Generator branch builds both together.
struct Built {
  Expr e;
  std::string src;
};

class Generator {
 public:
  // A fixed seed yields the same corpus on every run. Any change to the order or number of draws
  // yields different cases, and can make a known difference stop occurring.
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  Built expr(int depth) {
    // Depth bounds the nesting. Even with depth left, one draw in five stops at an atom.
    if (depth == 0 || pick(5) == 0) return atom();
    // Draws 0 to 6. Both 5 and 6 fall to the function case, so a function is twice as likely as
    // any single operator.
    switch (pick(7)) {
      case 0: {
        Built a = expr(depth - 1), b = expr(depth - 1);
        return {make_sum({a.e, b.e}), "(" + a.src + ")+(" + b.src + ")"};
      }
      case 1: {
        Built a = expr(depth - 1), b = expr(depth - 1);
        // Subtraction is built as a sum with a negated term, while the text keeps the minus sign
        // for SymPy.
        return {make_sum({a.e, expr_neg(b.e)}), "(" + a.src + ")-(" + b.src + ")"};
      }
      case 2: {
        Built a = expr(depth - 1), b = expr(depth - 1);
        return {make_product({a.e, b.e}), "(" + a.src + ")*(" + b.src + ")"};
      }
      case 3: {
        Built a = expr(depth - 1), b = expr(depth - 1);
        return {expr_div(a.e, b.e), "(" + a.src + ")/(" + b.src + ")"};
      }
      case 4: {
        Built a = expr(depth - 1);
        // One exponent in three is a whole random expression; the rest come from the fixed list of
        // small rationals.
        Built b = pick(3) == 0 ? expr(depth - 1) : small_exponent();
        return {make_power(a.e, b.e), "(" + a.src + ")**(" + b.src + ")"};
      }
      default: {
        // Draws an id from 0 to kFunctionCount - 1. function_name supplies the name written into
        // the SymPy text.
        const auto id = static_cast<FunctionId>(pick(kFunctionCount));
        Built a = expr(depth - 1);
        return {make_function(id, a.e), std::string(function_name(id)) + "(" + a.src + ")"};
      }
    }
  }

 private:
  // Reduces the 64-bit draw modulo n, giving a value from 0 to n - 1.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

  static Built rational(long p, long q) {
    return {Expr::fraction(p, q), "Rational(" + std::to_string(p) + "," + std::to_string(q) + ")"};
  }

  Built small_exponent() {
    static constexpr long kExponents[][2] = {{2, 1},  {3, 1}, {-1, 1}, {1, 2}, {-1, 2}, {1, 3},
                                             {-2, 1}, {3, 2}, {2, 3},  {4, 1}, {0, 1}};
    const auto& e = kExponents[pick(11)];
    return rational(e[0], e[1]);
  }

  Built atom() {
    // Weights out of nine: x three, y two, and one each for pi, E, a whole number from -4 to 4,
    // and a fraction p/q with p from -9 to 9 and q from 1 to 6.
    switch (pick(9)) {
      case 0:
      case 1:
      case 2: return {Expr::symbol("x"), "x"};
      case 3:
      case 4: return {Expr::symbol("y"), "y"};
      case 5: return {Expr::pi(), "pi"};
      case 6: return {Expr::e(), "E"};
      case 7: return rational(pick(9) - 4, 1);
      default: {
        // Drawn one at a time: the order of a call's arguments differs between compilers. This
        // is the order the cases were first drawn in (right to left).
        const long q = 1 + pick(6);
        return rational(pick(19) - 9, q);
      }
    }
  }

  std::mt19937_64 rng_;
};

TEST(SympyMeaning, RandomExpressionsAgreeAtRationalPoints) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
  constexpr int kCases = 3000;
  Generator gen(20261212);
  std::vector<std::string> lines;
  std::vector<Built> cases;
  for (int i = 0; i < kCases; ++i) {
    // Depth cycles 1, 2, 3, 4 with the case index, so each depth gets 750 cases.
    Built b = gen.expr(1 + i % 4);
    lines.push_back(b.src + "\t" + expr_to_text(b.e));
    cases.push_back(std::move(b));
  }
  const auto input = ov_testing::write_lines("sympy_meaning", lines);
  const std::string script = std::string(OV_SOURCE_DIR) + "/engine/symbolic/tests/differential/sympy_meaning.py";
  const std::string text = ov_testing::run_python(script, input);
  std::filesystem::remove(input);
  if (text.rfind("no sympy", 0) == 0) GTEST_SKIP() << "sympy is not installed";
  std::vector<std::string> theirs;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) theirs.push_back(line);
  ASSERT_EQ(theirs.size(), cases.size()) << "SymPy did not answer every case";

  std::map<std::string, int> seen;
  int failures = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (theirs[i] == "ok") continue;
    // The category is the text before the first space. With no space, find returns npos and the
    // whole line becomes the category.
    const std::string category = theirs[i].substr(0, theirs[i].find(' '));
    bool known = false;
    for (const KnownDifference& k : kKnownDifferences) known = known || category == k.category;
    if (known) {
      // OV_SHOW_KNOWN=1 lists the cases behind each documented difference.
      if (std::getenv("OV_SHOW_KNOWN")) {
        std::cout << cases[i].src << " => " << expr_to_text(cases[i].e) << "\n  " << theirs[i] << "\n";
      }
      ++seen[category];
      continue;
    }
    // Every unknown disagreement is counted, but only the first 20 are printed.
    if (++failures <= 20) {
      ADD_FAILURE() << cases[i].src << "\n  ours:  " << expr_to_text(cases[i].e) << "\n  " << theirs[i];
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
  for (const KnownDifference& k : kKnownDifferences) {
    EXPECT_GT(seen[k.category], 0) << "documented difference no longer occurs: " << k.category;
  }
}

}  // namespace
}  // namespace sym
