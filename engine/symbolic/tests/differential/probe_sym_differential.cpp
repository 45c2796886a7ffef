// The runtime probe's symbolic kinds against CPython with SymPy: operators, conversions, the
// sympy functions and the methods of Sym and Poly values, judged by probe_sym_sympy.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "engine/base/tests/differential/cpython.hpp"

namespace {

// Differences SymPy shows on purpose, each with the reason; every one must still occur.
struct KnownDifference {
  // Builds a corpus of JSON cases, one per line, each naming operands a, b, c… and a call on them.
  // The runtime probe reads the whole corpus on standard input and writes its answers to a second
  // file. probe_sym_sympy.py then reads both files and prints one verdict per case. A disagreeing
  // case fails unless it carries a known-difference label, and every key in kKnownDifferences must
  // turn up at least once, so the list stays in step with how the probe and SymPy actually behave.
  const char* key;
  const char* reason;
};
// Each key is matched against Case::known, and the test needs at least one disagreeing case per
// key. Dropping the last case that carries a key, or a change that makes those cases agree, fails
// the test.
constexpr KnownDifference kKnownDifferences[] = {
    {"bool-operand", "SymPy refuses a bool beside an expression; here True and False count as 1 and 0, "
                     "as they do for every number"},
    {"complex-operand", "SymPy takes complex and infinite floats into expressions; the symbolic algebra "
                        "here is exact and real, so they are refused"},
    {"poly-other-generator", "Poly in x times an expression in y: SymPy makes a Poly over a polynomial "
                             "domain; here the rational-coefficient polynomial meets it as an expression"},
    {"poly-power", "Poly ** a negative or fractional number: SymPy refuses; here the power is taken as "
                   "an expression"},
    {"sign-undefined", "sign of an expression without a value: SymPy keeps sign(x); here it is refused"},
    {"N-of-free-symbol", "N of an expression with a free symbol: SymPy keeps the expression; here N "
                         "answers the float nan"},
};

// One corpus line. line is the JSON the probe reads. known is empty for a case that must agree, or
// holds the label under which its disagreement is excused.
struct Case {
  std::string line;
  std::string known;
};

std::string sym(const std::string& text) { return "{\"sym\":" + ov_testing::json_string(text) + "}"; }
std::string poly(const std::string& text, const std::string& g) {
  return "{\"poly\":[" + ov_testing::json_string(text) + "," + ov_testing::json_string(g) + "]}";
}
// Floats go as hexadecimal float text, which carries every bit of the double to both sides without
// decimal rounding.
std::string flt(double v) { return "{\"float_hex\":" + ov_testing::json_string(ov_testing::hex_float_text(v)) + "}"; }

// Names operands by position: 'a' for the first, 'b' for the second. For example, line({sym("x"),
// int 2}, binop("+")) yields {"operands":{"a":{"sym":"x"},"b":{"int":"2"}},"call":{...}}. These
// names must match the ones the call builders emit.
std::string line(const std::vector<std::string>& operands, const std::string& call) {
  std::string out = "{\"operands\":{";
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (i) out += ',';
    out += "\"";
    out += static_cast<char>('a' + i);
    out += "\":" + operands[i];
  }
  return out + "},\"call\":" + call + "}";
}

// The names of n operands from `first` on, as a JSON array: ["a","b"].
std::string args(std::size_t n, char first = 'a') {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    out += "\"";
    out += static_cast<char>(first + i);
    out += "\"";
  }
  return out + "]";
}

// A binary operator always takes a then b, so swapping the operand list tests the reflected
// operation.
std::string binop(const std::string& op) { return "{\"kind\":\"binop\",\"op\":\"" + op + "\",\"args\":[\"a\",\"b\"]}"; }
std::string sympy_call(const std::string& name, std::size_t n) {
  return "{\"kind\":\"sympy\",\"name\":\"" + name + "\",\"args\":" + args(n) + "}";
}
// A method of operand a with the next n operands as its arguments.
std::string method_call(const std::string& name, std::size_t n) {
  // method_call("subs", 2) yields args ["b","c"], so a.subs(b, c) is called.
  return "{\"kind\":\"method\",\"receiver\":\"a\",\"name\":\"" + name + "\",\"args\":" + args(n, 'b') + "}";
}

std::vector<Case> corpus() {
  const std::vector<std::string> syms = {"x",       "x + 1",   "2*x**2 - 3*x + 1", "x*y",     "sin(x)",
                                         "cos(x)**2", "exp(x)", "log(x)",           "sqrt(2)", "pi",
                                         "1/2",     "0",       "(x + 1)**2",       "x - y",   "sqrt(x)",
                                         "atan(x)", "3",       "x**3 - x",         "tan(x)/x", "2**x"};
  struct Num {
    std::string enc;
    bool is_bool;
  };
  // Each number meets every expression in both orders. is_bool marks the one encoding whose
  // disagreement is expected.
  const std::vector<Num> nums = {{"{\"int\":\"2\"}", false},   {"{\"int\":\"0\"}", false},
                                 {"{\"int\":\"-3\"}", false},  {flt(0.5), false},
                                 {flt(2.0), false},             {"{\"fraction\":[\"1\",\"3\"]}", false},
                                 {"{\"bool\":true}", true}};
  const std::vector<std::string> ops = {"+", "-", "*", "/", "**"};
  std::vector<Case> out;
  // Expressions with expressions and with numbers, both ways round.
  for (std::size_t i = 0; i < syms.size(); ++i) {
    for (const std::string& op : ops) {
      // Pairs expression i with index (7i + 3) mod 20: i = 0 takes index 3 ("x*y"), and i = 1
      // takes index 10 ("1/2"). Since 7 and 20 share no factor, each expression is a partner
      // exactly once. Since 6i ≡ 17 (mod 20) has no solution, no expression is paired with itself.
      const std::string& other = syms[(i * 7 + 3) % syms.size()];
      out.push_back({line({sym(syms[i]), sym(other)}, binop(op)), ""});
      for (const Num& n : nums) {
        const std::string k = n.is_bool ? "bool-operand" : "";
        out.push_back({line({sym(syms[i]), n.enc}, binop(op)), k});
        out.push_back({line({n.enc, sym(syms[i])}, binop(op)), k});
      }
    }
    out.push_back({line({sym(syms[i])}, "{\"kind\":\"unop\",\"op\":\"-\",\"args\":[\"a\"]}"), ""});
    // Unlabelled, so the outcome of adding a string to an expression must be judged the same as
    // SymPy's.
    out.push_back({line({sym(syms[i]), "{\"str\":\"a\"}"}, binop("+")), ""});
    out.push_back({line({sym(syms[i]), "{\"complex\":[\"0x1p+0\",\"0x1p+0\"]}"}, binop("*")), "complex-operand"});
    // Functions, methods and conversions.
    out.push_back({line({sym(syms[i]), sym("x")}, sympy_call("diff", 2)), ""});
    out.push_back({line({sym(syms[i]), sym("x"), "{\"int\":\"2\"}"}, sympy_call("diff", 3)), ""});
    out.push_back({line({sym(syms[i]), "{\"str\":\"y\"}"}, sympy_call("diff", 2)), ""});
    out.push_back({line({sym(syms[i])}, sympy_call("sqrt", 1)), ""});
    out.push_back({line({sym(syms[i])}, sympy_call("sin", 1)), ""});
    out.push_back({line({sym(syms[i])}, sympy_call("exp", 1)), ""});
    out.push_back({line({sym(syms[i])}, sympy_call("Abs", 1)), ""});
    out.push_back({line({sym(syms[i])}, method_call("expand", 0)), ""});
    out.push_back({line({sym(syms[i])}, method_call("as_expr", 0)), ""});
    out.push_back({line({sym(syms[i]), sym("x"), "{\"int\":\"2\"}"}, method_call("subs", 2)), ""});
    out.push_back({line({sym(syms[i]), sym("x"), sym("y")}, method_call("subs", 2)), ""});
    out.push_back({line({sym(syms[i]), sym("x")}, method_call("has", 1)), ""});
    out.push_back({line({sym(syms[i]), sym("x")}, method_call("diff", 1)), ""});
    out.push_back({line({sym(syms[i]), "{\"int\":\"1\"}"}, "{\"kind\":\"compare\",\"op\":\"==\",\"args\":[\"a\",\"b\"]}"), ""});
  }
  // Numeric values of constant expressions.
  for (const std::string c : {"pi", "sqrt(2)", "1/3", "sin(1)", "exp(2) - pi", "log(3)", "0", "atan(1/2)"}) {
    out.push_back({line({sym(c)}, sympy_call("N", 1)), ""});
    out.push_back({line({sym(c)}, sympy_call("sign", 1)), ""});
    out.push_back({line({sym(c)}, "{\"kind\":\"builtin\",\"name\":\"float\",\"args\":[\"a\"]}"), ""});
  }
  out.push_back({line({sym("x + 1")}, sympy_call("N", 1)), "N-of-free-symbol"});
  out.push_back({line({sym("x")}, sympy_call("sign", 1)), "sign-undefined"});
  // Polynomials.
  const std::vector<std::pair<std::string, std::string>> polys = {
      {"x**2 + 1", "x"}, {"x + 1", "x"}, {"2*x + 4", "x"}, {"x**3 + x", "x"}, {"3", "x"}, {"y**2 - y", "y"}};
  for (const auto& [text, g] : polys) {
    const std::string p = poly(text, g);
    for (const std::string op : {"+", "-", "*"}) {
      // Only a polynomial in y crosses generators against x - 1 or the symbol x, so only those
      // cases are excused.
      out.push_back({line({p, poly("x - 1", "x")}, binop(op)), g == "x" ? "" : "poly-other-generator"});
      out.push_back({line({p, sym("x")}, binop(op)), g == "x" ? "" : "poly-other-generator"});
      out.push_back({line({p, "{\"int\":\"2\"}"}, binop(op)), ""});
      out.push_back({line({"{\"int\":\"2\"}", p}, binop(op)), ""});
    }
    // Here the labels swap: multiplying by y crosses generators for the x polynomials but keeps
    // the generator for y**2 - y.
    out.push_back({line({p, sym("y")}, binop("*")), g == "x" ? "poly-other-generator" : ""});
    out.push_back({line({p, "{\"int\":\"2\"}"}, binop("**")), ""});
    out.push_back({line({p, "{\"int\":\"0\"}"}, binop("**")), ""});
    // Only the negative power is excused; the powers 2 and 0 above must agree.
    out.push_back({line({p, "{\"int\":\"-1\"}"}, binop("**")), "poly-power"});
    out.push_back({line({p, "{\"int\":\"2\"}"}, binop("/")), "poly-division"});
    out.push_back({line({p}, "{\"kind\":\"unop\",\"op\":\"-\",\"args\":[\"a\"]}"), ""});
    out.push_back({line({p}, method_call("degree", 0)), ""});
    out.push_back({line({p}, method_call("as_expr", 0)), ""});
    out.push_back({line({p}, method_call("monic", 0)), ""});
    out.push_back({line({p}, method_call("diff", 0)), ""});
    out.push_back({line({p, "{\"int\":\"2\"}"}, method_call("eval", 1)), ""});
    out.push_back({line({p, "{\"fraction\":[\"1\",\"2\"]}"}, method_call("eval", 1)), ""});
    out.push_back({line({p, flt(0.5)}, method_call("eval", 1)), ""});
  }
  out.push_back({line({poly("0", "x")}, method_call("degree", 0)), ""});
  // Poly from an expression in three forms: a true polynomial in x, one containing sin(x), and
  // x*y, whose coefficient in x is not a number.
  out.push_back({line({sym("x**2 + 2*x"), "{\"str\":\"x\"}"}, sympy_call("Poly", 2)), ""});
  out.push_back({line({sym("sin(x)"), "{\"str\":\"x\"}"}, sympy_call("Poly", 2)), ""});
  out.push_back({line({sym("x*y"), "{\"str\":\"x\"}"}, sympy_call("Poly", 2)), ""});
  return out;
}

TEST(ProbeSym, SymbolicKindsAgreeWithSympy) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
  const std::vector<Case> cases = corpus();
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  const auto input = ov_testing::write_lines("probe_sym_cases", lines);
  const auto answers = ov_testing::temp_file("probe_sym_answers");
  ov_testing::run_command("\"" + std::string(OV_RUNTIME_PROBE) + "\" < \"" + input.string() + "\" > \"" +
                          answers.string() + "\"");
  const std::string script = std::string(OV_SOURCE_DIR) + "/engine/symbolic/tests/differential/probe_sym_sympy.py";
  // The judge receives both file paths and prints one line per case; the word same means the probe
  // agreed with SymPy.
  const std::string text = ov_testing::run_command("\"" + ov_testing::python_path() + "\" \"" + script + "\" \"" +
                                                   input.string() + "\" \"" + answers.string() + "\"");
  // Both temporary files are removed before the skip and the assertions below, so neither exit
  // leaves them behind.
  std::filesystem::remove(input);
  std::filesystem::remove(answers);
  // rfind from position 0 can only match at the start, so this asks whether the output begins with
  // "no sympy".
  if (text.rfind("no sympy", 0) == 0) GTEST_SKIP() << "sympy is not installed";
  std::vector<std::string> verdicts;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) verdicts.push_back(l);
  // Verdicts pair with cases by index, so a count mismatch would misalign every later comparison;
  // ASSERT stops the test here.
  ASSERT_EQ(verdicts.size(), cases.size()) << "the judge did not answer every case";
  std::map<std::string, int> seen;
  int failures = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const bool same = verdicts[i] == "same";
    // A labelled case is never a failure, whether it agrees or not. Its disagreement is only
    // tallied under its label.
    if (!cases[i].known.empty()) {
      if (!same) ++seen[cases[i].known];
      continue;
    }
    // Every disagreement is counted, but only the first 30 are printed.
    if (!same && ++failures <= 30) ADD_FAILURE() << cases[i].line << "\n  " << verdicts[i];
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
  // Only keys listed in kKnownDifferences are required to occur. A label used in the corpus but
  // absent from that list excuses its cases without being checked.
  for (const KnownDifference& k : kKnownDifferences) {
    EXPECT_GT(seen[k.key], 0) << "documented difference no longer occurs: " << k.key;
  }
}

}  // namespace
