// Runtime errors: the eight error kinds, the error value, the fallible result types, and every
// Python error text the runtime's core builds (one place, so wording stays consistent).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace py {

class PyValue;

// Order is fixed: callers switch on it and the probe prints the names.
enum class PyErrorKind : std::uint8_t {
  Value,
  ZeroDivision,
  Overflow,
  Type,
  Key,
  Index,
  Unsupported,
  Other,
};

// Whether errors of this kind carry a message (Value, Type, Key, Unsupported, Other).
constexpr bool kind_has_message(PyErrorKind k) {
  return k == PyErrorKind::Value || k == PyErrorKind::Type || k == PyErrorKind::Key ||
         k == PyErrorKind::Unsupported || k == PyErrorKind::Other;
}

const char* kind_name(PyErrorKind k);  // "Value", "ZeroDivision", ...

struct PyError {
  PyErrorKind kind = PyErrorKind::Other;
  std::string message;  // empty for ZeroDivision, Overflow and Index

  // Kind name, then for the kinds with a message the message quoted in parentheses:
  // Value("bad input").
  std::string debug_text() const;
  bool operator==(const PyError&) const = default;
};

// std::expected with [[nodiscard]], so a dropped failure is a compile warning.
template <class T>
class [[nodiscard]] Expected : public std::expected<T, PyError> {
  using Base = std::expected<T, PyError>;

 public:
  using Base::Base;
  Expected(Base b) : Base(std::move(b)) {}
};

using PyResult = Expected<PyValue>;
using Status = Expected<void>;
using Fail = std::unexpected<PyError>;

// --- Error constructors ---------------------------------------------------------------------

Fail fail(PyErrorKind kind, std::string message = {});
inline Fail fail(PyError e) { return Fail(std::move(e)); }
Fail value_error(std::string message);
Fail type_error(std::string message);
Fail key_error(std::string message);
Fail unsupported(std::string message);
Fail other_error(std::string message);
Fail zero_division();
Fail overflow_error();
Fail index_error();

// --- The texts shared across the runtime -------------------------------------------------------

Fail unsupported_operand(std::string_view op);   // Type "unsupported operand for {op}"
Fail unsupported_operand_types(std::string_view op);  // big-float hook: "unsupported operand type(s) for {op}"
Fail number_required();       // Type "a number is required"
Fail integer_required();      // Type "an integer is required"
Fail integer_beyond_64();     // Unsupported "an integer beyond 64 bits"
Fail not_iterable();          // Type "object is not iterable"
Fail not_subscriptable();     // Type "object is not subscriptable"
Fail no_item_assignment();    // Type "object does not support item assignment"
Fail no_len();                // Type "object has no len()"
Fail not_callable();          // Type "object is not callable"
Fail str_required();          // Type "a str is required"
Fail lt_not_supported();      // Type "'<' not supported"
Fail nan_compare();           // Unsupported "nan"
Fail nan_or_not_number();     // Unsupported "nan or not a number"
Fail work_limit();            // Unsupported "work limit"
Fail empty_min_max();         // Value "min() arg is an empty sequence"
Fail slice_step_zero();       // Value "slice step cannot be zero"
Fail nan_to_integer();        // Value "cannot convert float NaN to integer"
Fail nan_to_ratio();          // Value "cannot convert NaN to integer ratio"
Fail exact_power_limit();     // Unsupported "an exact power beyond 100000"
Fail size_limit();            // Overflow: a repetition or padding past the runtime's bounds
Fail container_busy();        // Other: a container is being changed by the same operation
Fail recursion_limit();       // Other "maximum recursion depth exceeded in comparison"
Fail int_text_limit();        // Value: a big integer has more than 4300 digits to print
Fail int_parse_limit(std::size_t digits);  // Value: int() of a text with more than 4300 digits
Fail float_parse_failed(std::string_view text_repr);  // Value "could not convert string to float: {}"
Fail int_parse_failed(std::string_view text_repr);  // Value "invalid literal for int() with base 10: {}"

}  // namespace py
