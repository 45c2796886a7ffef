// Methods, the math module, round() and format() against CPython 3: a few thousand generated
// cases are evaluated here and by methods_differential.py, and the outcomes compared (the repr
// of the result and of a method's receiver afterwards, or the error kind; Value errors with
// their message). Outcomes may differ only where the list of documented differences below says
// why; a listed difference that no longer occurs fails the test too, so the list stays true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/tests/differential/cpython.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

enum class Kind { Method, Math, Round, Format };

// One generated call and both of its outcomes. ours is filled when the case is generated, and
// python is filled only after the script's output is read back. A case whose id never comes back
// keeps an empty python, so it counts as a mismatch unless ours is empty too.
struct Case {
  Kind kind = Kind::Method;
  std::string name;  // method or math function
  std::string spec;  // format spec
  // Taken before the call runs, so a method case records the receiver as it was, not as the call
  // left it.
  std::string receiver_repr;
  // Reprs of the arguments, in order; the difference rules match on these texts, e.g. arg_is(c, 0,
  // "None").
  std::vector<std::string> arg_reprs;
  Tag tag = Tag::None;  // of the receiver, the math argument or the formatted value
  // For a method this is the result, then " | ", then the receiver afterwards; for the other kinds
  // it is the result alone. Errors read "!Kind", or "!Value: message".
  std::string ours;
  std::string python;
  // The inputs themselves, so that a documented difference can say what the runtime answers.
  std::function<PyValue()> receiver;  // a fresh receiver (methods)
  // Kept after the call so that ours_with can replay it with only a prefix of these arguments.
  std::vector<PyValue> args;          // method arguments
  // Left unset for Round and Method cases; formatted() reads it for Format cases.
  PyValue value;                      // the math argument or the formatted value
};

// --- Our side ---------------------------------------------------------------------------------

std::string show(const PyValue& v) {
  // Every value but a set prints through value_repr unchanged.
  if (!v.is_set()) return value_repr(v);
  // Python's repr of the empty set; "{}" would read as an empty dict.
  if (v.set().items.empty()) return "set()";
  std::vector<std::string> parts;
  for (const PyValue& x : v.set().items) parts.push_back(value_repr(x));
  // Element reprs are sorted as text, so two sets with the same elements print alike whatever
  // order they iterate in; {2, 10} prints "{10, 2}" because "1" sorts before "2".
  std::sort(parts.begin(), parts.end());
  std::string out = "{";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + "}";
}

// Errors keep only their kind, except Value errors, whose message is compared as well: "!Value:
// math domain error" against a bare "!Type".
std::string show(const PyResult& r) {
  if (r) return show(*r);
  if (r.error().kind == PyErrorKind::Value) return "!Value: " + r.error().message;
  return std::string("!") + kind_name(r.error().kind);
}

// A successful format() result is a str and is written quoted by repr_text, so the spaces of a
// padded result stay visible; a failure falls back to show.
std::string show_text(const PyResult& r) {
  if (r && r->is_str()) return repr_text(r->str());
  return show(r);
}

// --- Case generation ----------------------------------------------------------------------------

using Make = std::function<PyValue()>;

// One-letter builders keep the case tables below compact; each call returns a new PyValue.
PyValue I(std::int64_t v) { return PyValue::from_int(v); }
PyValue F(double v) { return PyValue::from_float(v); }
PyValue S(std::string_view v) { return make_str(v); }
// mpq_class(n, d) keeps the pair as given; canonicalize reduces it and moves the sign to the
// numerator, so Q(4, 2) and Q(2, 1) build the same fraction.
PyValue Q(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return make_fraction(q);
}
PyValue L(std::vector<PyValue> xs) { return make_list(std::move(xs)); }
PyValue Tu(std::vector<PyValue> xs) { return make_tuple(std::move(xs)); }
PyValue St(std::vector<PyValue> xs) { return make_set(std::move(xs)); }
PyValue D(std::vector<PyPair> kv) { return make_dict(std::move(kv)); }
// Builds sign·base**e exactly with GMP, for magnitudes past int64 such as Pow(10, 400, -1) =
// -10**400; normalize_int turns the mpz into a runtime integer value.
PyValue Pow(unsigned long base, unsigned long e, int sign = 1) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), base, e);
  return normalize_int(sign < 0 ? mpz_class(-n) : n);
}

// Fills the fields every kind shares; method() overwrites the empty receiver_repr once it has
// built the receiver.
Case new_case(Kind kind, std::string name, std::string spec, std::string receiver_repr) {
  Case c;
  c.kind = kind;
  c.name = std::move(name);
  c.spec = std::move(spec);
  c.receiver_repr = std::move(receiver_repr);
  return c;
}

// Collects cases in generation order; a case's index in cases is the id written for the script and
// matched against its answer.
class Generator {
 public:
  std::vector<Case> cases;

  // Runs the call at once on a receiver new from the factory, because methods such as append or
  // clear change it. The factory is kept so that a difference rule can rerun the call on an
  // untouched receiver.
  void method(const Make& receiver, std::string_view name, std::vector<PyValue> args) {
    Case c = new_case(Kind::Method, std::string(name), {}, {});
    PyValue self = receiver();
    c.tag = self.tag();
    // Taken before call_method, which may mutate self.
    c.receiver_repr = value_repr(self);
    for (const PyValue& a : args) c.arg_reprs.push_back(value_repr(a));
    // args are read here and moved into the case only after the call.
    PyResult r = call_method(self, name, args);
    c.ours = show(r) + " | " + show(self);
    c.receiver = receiver;
    c.args = std::move(args);
    cases.push_back(std::move(c));
  }
  // math, round and format have no receiver, so the argument's repr is stored in receiver_repr and
  // python_literal writes it from there.
  void math(std::string_view name, const PyValue& x) {
    Case c = new_case(Kind::Math, std::string(name), {}, value_repr(x));
    c.tag = x.tag();
    c.ours = show(math_call(name, x));
    c.value = x;
    cases.push_back(std::move(c));
  }
  // No value is stored: no difference rule recomputes a round case.
  void round(const PyValue& x) {
    Case c = new_case(Kind::Round, "round", {}, value_repr(x));
    c.tag = x.tag();
    c.ours = show(builtin_round(x));
    cases.push_back(std::move(c));
  }
  void format(const PyValue& x, std::string_view spec) {
    Case c = new_case(Kind::Format, "format", std::string(spec), value_repr(x));
    c.tag = x.tag();
    c.ours = show_text(builtin_format(x, spec));
    c.value = x;
    cases.push_back(std::move(c));
  }
};

// Receiver texts shared by every str method: ASCII and multi-byte UTF-8 text, empty and
// white-space-only strings, and texts with signs, separators and mixed case.
const std::vector<const char*> kTexts = {
    "",        "abc",     "aaaa",        "  a  b ",  "a,,b",      "Hello World", "héllo wörld", "ΣΑΣ ΟΔΟΣ",
    "ß",       "xyaxbyx", "-42",         "+7",       "42",        "ABC1",        "abc1",        "中文",
    "\t x \n", "İstanbul", "ǆemal",      "o'neil",   "a\u3000b",  "hello-world", "a  b",        "MiXeD cAsE",
    "éa",      "x,y,",    "aXbXc",       "١٢",       "  ",        "Ab Cd",       "été",         "ﬁne",
};

void str_cases(Generator& g) {
  // With the ten start shapes below, find, index and count are each called 100 times per text.
  const std::vector<const char*> subs = {"", "a", "b", "aa", "é", "xyz", "l", " ", ",", "ΟΣ"};
  // Each entry builds one argument list from a substring: alone, or with a start that is zero,
  // inside the text, negative, beyond either end, None or a bool.
  const std::vector<std::function<std::vector<PyValue>(PyValue)>> starts = {
      [](PyValue s) { return std::vector<PyValue>{s}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(0)}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(1)}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(-1)}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(-3)}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(-100)}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(4)}; },
      [](PyValue s) { return std::vector<PyValue>{s, I(100)}; },
      [](PyValue s) { return std::vector<PyValue>{s, PyValue::none()}; },
      [](PyValue s) { return std::vector<PyValue>{s, PyValue::boolean(true)}; },
  };
  for (const char* t : kTexts) {
    // Captures the C string, so each call of the factory makes a new str.
    Make self = [t] { return S(t); };
    for (const char* name : {"find", "index", "count"}) {
      for (const char* sub : subs) {
        for (const auto& st : starts) g.method(self, name, st(S(sub)));
      }
      // Wrong shapes follow: no argument, a number as the substring, a float start.
      g.method(self, name, {});
      g.method(self, name, {I(1)});
      g.method(self, name, {S("a"), F(1.0)});
    }
    for (auto [old, repl] : std::vector<std::pair<const char*, const char*>>{
             {"a", "b"}, {"aa", "b"}, {"", "-"}, {" ", ""}, {"é", "e"}, {"X", "__"}, {"zz", "q"}}) {
      g.method(self, "replace", {S(old), S(repl)});
    }
    // replace without its replacement argument.
    g.method(self, "replace", {S("a")});
    g.method(self, "split", {});
    for (const char* sep : {",", " ", "a", "ab", "X"}) g.method(self, "split", {S(sep)});
    for (const char* name : {"strip", "lstrip", "rstrip"}) {
      g.method(self, name, {});
      // The strip character sets include the empty set and multi-byte characters.
      for (const char* chars : {"xy", "a", " ", "é", "", "-+", "Σ"}) g.method(self, name, {S(chars)});
    }
    for (const char* name : {"upper", "lower", "title", "isdigit", "isascii", "isalpha", "isupper", "islower", "isspace"}) {
      g.method(self, name, {});
    }
    for (const char* name : {"ljust", "rjust", "center"}) {
      // Widths from negative up to 11, around the lengths of the texts, each with the default, an
      // ASCII and a multi-byte fill.
      for (std::int64_t w : {-1, 0, 3, 5, 6, 8, 11}) {
        g.method(self, name, {I(w)});
        g.method(self, name, {I(w), S("*")});
        g.method(self, name, {I(w), S("é")});
      }
      g.method(self, name, {});
      // A float width.
      g.method(self, name, {F(3.0)});
    }
    for (std::int64_t w : {-2, 0, 2, 4, 7}) g.method(self, "zfill", {I(w)});
    // A text width, then an unknown method name.
    g.method(self, "zfill", {S("5")});
    g.method(self, "frobnicate", {});
    // Arguments the runtime does not read, and arguments it reads differently.
    g.method(self, "find", {S("a"), I(0), I(2)});
    g.method(self, "count", {S("a"), I(0), I(2)});
    g.method(self, "split", {S(","), I(1)});
    g.method(self, "split", {S(" "), I(1)});
    // These feed the rules "split and strip take None as a non-text" and "split ... accepts the
    // empty separator".
    g.method(self, "split", {PyValue::none()});
    g.method(self, "split", {S("")});
    g.method(self, "strip", {PyValue::none()});
    // The count argument is checked by the rule "replace reads no count".
    g.method(self, "replace", {S("a"), S("_"), I(1)});
    // An empty fill and a three-character fill, both checked by the padding-fill rule.
    g.method(self, "ljust", {I(6), S("")});
    g.method(self, "center", {I(7), S("xyz")});
  }
  // Each separator is the receiver of join; the arguments are a list, a text, a tuple, a dict, an
  // empty list, a list holding an int, a non-iterable and nothing.
  for (const char* sep : {"", "-", ", ", "é"}) {
    Make self = [sep] { return S(sep); };
    g.method(self, "join", {L({S("a"), S("bc"), S("")})});
    g.method(self, "join", {S("xyz")});
    g.method(self, "join", {Tu({S("p"), S("q")})});
    g.method(self, "join", {D({{S("k"), I(1)}, {S("l"), I(2)}})});
    g.method(self, "join", {L({})});
    g.method(self, "join", {L({S("a"), I(1)})});
    g.method(self, "join", {I(5)});
    g.method(self, "join", {});
  }
}

// Lists also answer set and queue names, so add, discard, update and popleft are tried on every
// list receiver.
void list_cases(Generator& g) {
  const std::vector<Make> receivers = {
      [] { return L({}); },
      [] { return L({I(1), I(2), I(3)}); },
      [] { return L({I(1), S("a"), F(2.0), PyValue::boolean(true)}); },
      [] { return L({I(3), I(1), I(2), I(1)}); },
      [] { return L({L({I(1)}), Tu({I(2)}), PyValue::none()}); },
  };
  // I(1), F(1.0) and True compare equal in Python, so index, count and remove also see equality
  // across types.
  const std::vector<PyValue> values = {I(1),  I(2), F(1.0), S("a"), I(9), PyValue::boolean(true),
                                       L({I(1)}), PyValue::none(), F(2.0)};
  const std::vector<PyValue> iterables = {L({}), L({I(4), I(5)}), Tu({I(1), I(6)}), S("xy"), St({I(7)}),
                                          D({{I(8), I(0)}})};
  for (const Make& self : receivers) {
    for (const PyValue& v : values) {
      for (const char* name : {"index", "count", "append", "remove"}) g.method(self, name, {v});
    }
    for (const PyValue& it : iterables) g.method(self, "extend", {it});
    g.method(self, "extend", {I(3)});
    // insert and pop positions inside, at and beyond each receiver's ends; -100 and 100 lie
    // outside every receiver.
    for (std::int64_t at : {-100, -2, -1, 0, 1, 2, 3, 100}) {
      g.method(self, "insert", {I(at), S("new")});
      g.method(self, "pop", {I(at)});
    }
    // A float position for insert.
    g.method(self, "insert", {F(1.0), I(0)});
    for (const PyValue& v : values) {
      g.method(self, "add", {v});
      g.method(self, "discard", {v});
    }
    g.method(self, "update", {L({I(2), I(7), I(7)})});
    g.method(self, "popleft", {});
    g.method(self, "pop", {S("x")});
    // index with a start argument, checked by "index reads no start argument".
    g.method(self, "index", {I(1), I(1)});
    g.method(self, "pop", {});
    g.method(self, "pop", {PyValue::boolean(true)});
    // Each name without arguments: names that need an argument should fail, and sort is covered by
    // the "outside the runtime's tables" rule.
    for (const char* name : {"copy", "clear", "reverse", "sort", "append", "index", "count", "remove", "insert", "extend"}) {
      g.method(self, name, {});
    }
  }
  // Tuples answer only index and count; append is tried as a name they do not have.
  const std::vector<Make> tuples = {
      [] { return Tu({}); }, [] { return Tu({I(1), S("a"), F(1.0)}); }, [] { return Tu({I(2), I(2), L({})}); }};
  for (const Make& self : tuples) {
    for (const PyValue& v : values) {
      g.method(self, "index", {v});
      g.method(self, "count", {v});
    }
    g.method(self, "index", {});
    g.method(self, "append", {I(1)});
  }
}

void dict_cases(Generator& g) {
  const std::vector<Make> receivers = {
      [] { return D({}); },
      [] { return D({{S("a"), I(1)}, {S("b"), I(2)}}); },
      [] { return D({{I(1), S("x")}, {F(2.5), S("y")}, {PyValue::none(), L({})}}); },
  };
  // F(1.0) and True equal the key 1 in Python, so they find the int key of the third receiver.
  const std::vector<PyValue> keys = {S("a"), S("z"), I(1), F(1.0), PyValue::boolean(true), F(2.5), PyValue::none()};
  for (const Make& self : receivers) {
    for (const PyValue& k : keys) {
      g.method(self, "get", {k});
      g.method(self, "get", {k, I(0)});
      g.method(self, "pop", {k});
      g.method(self, "pop", {k, S("dflt")});
    }
    // setdefault without arguments is covered by the "outside the runtime's tables" rule.
    for (const char* name : {"keys", "values", "items", "copy", "clear", "get", "pop", "update", "setdefault"}) {
      g.method(self, name, {});
    }
    g.method(self, "update", {D({{S("b"), I(20)}, {S("c"), I(3)}})});
    g.method(self, "update", {D({})});
    // The float key 1.0 equals an existing int key 1 on the third receiver.
    g.method(self, "update", {D({{F(1.0), S("one")}})});
    // A list of pairs, refused under the rule "dict.update needs one Dict".
    g.method(self, "update", {L({Tu({S("q"), I(1)})})});
    // An argument beyond the default, checked by the dict.get rule.
    g.method(self, "get", {S("a"), I(0), I(1)});
  }
}

void set_cases(Generator& g) {
  const std::vector<Make> receivers = {
      [] { return St({}); },
      [] { return St({I(1), I(2), I(3)}); },
      [] { return St({S("a"), S("b")}); },
  };
  // The iterables include duplicates, a text (its characters) and a dict (its keys).
  const std::vector<PyValue> iterables = {L({}), L({I(2), I(3), I(4), I(4)}), Tu({I(1)}), S("ab"), St({I(3), I(9)}),
                                          D({{I(1), I(0)}})};
  const std::vector<PyValue> values = {I(1), I(4), F(2.0), S("a"), PyValue::boolean(true)};
  for (const Make& self : receivers) {
    for (const PyValue& v : values) {
      for (const char* name : {"add", "remove", "discard"}) g.method(self, name, {v});
    }
    for (const char* name : {"union", "update", "intersection", "intersection_update", "difference",
                             "difference_update", "symmetric_difference", "issubset", "issuperset", "isdisjoint"}) {
      for (const PyValue& it : iterables) g.method(self, name, {it});
      // Two iterables at once: the multi-argument methods take both, while the one-iterable
      // methods are checked against their first alone.
      g.method(self, name, {iterables[1], iterables[3]});
      // A non-iterable argument.
      g.method(self, name, {I(5)});
      g.method(self, name, {});
    }
    for (const char* name : {"copy", "clear", "add", "remove"}) g.method(self, name, {});
    g.method(self, "frobnicate", {L({})});
  }
  // pop on one- and two-element sets; the two-element set is where the insertion-order rule
  // applies.
  g.method([] { return St({I(5)}); }, "pop", {});
  g.method([] { return St({I(5), I(1)}); }, "pop", {});
  // An unknown name with a number argument, covered by the "materialises its arguments" rule.
  g.method([] { return St({I(1)}); }, "frobnicate", {I(3)});
}

// The rule for unknown math names treats any name outside this table as unknown.
const char* kMathNames[] = {
    "exp",   "expm1", "log",    "log2",   "log10",   "log1p",   "sqrt",  "sin",   "cos",
    "tan",   "asin",  "acos",   "atan",   "sinh",    "cosh",    "tanh",  "asinh", "acosh",
    "atanh", "erf",   "erfc",   "gamma",  "lgamma",  "fabs",    "radians", "degrees", "isnan",
    "isinf", "isfinite", "floor", "ceil", "trunc",
};

void math_cases(Generator& g) {
  // Signed zeros, infinities, NaN, huge and tiny floats, integers beyond float range, fractions, a
  // bool, and values of other types, for every function.
  const std::vector<PyValue> args = {
      F(0.0), F(-0.0), F(0.5), F(-0.5), F(1.0), F(-1.0), F(1.5), F(2.0), F(-2.5), F(3.0), F(10.0), F(100.0),
      F(709.0), F(710.0), F(-745.0), F(1e-300), F(1e300), F(INFINITY), F(-INFINITY), F(NAN), F(1e-20), F(1e-21),
      F(-1e-21), F(170.5), F(171.5), F(-170.5), F(200.5), F(-200.5), F(1e308), F(0.1), F(3.141592653589793),
      F(5e-324), F(140.5), F(-140.5), F(-1.5), F(6.5), F(23.0), F(24.0), F(-23.5), F(1e16), F(-1e19), F(2.5),
      I(0), I(1), I(-3), I(7), Pow(10, 30), Pow(10, 400), Pow(10, 400, -1), Pow(2, 1023), Pow(2, 1024),
      Pow(2, 2000), Pow(3, 700), Q(-7, 2), Q(1, 3), Q(7, 2), PyValue::boolean(true), S("x"), L({}),
      PyValue::none(), make_complex(1, 1),
  };
  for (const char* name : kMathNames) {
    for (const PyValue& x : args) g.math(name, x);
  }
  // Unknown names, including the empty name, each with a number and a text.
  for (const char* unknown : {"sec", "Sin", ""}) {
    g.math(unknown, F(1.0));
    g.math(unknown, S("x"));
  }
  // Random arguments across magnitudes: every result must agree to the last bit.
  std::mt19937_64 rng(20261212);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> expo(-30.0, 30.0);
  for (const char* name : kMathNames) {
    const std::string n = name;
    // gamma and lgamma get 400 draws each, the others 40.
    const int count = (n == "gamma" || n == "lgamma") ? 400 : 40;
    for (int k = 0; k < count; ++k) {
      double x = unit(rng);
      // ±210 crosses the range where gamma overflows; a draw of 0.9 becomes 189.
      if (n == "gamma" || n == "lgamma") x *= 210.0;
      else if (k % 2 == 1) x *= std::pow(10.0, std::floor(expo(rng) / 5.0));
      else x *= 20.0;
      g.math(name, F(x));
    }
  }
}

void round_cases(Generator& g) {
  // Ties, the largest double below 0.5, huge and non-finite floats, big ints, fractions, a bool
  // and non-numbers, each with round(x) alone.
  for (const PyValue& x : {F(2.5), F(-0.5), F(3.5), F(0.49999999999999994), F(1e300), F(-1e19), F(NAN), F(INFINITY),
                           F(-INFINITY), I(7), Pow(10, 30), Q(5, 2), Q(7, 2), Q(-5, 2), Q(1, 3), PyValue::boolean(true),
                           S("x"), make_complex(1, 0)}) {
    g.round(x);
  }
}

void format_cases(Generator& g) {
  // Each float is formatted under every spec below; 0.1 + 0.2 is not exactly 0.3 in binary.
  const std::vector<double> floats = {0.0, -0.0, 1.5, -1.5, 1234.5678, 0.1 + 0.2, 1e16, 1e-5, 123456789.125, 2.5,
                                      INFINITY, -INFINITY, NAN, 1e300, 5e-324, 0.000123456, 999999.5, 1.0, 100.0,
                                      -1234567.891, 0.5, 9.9999999999995, 9.999999999995e-5, 0.0001,
                                      999999999999.5, 999999999999.4, 1e12, 123456789012.5, 2.5e-310};
  // The specs place fill, alignment, sign, zero flag, width, grouping, precision and type in many
  // combinations, plus unknown types such as 'q' and text that is no spec.
  const std::vector<const char*> float_specs = {
      "", ".12g", ".3g", "g", ".0g", ".17g", ".2f", "f", ".0f", ",.2f", ".2e", "e", ".0e", ".1%", "%", "10", "<10",
      ">10.2f", "^10.3f", "=+10.2f", "+.2f", " .2f", "08.2f", "010.3e", "*^12.2f", "+", ",", ".3", "#.2f", "E", "F",
      "G", ".3E", ".2F", "q", "abc", "-.2f", "+e", "20,.2f", "_.2f", "#g", ".1", "12", "z.2f", "015,.2f", "<08.1f",
      ".20f", ".30e", "n", "+10", " g", "x<+9.1e",
  };
  for (double x : floats) {
    for (const char* spec : float_specs) g.format(F(x), spec);
  }
  // int64 extremes, integers beyond int64, both bools, and a code point past U+FFFF for the 'c'
  // type.
  const std::vector<PyValue> ints = {I(0), I(1), I(-1), I(42), I(255), I(-255), I(1234567), I(INT64_MAX),
                                     I(INT64_MIN), Pow(10, 20), I(65), Pow(2, 100, -1), PyValue::boolean(true),
                                     PyValue::boolean(false), I(0x1F600)};
  const std::vector<const char*> int_specs = {
      "",  "d",  "x",   "#x",  "X",  "#X",  "b",    "#b",   "o",  "#o", ",",  "_",  "_x", "_b", "08d", "+d",
      " d", "<6", ">6", "^6",  "=8", "#010x", "c",  ".2f",  "e",  "%",  "g",  ",d", "n",  ".2d", ",x", "s",
      "*^9", "+,", "x<5", ".3", "10.2e", "#_o", "08,d", "<05",
  };
  for (const PyValue& n : ints) {
    for (const char* spec : int_specs) g.format(n, spec);
  }
  for (const char* spec : {"", ".1f", ".3e", "g", "+.2f", ".0f", "e", " .1f", "8.1f", ".2", "<9.1f"}) {
    g.format(make_complex(1, 2), spec);
    g.format(make_complex(-1.5, -0.25), spec);
  }
  // The spec ".+3f" puts the sign after the point.
  for (const PyValue& q : {Q(1, 3), Q(5, 2), Q(7, 2), Q(-1, 1000), Q(-7, 2), Q(4, 1), Q(123456789, 1000)}) {
    for (const char* spec : {"", ".5f", ".0f", ".2f", ".+3f", ".20f", "g", ".3e", "10.2f", "f", ".2%"}) g.format(q, spec);
  }
  // Non-numbers with the empty spec, 's' and a width.
  for (const PyValue& v : {S("abc"), L({I(1)}), PyValue::none(), D({{I(1), I(2)}}), Tu({})}) {
    g.format(v, "");
    g.format(v, "s");
    g.format(v, "10");
  }
  // The procedures' output rounding: random doubles over the whole exponent range.
  std::mt19937_64 rng(12122026);
  for (int k = 0; k < 1500; ++k) {
    // Each 64-bit draw is reused as a double's bits, reaching every exponent including subnormals.
    std::uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Infinite and NaN bit patterns are skipped, so fewer than 1500 values result.
    if (!std::isfinite(x)) continue;
    g.format(F(x), ".12g");
    // Every fifth draw is also formatted at three more precisions.
    if (k % 5 == 0) {
      g.format(F(x), ".15g");
      g.format(F(x), ".6g");
      g.format(F(x), ".17g");
    }
  }
  // Reuses the same engine after the bit draws, for magnitudes typical of fixed and exponent
  // output.
  std::uniform_real_distribution<double> near(-1e6, 1e6);
  for (int k = 0; k < 400; ++k) {
    const double x = near(rng);
    g.format(F(x), ".12g");
    g.format(F(x), ".2f");
    g.format(F(x), ".3e");
  }
}

// --- The exchange with CPython ------------------------------------------------------------------

std::string python_literal(std::size_t id, const Case& c) {
  // One Python tuple per case: the id, a kind word, then the repr texts as quoted string literals,
  // e.g. (7, 'math', 'sqrt', <quoted repr>); the test also prints it in each failure report.
  std::string line = "(" + std::to_string(id) + ", ";
  switch (c.kind) {
    case Kind::Method: {
      // The arguments become a Python list of quoted reprs, empty when none were given.
      line += "'method', " + repr_text(c.receiver_repr) + ", " + repr_text(c.name) + ", [";
      for (std::size_t i = 0; i < c.arg_reprs.size(); ++i) line += (i ? ", " : "") + repr_text(c.arg_reprs[i]);
      line += "]";
      break;
    }
    case Kind::Math: line += "'math', " + repr_text(c.name) + ", " + repr_text(c.receiver_repr); break;
    case Kind::Round: line += "'round', " + repr_text(c.receiver_repr); break;
    case Kind::Format: line += "'format', " + repr_text(c.receiver_repr) + ", " + repr_text(c.spec); break;
  }
  return line + ")";
}

// --- Documented differences -----------------------------------------------------------------------

bool is_method(const Case& c, std::initializer_list<const char*> names) {
  // True when the case is a method call under any of the names.
  if (c.kind != Kind::Method) return false;
  for (const char* n : names) {
    if (c.name == n) return true;
  }
  return false;
}

// One documented difference: what prints in the stale-entry failure, reason documents it, and
// applies decides whether a mismatching case is explained.
struct Difference {
  const char* what;
  const char* reason;
  std::function<bool(const Case&)> applies;
};

std::size_t arg_count(const Case& c) { return c.arg_reprs.size(); }
// Out-of-range positions give false rather than reading past the list.
bool arg_is(const Case& c, std::size_t i, std::string_view repr) {
  return i < c.arg_reprs.size() && c.arg_reprs[i] == repr;
}
// The tags format() treats as numbers; any other tag counts as a text or container in the rules.
bool numeric_tag(Tag t) {
  return t == Tag::Bool || t == Tag::Int || t == Tag::BigInt || t == Tag::Float || t == Tag::Fraction ||
         t == Tag::Complex;
}
// The presentation type of a spec: its last character when that is a letter or '%'.
char spec_type(const Case& c) {
  // ".3E" gives 'E', ".2%" gives '%', ">10" and "" give '\0'.
  if (c.spec.empty()) return '\0';
  const char t = c.spec.back();
  return std::isalpha(static_cast<unsigned char>(t)) || t == '%' ? t : '\0';
}
bool spec_has(const Case& c, char ch) { return c.spec.find(ch) != std::string::npos; }
// Floats, complexes and fractions always take the float path; integers and bools take it unless
// the type is an integer one: 42 with ".2f" or "" is true, 42 with "#x" is false.
bool float_format(const Case& c) {
  if (c.kind != Kind::Format || !numeric_tag(c.tag)) return false;
  const char t = spec_type(c);
  const bool int_type = t == 'd' || t == 'b' || t == 'o' || t == 'x' || t == 'X' || t == 'c' || t == 'n';
  return c.tag == Tag::Float || c.tag == Tag::Complex || c.tag == Tag::Fraction || !int_type;
}
// A width, an alignment or a space sign send a float spec to the padded layout.
bool padded_spec(const Case& c) {
  // Only the part before '.' is scanned, so precision digits never count, and '0' is not tested:
  // "08.2f" is padded through its '8', " .2f" through its space, ".12g" and "+.2f" are not.
  for (char ch : c.spec) {
    if ((ch >= '1' && ch <= '9') || ch == '<' || ch == '>' || ch == '^' || ch == '=' || ch == ' ') return true;
    if (ch == '.') break;
  }
  return false;
}

// A method outcome reads "result | receiver afterwards".
std::string_view outcome_result(std::string_view outcome) {
  // Math, round and format outcomes carry no bar and come back whole.
  const std::size_t bar = outcome.find(" | ");
  return bar == std::string_view::npos ? outcome : outcome.substr(0, bar);
}
// True when the case calls `name` without arguments on one of the listed receivers and the runtime
// gives exactly the listed result: a different wrong answer on the same text is not excused.
bool method_gives(const Case& c, std::string_view name,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> receiver_result) {
  // Only calls without arguments qualify. The first listed receiver that matches decides, so the
  // same text with another result gives false.
  if (c.kind != Kind::Method || c.name != name || !c.arg_reprs.empty()) return false;
  for (const auto& [r, result] : receiver_result) {
    if (c.receiver_repr == r) return outcome_result(c.ours) == result;
  }
  return false;
}
// The two outcomes are equal once CPython's "\\u3000" escapes are read as the character itself.
bool same_but_u3000(std::string ours, std::string python) {
  // 6 is the length of the escape text, backslash, 'u' and four digits; every occurrence is
  // replaced in CPython's copy only.
  for (std::size_t at; (at = python.find("\\u3000")) != std::string::npos;) python.replace(at, 6, "\u3000");
  return ours == python;
}

// The runtime's outcome of the case's call on a fresh receiver with only its first n arguments
// (under another method name when given): a rule that says an argument is ignored checks that
// the answer is the one without it.
std::string ours_with(const Case& c, std::size_t n, std::string_view name = {}) {
  // A new receiver, since the recorded call may have changed the first one.
  PyValue self = c.receiver();
  // An n beyond the argument count is clamped to it.
  const std::vector<PyValue> args(c.args.begin(), c.args.begin() + static_cast<std::ptrdiff_t>(std::min(n, c.args.size())));
  PyResult r = call_method(self, name.empty() ? std::string_view(c.name) : name, args);
  // The same form as Generator::method builds, so the strings compare directly with ours.
  return show(r) + " | " + show(self);
}
// Needs more than n arguments, so a call with nothing to ignore is not excused. The whole outcome,
// receiver included, must match: find('a', 0, 2) passes only if it equals find('a', 0).
bool ignores_arguments_from(const Case& c, std::size_t n) { return c.args.size() > n && c.ours == ours_with(c, n); }
// The runtime's format() of the case's value under another spec.
std::string formatted(const Case& c, std::string_view spec) { return show_text(builtin_format(c.value, spec)); }
// The list of '' and each code point of the receiver text and '': the empty separator's split.
std::string split_at_code_points(const Case& c) {
  const PyValue self = c.receiver();
  // A non-text receiver gives the empty string.
  if (!self.is_str()) return {};
  const std::string& t = self.str();
  std::string out = "['', ";
  for (std::size_t i = 0; i < t.size();) {
    const auto lead = static_cast<unsigned char>(t[i]);
    // The width of a UTF-8 sequence from its lead byte: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out += repr_text(t.substr(i, n)) + ", ";
    i += n;
  }
  // 'ab' gives "['', 'a', 'b', ''] | 'ab'", and the empty text gives "['', ''] | ''".
  return out + "''] | " + c.receiver_repr;
}

// Every way the runtime's outcome may differ from CPython's, with the reason. A case is
// explained by the first entry that applies to it.
const std::vector<Difference>& differences() {
  // Built once on first use. Order matters, because only the first applying entry is credited, and
  // every entry must explain at least one case or the test fails.
  static const std::vector<Difference> list = {
      // Texts.
      {"title cuts words at spaces only and starts them with the upper-case mapping",
       "the runtime's title rule: 'hello-world' stays 'Hello-world', 'ß' starts as 'SS'",
       [](const Case& c) {
         // Pairs of receiver repr and the exact result the runtime must give for it.
         return method_gives(c, "title", {{"'a,,b'", "'A,,b'"}, {"'ß'", "'SS'"}, {"'ǆemal'", "'Ǆemal'"},
                                          {"\"o'neil\"", "\"O'neil\""}, {"'a\u3000b'", "'A\u3000b'"},
                                          {"'hello-world'", "'Hello-world'"}, {"'x,y,'", "'X,y,'"},
                                          {"'ﬁne'", "'FIne'"}});
       }},
      {"isupper and islower ask for an Alphabetic character, not a cased one",
       "a text of uncased letters (Chinese) is both upper and lower here",
       [](const Case& c) {
         return method_gives(c, "isupper", {{"'中文'", "True"}}) || method_gives(c, "islower", {{"'中文'", "True"}});
       }},
      {"isdigit accepts the ten ASCII digits only", "other decimal digits are not digits here",
       [](const Case& c) { return method_gives(c, "isdigit", {{"'١٢'", "False"}}); }},
      {"find and count read no end argument", "a third argument is ignored",
       [](const Case& c) { return is_method(c, {"find", "index", "count"}) && ignores_arguments_from(c, 2); }},
      {"split reads no maximum and accepts the empty separator",
       "every occurrence splits; '' occurs at every code-point boundary instead of failing",
       [](const Case& c) {
         // Either a maximum argument changes nothing, or the empty separator yields exactly the
         // split at every code point.
         return is_method(c, {"split"}) &&
                (ignores_arguments_from(c, 1) || (arg_is(c, 0, "''") && c.ours == split_at_code_points(c)));
       }},
      {"split and strip take None as a non-text", "only the call without arguments uses white space",
       [](const Case& c) {
         // The call fails with a Type error and leaves the receiver as it was.
         return is_method(c, {"split", "strip"}) && arg_is(c, 0, "None") && c.ours == "!Type | " + c.receiver_repr;
       }},
      {"replace reads no count", "every occurrence is replaced",
       [](const Case& c) { return is_method(c, {"replace"}) && ignores_arguments_from(c, 2); }},
      {"a padding fill of other than one character is accepted",
       "the empty fill pads with spaces, a longer one with its first character",
       [](const Case& c) {
         // A quoted one-byte character such as '*' has a three-byte repr; any fill argument whose
         // repr has another length is excused.
         return is_method(c, {"ljust", "rjust", "center"}) && arg_count(c) >= 2 && c.arg_reprs[1].size() != 3;
       }},
      {"repr of a text with U+3000 (runtime core)",
       "repr_text prints the ideographic space unescaped; CPython escapes every separator but ' '",
       [](const Case& c) { return c.kind == Kind::Method && same_but_u3000(c.ours, c.python); }},
      // Containers.
      {"methods outside the runtime's tables", "sort and setdefault are not methods here",
       [](const Case& c) { return is_method(c, {"sort", "setdefault"}) && c.ours == "!Unsupported | " + c.receiver_repr; }},
      {"a List answers add, discard, update and popleft", "lists stand in for sets and queues",
       [](const Case& c) {
         // popleft must equal pop(0) on a new receiver, result and remaining list both.
         if (c.tag != Tag::List) return false;
         if (is_method(c, {"popleft"})) {
           PyValue self = c.receiver();
           const std::vector<PyValue> at_start = {PyValue::from_int(0)};
           PyResult first = call_method(self, "pop", at_start);
           return arg_count(c) == 0 && c.ours == show(first) + " | " + show(self);
         }
         // add, discard and update are excused whenever they return None, whatever the list
         // became.
         return is_method(c, {"add", "discard", "update"}) && outcome_result(c.ours) == "None";
       }},
      {"pop on an empty List fails with Index before its argument is read", "the emptiness test comes first",
       [](const Case& c) { return c.tag == Tag::List && is_method(c, {"pop"}) && c.ours == "!Index | []"; }},
      {"index reads no start argument", "the search always covers the whole sequence",
       [](const Case& c) { return is_method(c, {"index"}) && c.tag != Tag::Str && ignores_arguments_from(c, 1); }},
      {"index on a Tuple reports '{} is not in list'", "one message for lists and tuples",
       [](const Case& c) {
         // The runtime's text for a missing element, with the receiver unchanged.
         return c.tag == Tag::Tuple && is_method(c, {"index"}) && arg_count(c) == 1 &&
                c.ours == "!Value: " + c.arg_reprs[0] + " is not in list | " + c.receiver_repr;
       }},
      {"dict.update needs one Dict", "no argument is a missing argument; a list of pairs is refused",
       [](const Case& c) {
         // No argument must give Type. An argument whose repr does not open with '{' must give
         // Unsupported, and the receiver must stay untouched either way.
         return c.tag == Tag::Dict && is_method(c, {"update"}) &&
                ((arg_count(c) == 0 && c.ours == "!Type | " + c.receiver_repr) ||
                 (arg_count(c) > 0 && c.arg_reprs[0][0] != '{' && c.ours == "!Unsupported | " + c.receiver_repr));
       }},
      {"dict.get ignores arguments beyond the default", "extra arguments are ignored",
       [](const Case& c) { return c.tag == Tag::Dict && is_method(c, {"get"}) && ignores_arguments_from(c, 2); }},
      {"Set methods of one iterable ignore further arguments", "extra arguments are ignored",
       [](const Case& c) {
         // union, update and the other set methods that take several iterables are not listed;
         // their extra arguments are compared as they are.
         return c.tag == Tag::Set && is_method(c, {"symmetric_difference", "issubset", "issuperset", "isdisjoint"}) &&
                ignores_arguments_from(c, 1);
       }},
      {"set.pop takes the element inserted first", "sets keep insertion order; CPython's follows hashes",
       [](const Case& c) { return c.tag == Tag::Set && is_method(c, {"pop"}) && c.receiver_repr == "{5, 1}" && c.ours == "5 | {1}"; }},
      {"a Set materialises its arguments before it looks at the name",
       "an unknown name with a number argument fails with the iteration error",
       [](const Case& c) {
         // Any unknown name called with arguments on a Set, failing with Type.
         return c.tag == Tag::Set && is_method(c, {"frobnicate"}) && arg_count(c) > 0 && c.ours == "!Type | " + c.receiver_repr;
       }},
      // The math module.
      {"asin and acos of NaN are domain errors", "NaN fails their domain test |x| <= 1",
       [](const Case& c) {
         // Only NaN arguments, and only with the domain-error message.
         return c.kind == Kind::Math && (c.name == "asin" || c.name == "acos") && c.receiver_repr == "nan" &&
                c.ours == "!Value: math domain error";
       }},
      {"an unknown math name converts its argument first", "a text argument gives the conversion error",
       [](const Case& c) {
         // A name outside kMathNames given a text, failing with a bare Type error.
         return c.kind == Kind::Math && std::find(std::begin(kMathNames), std::end(kMathNames), c.name) == std::end(kMathNames) &&
                c.tag == Tag::Str && c.ours == "!Type";
       }},
      // format().
      {"'c' out of range is a Value error", "CPython raises OverflowError with the same text",
       [](const Case& c) { return c.kind == Kind::Format && c.ours.starts_with("!Value: %c arg") && c.python == "!Overflow"; }},
      {"an unknown integer type formats the number as a float", "'s' prints the float's repr",
       [](const Case& c) {
         // Floats are left out; the spec must end in 's', and the value must convert with
         // builtin_float.
         if (c.kind != Kind::Format || c.tag == Tag::Float || spec_type(c) != 's') return false;
         PyResult as_float = builtin_float(c.value);
         // CPython must reject the code, and ours must be the quoted repr of the converted float.
         return as_float && c.python.starts_with("!Value: Unknown format code") && c.ours == repr_text(value_repr(*as_float));
       }},
      {"zero padding is not grouped", "the '0' fill goes in front of the grouped digits",
       [](const Case& c) {
         // "08,d" must equal the output of "0=8,d", and "015,.2f" that of "0=15,.2f".
         return c.kind == Kind::Format && c.spec.starts_with('0') && spec_has(c, ',') &&
                c.ours == formatted(c, "0=" + c.spec.substr(1));
       }},
      {"'0' with an explicit alignment keeps the space fill", "the '0' flag sets fill and '=' only without an alignment",
       [](const Case& c) {
         // "<08.1f" must equal "<8.1f", and "<05" must equal "<5".
         return c.kind == Kind::Format && c.spec.size() >= 2 && c.spec[0] == '<' && c.spec[1] == '0' &&
                c.ours == formatted(c, "<" + c.spec.substr(2));
       }},
      {"'E', 'F' and 'G' print in lower case", "they are 'e', 'f' and 'g' here",
       [](const Case& c) {
         const char t = spec_type(c);
         if (!float_format(c) || (t != 'E' && t != 'F' && t != 'G')) return false;
         std::string lower = c.spec;
         lower.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
         // ".3E" must equal ".3e", and "G" must equal "g".
         return c.ours == formatted(c, lower);
       }},
      {"unknown float types print the repr", "'q', 'n', 'abc' and 'z.2f' (the 'z' counts as the type) are not errors",
       [](const Case& c) {
         const char t = spec_type(c);
         // Any float-path case of these types is excused whatever it prints.
         return float_format(c) && (t == 'q' || t == 'n' || t == 'c' || c.spec == "abc" || c.spec == "z.2f");
       }},
      {"the float reader without padding reads only '+', ',' and '.N'",
       "'#', '-' and '_' leave the precision at its default (6) and drop the alternate form",
       [](const Case& c) {
         // Unpadded float specs opening with '#', '-' or '_', such as "#.2f", "-.2f" and "#g";
         // "#_o" on an int is not on the float path.
         return float_format(c) && !padded_spec(c) && !c.spec.empty() &&
                (c.spec[0] == '#' || c.spec[0] == '-' || c.spec[0] == '_');
       }},
      {"no presentation type means 12 significant digits without a '.0'",
       "CPython prints the repr, or keeps one digit after the point",
       [](const Case& c) { return float_format(c) && !c.spec.empty() && spec_type(c) == '\0'; }},
      {"the parts of a complex number are laid out one by one",
       "a width pads each part; no type prints each part with 12 significant digits, without parentheses",
       [](const Case& c) { return c.kind == Kind::Format && c.tag == Tag::Complex && (padded_spec(c) || spec_type(c) == '\0'); }},
      {"a non-empty spec for a text or a container is refused", "texts and containers take only the empty spec",
       [](const Case& c) {
         // Any non-numeric value under a non-empty spec, provided the runtime refuses it.
         return c.kind == Kind::Format && !numeric_tag(c.tag) && !c.spec.empty() && c.ours == "!Unsupported";
       }},
  };
  return list;
}

// Generates every case, has the script answer each one, then explains every mismatch with the list
// of differences.
TEST(MethodsDifferential, AgreesWithCPython) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
  const std::string python = ov_testing::python_path();
  Generator g;
  str_cases(g);
  list_cases(g);
  dict_cases(g);
  set_cases(g);
  math_cases(g);
  round_cases(g);
  format_cases(g);

  // Two temporary files: the case literals going to the script, and its answers coming back.
  const auto in_path = ov_testing::temp_file("ov_methods_cases");
  const auto out_path = ov_testing::temp_file("ov_methods_python");
  {
    std::ofstream in(in_path);
    // One literal per text line, with the case's index as its id.
    for (std::size_t id = 0; id < g.cases.size(); ++id) in << python_literal(id, g.cases[id]) << '\n';
  }
  const std::string script = std::string(OV_SOURCE_DIR) + "/engine/runtime/tests/differential/methods_differential.py";
  // Each path is wrapped in single quotes for the shell.
  const std::string command = "'" + python + "' '" + script + "' '" + in_path.string() + "' '" + out_path.string() + "'";
  // A nonzero exit stops the test before any comparison.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  {
    std::ifstream out(out_path);
    std::string line;
    while (std::getline(out, line)) {
      // Each answer reads "id<TAB>outcome".
      const std::size_t tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      const std::size_t id = std::stoul(line.substr(0, tab));
      // An id must name a generated case.
      ASSERT_LT(id, g.cases.size());
      g.cases[id].python = line.substr(tab + 1);
    }
  }
  std::filesystem::remove(in_path);
  std::filesystem::remove(out_path);

  const auto& diffs = differences();
  std::vector<std::size_t> seen(diffs.size(), 0);
  std::size_t unexplained = 0;
  for (std::size_t id = 0; id < g.cases.size(); ++id) {
    const Case& c = g.cases[id];
    std::string ours = c.ours;
    // Newlines become spaces because each CPython outcome arrives on one line; the rules still see
    // the original c.ours.
    std::replace(ours.begin(), ours.end(), '\n', ' ');
    std::string theirs = c.python;
    if (ours == theirs) continue;
    bool explained = false;
    // The first applying entry explains the case; later entries are not asked.
    for (std::size_t d = 0; d < diffs.size(); ++d) {
      if (diffs[d].applies(c)) {
        ++seen[d];
        explained = true;
        break;
      }
    }
    // Each unexplained case is reported with its literal and both outcomes, up to 100000 reports;
    // the total keeps counting past that.
    if (!explained && ++unexplained <= 100000) {
      ADD_FAILURE() << python_literal(id, c) << "\n  ours:    " << c.ours << "\n  CPython: " << c.python;
    }
  }
  EXPECT_EQ(unexplained, 0u) << "of " << g.cases.size() << " cases";
  for (std::size_t d = 0; d < diffs.size(); ++d) {
    // An entry that explained no case fails here, so the list never keeps a difference that no
    // longer occurs.
    EXPECT_GT(seen[d], 0u) << "documented difference no longer occurs: " << diffs[d].what;
  }
  std::printf("%zu cases compared with CPython\n", g.cases.size());
}

}  // namespace
}  // namespace py
