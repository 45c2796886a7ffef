// A procedure row: one capability of the model with its inputs in the order the body takes
// them (required, or optional with the default passed when the request leaves it out) and its
// body. Each topic file holds a table of rows; the dispatcher gathers the tables (topics.hpp).
//
// A topic writes its bodies as plain functions of owned runtime values:
//   py::PyResult cmb_fick_flux_body(py::PyValue D, py::PyValue C1, py::PyValue C2, py::PyValue dx);
// and lists them with proc<&body>(id, inputs...): the compiler checks that the body takes
// exactly as many values as the row names inputs. A row whose body is not written yet is
// pending(id, inputs...) and answers nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/runtime/value.hpp"

namespace cmb {

struct InputSlot {
  enum class Need : std::uint8_t { Required, DefaultNone, DefaultFloat };

  std::string_view symbol;
  Need need = Need::Required;
  double default_value = 0.0;  // for DefaultFloat

  constexpr InputSlot() = default;
  // A bare symbol is a required input.
  constexpr InputSlot(const char* required_symbol) : symbol(required_symbol) {}
  constexpr InputSlot(std::string_view s, Need n, double d) : symbol(s), need(n), default_value(d) {}

  constexpr bool required() const { return need == Need::Required; }
  // The value passed for an optional input the request lacks: None or the Float default.
  py::PyValue default_arg() const {
    return need == Need::DefaultFloat ? py::PyValue::from_float(default_value) : py::PyValue::none();
  }
};

// An optional input that arrives as None when not given.
constexpr InputSlot optional(std::string_view symbol) {
  return InputSlot(symbol, InputSlot::Need::DefaultNone, 0.0);
}
// An optional input that arrives as the Float `dflt` when not given.
constexpr InputSlot optional(std::string_view symbol, double dflt) {
  return InputSlot(symbol, InputSlot::Need::DefaultFloat, dflt);
}

inline constexpr std::size_t kMaxInputs = 8;

// The uniform call of a body: the arguments in row order, taken over by the body.
using BodyFn = py::PyResult (*)(std::span<py::PyValue> args);

struct ProcRow {
  std::string_view id;
  std::array<InputSlot, kMaxInputs> inputs{};
  std::size_t input_count = 0;
  BodyFn body = nullptr;  // nullptr: no body yet, the dispatcher gives no native answer

  constexpr std::span<const InputSlot> input_slots() const { return {inputs.data(), input_count}; }
};

namespace detail {

template <class R, class... A>
constexpr std::size_t body_arity(R (*)(A...)) {
  static_assert(std::is_same_v<R, py::PyResult>, "a body returns py::PyResult");
  static_assert((std::is_same_v<A, py::PyValue> && ...), "a body takes py::PyValue arguments by value");
  return sizeof...(A);
}

template <auto Body>
py::PyResult call_body(std::span<py::PyValue> args) {
  constexpr std::size_t n = body_arity(Body);
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return Body(std::move(args[I])...);
  }(std::make_index_sequence<n>{});
}

template <class... In>
constexpr ProcRow make_row(std::string_view id, BodyFn body, In... in) {
  static_assert(sizeof...(In) <= kMaxInputs, "too many inputs for one row");
  ProcRow row;
  row.id = id;
  row.body = body;
  row.input_count = sizeof...(In);
  std::size_t i = 0;
  ((row.inputs[i++] = InputSlot(in)), ...);
  return row;
}

}  // namespace detail

// A row with its body; the body's parameter count must equal the number of inputs.
template <auto Body, class... In>
constexpr ProcRow proc(std::string_view id, In... in) {
  static_assert(detail::body_arity(Body) == sizeof...(In),
                "the body must take one value per input of its row");
  return detail::make_row(id, &detail::call_body<Body>, in...);
}

// A row whose body is not written yet.
template <class... In>
constexpr ProcRow pending(std::string_view id, In... in) {
  return detail::make_row(id, nullptr, in...);
}

}  // namespace cmb
