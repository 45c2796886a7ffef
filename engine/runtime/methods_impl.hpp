// Inside the method dispatch: the method families that call_method hands a receiver to, and
// the name lookup they share. Not part of the runtime's public surface.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace py::methods {

// Position of name in names, or names.size(); names are compared by length and first byte
// before their bytes (many method names share a length, few also a first letter).
template <std::size_t N>
constexpr std::size_t find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  if (name.empty()) return N;
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i].size() == name.size() && names[i][0] == name[0] && names[i] == name) return i;
  }
  return N;
}

PyResult str_method(const PyValue& self, std::string_view name, std::span<const PyValue> args);
PyResult list_method(const PyValue& self, std::string_view name, std::span<const PyValue> args);
PyResult tuple_method(const PyValue& self, std::string_view name, std::span<const PyValue> args);
PyResult dict_method(const PyValue& self, std::string_view name, std::span<const PyValue> args);
PyResult set_method(const PyValue& self, std::string_view name, std::span<const PyValue> args);

}  // namespace py::methods
