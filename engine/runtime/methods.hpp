// Method calls: call_method selects the behaviour by the receiver's kind, then by the method
// name, checks and converts the arguments and runs the method. It is the only place methods
// exist; there are no keyword arguments, and arguments beyond those a method reads are ignored.
// Methods that change a List, Dict or Set in place return None; the others return a new value.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace py {

[[nodiscard]] PyResult call_method(const PyValue& receiver, std::string_view name,
                                   std::span<const PyValue> args);

// Argument i as a shared copy; Type "{method}() missing an argument" when there is none.
[[nodiscard]] PyResult method_arg(std::span<const PyValue> args, std::size_t i, std::string_view method);

// The text of argument i, which must be a Str: Type "missing argument" when i >= count, Type
// "a str is required" for another kind. The view lives as long as the argument.
[[nodiscard]] Expected<std::string_view> text_arg(std::span<const PyValue> args, std::size_t count,
                                                  std::size_t i);

// Pattern receivers run the regular-expression operations after their arguments are checked;
// Match receivers hand every name to match_method. The methods of Sym and Poly receivers are
// installed by the symbolic modules; until then those kinds answer with their unknown-method
// error ("expression method .{}", "polynomial method .{}").
using ExtMethodHandler = PyResult (*)(const PyValue& receiver, std::string_view name,
                                      std::span<const PyValue> args);
void set_ext_method_handler(Tag tag, ExtMethodHandler handler);

}  // namespace py
