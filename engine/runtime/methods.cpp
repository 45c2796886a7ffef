// The method dispatch: receiver kind first, then the name; the argument helpers every method
// shares; the argument checks of Pattern methods; the unknown-method error of each kind.
#include "engine/runtime/methods.hpp"

#include <array>

#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods_impl.hpp"

namespace py {
namespace {

// Handlers installed by the modules that define the extension kinds, by tag.
std::array<ExtMethodHandler, kTagCount> g_ext_handlers{};

ExtMethodHandler handler_for(Tag tag) { return g_ext_handlers[static_cast<std::size_t>(tag)]; }

constexpr std::array<std::string_view, 5> kPatternMethods = {"sub", "match", "search", "split", "findall"};

// Pattern methods take a text and an optional integer (sub: a replacement and a text).
Status check_pattern_args(std::string_view name, std::span<const PyValue> args) {
  if (name == "sub") {
    if (args.size() < 2) return pattern_method_arguments(name);
    if (!args[1].is_str()) return str_required();
    return {};
  }
  if (args.empty()) return pattern_method_arguments(name);
  if (!args[0].is_str()) return str_required();
  if (args.size() >= 2) {
    auto n = require_int(args[1]);
    if (!n) return Fail(n.error());
  }
  return {};
}

PyResult pattern_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  if (methods::find_name(kPatternMethods, name) == kPatternMethods.size()) return unknown_pattern_method(name);
  if (auto ok = check_pattern_args(name, args); !ok) return Fail(ok.error());
  ExtMethodHandler h = handler_for(Tag::Pattern);
  if (h == nullptr) return unknown_pattern_method(name);
  return h(self, name, args);
}

PyResult ext_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  if (ExtMethodHandler h = handler_for(self.tag())) return h(self, name, args);
  switch (self.tag()) {
    case Tag::Match: return unknown_match_method(name);
    case Tag::Sym: return unknown_expression_method(name);
    case Tag::Poly: return unknown_poly_method(name);
    default: return unknown_method(name);
  }
}

}  // namespace

void set_ext_method_handler(Tag tag, ExtMethodHandler handler) {
  g_ext_handlers[static_cast<std::size_t>(tag)] = handler;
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
    case Tag::Match:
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
