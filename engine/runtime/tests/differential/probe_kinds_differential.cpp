// The runtime probe's method, math, format(), re and pattern_method kinds against CPython 3: a
// few hundred cases go through the probe executable and through probe_kinds_cpython.py, line for
// line. The outcomes must agree (kind and repr, float bits, Value error texts, receivers
// afterwards) unless the case falls under a difference that the in-process comparisons
// (methods_differential.cpp, regex_differential.cpp) already document; the ones relied on here
// are listed once below, and each must still occur. A second test feeds malformed lines and
// checks that every one gets a probe_error and the probe goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/tests/differential/cpython.hpp"

namespace {

namespace fs = std::filesystem;

// --- Probe encodings ---------------------------------------------------------------------------

std::string I(long long v) { return "{\"int\":\"" + std::to_string(v) + "\"}"; }
// Floats travel as hex text so both sides see the same bits, and ints travel as decimal strings so
// any size fits.
std::string F(double x) { return "{\"float_hex\":" + ov_testing::json_string(ov_testing::hex_float_text(x)) + "}"; }
// json_string quotes and escapes the text so any string, including non-ASCII or control
// characters, fits in the line.
std::string S(std::string_view s) { return "{\"str\":" + ov_testing::json_string(s) + "}"; }
std::string B(bool b) { return b ? "{\"bool\":true}" : "{\"bool\":false}"; }
std::string None() { return "{\"none\":null}"; }
// Joins already encoded elements into a JSON array without escaping them again.
std::string items(const std::vector<std::string>& xs) {
  std::string out = "[";
  for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? "," : "") + xs[i];
  return out + "]";
}
std::string L(const std::vector<std::string>& xs) { return "{\"list\":" + items(xs) + "}"; }
std::string T(const std::vector<std::string>& xs) { return "{\"tuple\":" + items(xs) + "}"; }
std::string St(const std::vector<std::string>& xs) { return "{\"set\":" + items(xs) + "}"; }
// Each entry is a two-element array, so keys may be any encoded value, not only strings.
std::string D(const std::vector<std::pair<std::string, std::string>>& kv) {
  std::vector<std::string> pairs;
  for (const auto& [k, v] : kv) pairs.push_back("[" + k + "," + v + "]");
  return "{\"dict\":" + items(pairs) + "}";
}

// --- Cases -------------------------------------------------------------------------------------

struct Case {
  // The JSON line sent unchanged to both the probe and the Python script.
  std::string line;
  std::string kind;      // method, math, format, re, pattern_method
  std::string name;      // method, math function or re func
  std::string receiver;  // the receiver's encoding (methods), the value (format, math)
  // Encodings only, without the pattern. The re_call and method_call matchers compare this vector
  // as written.
  std::vector<std::string> args;  // encodings of the arguments after the receiver or pattern
  std::string pattern;   // re and pattern_method: the pattern text
  std::string spec;      // format
  // Set for set receivers, whose observed repr is sorted before comparing.
  bool set_receiver = false;
};

// The operands a0, a1, ... as an "operands" member and a names array.
std::pair<std::string, std::string> operands(const std::vector<std::string>& encs,
                                             const std::string& prefix = "") {
  // The prefix, an encoded pair such as "r":..., comes first. For example, encs {S("a")} with
  // prefix "\"r\":R" give {"r":R,"a0":{"str":"a"}} and ["a0"].
  std::string ops = prefix;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < encs.size(); ++i) {
    const std::string n = "a" + std::to_string(i);
    if (!ops.empty()) ops += ",";
    ops += ov_testing::json_string(n) + ":" + encs[i];
    names.push_back(ov_testing::json_string(n));
  }
  return {"{" + ops + "}", items(names)};
}

Case new_case(std::string_view kind, std::string_view name) {
  Case c;
  c.kind = std::string(kind);
  c.name = std::string(name);
  return c;
}

// Each builder makes a Case with its finished line. all keeps the order of the calls, which is
// also the order of the answer lines from both sides.
class Cases {
 public:
  std::vector<Case> all;

  // observe ["r"] asks both sides to report the receiver after the call, which becomes the " |
  // ..." part of the outcome. set_receiver detects the St encoding by its leading text.
  void method(const std::string& receiver, std::string_view name, std::vector<std::string> args) {
    Case c = new_case("method", name);
    c.receiver = receiver;
    c.args = std::move(args);
    c.set_receiver = receiver.starts_with("{\"set\"");
    auto [ops, names] = operands(c.args, "\"r\":" + receiver);
    c.line = "{\"operands\":" + ops + ",\"call\":{\"kind\":\"method\",\"receiver\":\"r\",\"name\":" + ov_testing::json_string(name) +
             ",\"args\":" + names + ",\"observe\":[\"r\"]}}";
    all.push_back(std::move(c));
  }
  void math(std::string_view name, const std::string& x) {
    Case c = new_case("math", name);
    c.receiver = x;
    auto [ops, names] = operands({x});
    // The math function gets the single operand a0.
    c.line = "{\"operands\":" + ops + ",\"call\":{\"kind\":\"math\",\"name\":" + ov_testing::json_string(name) + ",\"args\":" + names + "}}";
    all.push_back(std::move(c));
  }
  void format(const std::string& value, std::string_view spec) {
    Case c = new_case("format", "format");
    c.receiver = value;
    c.spec = std::string(spec);
    // The value becomes a0 and the spec a1 of the builtin format call.
    auto [ops, names] = operands({value, S(spec)});
    c.line = "{\"operands\":" + ops + ",\"call\":{\"kind\":\"builtin\",\"name\":\"format\",\"args\":" + names + "}}";
    all.push_back(std::move(c));
  }
  // then: "" or a "then" object whose operand names are t0, t1, ... given by then_args.
  void re(std::string_view func, std::string_view pattern, std::vector<std::string> args,
          const std::string& then = "", const std::vector<std::string>& then_args = {}) {
    Case c = new_case("re", func);
    // c.args is copied before the pattern is put first, so it holds only the arguments after the
    // pattern. The pattern becomes a0 and the call arguments shift to a1, a2, and so on.
    c.args = args;
    c.pattern = std::string(pattern);
    args.insert(args.begin(), S(pattern));
    auto [ops, names] = operands(args);
    for (std::size_t i = 0; i < then_args.size(); ++i) {
      // Inserts each t operand just before the closing '}' of the operands object. The pattern
      // operand keeps that object non-empty, so the leading comma is always valid.
      ops.insert(ops.size() - 1, ",\"t" + std::to_string(i) + "\":" + then_args[i]);
    }
    c.line = "{\"operands\":" + ops + ",\"call\":{\"kind\":\"re\",\"func\":" + ov_testing::json_string(func) + ",\"args\":" + names +
             (then.empty() ? "" : ",\"then\":" + then) + "}}";
    all.push_back(std::move(c));
  }
  void pattern_method(std::string_view pattern, std::string_view name, std::vector<std::string> args) {
    Case c = new_case("pattern_method", name);
    c.args = std::move(args);
    c.pattern = std::string(pattern);
    // The pattern is a separate operand "p", named by the call's "pattern" member, and the
    // arguments start at a0.
    auto [ops, names] = operands(c.args, "\"p\":" + S(pattern));
    c.line = "{\"operands\":" + ops + ",\"call\":{\"kind\":\"pattern_method\",\"pattern\":\"p\",\"name\":" +
             ov_testing::json_string(name) + ",\"args\":" + names + "}}";
    all.push_back(std::move(c));
  }
};

// The texts include non-ASCII letters, so indexes and widths are checked in code points, along
// with blanks, signs and empty strings.
void str_cases(Cases& g) {
  for (const char* t : {"", "abc", "  a  b ", "a,,b", "Hello World", "héllo wörld", "xyaxbyx", "-42", "ABC1",
                        "hello-world", "été", "\t x \n"}) {
    const std::string self = S(t);
    for (const char* name : {"find", "index", "count"}) {
      for (const char* sub : {"a", "b", "", "é", "xyz"}) g.method(self, name, {S(sub)});
      // Start positions 2 and -3, counted from the front and from the back.
      g.method(self, name, {S("a"), I(2)});
      g.method(self, name, {S("b"), I(-3)});
    }
    g.method(self, "replace", {S("a"), S("_")});
    g.method(self, "replace", {S(""), S("-")});
    g.method(self, "split", {});
    for (const char* sep : {",", " ", "a"}) g.method(self, "split", {S(sep)});
    for (const char* name : {"strip", "lstrip", "rstrip"}) {
      g.method(self, name, {});
      g.method(self, name, {S("xy")});
    }
    for (const char* name : {"upper", "lower", "isalpha", "isspace", "isascii"}) g.method(self, name, {});
    g.method(self, "ljust", {I(6), S("*")});
    g.method(self, "rjust", {I(7)});
    g.method(self, "center", {I(9), S("é")});
    g.method(self, "zfill", {I(5)});
  }
  g.method(S("-"), "join", {L({S("a"), S("bc"), S("")})});
  g.method(S(", "), "join", {T({S("p"), S("q")})});
  g.method(S(""), "join", {S("xyz")});
  g.method(S("-"), "join", {L({S("a"), I(1)})});
  g.method(S("abc"), "frobnicate", {});
  // An int where a substring belongs exercises the error path.
  g.method(S("abc"), "find", {I(1)});
  // Cases under documented differences.
  g.method(S("hello-world"), "title", {});
  // These calls must match the receivers and arguments in documented_differences exactly, encoding
  // for encoding, or the difference they cover counts as unexplained.
  g.method(S("banana"), "find", {S("n"), I(0), I(2)});
  g.method(S("a,b,c"), "split", {S(","), I(1)});
  g.method(S("abc"), "split", {S("")});
  g.method(S("aaa"), "replace", {S("a"), S("b"), I(1)});
  g.method(S("\xD9\xA1\xD9\xA2"), "isdigit", {});
}

// Most list, dict and set calls here observe the receiver, so the in-place methods are compared on
// the result and on the mutated receiver.
void container_cases(Cases& g) {
  const std::vector<std::string> lists = {L({}), L({I(1), I(2), I(3)}), L({I(1), S("a"), F(2.0), B(true)}),
                                          L({I(3), I(1), I(2), I(1)})};
  for (const std::string& self : lists) {
    for (const std::string& v : {I(1), S("a"), F(1.0), I(9), None()}) {
      for (const char* name : {"index", "count", "append", "remove"}) g.method(self, name, {v});
    }
    for (const std::string& it : {L({}), L({I(4), I(5)}), T({I(6)}), S("xy")}) g.method(self, "extend", {it});
    // Indexes -100 and 100 lie outside every list here, covering clamping for insert and the error
    // for pop.
    for (long long at : {-100, -1, 0, 2, 100}) {
      g.method(self, "insert", {I(at), S("new")});
      g.method(self, "pop", {I(at)});
    }
    for (const char* name : {"copy", "clear", "reverse", "pop"}) g.method(self, name, {});
  }
  for (const std::string& self : {T({}), T({I(1), S("a"), F(1.0)})}) {
    g.method(self, "count", {I(1)});
    g.method(self, "index", {S("a")});
  }
  const std::vector<std::string> dicts = {D({}), D({{S("a"), I(1)}, {S("b"), I(2)}}),
                                          D({{I(1), S("x")}, {F(2.5), S("y")}, {None(), L({})}})};
  for (const std::string& self : dicts) {
    // Keys include 1, 1.0 and True, which compare equal in Python, and None.
    for (const std::string& k : {S("a"), S("z"), I(1), F(1.0), B(true), None()}) {
      g.method(self, "get", {k});
      g.method(self, "get", {k, I(0)});
      g.method(self, "pop", {k});
      g.method(self, "pop", {k, S("dflt")});
    }
    for (const char* name : {"keys", "values", "items", "copy", "clear"}) g.method(self, name, {});
    g.method(self, "update", {D({{S("b"), I(20)}, {S("c"), I(3)}})});
  }
  const std::vector<std::string> sets = {St({}), St({I(1), I(2), I(3)}), St({S("a"), S("b")})};
  for (const std::string& self : sets) {
    for (const char* name : {"union", "update", "intersection", "intersection_update", "difference",
                             "difference_update", "symmetric_difference", "issubset", "issuperset", "isdisjoint"}) {
      // Each set method gets a list, a string and a set, so it must accept any iterable.
      for (const std::string& it : {L({I(2), I(3), I(4)}), S("ab"), St({I(3), I(9)})}) g.method(self, name, {it});
    }
    for (const char* name : {"copy", "clear"}) g.method(self, name, {});
  }
  // Cases under documented differences.
  g.method(St({I(5), I(1)}), "pop", {});
  g.method(L({I(2), I(1)}), "sort", {});
  g.method(D({{S("a"), I(1)}}), "setdefault", {S("b"), I(2)});
  g.method(L({I(1)}), "add", {I(2)});
  g.method(T({I(1)}), "index", {I(7)});
}

void math_cases(Cases& g) {
  // The values include 710.0 (exp overflows), 171.5 for gamma, infinities, NaN, signed zeros, ints
  // and a bool, so results, domain errors and overflow errors are all compared.
  const std::vector<std::string> xs = {F(0.0),  F(-0.0), F(0.5),  F(-0.5), F(1.0),      F(2.0),     F(-2.5),
                                       F(10.0), F(710.0), F(1e-300), F(1e300), F(INFINITY), F(-INFINITY),
                                       F(NAN),  F(171.5), I(0),   I(7),    I(-3),       B(true)};
  for (const char* name : {"exp", "log", "log10", "sqrt", "sin", "atan", "tanh", "acosh", "erf", "gamma",
                           "lgamma", "fabs", "degrees", "isnan", "isinf", "floor", "ceil", "trunc"}) {
    for (const std::string& x : xs) g.math(name, x);
  }
  // Non-numeric arguments compare the error kind.
  g.math("sqrt", S("x"));
  g.math("log", L({}));
  g.math("asin", F(0.5));
  g.math("asin", F(NAN));  // documented difference
}

void format_cases(Cases& g) {
  // Values such as 2.5, 999999.5 and 0.1 + 0.2 make rounding and shortest-repr choices visible
  // under each spec.
  for (double x : {0.0, -0.0, 1.5, -1234.5678, 0.1 + 0.2, 1e16, 1e-5, 2.5, double(INFINITY), double(NAN), 999999.5, 123456789.125}) {
    for (const char* spec : {"", ".12g", ".3g", ".2f", ".0f", ",.2f", ".2e", "e", ".1%", ">10.2f", "^10.3f",
                             "=+10.2f", "+.2f", "08.2f", "*^12.2f"}) {
      g.format(F(x), spec);
    }
  }
  for (long long n : {0LL, 1LL, -1LL, 42LL, 255LL, -255LL, 1234567LL, 65LL}) {
    // Float-only types (.2f, e, %) and .2d on ints compare the conversions and the refusals.
    for (const char* spec : {"", "d", "x", "#x", "X", "b", "#o", ",", "_", "08d", "+d", " d", "<6", "^6", "=8",
                             "c", ".2f", "e", "%", ".2d"}) {
      g.format(I(n), spec);
    }
  }
  g.format(B(true), "d");
  g.format(S("abc"), "");
  // Cases under documented differences.
  g.format(F(1.5), ".2E");
  g.format(F(1.0), ".3");
  g.format(S("abc"), "10");
}

void regex_cases(Cases& g) {
  // 12 patterns, each run over 6 subjects with six functions. They include named groups,
  // lookbehind, non-ASCII, alternation and empty groups.
  const std::vector<std::string> patterns = {"a",          "a+",      "(a)(b)?",  "(?P<x>[ab]+)-(?P<y>\\d*)",
                                             "\\d+",       "\\w+",    "[^a]+",    "(?<=a)b",
                                             "é+",         "(a|ab)(c|bcd)?", "\\bb", "(-)|(,)"};
  const std::vector<std::string> subjects = {"", "ab", "xab-12", "aab,b-", "héé a", "abcd ab"};
  for (const std::string& p : patterns) {
    for (const std::string& s : subjects) {
      for (const char* func : {"match", "search", "fullmatch"}) g.re(func, p, {S(s)});
      g.re("findall", p, {S(s)});
      g.re("split", p, {S(s)});
      // The template wraps each match in angle brackets through \g<0>.
      g.re("sub", p, {S("<\\g<0>>"), S(s)});
    }
    g.re("search", p, {S("xab-12"), I(2)});
    g.re("findall", p, {S("aab,b-ab"), I(3)});
    g.re("split", p, {S("aab,b-ab"), I(1)});
    // compile with a then step compares the pattern object's repr; the next call compares the bare
    // result.
    g.re("compile", p, {}, "{\"builtin\":\"repr\"}");
    g.re("compile", p, {});
  }
  // Match methods and subscripts after a search.
  const std::string p = "(?P<x>[ab]+)-(?P<y>\\d*)(z)?";
  for (const char* s : {"xab-12", "b-", "none here"}) {
    g.re("search", p, {S(s)}, "{\"method\":\"group\"}");
    g.re("search", p, {S(s)}, "{\"method\":\"groups\"}");
    g.re("search", p, {S(s)}, "{\"method\":\"groups\",\"args\":[\"t0\"]}", {S("-")});
    // Selectors 4 and "q" name no group, so the errors from each accessor are compared too.
    for (const std::string& gsel : {I(0), I(1), I(3), I(4), S("y"), S("q")}) {
      g.re("search", p, {S(s)}, "{\"method\":\"group\",\"args\":[\"t0\"]}", {gsel});
      g.re("search", p, {S(s)}, "{\"method\":\"span\",\"args\":[\"t0\"]}", {gsel});
      g.re("search", p, {S(s)}, "{\"method\":\"start\",\"args\":[\"t0\"]}", {gsel});
      g.re("search", p, {S(s)}, "{\"method\":\"end\",\"args\":[\"t0\"]}", {gsel});
      g.re("search", p, {S(s)}, "{\"getitem\":\"t0\"}", {gsel});
    }
    g.re("search", p, {S(s)}, "{\"method\":\"group\",\"args\":[\"t0\",\"t1\"]}", {I(1), S("y")});
    g.re("search", p, {S(s)}, "{\"builtin\":\"repr\"}");
  }
  // An unbalanced group, an inverted repeat range, an int subject and an extra string argument
  // each take an error path.
  g.re("search", "(a", {S("a")});
  g.re("search", "a{5,2}", {S("a")});
  g.re("sub", "(a)", {S("[\\1\\1]"), S("banana")});
  g.re("sub", "(?P<n>b)", {S("[\\g<n>\\t]"), S("abcb")});
  g.re("search", "a", {I(5)});
  g.re("match", "a", {S("a"), S("x")});
  for (const char* name : {"match", "search", "findall", "split"}) {
    // Each method runs with a subject, with the subject and an int, and with no argument.
    g.pattern_method("(\\w)(\\d)?", name, {S("a1 b c2")});
    g.pattern_method("(\\w)(\\d)?", name, {S("a1 b c2"), I(2)});
    g.pattern_method("(\\w)(\\d)?", name, {});
  }
  g.pattern_method("\\d", "sub", {S("#"), S("a1b22")});
  g.pattern_method("\\d", "sub", {S("#")});
  g.pattern_method("\\d", "frobnicate", {S("x")});
  // Cases under documented differences.
  g.re("search", "(?m)ab$", {S("ab\ncd")});
  g.re("sub", "b", {S("<\\0>"), S("ab")});
  g.re("findall", "x*", {S("axb")});
  g.re("sub", "x*", {S("-"), S("axb")});
  g.re("split", ",", {S("a,b,c"), I(-1)});
  g.re("sub", "b", {S("x\\"), S("ab")});
}

// --- Documented differences relied on -------------------------------------------------------------

bool method_is(const Case& c, std::initializer_list<const char*> names) {
  // True for a method case whose name is one of these.
  return c.kind == "method" && std::find(names.begin(), names.end(), c.name) != names.end();
}
// The call `name` on this receiver with exactly these arguments.
bool method_call(const Case& c, const char* name, const std::string& receiver, const std::vector<std::string>& args) {
  // Encodings are compared as text, so a rule matches only a case built with the same encoders and
  // arguments.
  return method_is(c, {name}) && c.receiver == receiver && c.args == args;
}
bool re_call(const Case& c, const char* func, std::string_view pattern, const std::vector<std::string>& args) {
  return c.kind == "re" && c.name == func && c.pattern == pattern && c.args == args;
}
bool format_call(const Case& c, const std::string& value, std::string_view spec) {
  return c.kind == "format" && c.receiver == value && c.spec == spec;
}

struct Difference {
  // A short label shown in the messages, either "methods" or "regex".
  const char* source;  // the in-process comparison that documents it
  const char* what;
  // The case, then the runtime's and CPython's outcome texts. A rule names the inputs it covers
  // and the runtime's own outcome for them: any other answer on those inputs is a failure.
  std::function<bool(const Case&, const std::string&, const std::string&)> applies;
  // Counts the mismatches this rule accepted in the current run. A zero after the loop fails the
  // test.
  int seen = 0;
};

// Rules are tried in order and the first that applies accepts the mismatch. Each rule pins the
// runtime's exact outcome text: kind, repr, float hex, then " | " and the receiver. The empty
// float hex leaves two spaces, as in "Str 'Hello-world'  | 'hello-world'".
std::vector<Difference> documented_differences() {
  return {
      {"methods", "title cuts words at spaces only",
       [](const Case& c, const std::string& ours, const std::string&) {
         return method_call(c, "title", S("hello-world"), {}) && ours == "Str 'Hello-world'  | 'hello-world'";
       }},
      {"methods", "isdigit accepts the ten ASCII digits only",
       [](const Case& c, const std::string& ours, const std::string&) {
         return method_call(c, "isdigit", S("\xD9\xA1\xD9\xA2"), {}) && ours == "Bool False  | '\xD9\xA1\xD9\xA2'";
       }},
      {"methods", "find, index and count read no end argument",
       [](const Case& c, const std::string& ours, const std::string&) {
         return method_call(c, "find", S("banana"), {S("n"), I(0), I(2)}) && ours == "Int 2  | 'banana'";
       }},
      {"methods", "split reads no maximum and accepts the empty separator",
       [](const Case& c, const std::string& ours, const std::string&) {
         return (method_call(c, "split", S("a,b,c"), {S(","), I(1)}) && ours == "List ['a', 'b', 'c']  | 'a,b,c'") ||
                (method_call(c, "split", S("abc"), {S("")}) && ours == "List ['', 'a', 'b', 'c', '']  | 'abc'");
       }},
      {"methods", "replace reads no count",
       [](const Case& c, const std::string& ours, const std::string&) {
         return method_call(c, "replace", S("aaa"), {S("a"), S("b"), I(1)}) && ours == "Str 'bbb'  | 'aaa'";
       }},
      {"methods", "sort and setdefault are not methods here",
       [](const Case& c, const std::string& ours, const std::string&) {
         return (method_call(c, "sort", L({I(2), I(1)}), {}) ||
                 method_call(c, "setdefault", D({{S("a"), I(1)}}), {S("b"), I(2)})) &&
                ours == "!Unsupported";
       }},
      {"methods", "a List answers add, discard, update and popleft (it stands in for sets and queues)",
       [](const Case& c, const std::string& ours, const std::string&) {
         return method_call(c, "add", L({I(1)}), {I(2)}) && ours == "None None  | [1, 2]";
       }},
      {"methods", "index on a Tuple reports '{} is not in list'",
       [](const Case& c, const std::string& ours, const std::string&) {
         return (method_call(c, "index", T({}), {S("a")}) && ours == "!Value: 'a' is not in list") ||
                (method_call(c, "index", T({I(1)}), {I(7)}) && ours == "!Value: 7 is not in list");
       }},
      {"methods", "set.pop takes the element inserted first (CPython's order follows hashes)",
       [](const Case& c, const std::string& ours, const std::string&) {
         return method_call(c, "pop", St({I(5), I(1)}), {}) && ours == "Int 5  | {1}";
       }},
      {"methods", "asin and acos of NaN are domain errors",
       [](const Case& c, const std::string& ours, const std::string&) {
         return c.kind == "math" && (c.name == "asin" || c.name == "acos") && c.receiver == F(NAN) &&
                ours == "!Value: math domain error";
       }},
      {"methods", "format(n, 'c') out of range is a Value error (CPython raises OverflowError with the same text)",
       [](const Case& c, const std::string& ours, const std::string& theirs) {
         // Also requires CPython's text, which the kind-only rendering of non-Value errors reduces
         // to "!Overflow".
         return (format_call(c, I(-1), "c") || format_call(c, I(-255), "c") || format_call(c, I(1234567), "c")) &&
                ours == "!Value: %c arg not in range(0x110000)" && theirs == "!Overflow";
       }},
      {"methods", "'E', 'F' and 'G' format in lower case",
       [](const Case& c, const std::string& ours, const std::string&) {
         // The trailing space stands for the empty float hex on a case with no observed receiver.
         return format_call(c, F(1.5), ".2E") && ours == "Str '1.50e+00' ";
       }},
      {"methods", "a float spec without a presentation type means 12 significant digits without a '.0'",
       [](const Case& c, const std::string& ours, const std::string&) {
         return format_call(c, F(1.0), ".3") && ours == "Str '1' ";
       }},
      {"methods", "a non-empty spec for a text or a container is refused",
       [](const Case& c, const std::string& ours, const std::string&) {
         return format_call(c, S("abc"), "10") && ours == "!Unsupported";
       }},
      {"regex", "'$' always means the end of the text (or before a final newline), also under (?m)",
       [](const Case& c, const std::string& ours, const std::string&) {
         return re_call(c, "search", "(?m)ab$", {S("ab\ncd")}) && ours == "None None ";
       }},
      {"regex", "'\\0' in a template is group 0, not the character NUL",
       [](const Case& c, const std::string& ours, const std::string&) {
         return re_call(c, "sub", "b", {S("<\\0>"), S("ab")}) && ours == "Str 'a<b>' ";
       }},
      {"regex", "an empty match right after a match is skipped by findall, split and sub",
       [](const Case& c, const std::string& ours, const std::string&) {
         return (re_call(c, "findall", "x*", {S("axb")}) && ours == "List ['', 'x', ''] ") ||
                (re_call(c, "sub", "x*", {S("-"), S("axb")}) && ours == "Str '-a-b-' ");
       }},
      {"regex", "a negative maxsplit means no limit",
       [](const Case& c, const std::string& ours, const std::string&) {
         return re_call(c, "split", ",", {S("a,b,c"), I(-1)}) && ours == "List ['a', 'b', 'c'] ";
       }},
      {"regex", "a backslash ending a template is kept, not an error",
       [](const Case& c, const std::string& ours, const std::string&) {
         // The repr shows the kept backslash doubled, and the C++ literal doubles it again.
         return re_call(c, "sub", "b", {S("x\\"), S("ab")}) && ours == "Str 'ax\\\\' ";
       }},
  };
}

// --- Comparison ---------------------------------------------------------------------------------

std::string member(const json::Value& v, const char* key) {
  // A missing or null member reads as "". A string is returned bare and anything else as its JSON
  // text.
  const json::Value* x = v.get(key);
  if (x == nullptr || x->is_null()) return "";
  return x->is_string() ? x->as_string() : json::to_json(*x);
}

// A set's repr with its elements sorted: the runtime keeps insertion order, CPython hash order.
std::string sorted_set_repr(const std::string& r) {
  // Splits the repr at top-level commas while tracking quotes, escapes and nesting, then sorts the
  // parts as text. For example, "{3, 'a', (1, 2)}" becomes "{'a', (1, 2), 3}". A repr such as
  // "set()" does not start with '{' and is returned unchanged.
  if (r.size() < 2 || r.front() != '{' || r.back() != '}') return r;
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 1; i + 1 < r.size(); ++i) {
    const char ch = r[i];
    if (quote) {
      cur += ch;
      // The bound keeps an escape from consuming the closing '}'.
      if (ch == '\\' && i + 2 < r.size()) cur += r[++i];
      else if (ch == quote) quote = 0;
      continue;
    }
    // The opening quote falls through and is appended at the end of the loop body, and a quote
    // character never changes the depth.
    if (ch == '\'' || ch == '"') quote = ch;
    if (ch == '(' || ch == '[' || ch == '{') ++depth;
    if (ch == ')' || ch == ']' || ch == '}') --depth;
    if (ch == ',' && depth == 0) {
      parts.push_back(cur);
      cur.clear();
      // Skips the space after the separating comma so every part starts at its first character.
      if (i + 1 < r.size() && r[i + 1] == ' ') ++i;
      continue;
    }
    cur += ch;
  }
  parts.push_back(cur);
  std::sort(parts.begin(), parts.end());
  std::string out = "{";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + "}";
}

// Kind and repr (and float bits) of a value; for an error its kind, and the text of a Value error
// (the other kinds carry the runtime's own short texts, as the in-process comparisons accept).
std::string outcome_text(const json::Value& v, const Case& c) {
  if (v.get("error") != nullptr) {
    const std::string kind = member(v, "error");
    // Only Value errors carry their message. Other kinds compare by name alone.
    return "!" + kind + (kind == "Value" ? ": " + member(v, "message") : "");
  }
  std::string repr = member(v, "repr");
  // Only a value whose kind is Set is reordered. Sets nested in other values keep their order.
  if (member(v, "kind") == "Set") repr = sorted_set_repr(repr);
  std::string out = member(v, "kind") + " " + repr + " " + member(v, "float_hex");
  // "after" is present only for calls that observe the receiver, that is, method cases.
  if (const json::Value* after = v.get("after"); after != nullptr) {
    const std::string r = member(*after, "r");
    out += " | " + (c.set_receiver ? sorted_set_repr(r) : r);
  }
  return out;
}

TEST(ProbeKindsVsCPython, AgreeOrDifferAsDocumented) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
#ifndef OV_RUNTIME_PROBE
  GTEST_SKIP() << "the runtime probe is not built";
#else
  Cases g;
  str_cases(g);
  container_cases(g);
  math_cases(g);
  format_cases(g);
  regex_cases(g);
  std::vector<std::string> lines;
  for (const Case& c : g.all) lines.push_back(c.line);
  const fs::path input = ov_testing::write_lines("ov_probe_kinds", lines);
  const std::string script = std::string(OV_SOURCE_DIR) + "/engine/runtime/tests/differential/probe_kinds_cpython.py";
  // Both programs read the same input file, and paths are single-quoted for the shell.
  const auto ours = ov_testing::run_command_lines(std::string("'") + OV_RUNTIME_PROBE + "' < '" + input.string() + "'");
  const auto theirs = ov_testing::run_command_lines(std::string("'") + OV_PYTHON + "' '" + script + "' < '" + input.string() + "'");
  fs::remove(input);
  // One answer per case on each side is needed before comparing by index.
  ASSERT_EQ(ours.size(), g.all.size());
  ASSERT_EQ(theirs.size(), g.all.size());

  std::vector<Difference> differences = documented_differences();
  int unexplained = 0;
  for (std::size_t i = 0; i < g.all.size(); ++i) {
    const Case& c = g.all[i];
    auto rt = json::parse_json_text(ours[i]);
    auto py = json::parse_json_text(theirs[i]);
    ASSERT_TRUE(rt && py) << c.line;
    // A probe_error here would mean the generated line itself is malformed, not a difference in
    // behaviour.
    ASSERT_EQ(rt->get("probe_error"), nullptr) << c.line << "\n" << ours[i];
    const std::string ours_text = outcome_text(*rt, c);
    const std::string theirs_text = outcome_text(*py, c);
    if (ours_text == theirs_text) continue;
    // The rule gets both texts, though only the format 'c' rule reads CPython's.
    auto d = std::find_if(differences.begin(), differences.end(),
                          [&](const Difference& x) { return x.applies(c, ours_text, theirs_text); });
    if (d != differences.end()) {
      ++d->seen;
      continue;
    }
    // Every unexplained case is counted, but only the first 40 are printed.
    if (++unexplained <= 40) {
      ADD_FAILURE() << "undocumented difference\n  case:    " << c.line << "\n  runtime: " << ours[i]
                    << "\n  cpython: " << theirs[i];
    }
  }
  EXPECT_EQ(unexplained, 0) << "of " << g.all.size() << " cases";
  for (const Difference& d : differences) {
    EXPECT_GT(d.seen, 0) << "documented difference no longer occurs (" << d.source << "): " << d.what;
  }
  // Prints how often each difference occurred, for reading in the test log.
  std::printf("%zu probe cases compared with CPython\n", g.all.size());
  for (const Difference& d : differences) std::printf("  %d: %s\n", d.seen, d.what);
#endif
}

// Every line the probe cannot read gets {"probe_error": ...}, and the lines after it still run.
TEST(ProbeKindsVsCPython, MalformedLinesGetAProbeErrorAndTheProbeGoesOn) {
#ifndef OV_RUNTIME_PROBE
  GTEST_SKIP() << "the runtime probe is not built";
#else
  // A well-formed call, upper on "ab", placed after each bad line to show the probe still answers.
  const std::string good = "{\"operands\":{\"a\":" + S("ab") + "},\"call\":{\"kind\":\"method\",\"receiver\":\"a\","
                           "\"name\":\"upper\",\"args\":[]}}";
  // Each line breaks one thing: the JSON itself, the top-level shape, a missing or ill-typed
  // member, a bad operand encoding, an unknown name, kind, func or then step, or a missing
  // argument or operand.
  const std::vector<std::string> bad = {
      "not json",
      "{\"operands\":{}",
      "[1, 2]",
      "{\"operands\":{}}",
      "{\"operands\":[],\"call\":{\"kind\":\"math\",\"name\":\"log\",\"args\":[]}}",
      "{\"call\":\"math\"}",
      "{\"operands\":{},\"call\":{\"kind\":\"nothing\"}}",
      "{\"operands\":{\"a\":{\"int\":\"12x\"}},\"call\":{\"kind\":\"math\",\"name\":\"log\",\"args\":[\"a\"]}}",
      "{\"operands\":{\"a\":{\"int\":\"1\",\"str\":\"x\"}},\"call\":{\"kind\":\"math\",\"name\":\"log\",\"args\":[\"a\"]}}",
      "{\"operands\":{\"a\":{\"float_hex\":\"0x1.zp+0\"}},\"call\":{\"kind\":\"math\",\"name\":\"log\",\"args\":[\"a\"]}}",
      "{\"operands\":{},\"call\":{\"kind\":\"math\",\"name\":\"log\",\"args\":[\"missing\"]}}",
      "{\"operands\":{\"a\":" + F(1.0) + "},\"call\":{\"kind\":\"math\",\"args\":[\"a\"]}}",
      "{\"operands\":{\"a\":" + F(1.0) + "},\"call\":{\"kind\":\"math\",\"name\":\"log\",\"args\":[]}}",
      "{\"operands\":{\"a\":" + S("x") + "},\"call\":{\"kind\":\"method\",\"receiver\":\"b\",\"name\":\"upper\"}}",
      "{\"operands\":{\"a\":" + S("x") + "},\"call\":{\"kind\":\"method\",\"receiver\":\"a\",\"args\":[]}}",
      "{\"operands\":{\"a\":" + S("x") + "},\"call\":{\"kind\":\"method\",\"receiver\":\"a\",\"name\":\"upper\","
      "\"args\":[],\"observe\":[\"zz\"]}}",
      "{\"operands\":{\"a\":" + I(1) + "},\"call\":{\"kind\":\"builtin\",\"name\":\"format\",\"args\":[\"a\",\"a\",\"a\"]}}",
      "{\"operands\":{},\"call\":{\"kind\":\"builtin\",\"name\":\"format\",\"args\":[]}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"re\",\"func\":\"scan\",\"args\":[\"p\"]}}",
      "{\"operands\":{},\"call\":{\"kind\":\"re\",\"func\":\"search\",\"args\":[]}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"re\",\"func\":\"compile\",\"args\":[\"p\"],\"then\":3}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"re\",\"func\":\"compile\",\"args\":[\"p\"],"
      "\"then\":{\"builtin\":\"len\"}}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"re\",\"func\":\"compile\",\"args\":[\"p\"],"
      "\"then\":{\"getitem\":\"nope\"}}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"re\",\"func\":\"compile\",\"args\":[\"p\"],"
      "\"then\":{\"frobnicate\":1}}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"pattern_method\",\"name\":\"search\",\"args\":[]}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"pattern_method\",\"pattern\":\"p\",\"args\":[]}}",
      "{\"operands\":{\"p\":" + S("a") + "},\"call\":{\"kind\":\"pattern_method\",\"pattern\":\"p\",\"name\":\"search\","
      "\"args\":[\"q\"]}}",
      "{\"operands\":{\"a\":" + S("x") + "},\"call\":{\"kind\":\"slice\",\"args\":[\"a\"],\"start\":\"1\"}}",
  };
  std::vector<std::string> lines;
  // Bad and good lines alternate, so even indexes hold bad answers and odd ones the check line.
  for (const std::string& b : bad) {
    lines.push_back(b);
    lines.push_back(good);
  }
  const fs::path input = ov_testing::write_lines("ov_probe_malformed", lines);
  const auto out = ov_testing::run_command_lines(std::string("'") + OV_RUNTIME_PROBE + "' < '" + input.string() + "'");
  fs::remove(input);
  ASSERT_EQ(out.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    auto bad_answer = json::parse_json_text(out[i]);
    ASSERT_TRUE(bad_answer) << out[i];
    const json::Value* e = bad_answer->get("probe_error");
    EXPECT_TRUE(e != nullptr && e->is_string() && !e->as_string().empty()) << lines[i] << "\n  gave " << out[i];
    // The expected text is exact, including key order: repr, then kind.
    EXPECT_EQ(out[i + 1], "{\"repr\":\"'AB'\",\"kind\":\"Str\"}") << "after " << lines[i];
  }
#endif
}

}  // namespace
