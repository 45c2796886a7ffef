// Python's arithmetic operators on runtime values: + - * / with the numeric tower (64-bit
// integers growing into big integers and back, fractions, complex numbers, floats), text and
// sequence concatenation and repetition, set difference, unary minus, ** and //, and +=.
// + - * / count one step of the thread's budget. The common cases are inline; the rest of the
// rules live out of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/runtime/budget.hpp"
#include "engine/runtime/value.hpp"

namespace py {

// Bounds on repetition (text * n, list * n): past them the operation fails with Overflow.
inline constexpr std::size_t kMaxRepeatBytes = std::size_t{1} << 26;  // 64 MiB of text
inline constexpr std::size_t kMaxRepeatItems = std::size_t{1} << 23;  // 8 Mi list elements

namespace detail {
// The operators' rules after the step was counted and the fast path declined.
PyResult add_rules(const PyValue& a, const PyValue& b);
PyResult sub_rules(const PyValue& a, const PyValue& b);
PyResult mul_rules(const PyValue& a, const PyValue& b);
PyResult truediv_rules(const PyValue& a, const PyValue& b);
}  // namespace detail

inline PyResult op_add(const PyValue& a, const PyValue& b) {
  if (!take_step()) [[unlikely]] return work_limit();
  if (a.is_int() && b.is_int()) [[likely]] {
    std::int64_t r;
    if (!__builtin_add_overflow(a.int_value(), b.int_value(), &r)) return PyValue::from_int(r);
  } else if (a.is_float() && b.is_float()) {
    return PyValue::from_float(a.float_value() + b.float_value());
  }
  return detail::add_rules(a, b);
}

inline PyResult op_sub(const PyValue& a, const PyValue& b) {
  if (!take_step()) [[unlikely]] return work_limit();
  if (a.is_int() && b.is_int()) [[likely]] {
    std::int64_t r;
    if (!__builtin_sub_overflow(a.int_value(), b.int_value(), &r)) return PyValue::from_int(r);
  } else if (a.is_float() && b.is_float()) {
    return PyValue::from_float(a.float_value() - b.float_value());
  }
  return detail::sub_rules(a, b);
}

inline PyResult op_mul(const PyValue& a, const PyValue& b) {
  if (!take_step()) [[unlikely]] return work_limit();
  if (a.is_float() && b.is_float()) [[likely]] {
    return PyValue::from_float(a.float_value() * b.float_value());
  } else if (a.is_int() && b.is_int()) {
    std::int64_t r;
    if (!__builtin_mul_overflow(a.int_value(), b.int_value(), &r)) return PyValue::from_int(r);
  }
  return detail::mul_rules(a, b);
}

inline PyResult op_truediv(const PyValue& a, const PyValue& b) {
  if (!take_step()) [[unlikely]] return work_limit();
  if (a.is_float() && b.is_float() && b.float_value() != 0.0) [[likely]] {
    return PyValue::from_float(a.float_value() / b.float_value());
  }
  return detail::truediv_rules(a, b);
}

// -a (no step, no hooks).
PyResult op_neg(const PyValue& a);

// a ** b and a // b (no step).
PyResult op_pow(const PyValue& a, const PyValue& b);
PyResult op_floordiv(const PyValue& a, const PyValue& b);

// a += b: a List extended in place by a List or Tuple (the result is a itself); otherwise a + b.
// The caller stores the result back into the target.
PyResult op_iadd(const PyValue& a, const PyValue& b);

// The building blocks of ** and //.
Expected<std::pair<double, double>> complex_power(std::pair<double, double> a,
                                                  std::pair<double, double> b);
PyResult float_power(double x, double y);
Expected<double> float_floordiv(double x, double y);

}  // namespace py
