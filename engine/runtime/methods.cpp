// The method dispatch: receiver kind first, then the name; the argument helpers every method
// shares; the argument checks of Pattern methods; the unknown-method error of each kind.
#include "engine/runtime/methods.hpp"

#include <array>
#include <atomic>

#include "engine/runtime/match.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods_impl.hpp"
#include "engine/runtime/pattern.hpp"

namespace py {
namespace {

// Handlers installed by the symbolic modules for Sym and Poly receivers, by tag. Atomic, since an
// installation may run on one thread while another already calls methods.
std::array<std::atomic<ExtMethodHandler>, kTagCount> g_ext_handlers{};

ExtMethodHandler handler_for(Tag tag) {
  return g_ext_handlers[static_cast<std::size_t>(tag)].load(std::memory_order_acquire);
}

constexpr std::array<std::string_view, 5> kPatternMethods = {"sub", "match", "search", "split", "findall"};

// Pattern methods take a text and an optional integer (sub: a replacement and a text); every
// argument is checked before the operation runs.
PyResult pattern_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  const std::size_t which = methods::find_name(kPatternMethods, name);
  if (which == kPatternMethods.size()) return unknown_pattern_method(name);
  const CompiledPattern& pattern = pattern_of(self);
  if (which == 0) {  // sub
    if (args.size() < 2) return pattern_method_arguments(name);
    if (!args[1].is_str()) return str_required();
    return re_sub(pattern, args[0], args[1]);
  }
  if (args.empty()) return pattern_method_arguments(name);
  if (!args[0].is_str()) return str_required();
  std::int64_t extra = 0;
  if (args.size() >= 2) {
    auto n = require_int(args[1]);
    if (!n) return Fail(n.error());
    extra = *n;
  }
  switch (which) {
    case 1:
    case 2: return re_match_op(pattern, name, args[0], extra);
    case 3: return re_split(pattern, args[0].str(), extra);
    default: return re_findall(pattern, args[0].str(), extra);
  }
}

PyResult ext_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  if (ExtMethodHandler h = handler_for(self.tag())) return h(self, name, args);
  if (self.is(Tag::Sym)) return unknown_expression_method(name);
  return unknown_poly_method(name);
}

}  // namespace

void set_ext_method_handler(Tag tag, ExtMethodHandler handler) {
  g_ext_handlers[static_cast<std::size_t>(tag)].store(handler, std::memory_order_release);
}

PyResult method_arg(std::span<const PyValue> args, std::size_t i, std::string_view method) {
  if (i >= args.size()) return missing_method_argument(method);
  return clone_value(args[i]);
}

Expected<std::string_view> text_arg(std::span<const PyValue> args, std::size_t count, std::size_t i) {
  if (i >= count || i >= args.size()) return missing_argument();
  if (!args[i].is_str()) return str_required();
  return std::string_view(args[i].str());
}

PyResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  switch (receiver.tag()) {
    case Tag::Str: return methods::str_method(receiver, name, args);
    case Tag::List: return methods::list_method(receiver, name, args);
    case Tag::Tuple: return methods::tuple_method(receiver, name, args);
    case Tag::Dict: return methods::dict_method(receiver, name, args);
    case Tag::Set: return methods::set_method(receiver, name, args);
    case Tag::Pattern: return pattern_method(receiver, name, args);
    case Tag::Match: return match_method(match_of(receiver), name, args);
    case Tag::Sym:
    case Tag::Poly: return ext_method(receiver, name, args);
    case Tag::None:
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Float:
    case Tag::Complex:
    case Tag::Fraction:
    case Tag::Function:
    case Tag::Mpf: break;
  }
  return unknown_method(name);
}

}  // namespace py
