// The formula reader: normalising, tokens, the grammar and its measure, evaluation and messages,
// and a fuzz pass of random and adversarial texts.
#include <gtest/gtest.h>

#include <random>

#include "engine/symbolic/formula.hpp"

namespace sym {
namespace {

// Folds both outcomes into one string: the normalised text, or the error message after a leading
// "!", so each row compares a single value.
std::string normal(std::string_view text) {
  auto r = normalize_formula_text(text);
  return r ? *r : "!" + r.error();
}

// Rows pin the rewrites: a "*" goes between a number and a letter, between adjacent single letters
// and around brackets, but "x (y)" with a space is left alone. Exponent forms such as 2e5 stay
// whole while a bare "2e" becomes 2*e, and "pix" or "xpi" stay one word. 300 characters are read
// with trailing space trimmed, and 301 are refused. In the five-fold sin^2 row only four powers
// are rewritten, so the fifth falls to the digit rule.
TEST(FormulaText, Normalising) {
  // Empty, blank and over-long inputs share this one message.
  const std::string missing = "!the expression is missing or too long";
  struct Row {
    std::string in, out;
  } rows[] = {
      {"", missing},
      {"   ", missing},
      {"x" + std::string(300, ' '), missing},
      {"x" + std::string(299, ' '), "x"},
      {"2x", "2*x"},
      {"2 x", "2*x"},
      {"1.5x", "1.5*x"},
      {"2e5", "2e5"},
      {"2E5", "2E5"},
      {"1.5E-3", "1.5E-3"},
      {"2e", "2*e"},
      {"2e+x", "2*e+x"},
      {"3(4)", "3*(4)"},
      {"(x+1)(x-1)", "(x+1)*(x-1)"},
      {"(x+1)2", "(x+1)*2"},
      {"x(y)", "x*(y)"},
      {"x (y)", "x (y)"},
      {"xy", "x*y"},
      {"2xy", "2*x*y"},
      {"ex", "e*x"},
      {"tex", "t*e*x"},
      {"pi(2)", "pi*(2)"},
      {"pix", "pix"},
      {"xpi", "xpi"},
      {"X", "X"},
      {"sin^2(x)", "(sin(x))**2"},
      {"sin**2(x)+1", "(sin(x))**2+1"},
      {"cos ** 3 (x+1)", "(cos(x+1))**3"},
      {"sinh**2(x)", "(sinh(x))**2"},
      {"sin**2(x", "sin**2*(x"},  // no closing parenthesis: only the digit rule applies
      {"sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)",
       "(sin(x))**2+(sin(x))**2+(sin(x))**2+(sin(x))**2+sin**2*(x)"},
      {"3\u00b7x\u00b2", "3*x**2"},
      {"2\u00d7\u03c0", "2*pi"},
      {"\u03b8", "theta"},
      {"x \u2212 1", "x - 1"},
      {"[x+1]", "(x+1)"},
      {"{x+1}", "(x+1)"},
      {"0x1F", "0*x1*F"},
      {"2j", "2*j"},
  };
  // The input is streamed after a failed expectation so the failing row can be found.
  for (const Row& r : rows) EXPECT_EQ(normal(r.in), r.out) << r.in;
}

// Writes each token as its kind letter, then ":text" when the token carries text, then a space;
// any tokenizer failure collapses to "fail".
std::string tokens(std::string_view normalised) {
  auto t = tokenize_formula(normalised);
  if (!t) return "fail";
  std::string out;
  for (const FormulaToken& k : *t) {
    // Indexed by the enum value, so this order has to follow the declaration order of the token
    // kinds; in the rows below string tokens (S) and the end token (E) carry no text.
    static constexpr const char* kKinds[] = {"N", "A", "S", "O", "E"};
    out += kKinds[static_cast<int>(k.kind)];
    if (!k.text.empty()) out += ":" + k.text;
    out += ' ';
  }
  return out;
}

// Comments and trailing blank lines vanish, and a newline ends the input unless brackets are open
// or a backslash continues the line. Unbalanced brackets, stray quotes and characters such as $ or
// a vertical tab fail here already. Numbers are taken greedily, so "1.x" is one token that only
// the grammar refuses.
TEST(FormulaText, Tokens) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"x # note", "A:x E "},
      {"x\n# note\n  \n", "A:x E "},
      {"x\n+1", "fail"},
      {"(x\n+1)", "O:( A:x O:+ N:1 O:) E "},
      {"x)", "fail"},
      {"(x", "fail"},
      {"'abc'", "S E "},
      {"rb'abc' \"\"\"a'b\"\"\"", "S S E "},
      {"x'", "fail"},
      {"'a\nb'", "fail"},
      {"x$", "fail"},
      {"x\\\n+1", "A:x O:+ N:1 E "},
      {"x\\y", "fail"},
      {"x**=2", "A:x O:**= N:2 E "},
      {"1.x", "N:1.x E "},
      {"1e-5+.5", "N:1e-5 O:+ N:.5 E "},
      {"\u03b1", "A:\u03b1 E "},
      {"a...b", "A:a O:... A:b E "},
      {"x\v", "fail"},
  };
  for (const Row& r : rows) EXPECT_EQ(tokens(r.in), r.out) << r.in;
}

// The tree in prefix form, with the measure of opaque nodes.
std::string show(const FormulaNode& n) {
  // Integers print exactly and floats through std::to_string with six decimals. Constants lose
  // their value, calls show their measure in brackets, and opaque nodes show nothing but their
  // measure.
  switch (n.kind) {
    case NodeKind::Integer: return n.integer.get_str();
    case NodeKind::Float: return "f" + std::to_string(n.number);
    case NodeKind::Constant: return "const";
    case NodeKind::Name: return n.name;
    // The stored operator is printed, which for a power is "^" even where the text wrote "**".
    case NodeKind::Binary: return std::string("(") + n.op + " " + show(*n.children[0]) + " " + show(*n.children[1]) + ")";
    case NodeKind::Unary: return std::string("(") + n.op + " " + show(*n.children[0]) + ")";
    case NodeKind::Call: {
      std::string s = "call " + n.name + "[" + std::to_string(n.measure) + "]";
      for (const auto& c : n.children) s += " " + show(*c);
      return "(" + s + ")";
    }
    case NodeKind::Opaque: return "opaque" + std::to_string(n.measure);
  }
  // Reached only for a kind outside the cases above.
  return "?";
}

// Keeps tokenizer failures ("token fail") apart from grammar failures ("fail").
std::string tree(std::string_view text) {
  auto t = tokenize_formula(text);
  if (!t) return "token fail";
  auto n = parse_formula_tokens(*t);
  if (!n) return "fail";
  return show(**n);
}

// Powers group right to left and bind tighter than a leading minus, while division groups left to
// right. Syntax that is read but not modelled, such as comparisons, boolean words, lambdas,
// attributes, starred forms and tuples, becomes an opaque node with a measure. Keyword arguments
// are left out of a call's children, and a positional argument after one fails. Underscores pass
// only between digits, leading zeros only when every digit is zero, and integer literals of any
// length stay exact.
TEST(FormulaGrammar, TreesAndMeasures) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"8/2/2", "(/ (/ 8 2) 2)"},
      {"2**3**2", "(^ 2 (^ 3 2))"},
      {"-x**2", "(- (^ x 2))"},
      {"2**-1", "(^ 2 (- 1))"},
      {"- -x", "(- (- x))"},
      {"(x)", "x"},
      {"()", "opaque2"},
      {"(x,)", "opaque4"},
      {"x, y", "opaque6"},
      {"x % 2", "opaque5"},
      {"x // 2", "opaque5"},
      {"x == y", "opaque6"},
      {"x < y <= z", "opaque9"},
      {"not x", "opaque4"},
      {"x and y", "opaque6"},
      {"x if y else z", "opaque7"},
      {"lambda x: x", "opaque6"},
      {"x.real", "opaque4"},
      {"f(*x)", "opaque7"},
      {"f(x for x in y)", "opaque11"},
      {"f(x, y=1)", "(call f[2] x)"},
      {"f(y=1, x)", "fail"},
      {"f(**k, x)", "fail"},
      {"f(x,)", "(call f[0] x)"},
      {"True", "const"},
      {"'s' 't'", "const"},
      {"...", "const"},
      {"if", "fail"},
      {"await x", "fail"},
      {"lambda x=1: x", "fail"},
      {"x if y", "fail"},
      {"x not y", "fail"},
      {"x is not y", "opaque6"},
      {"x y", "fail"},
      {"sin x", "fail"},
      {"x = y", "fail"},
      {"x.if", "fail"},
      {"(x for x in)", "fail"},
      {"1_000", "1000"},
      {"00", "0"},
      {"007", "fail"},
      {"1__0", "fail"},
      {"1_", "fail"},
      {"1.2.3", "fail"},
      {"1e5.5", "fail"},
      {"1.x", "fail"},
      {"1e5", "f100000.000000"},
      {"5.", "f5.000000"},
      {".5", "f0.500000"},
      {"5.j", "const"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"x := 1", "opaque4"},
      {"*x", "opaque4"},
      {"~x", "opaque4"},
  };
  for (const Row& r : rows) EXPECT_EQ(tree(r.in), r.out) << r.in;
  // Both results are dereferenced unchecked, so only texts that tokenise and parse belong here.
  auto measure = [](std::string_view text) { return node_measure(**parse_formula_tokens(*tokenize_formula(text))); };
  EXPECT_EQ(measure("sin(x)"), 5u);
  EXPECT_EQ(measure("x+1"), 5u);
  EXPECT_EQ(measure("-x"), 4u);
}

// Same folding as normal, over the whole path from text to printed expression.
std::string read(std::string_view text) {
  auto e = parse_formula(text);
  return e ? expr_to_text(*e) : "!" + e.error();
}

// Forty copies of x combine to 40*x, but a forty-first term is refused as too complex. Decimal
// literals become exact fractions of their written digits: 0.1 gives 1/10 and 2.5e-3 gives 1/400.
// An underflowing literal reads as 0 and an overflowing one is unsupported. Exponents past 64 in
// magnitude or not whole are refused, while a symbolic exponent passes. Only x, y, z and t are
// known, and the message quotes the name after normalising, as with theta or the x1 split out of
// 0x1F.
TEST(FormulaEval, ExpressionsAndMessages) {
  // Builds "x+x+...+x" with 1 + 39 = 40 terms.
  std::string forty = "x";
  for (int i = 1; i < 40; ++i) forty += "+x";
  struct Row {
    std::string in, out;
  } rows[] = {
      {forty, "40*x"},
      {forty + "+x", "!the expression is too complex"},
      {"2x+1", "2*x + 1"},
      {"sin^2(x)", "sin(x)**2"},
      {"e^x", "exp(x)"},
      {"sqrt(4)", "2"},
      {"ln(x)", "log(x)"},
      {"arcsin(x)", "asin(x)"},
      {"0.1", "1/10"},
      {"2.5e-3", "1/400"},
      {"0.12345678901234567890", "1543209862654321/12500000000000000"},
      {"1e-400", "0"},
      {"1e400", "!unsupported syntax in '1e400'"},
      {"5.j", "!unsupported syntax in '5.j'"},
      {"1/(2-2)", "!division by zero in the expression"},
      {"0**-1", "!the expression is undefined"},
      {"x**64", "x**64"},
      {"x**65", "!exponents are limited to 64 in size"},
      {"x**-65", "!exponents are limited to 64 in size"},
      {"2**(-100)", "!exponents are limited to 64 in size"},
      {"x**64.5", "!exponents are limited to 64 in size"},
      {"x**y", "x**y"},
      {"k", "!unknown name 'k' (this capability uses x, y, z, t)"},
      {"X", "!unknown name 'X' (this capability uses x, y, z, t)"},
      {"\u03b8", "!unknown name 'theta' (this capability uses x, y, z, t)"},
      {"0x1F", "!unknown name 'x1' (this capability uses x, y, z, t)"},
      {"x % 2", "!unsupported syntax in 'x % 2'"},
      {"x == 1", "!unsupported syntax in 'x == 1'"},
      {"Abs(x)", "!unsupported syntax in 'Abs(x)'"},
      {"sin(x, y)", "!unsupported syntax in 'sin(x, y)'"},
      {"sin()", "!unsupported syntax in 'sin()'"},
      {"log(x, 2)", "!unsupported syntax in 'log(x, 2)'"},
      {"sin(x=1)", "!unsupported syntax in 'sin(x=1)'"},
      {"x (y)", "!unsupported syntax in 'x (y)'"},
      {"f(1/0)", "!unsupported syntax in 'f(1/0)'"},
      {"+x", "x"},
      {"-(-x)", "x"},
      {"  x +", "!cannot read the expression '  x +'"},
      {"", "!the expression is missing or too long"},
      {"(x+1)(x-1)", "(x - 1)*(x + 1)"},
      {"3\u00b7x\u00b2 + 2\u03c0", "3*x**2 + 2*pi"},
  };
  for (const Row& r : rows) EXPECT_EQ(read(r.in), r.out) << r.in;
  // ln is read as the same expression as log, not only printed alike.
  EXPECT_TRUE(expr_eq(*parse_formula("ln(x)"), *parse_formula("log(x)")));
  // Each power passes the exponent limit, so the nesting builds 2**262144 exactly.
  auto big = parse_formula("((2**64)**64)**64");
  // Asserted first so q() is read only from an integer.
  ASSERT_TRUE(big && big->is_integer());
  // 64 * 64 * 64 = 262144, and 2**262144 in binary is a one followed by 262144 zeros, 262145
  // digits in all; mpz_sizeinbase is exact in base 2.
  EXPECT_EQ(mpz_sizeinbase(big->q().get_num_mpz_t(), 2), 262145u);
}

// Every text must either parse or fail with a message beginning with one of the known prefixes;
// any other message fails the test.
TEST(FormulaEval, RandomAndAdversarialTextsGiveAResultOrAMessage) {
  // Prefixes ending in a space come before a quoted input or name that varies per text.
  const std::string kMessages[] = {"the expression is missing or too long", "cannot read the expression ",
                                   "the expression is too complex", "unsupported syntax in ",
                                   "unknown name ", "division by zero in the expression",
                                   "exponents are limited to 64 in size", "the expression is undefined"};
  auto check = [&](const std::string& text) {
    auto e = parse_formula(text);
    if (e) return;
    bool known = false;
    // rfind starting at 0 can only match at position 0, so this is a prefix test.
    for (const std::string& m : kMessages) known = known || e.error().rfind(m, 0) == 0;
    EXPECT_TRUE(known) << text << " -> " << e.error();
  };
  // Deep nesting: 150 pairs of brackets around x make 301 characters.
  check(std::string(150, '(') + "x" + std::string(150, ')'));
  check(std::string(300, '('));
  // Texts of 1 << 20 = 1,048,576 characters, far over the length the normaliser accepts.
  check(std::string(1 << 20, 'x'));
  check(std::string(1 << 20, '('));
  std::string tower = "2";
  // A tower of 100 twos grouped from the right: 2**2 is 4, 2**4 is 16, and 2**16 is 65536, already
  // past the limit of 64.
  for (int i = 0; i < 99; ++i) tower += "**2";
  check(tower);
  // 299 minus signs plus x make 300 characters, the longest text the normaliser accepts.
  std::string unary(299, '-');
  check(unary + "x");
  std::string nested = "x";
  // Forty nested calls of sin.
  for (int i = 0; i < 40; ++i) nested = "sin(" + nested + ")";
  check(nested);
  // The base is 2**4096, and right grouping makes its exponent 64**64, far past the limit.
  check("((2**64)**64)**64**64");
  // Takes the square root of 2**262144 + 1, a number of 262145 bits.
  check("sqrt(((2**64)**64)**64+1)");
  // Characters near the grammar, plus newline, quotes, hash, backslash and two multi-byte UTF-8
  // characters.
  const std::string alphabet = "xyzte()+-*/^.0123456789 sincoqrtlgp,=<>!'\"#\\\n\u00b2\u03c0";
  // Fixed seed, so every run draws the same 20000 texts.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Each text has 1 to 40 characters.
    const int len = 1 + static_cast<int>(rng() % 40);
    for (int k = 0; k < len; ++k) {
      // A random byte index. The loops widen it to the whole UTF-8 sequence around it, since
      // continuation bytes match 10xxxxxx, so no text holds half a character. A multi-byte
      // character is drawn once for each of its bytes.
      std::size_t at = rng() % alphabet.size();
      while (at > 0 && (static_cast<unsigned char>(alphabet[at]) & 0xC0) == 0x80) --at;  // whole code points
      // end starts after the lead byte and moves over the continuation bytes that follow it.
      std::size_t end = at + 1;
      while (end < alphabet.size() && (static_cast<unsigned char>(alphabet[end]) & 0xC0) == 0x80) ++end;
      text += alphabet.substr(at, end - at);
    }
    check(text);
  }
}

}  // namespace
}  // namespace sym
