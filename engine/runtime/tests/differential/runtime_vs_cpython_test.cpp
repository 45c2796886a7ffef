// The runtime against CPython 3: several thousand generated cases (edge and random values of
// every numeric kind, texts, lists, tuples and dictionaries under every operator, comparison,
// printer, conversion, subscript and slice) run through the runtime probe and through
// cpython_probe.py, line for line. Every difference must be one the runtime documents of itself;
// those are listed once below with their reasons, and a listed difference that no longer occurs
// is reported as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/json.hpp"
#include "engine/base/tests/differential/cpython.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/runtime.hpp"

namespace py {
namespace {

// --- Values with their probe encodings -----------------------------------------------------------

struct Gen {
  std::string enc;
  PyValue v;
};

// The integer goes into the JSON as a decimal string, so values such as 2**1100 keep every digit
// on the way to the probes.
Gen gen_int(const mpz_class& n) { return {"{\"int\":\"" + n.get_str() + "\"}", normalize_int(n)}; }
Gen gen_int(std::int64_t i) { return gen_int(bigint_from(i)); }
// The double travels as hexadecimal float text, which keeps its exact bits, the sign of zero
// included, without a decimal round trip.
Gen gen_float(double x) { return {"{\"float_hex\":" + ov_testing::json_string(ov_testing::hex_float_text(x)) + "}", PyValue::from_float(x)}; }
Gen gen_bool(bool b) { return {b ? "{\"bool\":true}" : "{\"bool\":false}", PyValue::boolean(b)}; }
Gen gen_none() { return {"{\"none\":null}", PyValue::none()}; }
Gen gen_str(std::string_view s) { return {"{\"str\":" + ov_testing::json_string(s) + "}", make_str(s)}; }
Gen gen_complex(double re, double im) {
  return {"{\"complex\":[" + ov_testing::json_string(ov_testing::hex_float_text(re)) + "," + ov_testing::json_string(ov_testing::hex_float_text(im)) + "]}", make_complex(re, im)};
}
// The runtime value is canonicalized, since mpq_class does not reduce what it is built from, while
// the encoding keeps n and d as given: gen_fraction(2, 4) would encode ["2","4"] and hold 1/2.
// Every caller passes a positive denominator.
Gen gen_fraction(const mpz_class& n, const mpz_class& d) {
  mpq_class q(n, d);
  q.canonicalize();
  return {"{\"fraction\":[\"" + n.get_str() + "\",\"" + d.get_str() + "\"]}", make_fraction(q)};
}
// kind names both the JSON key and the runtime type: "list" builds a List, and any other kind
// builds a Tuple.
Gen gen_seq(const char* kind, const std::vector<Gen>& items) {
  std::string enc = std::string("{\"") + kind + "\":[";
  std::vector<PyValue> vs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) enc += ',';
    enc += items[i].enc;
    vs.push_back(items[i].v);
  }
  enc += "]}";
  return {enc, std::string(kind) == "list" ? make_list(vs) : make_tuple(vs)};
}
// Pairs go into the runtime dictionary in order through set_item, whose result is ignored, and
// into the encoding as two-element arrays.
Gen gen_dict(const std::vector<std::pair<Gen, Gen>>& pairs) {
  std::string enc = "{\"dict\":[";
  PyValue d = make_dict({});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i) enc += ',';
    enc += "[" + pairs[i].first.enc + "," + pairs[i].second.enc + "]";
    (void)set_item(d, pairs[i].first.v, pairs[i].second.v);
  }
  enc += "]}";
  return {enc, d};
}

// Computes base**e exactly, so edges such as 2**64 and 10**25 carry no rounding.
mpz_class pow_z(unsigned long base, unsigned long e) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), base, e);
  return n;
}

// The operand sample, built once from a seed: numbers, texts, sequences and dicts are the pools,
// and all is their union with None. pick returns a reference into a pool, valid only while that
// pool is unchanged; the same seed gives the same pools in the same order.
class Pool {
 public:
  explicit Pool(std::uint64_t seed) : rng_(seed) { build(); }

  std::vector<Gen> numbers;  // every numeric kind, edges and random
  std::vector<Gen> texts;
  std::vector<Gen> sequences;
  std::vector<Gen> dicts;
  std::vector<Gen> all;

  // The pool must not be empty, since size() - 1 would wrap; every pool has entries once build has
  // run.
  const Gen& pick(const std::vector<Gen>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
  }
  // Both ends are included: small(0, 1) is a fair coin, and small(-6, 6) has thirteen values.
  std::int64_t small(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
  }
  bool coin() { return small(0, 1) == 1; }

 private:
  std::mt19937_64 rng_;

  // Four equally likely shapes: uniform in [-10, 10); a fraction scaled by 2**e with e from -1074
  // to 1023, where tiny values underflow to subnormals or zero; a multiple of 0.25 between -25 and
  // 25; and 64 random bits taken as a double, which can be NaN, infinite or any other bit pattern.
  double random_double() {
    switch (small(0, 3)) {
      case 0: return std::uniform_real_distribution<double>(-10, 10)(rng_);
      case 1: {
        const double m = std::uniform_real_distribution<double>(-1, 1)(rng_);
        return std::ldexp(m, static_cast<int>(small(-1074, 1023)));
      }
      case 2: return static_cast<double>(small(-100, 100)) / 4.0;
      default: {
        std::uint64_t bits = rng_();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
    }
  }

  // Appends 60 random bits at a time (rng_() >> 4 keeps 60 of the 64) under a leading 1 until at
  // least bits bits exist, then shifts off the surplus so the magnitude has exactly bits bits. For
  // bits = 65, two rounds give 121 bits, and the shift by 56 leaves 65. The sign is a coin toss.
  mpz_class random_big(int bits) {
    mpz_class n = 1;
    for (int i = 0; i < bits; i += 60) n = (n << 60) + mpz_class(static_cast<unsigned long>(rng_() >> 4));
    n >>= static_cast<unsigned long>(std::max<int>(0, static_cast<int>(mpz_sizeinbase(n.get_mpz_t(), 2)) - bits));
    return coin() ? n : mpz_class(-n);
  }

  void build() {
    // Edges where representations change: around 2**31 and 2**53, where doubles stop holding every
    // integer, and the 64-bit limits.
    for (std::int64_t i : std::initializer_list<std::int64_t>{0, 1LL, -1LL, 2LL, 3LL, 7LL, -7LL, 10LL, 255LL, 256LL, 257LL, -5LL, -6LL,
                           std::int64_t{1} << 31, std::int64_t{1} << 53, (std::int64_t{1} << 53) + 1, -(std::int64_t{1} << 53) - 1, INT64_MAX, INT64_MIN}) {
      numbers.push_back(gen_int(i));
    }
    for (int k = 0; k < 8; ++k) numbers.push_back(gen_int(small(-1000, 1000)));
    for (int k = 0; k < 3; ++k) numbers.push_back(gen_int(static_cast<std::int64_t>(rng_())));
    // One past each 64-bit limit, then values up to 2**1100, beyond the range of a double.
    numbers.push_back(gen_int(mpz_class(bigint_from(INT64_MAX)) + 1));
    numbers.push_back(gen_int(mpz_class(bigint_from(INT64_MIN)) - 1));
    numbers.push_back(gen_int(pow_z(2, 64)));
    numbers.push_back(gen_int(pow_z(10, 20)));
    numbers.push_back(gen_int(-pow_z(10, 25)));
    numbers.push_back(gen_int(pow_z(2, 100)));
    numbers.push_back(gen_int(pow_z(2, 1100)));
    numbers.push_back(gen_int(pow_z(2, 64) + 1));
    for (int k = 0; k < 4; ++k) numbers.push_back(gen_int(random_big(static_cast<int>(small(65, 200)))));
    // Float edges: both zeros, 5e-324 as the smallest subnormal, 2**53 and 2**64 as doubles, the
    // infinities and NaN.
    for (double x : std::initializer_list<double>{0.0, -0.0, 0.5, 1.0, -1.0, 2.0, 2.5, -2.5, 0.1, 1.0 / 3.0, 1e16, 1e15, 1e-5, 1.5e300, 1e308,
                     5e-324, 9007199254740992.0, 18446744073709551616.0, 0.3333333333333333, double(INFINITY),
                     -double(INFINITY), std::nan("")}) {
      numbers.push_back(gen_float(x));
    }
    for (int k = 0; k < 12; ++k) numbers.push_back(gen_float(random_double()));
    for (auto [re, im] : std::vector<std::pair<double, double>>{
             {0, 0}, {1, 2}, {0, 1}, {-0.0, 2}, {1.5, -0.5}, {INFINITY, 0}, {std::nan(""), 1}, {3, 4}, {1, 0}}) {
      numbers.push_back(gen_complex(re, im));
    }
    for (int k = 0; k < 3; ++k) {
      const double re = random_double();
      numbers.push_back(gen_complex(re, random_double()));
    }
    for (auto [n, d] : std::vector<std::pair<long, long>>{{1, 2}, {-1, 3}, {7, 2}, {3, 1}, {0, 1}, {22, 7}, {-5, 2}}) {
      numbers.push_back(gen_fraction(n, d));
    }
    // A Fraction whose numerator and denominator both exceed 64 bits.
    numbers.push_back(gen_fraction(pow_z(10, 30) + 1, pow_z(3, 40)));
    for (int k = 0; k < 3; ++k) {
      const auto num = small(-99, 99);
      numbers.push_back(gen_fraction(num, small(1, 99)));
    }
    numbers.push_back(gen_bool(true));
    numbers.push_back(gen_bool(false));

    // Texts for comparison, len, repr and conversion: quoting cases, control and non-ASCII bytes,
    // and strings that int() or float() may or may not read.
    for (const char* s : {"", "a", "ab", "abc", "abd", "B", "it's", "say \"hi\"", "both ' and \"",
                          "\xC3\xA9\xE2\x82\xACx", "a\tb\n", "\x07\x7f", "\xC2\xA0" "x", " 12 ", "-0_7", "1__0",
                          "1_000.5", "-3.5e2", "inf", "-nan", "0x10", "\xD9\xA1\xD9\xA2", "+-1", "12345678901234567890"}) {
      texts.push_back(gen_str(s));
    }

    // Sequence elements are a number, a text, or a small int from -3 to 3; copies are returned,
    // not references.
    auto element = [&]() -> Gen {
      switch (small(0, 2)) {
        case 0: return pick(numbers);
        case 1: return pick(texts);
        default: return gen_int(small(-3, 3));
      }
    };
    // Fourteen random sequences of 0 to 4 elements, lists for even k and tuples for odd k.
    for (int k = 0; k < 14; ++k) {
      std::vector<Gen> items;
      for (std::int64_t n = small(0, 4); n > 0; --n) items.push_back(element());
      sequences.push_back(gen_seq(k % 2 ? "tuple" : "list", items));
    }
    sequences.push_back(gen_seq("list", {}));
    sequences.push_back(gen_seq("tuple", {}));
    sequences.push_back(gen_seq("tuple", {gen_int(1)}));
    sequences.push_back(gen_seq("list", {gen_int(1), gen_int(2)}));
    sequences.push_back(gen_seq("tuple", {gen_int(1), gen_int(2)}));
    // NaN inside a list, so ordering lists meets the nan-refuses-exact-order case.
    sequences.push_back(gen_seq("list", {gen_float(std::nan("")), gen_int(1)}));
    sequences.push_back(gen_seq("list", {gen_fraction(1, 2), gen_float(std::nan(""))}));

    dicts.push_back(gen_dict({}));
    // Mixed key kinds; the tuple key in the last dictionary lets membership and getitem try a
    // compound key.
    dicts.push_back(gen_dict({{gen_int(1), gen_str("a")}, {gen_str("k"), gen_float(2.5)}}));
    dicts.push_back(gen_dict({{gen_bool(true), gen_int(1)}, {gen_float(2.0), gen_none()}, {gen_fraction(1, 2), gen_str("half")}}));
    dicts.push_back(gen_dict({{gen_seq("tuple", {gen_int(1), gen_int(2)}), gen_int(3)}, {gen_int(-1), gen_int(0)}}));

    all = numbers;
    all.insert(all.end(), texts.begin(), texts.end());
    all.insert(all.end(), sequences.begin(), sequences.end());
    all.insert(all.end(), dicts.begin(), dicts.end());
    // None is added only here, so it reaches operators only through all.
    all.push_back(gen_none());
  }
};

// --- Cases ----------------------------------------------------------------------------------------

struct Case {
  std::string line;
  std::string kind;  // call kind
  std::string op;    // operator or builtin name
  std::vector<PyValue> args;
};

// Names the operands a, b and c in order, so at most three fit. An empty op_key leaves out the
// operator field; extra is pasted raw into the call object and must begin with a comma;
// observe_first asks for operand a after the call, so mutation can be compared. make_case("binop",
// "op", "+", {&x, &y}) gives
// {"operands":{"a":X,"b":Y},"call":{"kind":"binop","op":"+","args":["a","b"]}}.
Case make_case(const std::string& kind, const std::string& op_key, const std::string& op,
               const std::vector<const Gen*>& args, const std::string& extra = "",
               bool observe_first = false) {
  static const char* kNames[] = {"a", "b", "c"};
  Case c{"", kind, op, {}};
  std::string operands = "{";
  std::string names = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) {
      operands += ',';
      names += ',';
    }
    operands += std::string("\"") + kNames[i] + "\":" + args[i]->enc;
    names += std::string("\"") + kNames[i] + "\"";
    c.args.push_back(args[i]->v);
  }
  operands += "}";
  names += "]";
  std::string call = "{\"kind\":\"" + kind + "\"";
  if (!op_key.empty()) call += ",\"" + op_key + "\":" + ov_testing::json_string(op);
  call += ",\"args\":" + names + extra;
  if (observe_first) call += ",\"observe\":[\"a\"]";
  call += "}";
  c.line = "{\"operands\":" + operands + ",\"call\":" + call + "}";
  return c;
}

// The fixed seed makes the case list identical on every run. The order is numeric binops, mixed
// binops, comparisons, unary minus and builtins per operand, min/max pairs, getitem, slices,
// setitem, iadd, and then fixed cases.
std::vector<Case> generate_cases() {
  Pool pool(20261212);
  std::vector<Case> cases;
  const char* binops[] = {"+", "-", "*", "/", "**", "//"};
  const char* compares[] = {"==", "!=", "<", "<=", ">", ">=", "is", "is not", "in", "not in"};
  // Every operator on every pair of a numeric sample, then random pairs over all kinds.
  for (int k = 0; k < 450; ++k) {
    const Gen& a = pool.pick(pool.numbers);
    const Gen& b = pool.pick(pool.numbers);
    // 450 random numeric pairs times six operators give 2700 cases.
    for (const char* op : binops) cases.push_back(make_case("binop", "op", op, {&a, &b}));
  }
  for (int k = 0; k < 900; ++k) {
    const Gen& a = pool.pick(pool.all);
    // The right operand is a number half the time and any operand otherwise.
    const Gen& b = pool.coin() ? pool.pick(pool.numbers) : pool.pick(pool.all);
    cases.push_back(make_case("binop", "op", binops[pool.small(0, 5)], {&a, &b}));
  }
  for (int k = 0; k < 1400; ++k) {
    // Both operands come from all only when k is a multiple of 6; otherwise at least one is a
    // number.
    const Gen& a = pool.pick(k % 2 ? pool.numbers : pool.all);
    const Gen& b = pool.pick(k % 3 ? pool.numbers : pool.all);
    cases.push_back(make_case("compare", "op", compares[pool.small(0, 9)], {&a, &b}));
  }
  for (int k = 0; k < 300; ++k) {  // membership and ordering over texts and sequences
    const Gen& a = pool.pick(pool.coin() ? pool.texts : pool.numbers);
    const Gen& b = pool.pick(k % 3 == 0 ? pool.texts : (k % 3 == 1 ? pool.sequences : pool.dicts));
    cases.push_back(make_case("compare", "op", compares[pool.small(0, 9)], {&a, &b}));
  }
  for (const Gen& a : pool.all) {
    cases.push_back(make_case("unop", "op", "-", {&a}));
    // Unary minus and twelve builtins on each operand of all.
    for (const char* name : {"float", "int", "abs", "len", "round", "bool", "list", "tuple", "repr", "str", "min", "max"}) {
      cases.push_back(make_case("builtin", "name", name, {&a}));
    }
  }
  for (int k = 0; k < 300; ++k) {
    const Gen& a = pool.pick(pool.all);
    const Gen& b = pool.pick(pool.numbers);
    cases.push_back(make_case("builtin", "name", pool.coin() ? "min" : "max", {&a, &b}));
  }
  for (int k = 0; k < 500; ++k) {
    const Gen& a = pool.pick(k % 4 == 0 ? pool.dicts : (k % 4 == 1 ? pool.texts : pool.sequences));
    // Keys are small ints from -5 to 5 half the time; otherwise the key is any operand for
    // dictionaries and a number for texts and sequences.
    Gen key = pool.coin() ? gen_int(pool.small(-5, 5)) : pool.pick(k % 4 == 0 ? pool.all : pool.numbers);
    cases.push_back(make_case("getitem", "", "", {&a, &key}));
  }
  for (int k = 0; k < 500; ++k) {
    const Gen& a = pool.pick(pool.coin() ? pool.texts : pool.sequences);
    // A quarter of bounds are null; of the rest, one in ten is INT64_MAX or INT64_MIN, and the
    // others lie in -6..6.
    auto bound = [&]() -> std::string {
      if (pool.small(0, 3) == 0) return "null";
      if (pool.small(0, 9) == 0) return std::to_string(pool.coin() ? INT64_MAX : INT64_MIN);
      return std::to_string(pool.small(-6, 6));
    };
    std::string extra = ",\"start\":" + bound() + ",\"stop\":" + bound() + ",\"step\":" + bound();
    cases.push_back(make_case("slice", "", "", {&a}, extra));
  }
  for (int k = 0; k < 250; ++k) {
    const Gen& a = pool.pick(k % 3 == 0 ? pool.dicts : (k % 3 == 1 ? pool.sequences : pool.texts));
    Gen key = pool.coin() ? gen_int(pool.small(-4, 4)) : pool.pick(pool.numbers);
    const Gen& v = pool.pick(pool.all);
    // observe_first is set because setitem changes a, and the changed value is compared.
    cases.push_back(make_case("setitem", "", "", {&a, &key, &v}, "", true));
  }
  for (int k = 0; k < 250; ++k) {
    const Gen& a = pool.pick(k % 2 ? pool.sequences : pool.all);
    const Gen& b = pool.pick(k % 3 ? pool.sequences : pool.all);
    // The same holds for +=, which can extend a list in place.
    cases.push_back(make_case("iadd", "", "", {&a, &b}, "", true));
  }
  // Cases that exercise each documented difference on every run.
  Gen big53 = gen_int((std::int64_t{1} << 53) + 1), f53 = gen_float(9007199254740992.0);
  Gen l12 = gen_seq("list", {gen_int(1), gen_int(2)}), l2 = gen_seq("list", {gen_int(2)});
  Gen a1 = gen_str("a"), a2 = gen_str("a"), t1 = gen_seq("tuple", {}), t2 = gen_seq("tuple", {});
  Gen d = gen_dict({{gen_str("k"), gen_int(1)}});
  // As doubles, 2**53 + 1 becomes 2**53, so the double comparison says equal; this pair exercises
  // int-against-float-as-doubles.
  cases.push_back(make_case("compare", "op", "==", {&big53, &f53}));
  cases.push_back(make_case("compare", "op", "<", {&f53, &big53}));
  // Exercises list-difference-is-a-set.
  cases.push_back(make_case("binop", "op", "-", {&l12, &l2}));
  // Separately built one-letter texts and empty tuples exercise identity-of-cached-objects.
  cases.push_back(make_case("compare", "op", "is", {&a1, &a2}));
  cases.push_back(make_case("compare", "op", "is", {&t1, &t2}));
  // A full slice of a dictionary exercises slices-iterate.
  cases.push_back(make_case("slice", "", "", {&d}, ",\"start\":null,\"stop\":null,\"step\":null"));
  // Squares of complex numbers with huge finite parts: inf - inf inside the product.
  Gen two = gen_int(2);
  for (double part : {0x1.1ccf385ebc8a0p+1023, 0x1.4e718d7d7625ap+664}) {
    Gen z = gen_complex(part, part);
    // These two cases exercise complex-power-nan-is-overflow, whose reason names the same
    // operands.
    cases.push_back(make_case("binop", "op", "**", {&z, &two}));
  }
  return cases;
}

// --- Documented differences -------------------------------------------------------------------------

struct Outcome {
  const json::Value& rt;
  const json::Value& py;
  bool rt_error() const { return rt.get("error") != nullptr; }
  bool py_error() const { return py.get("error") != nullptr; }
  std::string rt_kind() const { return text(rt, rt_error() ? "error" : "kind"); }
  std::string py_kind() const { return text(py, py_error() ? "error" : "kind"); }
  // Answers that both lack an after field agree, and those where only one has it disagree;
  // otherwise the serialized JSON texts must match.
  bool same_after() const {
    const json::Value* ra = rt.get("after");
    const json::Value* pa = py.get("after");
    if ((ra == nullptr) != (pa == nullptr)) return false;
    return ra == nullptr || json::to_json(*ra) == json::to_json(*pa);
  }
  // A missing or non-string field reads as the empty string, so two missing fields compare equal.
  static std::string text(const json::Value& v, const char* key) {
    const json::Value* x = v.get(key);
    return (x && x->is_string()) ? x->as_string() : std::string();
  }
};

// Texts, lists and tuples count as sequences for repetition; dictionaries do not.
bool is_seq(const PyValue& v) { return v.is_str() || v.is_list() || v.is_tuple(); }
bool any_arg(const Case& c, const std::function<bool(const PyValue&)>& f) {
  for (const auto& v : c.args) {
    if (f(v)) return true;
  }
  return false;
}
// True when f holds for the value or, for lists, tuples and dictionaries, any element or key.
bool deep(const PyValue& v, const std::function<bool(const PyValue&)>& f) {
  if (f(v)) return true;
  if (v.is_list() || v.is_tuple()) {
    for (const auto& x : v.is_list() ? v.list().items : v.tuple().items) {
      if (deep(x, f)) return true;
    }
  }
  if (v.is_dict()) {
    for (const auto& [k, x] : v.dict().items) {
      if (deep(k, f) || deep(x, f)) return true;
    }
  }
  return false;
}
// The test is strict, so ±2**53 itself, still exact as a double, does not count.
bool beyond_2_53(const PyValue& v) {
  return v.is_int() && (v.int_value() > (1LL << 53) || v.int_value() < -(1LL << 53));
}
// A BigInt that to_float cannot turn into a double.
bool huge_int(const PyValue& v) { return v.is(Tag::BigInt) && !to_float(v); }

std::string message_of(const Outcome& o) { return Outcome::text(o.rt, "message"); }
double float_of(const Outcome& o) { return std::strtod(Outcome::text(o.rt, "float_hex").c_str(), nullptr); }

// The runtime's own Type error texts, by call: a Type error with any other text is a new fault.
bool runtime_type_text(const Case& c, const std::string& message) {
  static const std::map<std::string, std::set<std::string>> by_call = {
      {"builtin abs", {"unsupported operand for abs"}},
      {"builtin float", {"a number is required"}},
      {"builtin round", {"a number is required"}},
      {"builtin int", {"unsupported operand for int"}},
      {"builtin len", {"object has no len()"}},
      {"builtin list", {"object is not iterable"}},
      {"builtin tuple", {"object is not iterable"}},
      {"builtin min", {"object is not iterable", "'<' not supported", "unsupported operand for <"}},
      {"builtin max", {"object is not iterable", "'<' not supported", "unsupported operand for <"}},
      {"compare in", {"object is not iterable", "a str is required"}},
      {"compare not in", {"object is not iterable", "a str is required"}},
      {"getitem", {"an integer is required"}},
      {"setitem", {"object does not support item assignment", "an integer is required"}},
      {"iadd", {"unsupported operand for +"}},
      {"unop -", {"unsupported operand for unary -"}},
  };
  if (c.kind == "binop") return message == "unsupported operand for " + c.op;
  if (c.kind == "compare" && (c.op == "<" || c.op == "<=" || c.op == ">" || c.op == ">=")) {
    return message == "'<' not supported" || message == "unsupported operand for <";
  }
  auto it = by_call.find(c.kind == "getitem" || c.kind == "setitem" || c.kind == "iadd" ? c.kind : c.kind + " " + c.op);
  return it != by_call.end() && it->second.contains(message);
}

// An Int operand beyond 2**53 against a Float: the answer of the two as doubles.
std::optional<bool> compare_as_doubles(const Case& c) {
  if (c.kind != "compare" || c.args.size() != 2) return std::nullopt;
  auto x = to_float(c.args[0]);
  auto y = to_float(c.args[1]);
  if (!x || !y) return std::nullopt;
  if (c.op == "==") return *x == *y;
  if (c.op == "!=") return *x != *y;
  if (c.op == "<") return *x < *y;
  if (c.op == "<=") return *x <= *y;
  if (c.op == ">") return *x > *y;
  if (c.op == ">=") return *x >= *y;
  return std::nullopt;
}

// A Fraction power whose exact value is too small for a float: |base| < 1 to a positive
// exponent, or |base| > 1 to a negative one.
bool power_below_float_range(const Case& c) {
  if (c.op != "**" || c.args.size() != 2 || !c.args[0].is(Tag::Fraction)) return false;
  auto base = to_ratio(c.args[0]);
  auto exponent = value_to_bigint(c.args[1]);
  if (!base || !exponent || sgn(*exponent) == 0) return false;
  const int magnitude = cmp(abs(*base), 1);
  return magnitude != 0 && (magnitude < 0) == (sgn(*exponent) > 0);
}

// applies is tried only on cases whose answers disagree; seen counts the cases it took.
struct Difference {
  const char* id;
  const char* reason;
  std::function<bool(const Case&, const Outcome&)> applies;
  int seen = 0;
};

// Order matters: the test credits a disagreement to the first entry whose predicate holds, so an
// entry matching only cases that an earlier one already takes is never counted and fails the run.
std::vector<Difference> documented_differences() {
  return {
      {"type-error-wording",
       "Type errors carry the runtime's own short texts (\"unsupported operand for +\"), not CPython's",
       [](const Case& c, const Outcome& o) {
         // Both sides must fail with Type and leave the operands the same, and the runtime's text
         // must be one listed for this call; CPython's wording is not checked.
         return o.rt_error() && o.py_error() && o.rt_kind() == "Type" && o.py_kind() == "Type" &&
                o.same_after() && runtime_type_text(c, message_of(o));
       }},
      {"list-difference-is-a-set",
       "List and Set operands of - give the set difference as a Set; CPython refuses lists",
       [](const Case& c, const Outcome& o) {
         // The runtime answers where CPython raises a Type error.
         return c.kind == "binop" && c.op == "-" && c.args[0].is_list() && c.args[1].is_list() &&
                !o.rt_error() && o.py_kind() == "Type";
       }},
      {"repetition-count-is-an-int",
       "Repetition takes an Int count only: a Bool or BigInt count, and a Tuple, are refused with a Type error",
       [](const Case& c, const Outcome& o) {
         if (c.op != "*" || !(is_seq(c.args[0]) || is_seq(c.args[1]))) return false;
         // A Tuple, Bool or BigInt among the operands is enough; e.g. "ab" * True is refused here,
         // while CPython repeats once.
         const bool shape = any_arg(c, [](const PyValue& v) { return v.is_tuple() || v.is_bool() || v.is(Tag::BigInt); });
         return shape && o.rt_kind() == "Type" && message_of(o) == "unsupported operand for *" &&
                (!o.py_error() || o.py_kind() == "Overflow");
       }},
      {"int-against-float-as-doubles",
       "An Int beyond 2**53 meets a Float or Complex in == and ordering as a double, not exactly",
       [](const Case& c, const Outcome& o) {
         const auto doubles = compare_as_doubles(c);
         // The runtime's printed answer must be exactly what the double comparison gives.
         return doubles && any_arg(c, beyond_2_53) && any_arg(c, [](const PyValue& v) { return v.is_float(); }) &&
                Outcome::text(o.rt, "repr") == (*doubles ? "True" : "False");
       }},
      {"int-division-rounds-operands",
       "Int / Int converts each operand to the nearest double first; beyond 2**53 that can round twice",
       [](const Case& c, const Outcome& o) {
         // Both operands are small ints with one beyond 2**53, and the runtime's bits must equal
         // the quotient of the two converted doubles.
         return c.kind == "binop" && c.op == "/" && c.args[0].is_small_int() && c.args[1].is_small_int() &&
                (beyond_2_53(c.args[0]) || beyond_2_53(c.args[1])) && o.rt_kind() == "Float" &&
                float_of(o) == static_cast<double>(c.args[0].int_value()) / static_cast<double>(c.args[1].int_value());
       }},
      {"nan-refuses-exact-order",
       "A NaN ordered against a BigInt or Fraction, or inside lists and tuples, fails with Unsupported \"nan\"",
       [](const Case&, const Outcome& o) {
         // Matched by outcome alone: any Unsupported "nan" where CPython answers.
         return o.rt_error() && o.rt_kind() == "Unsupported" && Outcome::text(o.rt, "message") == "nan" &&
                !o.py_error();
       }},
      {"max-empty-message",
       "max() of an empty sequence says \"min() arg is an empty sequence\" like min()",
       [](const Case& c, const Outcome& o) {
         // Only the error kinds are checked, not the messages.
         return c.op == "max" && o.rt_kind() == "Value" && o.py_kind() == "Value";
       }},
      {"identity-of-cached-objects",
       "`is` holds only for small Ints, Bools, None and one shared payload; CPython also shares "
       "one-letter and empty texts and the empty tuple",
       [](const Case& c, const Outcome&) {
         // Decided by operands alone: either a first text of at most one byte (so a two-byte
         // non-ASCII letter does not qualify), or two tuples of which the first is empty.
         return c.kind == "compare" && (c.op == "is" || c.op == "is not") &&
                ((c.args[0].is_str() && c.args[1].is_str() && c.args[0].str().size() <= 1) ||
                 (c.args[0].is_tuple() && c.args[1].is_tuple() && c.args[0].tuple().items.empty()));
       }},
      {"index-beyond-64-bits",
       "A BigInt index fails with Unsupported \"an integer beyond 64 bits\" (and assignment into a text or "
       "tuple with the Type error of any key); CPython raises IndexError first",
       [](const Case& c, const Outcome& o) {
         // A BigInt key, with the runtime failing Unsupported or Type and CPython failing Index.
         return (c.kind == "getitem" || c.kind == "setitem") && c.args[1].is(Tag::BigInt) &&
                (o.rt_kind() == "Unsupported" || o.rt_kind() == "Type") && o.py_kind() == "Index";
       }},
      {"complex-with-huge-int",
       "A BigInt beyond the double range has no complex parts: with a Complex it is a Type error, "
       "where CPython raises OverflowError",
       [](const Case& c, const Outcome& o) {
         return any_arg(c, huge_int) && any_arg(c, [](const PyValue& v) { return v.is(Tag::Complex); }) &&
                o.rt_kind() == "Type" && o.py_kind() == "Overflow";
       }},
      {"negative-infinity-fractional-power",
       "A negative base, -inf included, with a finite non-integral exponent gives a Complex",
       [](const Case& c, const Outcome& o) {
         return c.op == "**" && c.args[0].is_float() && c.args[0].float_value() == -INFINITY &&
                o.rt_kind() == "Complex" && o.py_kind() == "Float";
       }},
      {"oracle-declines-large",
       "CPython would build an integer power or a repetition too large for a test; the runtime's bounds "
       "refuse it, or a Fraction power below the float range gives 0.0",
       [](const Case& c, const Outcome& o) {
         // The script's too_large marker is required; then an Overflow, one of two Unsupported
         // texts, or 0.0 from a Fraction power below the float range is accepted.
         if (o.py.get("too_large") == nullptr) return false;
         const std::string m = message_of(o);
         return o.rt_kind() == "Overflow" ||
                (o.rt_kind() == "Unsupported" && (m == "an integer beyond 64 bits" || m == "an exact power beyond 100000")) ||
                (o.rt_kind() == "Float" && float_of(o) == 0.0 && power_below_float_range(c));
       }},
      {"int-print-limit",
       "An integer beyond 4300 digits prints as \"<int of {} bits>\"; CPython's repr raises",
       [](const Case&, const Outcome& o) {
         // int_bits comes from CPython's side, and the runtime's repr must name the same bit
         // count.
         const json::Value* bits = o.py.get("int_bits");
         return bits && bits->is_number() &&
                Outcome::text(o.rt, "repr") == "<int of " + bits->number_text() + " bits>";
       }},
      {"non-ascii-printed-as-is",
       "repr prints every non-ASCII code point as itself; CPython escapes the non-printable ones (U+00A0)",
       [](const Case& c, const Outcome& o) {
         // The escaped text is searched for in CPython's whole serialized answer, not just its
         // repr.
         return any_arg(c, [](const PyValue& v) {
                  return deep(v, [](const PyValue& x) { return x.is_str() && x.str().find("\xC2\xA0") != std::string::npos; });
                }) &&
                json::to_json(o.py).find("\\\\xa0") != std::string::npos;
       }},
      {"fraction-print-no-limit",
       "A Fraction prints every digit of its parts; CPython's printing stops at 4300 digits",
       [](const Case&, const Outcome& o) { return o.py.get("digit_limit") != nullptr && o.rt_kind() == "Fraction"; }},
      {"complex-power-non-finite",
       "Complex powers with an infinite or NaN operand give the computed parts; CPython raises where its "
       "C library flags a domain or range error on the way",
       [](const Case& c, const Outcome& o) {
         // complex_parts gives no parts for values that are not numbers, and such values never
         // count as non-finite.
         auto non_finite = [](const PyValue& v) {
           auto p = complex_parts(v);
           return p && (!std::isfinite(p->first) || !std::isfinite(p->second));
         };
         // CPython's failure must be ZeroDivisionError or OverflowError while the runtime yields a
         // Complex.
         return c.op == "**" && any_arg(c, [](const PyValue& v) { return v.is(Tag::Complex); }) &&
                any_arg(c, non_finite) && o.rt_kind() == "Complex" &&
                (o.py_kind() == "ZeroDivision" || o.py_kind() == "Overflow");
       }},
      {"complex-power-nan-is-overflow",
       "A complex power of finite operands with a NaN part fails with Overflow, as for an infinite part; "
       "CPython answers (nan+nanj) (complex(0x1.1ccf385ebc8a0p+1023, 0x1.1ccf385ebc8a0p+1023) ** 2, "
       "complex(0x1.4e718d7d7625ap+664, 0x1.4e718d7d7625ap+664) ** 2)",
       [](const Case& c, const Outcome& o) {
         auto finite = [](const PyValue& v) {
           auto p = complex_parts(v);
           return p && std::isfinite(p->first) && std::isfinite(p->second);
         };
         // all_of requires every operand to have finite parts, so a text or list operand rules the
         // case out.
         return c.kind == "binop" && c.op == "**" && std::all_of(c.args.begin(), c.args.end(), finite) &&
                any_arg(c, [](const PyValue& v) { return v.is(Tag::Complex); }) && o.rt_kind() == "Overflow" &&
                o.py_kind() == "Complex" && Outcome::text(o.py, "repr").find("nan") != std::string::npos;
       }},
      {"ascii-digits-only",
       "int() and float() read ASCII digits only; CPython also reads other Unicode decimal digits",
       [](const Case& c, const Outcome& o) {
         if ((c.op != "int" && c.op != "float") || !c.args[0].is_str() || o.py_error()) return false;
         const std::string& text = c.args[0].str();
         // Pure ASCII texts are left out; only a runtime Value error whose message is exactly the
         // one built here from value_repr of the text counts.
         if (std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) return false;
         const std::string expected = c.op == "int" ? "invalid literal for int() with base 10: " + value_repr(c.args[0])
                                                    : "could not convert string to float: " + value_repr(c.args[0]);
         return o.rt_kind() == "Value" && message_of(o) == expected;
       }},
      {"list-iadd-needs-a-sequence",
       "List += takes a List or Tuple only; CPython extends a list by any iterable",
       [](const Case& c, const Outcome& o) {
         // Any Type error on list += where CPython succeeds.
         return c.kind == "iadd" && c.args[0].is_list() && o.rt_kind() == "Type" && !o.py_error();
       }},
      {"nothing-is-hashed",
       "Dictionary keys are found by equality, so lists and dictionaries work as keys; CPython refuses them",
       [](const Case& c, const Outcome& o) {
         if (c.args.size() < 2 || o.py_kind() != "Type") return false;
         // For in and not in, the dictionary is the right operand; for getitem, setitem and the
         // rest, it is the first.
         const PyValue& container = c.kind == "compare" ? c.args[1] : c.args[0];
         const PyValue& key = c.kind == "compare" ? c.args[0] : c.args[1];
         return container.is_dict() && deep(key, [](const PyValue& x) { return x.is_list() || x.is_dict(); });
       }},
      {"slices-iterate",
       "A slice reads any iterable (a Dict's keys give a List); CPython refuses to slice a dict",
       [](const Case& c, const Outcome& o) {
         return c.kind == "slice" && c.args[0].is_dict() && o.py_kind() == "Type";
       }},
  };
}

// --- Running both sides ---------------------------------------------------------------------------

// Whether the two answers agree: same kind, same repr and float bits, or the same error kind and
// message; and the same operands afterwards.
bool agree(const Outcome& o) {
  if (o.rt_error() != o.py_error()) return false;
  if (o.rt_kind() != o.py_kind()) return false;
  if (o.rt_error()) {
    // Errors compare by message; their repr is not consulted.
    if (Outcome::text(o.rt, "message") != Outcome::text(o.py, "message")) return false;
  } else {
    if (Outcome::text(o.rt, "repr") != Outcome::text(o.py, "repr")) return false;
    // float_hex is compared besides repr, so two floats that print alike but differ in bits
    // disagree; answers without it both read empty.
    if (Outcome::text(o.rt, "float_hex") != Outcome::text(o.py, "float_hex")) return false;
  }
  // Even matching answers disagree if the observed operand ends up different.
  return o.same_after();
}

TEST(RuntimeVsCPython, GeneratedCasesAgreeOrDifferAsDocumented) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
  const std::string python = ov_testing::python_path();
#ifndef OV_RUNTIME_PROBE
  GTEST_SKIP() << "the runtime probe is not built";
#else
  std::vector<Case> cases = generate_cases();
  // Guards against generation silently shrinking.
  ASSERT_GT(cases.size(), 5000u);
  // The case file is written to the build directory and left there after the run.
  std::string input = std::string(OV_BINARY_DIR) + "/runtime_differential_cases.jsonl";
  {
    std::ofstream f(input);
    for (const auto& c : cases) f << c.line << '\n';
  }
  std::string script = std::string(OV_SOURCE_DIR) + "/engine/runtime/tests/differential/cpython_probe.py";
  // Each side reads the whole case file on standard input and must print one JSON line per case,
  // in order; paths are single-quoted for the shell.
  auto rt_lines = ov_testing::run_command_lines(std::string("'") + OV_RUNTIME_PROBE + "' < '" + input + "'");
  auto py_lines = ov_testing::run_command_lines("'" + python + "' '" + script + "' < '" + input + "'");
  ASSERT_EQ(rt_lines.size(), cases.size());
  ASSERT_EQ(py_lines.size(), cases.size());

  std::vector<Difference> differences = documented_differences();
  int agreed = 0;
  int unexplained = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto rt = json::parse_json_text(rt_lines[i]);
    auto py = json::parse_json_text(py_lines[i]);
    ASSERT_TRUE(rt && py) << cases[i].line;
    // A probe_error is a fault of the runtime probe itself rather than a difference, so it stops
    // the test.
    ASSERT_EQ(rt->get("probe_error"), nullptr) << cases[i].line << "\n" << rt_lines[i];
    Outcome o{*rt, *py};
    if (agree(o)) {
      ++agreed;
      continue;
    }
    bool explained = false;
    // The first applicable entry takes the case, and the rest are not tried.
    for (auto& d : differences) {
      if (d.applies(cases[i], o)) {
        ++d.seen;
        explained = true;
        break;
      }
    }
    // Every unexplained difference is counted, but only the first 40 are printed.
    if (!explained && ++unexplained <= 40) {
      ADD_FAILURE() << "undocumented difference\n  case:    " << cases[i].line << "\n  runtime: " << rt_lines[i]
                    << "\n  cpython: " << py_lines[i];
    }
  }
  EXPECT_EQ(unexplained, 0);
  std::ostringstream summary;
  summary << cases.size() << " cases, " << agreed << " agree";
  for (const auto& d : differences) {
    summary << "\n  " << d.id << ": " << d.seen;
    // An entry never credited means its difference no longer occurs, or an earlier entry now
    // claims all its cases.
    EXPECT_GT(d.seen, 0) << "documented difference no longer occurs: " << d.id << " (" << d.reason << ")";
  }
  // The summary, with each difference's count, goes to standard output on every run.
  std::printf("%s\n", summary.str().c_str());
#endif
}

}  // namespace
}  // namespace py
