// Every error text of the runtime's core, built in one place.
#include "engine/runtime/errors.hpp"

namespace py {

// Maps each enumerator to the bare name that debug_text puts first. The switch has a case for each
// of the eight kinds.
const char* kind_name(PyErrorKind k) {
  switch (k) {
    case PyErrorKind::Value: return "Value";
    case PyErrorKind::ZeroDivision: return "ZeroDivision";
    case PyErrorKind::Overflow: return "Overflow";
    case PyErrorKind::Type: return "Type";
    case PyErrorKind::Key: return "Key";
    case PyErrorKind::Index: return "Index";
    case PyErrorKind::Unsupported: return "Unsupported";
    case PyErrorKind::Other: return "Other";
  }
  // Reached only for a value outside the eight enumerators, such as one cast from an out-of-range
  // integer. It falls back to the catch-all kind's name.
  return "Other";
}

// Message-less kinds print their name alone. The other kinds add the message in double quotes,
// escaped so it reads back unambiguously. For example, Value with the message a"b prints as
// Value("a\"b").
std::string PyError::debug_text() const {
  std::string out = kind_name(kind);
  if (!kind_has_message(kind)) return out;
  out += "(\"";
  for (char c : message) {
    // A quote or backslash gets a backslash before it. A newline is written as the two characters
    // \n and is not copied raw.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  out += "\")";
  return out;
}

// Every named helper in this file goes through this function, so the kind_has_message rule holds
// for each error the runtime builds here.
Fail fail(PyErrorKind kind, std::string message) {
  // Text passed with ZeroDivision, Overflow or Index is dropped. Because PyError's operator==
  // compares kind and message, two errors of one of these kinds always compare equal.
  if (!kind_has_message(kind)) message.clear();
  return Fail(PyError{kind, std::move(message)});
}

Fail value_error(std::string message) { return fail(PyErrorKind::Value, std::move(message)); }
Fail type_error(std::string message) { return fail(PyErrorKind::Type, std::move(message)); }
Fail key_error(std::string message) { return fail(PyErrorKind::Key, std::move(message)); }
Fail unsupported(std::string message) { return fail(PyErrorKind::Unsupported, std::move(message)); }
Fail other_error(std::string message) { return fail(PyErrorKind::Other, std::move(message)); }
// These three kinds take no text at all, so fail's default empty message is used.
Fail zero_division() { return fail(PyErrorKind::ZeroDivision); }
Fail overflow_error() { return fail(PyErrorKind::Overflow); }
Fail index_error() { return fail(PyErrorKind::Index); }

// op is appended verbatim. For example, op "+" gives Type "unsupported operand for +".
Fail unsupported_operand(std::string_view op) {
  return type_error("unsupported operand for " + std::string(op));
}
Fail unsupported_operand_types(std::string_view op) {
  return type_error("unsupported operand type(s) for " + std::string(op));
}
Fail number_required() { return type_error("a number is required"); }
Fail integer_required() { return type_error("an integer is required"); }
Fail integer_beyond_64() { return unsupported("an integer beyond 64 bits"); }
Fail not_iterable() { return type_error("object is not iterable"); }
Fail not_subscriptable() { return type_error("object is not subscriptable"); }
Fail no_item_assignment() { return type_error("object does not support item assignment"); }
Fail no_len() { return type_error("object has no len()"); }
Fail not_callable() { return type_error("object is not callable"); }
Fail str_required() { return type_error("a str is required"); }
Fail lt_not_supported() { return type_error("'<' not supported"); }
Fail nan_compare() { return unsupported("nan"); }
Fail nan_or_not_number() { return unsupported("nan or not a number"); }
Fail work_limit() { return unsupported("work limit"); }
Fail empty_min_max() { return value_error("min() arg is an empty sequence"); }
Fail slice_step_zero() { return value_error("slice step cannot be zero"); }
Fail nan_to_integer() { return value_error("cannot convert float NaN to integer"); }
Fail nan_to_ratio() { return value_error("cannot convert NaN to integer ratio"); }
Fail exact_power_limit() { return unsupported("an exact power beyond 100000"); }
// Size bounds are reported as the message-less Overflow kind, exactly like overflow_error.
Fail size_limit() { return overflow_error(); }
Fail recursion_limit() { return other_error("maximum recursion depth exceeded in comparison"); }
Fail container_busy() { return other_error("container is in use by the same operation"); }

Fail int_text_limit() {
  return value_error(
      "Exceeds the limit (4300 digits) for integer string conversion; use "
      "sys.set_int_max_str_digits() to increase the limit");
}

// digits is written in decimal inside the text. For example, 5000 gives "...: value has 5000
// digits; use ...".
Fail int_parse_limit(std::size_t digits) {
  return value_error(
      "Exceeds the limit (4300 digits) for integer string conversion: value has " +
      std::to_string(digits) + " digits; use sys.set_int_max_str_digits() to increase the limit");
}

// text_repr is inserted as given, so the caller chooses how the rejected text is quoted.
Fail float_parse_failed(std::string_view text_repr) {
  return value_error("could not convert string to float: " + std::string(text_repr));
}

Fail int_parse_failed(std::string_view text_repr) {
  return value_error("invalid literal for int() with base 10: " + std::string(text_repr));
}

}  // namespace py
