// The runtime probe: one JSON case per input line, one JSON result per output line, in order, so
// that a test can compare single runtime operations with CPython. Line format: shared/PROBE.md.
#include "tools/runtime_probe.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/runtime.hpp"
#include "tools/tool_options.hpp"

namespace probe {
namespace {

// A function-local static, so registrations made from other files' static initializers find the
// table already built whatever order the files are initialized in; std::less<> allows lookups
// without building a key string.
std::map<std::string, Handler, std::less<>>& call_table() {
  static std::map<std::string, Handler, std::less<>> table;
  return table;
}

// Keys added by other files through register_encoding; decode_value consults this table only after
// its own keys, so a registered key equal to a built-in one such as "int" is never reached.
std::map<std::string, Encoding, std::less<>>& encoding_table() {
  static std::map<std::string, Encoding, std::less<>> table;
  return table;
}

// Builtins are a second level of dispatch: the "builtin" call kind looks its "name" up here.
std::map<std::string, Handler, std::less<>>& builtin_table() {
  static std::map<std::string, Handler, std::less<>> table;
  return table;
}

// Indexed by the tag's numeric value, so the array must list exactly one label per tag, in the tag
// enum's order; the label becomes the result's "kind".
const char* kind_label(py::Tag t) {
  static constexpr const char* kNames[py::kTagCount] = {
      "None", "Bool", "Int",      "BigInt",  "Float", "Complex", "Fraction", "Str", "List",
      "Tuple", "Dict", "Set",     "Function", "Pattern", "Match", "Sym",     "Poly", "Mpf"};
  return kNames[static_cast<int>(t)];
}

// The three special spellings that float_hex writes are handled first; anything else must be read
// completely by strtod, which reads hexadecimal text such as "0x1.8p+0" (1.5) as well as decimal,
// and trailing characters are refused.
std::expected<double, ProbeError> parse_hex_double(const json::Value& v) {
  if (!v.is_string()) return std::unexpected("float_hex needs a string");
  const std::string& s = v.as_string();
  if (s == "nan") return std::nan("");
  if (s == "inf") return INFINITY;
  if (s == "-inf") return -INFINITY;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') return std::unexpected("bad float_hex: " + s);
  return d;
}

// GMP reads the text in base 10 and returns nonzero for text it cannot read, such as "12x", which
// becomes a probe error.
std::expected<mpz_class, ProbeError> parse_int_text(const json::Value& v) {
  if (!v.is_string()) return std::unexpected("int needs decimal text");
  mpz_class n;
  if (mpz_set_str(n.get_mpz_t(), v.as_string().c_str(), 10) != 0) {
    return std::unexpected("bad int: " + v.as_string());
  }
  return n;
}

// Each element is decoded recursively through decode_value; the first failing element aborts the
// whole list.
std::expected<std::vector<py::PyValue>, ProbeError> decode_items(const json::Value& v) {
  if (!v.is_array()) return std::unexpected("expected an array of encodings");
  std::vector<py::PyValue> out;
  for (const auto& e : v.as_array()) {
    auto x = decode_value(e);
    if (!x) return std::unexpected(x.error());
    out.push_back(std::move(*x));
  }
  return out;
}

// On success the result carries repr and kind, plus the exact bits of a float as hex so a test can
// compare floats exactly; on failure it carries the error kind's name and a "message" member that
// is JSON null when the kind carries no message, so "message" is always present.
json::Value encode_outcome(const py::PyResult& r) {
  json::Object o;
  if (r) {
    const py::PyValue& v = *r;
    o.insert("repr", json::Value(py::value_repr(v)));
    o.insert("kind", json::Value(kind_label(v.tag())));
    if (v.is_float()) o.insert("float_hex", json::Value(float_hex(v.float_value())));
  } else {
    o.insert("error", json::Value(py::kind_name(r.error().kind)));
    if (py::kind_has_message(r.error().kind)) {
      o.insert("message", json::Value(r.error().message));
    } else {
      o.insert("message", json::Value());
    }
  }
  return json::Value(std::move(o));
}

// Adapts a comparison that yields a bool or an error into a PyResult, keeping the error.
py::PyResult from_bool(const py::Expected<bool>& b) {
  if (!b) return py::Fail(b.error());
  return py::PyValue::boolean(*b);
}

// --- The core call kinds ---------------------------------------------------------------------

Outcome binop(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto b = c.arg(1);
  if (!b) return std::unexpected(b.error());
  // Both operands are resolved before the operator is checked, so a missing operand is reported
  // ahead of an unknown operator; an operator outside these six is a probe error.
  std::string op = c.text_member("op");
  if (op == "+") return py::op_add(*a, *b);
  if (op == "-") return py::op_sub(*a, *b);
  if (op == "*") return py::op_mul(*a, *b);
  if (op == "/") return py::op_truediv(*a, *b);
  if (op == "**") return py::op_pow(*a, *b);
  if (op == "//") return py::op_floordiv(*a, *b);
  return std::unexpected("unknown binop " + op);
}

Outcome unop(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  // Only negation is supported; any other op is a probe error.
  if (c.text_member("op") == "-") return py::op_neg(*a);
  return std::unexpected("unknown unop " + c.text_member("op"));
}

Outcome iadd(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto b = c.arg(1);
  if (!b) return std::unexpected(b.error());
  // The sum is written back into the operand named by args[0] only on success, so "observe" on
  // that name shows the new binding; a failed addition leaves the operand as it was.
  py::PyResult r = py::op_iadd(*a, *b);
  if (r) c.store(0, *r);
  return r;
}

Outcome compare(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto b = c.arg(1);
  if (!b) return std::unexpected(b.error());
  std::string op = c.text_member("op");
  // Equality and identity give a plain bool and cannot fail, while ordering may raise; ">" and
  // ">=" swap the operands, so a > b is computed as b < a.
  if (op == "==") return py::PyResult(py::PyValue::boolean(py::value_eq(*a, *b)));
  if (op == "!=") return py::PyResult(py::PyValue::boolean(!py::value_eq(*a, *b)));
  if (op == "<") return from_bool(py::op_lt(*a, *b));
  if (op == "<=") return from_bool(py::op_le(*a, *b));
  if (op == ">") return from_bool(py::op_lt(*b, *a));
  if (op == ">=") return from_bool(py::op_le(*b, *a));
  if (op == "is") return py::PyResult(py::PyValue::boolean(py::op_is(*a, *b)));
  if (op == "is not") return py::PyResult(py::PyValue::boolean(!py::op_is(*a, *b)));
  if (op == "in" || op == "not in") {
    // Containment is asked of the right operand, so "x in y" calls op_contains(y, x); "not in"
    // negates the same result and fails with the same error.
    auto r = py::op_contains(*b, *a);
    if (!r) return py::PyResult(py::Fail(r.error()));
    return py::PyResult(py::PyValue::boolean(op == "in" ? *r : !*r));
  }
  return std::unexpected("unknown compare " + op);
}

Outcome builtin(Call& c) {
  std::string name = c.text_member("name");
  auto& table = builtin_table();
  auto it = table.find(name);
  if (it == table.end()) return std::unexpected("unknown builtin " + name);
  return it->second(c);
}

// Only args[0] is read; any further arguments are ignored.
Outcome one_arg(Call& c, py::PyResult (*fn)(const py::PyValue&)) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  return fn(*a);
}

Outcome min_max(Call& c, bool is_max) {
  std::vector<py::PyValue> args;
  for (std::size_t i = 0; i < c.arg_count(); ++i) {
    auto a = c.arg(i);
    if (!a) return std::unexpected(a.error());
    args.push_back(std::move(*a));
  }
  // Every argument is collected first, and the whole vector is handed over together with its
  // count.
  return py::builtin_min_max(args, args.size(), is_max);
}

Outcome getitem(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto b = c.arg(1);
  if (!b) return std::unexpected(b.error());
  return py::get_item(*a, *b);
}

Outcome slice(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto start = c.int_member("start");
  auto stop = c.int_member("stop");
  auto step = c.int_member("step");
  // Absent or null bounds give empty optionals, like an omitted bound in a[start:stop:step]; any
  // bound present that is not an integer rejects the whole case.
  if (!start || !stop || !step) return std::unexpected("slice bounds must be integers or null");
  return py::get_slice(*a, *start, *stop, *step);
}

Outcome setitem(Call& c) {
  auto a = c.arg(0);
  if (!a) return std::unexpected(a.error());
  auto b = c.arg(1);
  if (!b) return std::unexpected(b.error());
  auto v = c.arg(2);
  if (!v) return std::unexpected(v.error());
  py::Status s = py::set_item(*a, *b, std::move(*v));
  if (!s) return py::PyResult(py::Fail(s.error()));
  // Item assignment has no value in Python, so success is reported as None.
  return py::PyResult(py::PyValue::none());
}

[[maybe_unused]] const bool kCoreRegistered = [] {
  register_call("binop", binop);
  register_call("unop", unop);
  register_call("iadd", iadd);
  register_call("compare", compare);
  register_call("builtin", builtin);
  register_call("getitem", getitem);
  register_call("slice", slice);
  register_call("setitem", setitem);
  register_builtin("float", [](Call& c) { return one_arg(c, py::builtin_float); });
  register_builtin("int", [](Call& c) { return one_arg(c, py::builtin_int); });
  register_builtin("abs", [](Call& c) { return one_arg(c, py::builtin_abs); });
  register_builtin("len", [](Call& c) { return one_arg(c, py::builtin_len); });
  register_builtin("round", [](Call& c) { return one_arg(c, py::builtin_round); });
  register_builtin("min", [](Call& c) { return min_max(c, false); });
  register_builtin("max", [](Call& c) { return min_max(c, true); });
  // Truthiness cannot fail, so "bool" never returns an error.
  register_builtin("bool", [](Call& c) {
    return one_arg(c, [](const py::PyValue& v) -> py::PyResult {
      return py::PyValue::boolean(py::truthy(v));
    });
  });
  register_builtin("list", [](Call& c) {
    return one_arg(c, [](const py::PyValue& v) -> py::PyResult {
      // A value that cannot be iterated fails with iterate_values's error before any list is
      // built; "tuple" below works the same way.
      auto items = py::iterate_values(v);
      if (!items) return py::Fail(items.error());
      return py::make_list(std::move(*items));
    });
  });
  register_builtin("tuple", [](Call& c) {
    return one_arg(c, [](const py::PyValue& v) -> py::PyResult {
      auto items = py::iterate_values(v);
      if (!items) return py::Fail(items.error());
      return py::make_tuple(std::move(*items));
    });
  });
  register_builtin("repr", [](Call& c) {
    return one_arg(c, [](const py::PyValue& v) -> py::PyResult {
      return py::make_str(py::value_repr(v));
    });
  });
  register_builtin("str", [](Call& c) {
    return one_arg(c, [](const py::PyValue& v) -> py::PyResult {
      return py::make_str(py::value_str(v));
    });
  });
  return true;
}();

std::expected<Operands, ProbeError> decode_operands(const json::Value* v) {
  Operands out;
  // An absent or null "operands" gives an empty map; within the object, a repeated name keeps the
  // value of its later member.
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_object()) return std::unexpected("operands must be an object");
  for (const auto& [name, enc] : v->as_object().members()) {
    auto x = decode_value(enc);
    if (!x) return std::unexpected(x.error());
    out[name] = std::move(*x);
  }
  return out;
}

// Each line goes through parse, "call", operands, kind lookup, handler, encoding and observation;
// any probe-level failure replaces the whole result with a single "probe_error" member.
json::Value run_line(std::string_view line) {
  auto parsed = json::parse_json_text(line);
  auto error = [](std::string message) {
    json::Object o;
    o.insert("probe_error", json::Value(std::move(message)));
    return json::Value(std::move(o));
  };
  if (!parsed) return error(parsed.error().display());
  const json::Value* call = parsed->get("call");
  if (call == nullptr || !call->is_object()) return error("missing call");
  auto operands = decode_operands(parsed->get("operands"));
  if (!operands) return error(operands.error());
  // Call holds references to the parsed call and to the operands, both of which live until
  // run_line returns.
  Call c{*call, *operands};
  auto& table = call_table();
  auto it = table.find(c.text_member("kind"));
  if (it == table.end()) return error("unknown call kind " + c.text_member("kind"));
  // The outer expected is a probe-level failure, reported as probe_error; a runtime error sits
  // inside a successful Outcome and is encoded as a result.
  Outcome outcome = it->second(c);
  if (!outcome) return error(outcome.error());
  json::Value out = encode_outcome(*outcome);
  // After the call, each named operand's repr is listed under "after"; non-string names are
  // skipped, and an unknown name turns the whole line into a probe error even though the call has
  // run.
  if (const json::Value* observe = call->get("observe"); observe && observe->is_array()) {
    json::Object after;
    for (const auto& name : observe->as_array()) {
      if (!name.is_string()) continue;
      auto found = operands->find(name.as_string());
      if (found == operands->end()) return error("unknown operand " + name.as_string());
      after.insert(name.as_string(), json::Value(py::value_repr(found->second)));
    }
    out.as_object().insert("after", json::Value(std::move(after)));
  }
  return out;
}

}  // namespace

std::expected<py::PyValue, ProbeError> Call::arg(std::size_t i) const {
  const json::Value* args = spec.get("args");
  // Fails when "args" is absent, is not an array, or is shorter than i + 1.
  if (args == nullptr || !args->is_array() || i >= args->as_array().size()) {
    return std::unexpected("missing argument " + std::to_string(i));
  }
  const json::Value& name = args->as_array()[i];
  if (!name.is_string()) return std::unexpected("argument names must be strings");
  auto it = operands.find(name.as_string());
  if (it == operands.end()) return std::unexpected("unknown operand " + name.as_string());
  return it->second;
}

std::size_t Call::arg_count() const {
  const json::Value* args = spec.get("args");
  // 0 when "args" is absent or is not an array.
  return (args != nullptr && args->is_array()) ? args->as_array().size() : 0;
}

std::expected<std::vector<py::PyValue>, ProbeError> Call::all_args() const {
  std::vector<py::PyValue> out;
  for (std::size_t i = 0; i < arg_count(); ++i) {
    auto a = arg(i);
    if (!a) return std::unexpected(a.error());
    out.push_back(std::move(*a));
  }
  return out;
}

std::expected<std::optional<std::int64_t>, ProbeError> Call::int_member(std::string_view key) const {
  const json::Value* v = spec.get(key);
  // Absent or null gives an empty optional, which differs from the error returned for a value that
  // is not an integer.
  if (v == nullptr || v->is_null()) return std::optional<std::int64_t>();
  if (!v->is_number() || !v->as_int64()) return std::unexpected(std::string(key) + " must be an integer");
  return std::optional<std::int64_t>(*v->as_int64());
}

std::string Call::text_member(std::string_view key) const {
  const json::Value* v = spec.get(key);
  // A member that is not a string reads as "" too, so a numeric "kind" gives the error "unknown
  // call kind ".
  return (v != nullptr && v->is_string()) ? v->as_string() : std::string();
}

void Call::store(std::size_t i, py::PyValue v) {
  const json::Value* args = spec.get("args");
  // A bad index or a non-string name is ignored silently; for iadd, arg(0) would already have
  // failed in those cases.
  if (args == nullptr || !args->is_array() || i >= args->as_array().size()) return;
  const json::Value& name = args->as_array()[i];
  if (name.is_string()) operands[name.as_string()] = std::move(v);
}

bool register_call(std::string kind, Handler handler) {
  // Registering the same kind again replaces the earlier handler; the constant true lets the call
  // initialize a static bool.
  call_table()[std::move(kind)] = std::move(handler);
  return true;
}

bool register_encoding(std::string key, Encoding decode) {
  encoding_table()[std::move(key)] = std::move(decode);
  return true;
}

bool register_builtin(std::string name, Handler handler) {
  builtin_table()[std::move(name)] = std::move(handler);
  return true;
}

std::expected<py::PyValue, ProbeError> decode_value(const json::Value& enc) {
  // The object's only member's key picks the type; the built-in keys are tried first and the
  // registered encodings last.
  if (!enc.is_object() || enc.as_object().size() != 1) {
    return std::unexpected("an encoding is an object with one member");
  }
  const auto& [key, v] = enc.as_object().members()[0];
  if (key == "none") return py::PyValue::none();
  if (key == "bool") {
    if (!v.is_bool()) return std::unexpected("bool needs true or false");
    return py::PyValue::boolean(v.as_bool());
  }
  if (key == "int") {
    auto n = parse_int_text(v);
    if (!n) return std::unexpected(n.error());
    return py::normalize_int(std::move(*n));
  }
  if (key == "float_hex") {
    auto d = parse_hex_double(v);
    if (!d) return std::unexpected(d.error());
    return py::PyValue::from_float(*d);
  }
  if (key == "complex") {
    if (!v.is_array() || v.as_array().size() != 2) return std::unexpected("complex needs two parts");
    auto re = parse_hex_double(v.as_array()[0]);
    auto im = parse_hex_double(v.as_array()[1]);
    // A failure in either part gives the same generic message.
    if (!re || !im) return std::unexpected("bad complex part");
    return py::make_complex(*re, *im);
  }
  if (key == "fraction") {
    if (!v.is_array() || v.as_array().size() != 2) return std::unexpected("fraction needs two parts");
    auto num = parse_int_text(v.as_array()[0]);
    auto den = parse_int_text(v.as_array()[1]);
    // A zero denominator is refused; canonicalize then reduces the fraction and makes its
    // denominator positive, so ["2", "-4"] becomes -1/2.
    if (!num || !den || sgn(*den) == 0) return std::unexpected("bad fraction");
    mpq_class q(*num, *den);
    q.canonicalize();
    return py::make_fraction(std::move(q));
  }
  if (key == "str") {
    if (!v.is_string()) return std::unexpected("str needs a string");
    return py::make_str(std::string_view(v.as_string()));
  }
  if (key == "list" || key == "tuple" || key == "set") {
    auto items = decode_items(v);
    if (!items) return std::unexpected(items.error());
    if (key == "list") return py::make_list(std::move(*items));
    if (key == "tuple") return py::make_tuple(std::move(*items));
    return py::make_set(py::distinct_values(std::move(*items)));
  }
  if (key == "dict") {
    if (!v.is_array()) return std::unexpected("dict needs pairs");
    py::PyValue d = py::make_dict({});
    for (const auto& pair : v.as_array()) {
      if (!pair.is_array() || pair.as_array().size() != 2) return std::unexpected("bad dict pair");
      auto k = decode_value(pair.as_array()[0]);
      auto x = decode_value(pair.as_array()[1]);
      // A key or value that fails to decode gives one shared message, and a pair that set_item
      // refuses is a probe error.
      if (!k || !x) return std::unexpected("bad dict pair");
      if (!py::set_item(d, *k, std::move(*x))) return std::unexpected("dict pair refused");
    }
    return d;
  }
  if (auto found = encoding_table().find(key); found != encoding_table().end()) return found->second(v);
  return std::unexpected("unknown encoding " + key);
}

// Worked example for 1.5: frexp gives m = 0.75 and exp = 1, so e = 0 and lead = 1.5; first = 1 and
// frac = 0.5 gives hex digit 8 and then twelve zeros, spelling "0x1.8000000000000p+0".
std::string float_hex(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string out = std::signbit(x) ? "-" : "";
  x = std::fabs(x);
  // The sign is taken from signbit, so -0.0 gives "-0x0.0p+0".
  if (x == 0.0) return out + "0x0.0p+0";
  int exp;
  double m = std::frexp(x, &exp);  // x = m * 2^exp, 0.5 <= m < 1
  // Python shows 1.xxx * 2^(exp-1), or 0.xxx * 2^-1022 for subnormals.
  int e = exp - 1;
  double lead = m * 2.0;
  // Below the normal range the lead is scaled down so its digit becomes 0 and the exponent stays
  // at -1022; for 2^-1074, e = -1074, lead = ldexp(1.0, -52), which spells
  // "0x0.0000000000001p-1022".
  if (e < -1022) {
    lead = std::ldexp(lead, e + 1022);
    e = -1022;
  }
  int first = static_cast<int>(lead);
  double frac = lead - first;
  char digits[14];
  // Thirteen hex digits hold the 52 fraction bits exactly, four bits per digit, and multiplying by
  // 16 is exact in a double.
  for (int i = 0; i < 13; ++i) {
    frac *= 16.0;
    int d = static_cast<int>(frac);
    digits[i] = "0123456789abcdef"[d];
    frac -= d;
  }
  digits[13] = '\0';
  out += "0x";
  out += static_cast<char>('0' + first);
  out += '.';
  out += digits;
  out += 'p';
  out += e >= 0 ? '+' : '-';
  out += std::to_string(e >= 0 ? e : -e);
  return out;
}

}  // namespace probe

// Takes no operands and reads cases from standard input; empty lines are skipped without output,
// so each non-empty input line gives exactly one output line, in order.
int main(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: runtime_probe < CASES_JSONL\n";
  const tools::ToolArgs args = tools::read_tool_args(argc, argv, kUsage);
  if (args.exit_code) return *args.exit_code;
  if (!args.operands.empty()) return tools::usage_error(kUsage);
  // Only iostreams are used in the loop, so decoupling them from C stdio does not reorder the
  // output.
  std::ios::sync_with_stdio(false);
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    out.clear();
    json::write_json(out, probe::run_line(line));
    out += '\n';
    std::cout << out;
    // Flushing after every line lets a test that drives the probe through a pipe read each result
    // before it sends the next case.
    std::cout.flush();
  }
  return 0;
}
