/*
 * Turns JSON request values into InputValue, fills the typed input map, builds answers that carry
 * only an error, and compares two answers. same_answer checks value presence and list sizes before
 * indexing, then compares numbers with a NaN-aware, sign-aware test and JSON values by their
 * written text.
 */
#include "engine/core/answer.hpp"

#include <cmath>

#include "engine/core/number_read.hpp"

namespace engine {

InputValue json_to_input(const json::Value& value) {
  switch (value.type()) {
    case json::Type::String:
      return InputValue::text(value.as_string());
    case json::Type::Number: {
      // The number's own text is tried as a 64-bit integer first; only when parse_decimal_int64
      // rejects it is the number read as a double.
      if (auto i = parse_decimal_int64(value.number_text())) return InputValue::integer(*i);
      double d = value.as_double();
      // Infinite values become NaN, so an Int or Float input is never infinite.
      if (!std::isfinite(d)) d = std::nan("");
      return InputValue::real(d);
    }
    default:
      return InputValue::json(value);
  }
}

void insert_typed_input(InputMap& map, std::string symbol, TypedInput value) {
  // insert_or_assign lets a repeated symbol replace the earlier value.
  map.insert_or_assign(std::move(symbol), std::move(value));
}

Answer error_answer(std::string_view code, std::string message) {
  Answer a;
  a.outcome = std::string(code);
  a.message = std::move(message);
  return a;
}

namespace {

bool same_number(double a, double b) {
  // NaN equals NaN here. signbit tells 0.0 from -0.0, which == treats as equal.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

bool same_answer(const Answer& a, const Answer& b) {
  // Presence is checked first, so the dereference below runs only when both values are set.
  if (a.value.has_value() != b.value.has_value()) return false;
  if (a.value && !same_number(*a.value, *b.value)) return false;
  // All list sizes must match before the loops index both answers with one index.
  if (a.si.size() != b.si.size() || a.values.size() != b.values.size() || a.given.size() != b.given.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.si.size(); ++i) {
    if (a.si[i].first != b.si[i].first || !same_number(a.si[i].second, b.si[i].second)) return false;
  }
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    const OutputRow& x = a.values[i];
    const OutputRow& y = b.values[i];
    if (x.name != y.name || x.unit != y.unit || json::to_json(x.value) != json::to_json(y.value)) return false;
  }
  for (std::size_t i = 0; i < a.given.size(); ++i) {
    const GivenInput& x = a.given[i];
    const GivenInput& y = b.given[i];
    if (x.name != y.name || x.unit != y.unit || x.text != y.text || !same_number(x.si, y.si)) return false;
  }
  // The pack texts compare by what they read as, so a borrowed text equals an owned copy with the
  // same content.
  return a.outcome == b.outcome && a.message == b.message && a.phrase == b.phrase &&
         a.assumptions == b.assumptions && a.name == b.name && a.equation == b.equation && a.unit == b.unit &&
         a.solved_for == b.solved_for && a.target == b.target;
}

}  // namespace engine
