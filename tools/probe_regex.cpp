// Probe call kinds for regular expressions: "re" compiles its first argument and applies one
// operation (optionally followed by a Match method, a subscript or repr of the result), and
// "pattern_method" calls a method of the compiled Pattern through the ordinary method dispatch.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/runtime/errors.hpp"
#include "engine/runtime/match.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/pattern.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/subscript.hpp"
#include "tools/runtime_probe.hpp"

namespace probe {
namespace {

// Resolves one operand by its name in the call; a name that is not a JSON string, or that is
// absent from the case's operands, becomes a probe error, so the runtime never sees a malformed
// case.
std::expected<py::PyValue, ProbeError> named_operand(const Call& c, const json::Value& name) {
  if (!name.is_string()) return std::unexpected("operand names must be strings");
  auto it = c.operands.find(name.as_string());
  if (it == c.operands.end()) return std::unexpected("unknown operand " + name.as_string());
  return it->second;
}

// An absent or null "args" member gives an empty list, so a "then" method or a pattern method may
// be called with no arguments; otherwise the names are resolved in order and the first bad one
// stops the whole call.
std::expected<std::vector<py::PyValue>, ProbeError> named_operands(const Call& c, const json::Value* names) {
  std::vector<py::PyValue> out;
  if (names == nullptr || names->is_null()) return out;
  if (!names->is_array()) return std::unexpected("\"args\" must be an array of operand names");
  for (const auto& n : names->as_array()) {
    auto v = named_operand(c, n);
    if (!v) return std::unexpected(v.error());
    out.push_back(std::move(*v));
  }
  return out;
}

// The Pattern for a text operand.
py::PyResult compile_operand(const py::PyValue& text) {
  // A non-text pattern fails with the runtime's own str-required error, so it is reported as a
  // Python-level error in the result, not as a probe error.
  if (!text.is_str()) return py::str_required();
  return py::re_compile(text.str());
}

// The operation after the pattern; args are the call's operands after the pattern. Subjects must
// be texts and positions integers, checked before the runtime's operation sees them.
py::PyResult apply(const py::CompiledPattern& pattern, std::string_view func,
                   std::span<const py::PyValue> args) {
  // "sub" is checked first because its arguments differ from the rest: args[0] goes to re_sub
  // unchecked, and args[1], the subject, must be a text.
  if (func == "sub") {
    if (args.size() < 2) return py::pattern_method_arguments(func);
    if (!args[1].is_str()) return py::str_required();
    return py::re_sub(pattern, args[0], args[1]);
  }
  // Every other operation takes the subject first and an optional integer second; with no
  // arguments at all it fails with the runtime's argument-count error.
  if (args.empty()) return py::pattern_method_arguments(func);
  if (!args[0].is_str()) return py::str_required();
  // extra stays 0 when no second argument is given; a second argument that require_int refuses
  // fails with that function's error, and extra is passed unchanged to whichever operation
  // follows.
  std::int64_t extra = 0;
  if (args.size() >= 2) {
    auto n = py::require_int(args[1]);
    if (!n) return py::Fail(n.error());
    extra = *n;
  }
  if (func == "findall") return py::re_findall(pattern, args[0].str(), extra);
  if (func == "split") return py::re_split(pattern, args[0].str(), extra);
  // "match", "search" and "fullmatch" all reach re_match_op by name; "compile" never gets here,
  // because re_call skips apply for it.
  return py::re_match_op(pattern, func, args[0], extra);
}

// The optional "then" step on a successful result.
Outcome then_step(const Call& c, const json::Value& then, const py::PyValue& result) {
  // The keys are tried in the order method, getitem, builtin, so if several are present only the
  // first one found is used.
  if (!then.is_object()) return std::unexpected("\"then\" must be an object");
  if (const json::Value* m = then.get("method")) {
    if (!m->is_string()) return std::unexpected("\"then\".method must be a name");
    auto args = named_operands(c, then.get("args"));
    if (!args) return std::unexpected(args.error());
    return py::call_method(result, m->as_string(), *args);
  }
  if (const json::Value* g = then.get("getitem")) {
    auto key = named_operand(c, *g);
    if (!key) return std::unexpected(key.error());
    return py::get_item(result, *key);
  }
  if (const json::Value* b = then.get("builtin")) {
    // The repr text is wrapped as a str value, so the result's own repr in the output shows it
    // quoted.
    if (b->is_string() && b->as_string() == "repr") return py::PyResult(py::make_str(py::value_repr(result)));
    return std::unexpected("\"then\".builtin can only be \"repr\"");
  }
  return std::unexpected("\"then\" needs \"method\", \"getitem\" or \"builtin\"");
}

Outcome re_call(Call& c) {
  // Any other func is rejected before any argument is read.
  static constexpr std::array<std::string_view, 7> kFuncs = {"match", "search", "fullmatch", "findall",
                                                             "split", "sub",    "compile"};
  const std::string func = c.text_member("func");
  if (std::find(kFuncs.begin(), kFuncs.end(), func) == kFuncs.end()) {
    return std::unexpected("unknown re func \"" + func + "\"");
  }
  std::vector<py::PyValue> args;
  for (std::size_t i = 0; i < c.arg_count(); ++i) {
    auto a = c.arg(i);
    if (!a) return std::unexpected(a.error());
    args.push_back(std::move(*a));
  }
  // All arguments are resolved before this check, so an unknown operand name is reported ahead of
  // a missing pattern.
  if (args.empty()) return std::unexpected("re needs the pattern as its first argument");
  // A compile failure stays in result as a runtime error and is returned below without running the
  // operation or "then"; for "compile" the Pattern itself is the result, so "then" can act on it.
  py::PyResult pattern = compile_operand(args[0]);
  py::PyResult result = pattern;
  if (pattern && func != "compile") {
    result = apply(py::pattern_of(*pattern), func, std::span<const py::PyValue>(args).subspan(1));
  }
  const json::Value* then = c.spec.get("then");
  // The "then" step runs only on a successful result; a failure is returned as the case's outcome
  // unchanged.
  if (then == nullptr || then->is_null() || !result) return result;
  return then_step(c, *then, *result);
}

Outcome pattern_method(Call& c) {
  const json::Value* p = c.spec.get("pattern");
  if (p == nullptr) return std::unexpected("pattern_method needs a \"pattern\" operand");
  // The pattern comes from the "pattern" member, not from "args", and every argument is resolved
  // before compiling, so a bad operand name is a probe error even when the pattern would not
  // compile.
  auto text = named_operand(c, *p);
  if (!text) return std::unexpected(text.error());
  const json::Value* name = c.spec.get("name");
  if (name == nullptr || !name->is_string()) return std::unexpected("pattern_method needs a \"name\"");
  auto args = named_operands(c, c.spec.get("args"));
  if (!args) return std::unexpected(args.error());
  py::PyResult pattern = compile_operand(*text);
  if (!pattern) return pattern;
  // The compiled Pattern becomes the receiver of the ordinary method dispatch, the same path a
  // "method" call takes for any other value.
  return py::call_method(*pattern, name->as_string(), *args);
}

// Runs during static initialization, before main reads any case; each kind has its own key, so the
// order in which files register does not matter.
[[maybe_unused]] const bool kRegistered = [] {
  register_call("re", re_call);
  register_call("pattern_method", pattern_method);
  return true;
}();

}  // namespace
}  // namespace probe
