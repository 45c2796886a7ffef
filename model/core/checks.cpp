// Shared input checks and output rounding of the procedure bodies.
#include "model/core/checks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>

#include <string>
#include <vector>

#include "engine/base/num_text.hpp"
#include "engine/core/answer.hpp"
#include "engine/runtime/arith.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/repr.hpp"
#include "model/core/services.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;
using py::Tag;

namespace {

// The elements a check walks: a List as it is, anything else through iteration.
py::Expected<std::vector<PyValue>> elements(const PyValue& values) {
  if (values.is_list()) return values.list().items;
  return py::iterate_values(values);
}

std::string sentence(const PyValue& name, std::string_view ending) {
  std::string s = py::value_str(name);  // format(name, "") of a text is its own text
  s += ending;
  return s;
}

// is_finite_number(v) and, only when it holds, 0 < v (or 0 <= v).
py::Expected<bool> finite_above_zero(const PyValue& v, bool allow_zero) {
  if (v.is_float()) {
    // The comparison with the Int 0 is one step on the two doubles.
    const double x = v.float_value();
    if (!std::isfinite(x)) return false;
    if (!py::take_step()) return py::work_limit();
    return allow_zero ? 0.0 <= x : 0.0 < x;
  }
  PyResult fin = is_finite_number(v);
  if (!fin) return py::fail(std::move(fin.error()));
  if (!py::truthy(*fin)) return false;
  const PyValue zero = PyValue::from_int(0);
  return allow_zero ? py::op_le(zero, v) : py::op_lt(zero, v);
}

PyResult check_sign(const PyValue& name, const PyValue& values, bool allow_zero,
                    std::string_view ending) {
  auto items = elements(values);
  if (!items) return py::fail(std::move(items.error()));
  for (const PyValue& v : *items) {
    auto ok = finite_above_zero(v, allow_zero);
    if (!ok) return py::fail(std::move(ok.error()));
    if (!*ok) return py::value_error(sentence(name, ending));
  }
  return PyValue::none();
}

// The usual case of a sign check, every value a finite Float on the right side of zero: it
// passes with one comparison step per value. Anything else goes the general way, no step taken.
bool plain_floats_pass(std::initializer_list<Val> values, bool allow_zero) {
  for (const Val& v : values) {
    if (!v.ok() || !v.value().is_float()) return false;
    const double x = v.value().float_value();
    if (!std::isfinite(x) || !(allow_zero ? 0.0 <= x : 0.0 < x)) return false;
  }
  return py::take_steps_if_room(values.size());
}

// The first error among the values of a check written in a body, which Python meets while
// building the tuple of values, before the check looks at any of them.
std::optional<py::PyError> first_error(std::initializer_list<Val> values) {
  for (const Val& v : values) {
    if (!v.ok()) return v.error();
  }
  return std::nullopt;
}

// check_positive / check_nonnegative over the values a body wrote.
PyResult check_sign(std::string_view name, std::initializer_list<Val> values, bool allow_zero,
                    std::string_view ending) {
  if (plain_floats_pass(values, allow_zero)) return PyValue::none();
  if (auto e = first_error(values)) return py::fail(std::move(*e));
  for (const Val& v : values) {
    auto ok = finite_above_zero(v.value(), allow_zero);
    if (!ok) return py::fail(std::move(ok.error()));
    if (!*ok) return py::value_error(std::string(name) + std::string(ending));
  }
  return PyValue::none();
}

}  // namespace

PyResult require(const PyValue& cond, const PyValue& message) {
  if (py::truthy(cond)) return PyValue::none();
  return py::value_error(py::value_str(message));
}

PyResult require(bool cond, std::string_view message) {
  if (cond) return PyValue::none();
  return py::value_error(std::string(message));
}

PyResult require(const Val& cond, std::string_view message) {
  if (!cond.ok()) return cond.result();
  return require(py::truthy(cond.value()), message);
}

PyResult is_finite_number(const PyValue& v) {
  if (!v.is(Tag::Int) && !v.is(Tag::BigInt) && !v.is(Tag::Float)) return PyValue::boolean(false);
  return svc::math_isfinite(v);
}

PyResult check_positive(const PyValue& name, const PyValue& values) {
  return check_sign(name, values, false, " must be a positive number");
}

PyResult check_nonnegative(const PyValue& name, const PyValue& values) {
  return check_sign(name, values, true, " must be zero or positive");
}

namespace {
PyResult require_finite_input(const PyValue& v) {
  PyResult fin = is_finite_number(v);
  if (!fin) return fin;
  if (!py::truthy(*fin)) return py::value_error(std::string(engine::kInputsNotFinite));
  return PyValue::none();
}
}  // namespace

PyResult check_all_finite_items(const PyValue& values) {
  auto items = elements(values);
  if (!items) return py::fail(std::move(items.error()));
  for (const PyValue& v : *items) OV_TRY(require_finite_input(v));
  return PyValue::none();
}

PyResult check_fraction(const PyValue& name, const PyValue& value, const PyValue& exclusive_low,
                        const PyValue& exclusive_high) {
  PyResult fin = is_finite_number(value);
  if (!fin) return fin;
  if (!py::truthy(*fin)) return py::value_error(sentence(name, " must be a number"));
  const PyValue zero = PyValue::from_int(0);
  const PyValue one = PyValue::from_int(1);
  auto low = py::truthy(exclusive_low) ? py::op_lt(zero, value) : py::op_le(zero, value);
  if (!low) return py::fail(std::move(low.error()));
  bool ok = *low;
  if (ok) {
    auto high = py::truthy(exclusive_high) ? py::op_lt(value, one) : py::op_le(value, one);
    if (!high) return py::fail(std::move(high.error()));
    ok = *high;
  }
  if (!ok) return py::value_error(sentence(name, " must be a fraction between 0 and 1"));
  return PyValue::none();
}

PyResult check_phase_fractions(const PyValue& fractions) {
  if (fractions.is_list() && fractions.list().items.size() == 4) {
    // Four finite positive Floats: a step for each sign, each addition to the total (from the
    // Float 0.0), the difference from 1 and its comparison.
    const auto& items = fractions.list().items;
    const auto positive_float = [](const PyValue& f) {
      return f.is_float() && std::isfinite(f.float_value()) && 0.0 < f.float_value();
    };
    if (std::all_of(items.begin(), items.end(), positive_float) && py::take_steps_if_room(10)) {
      double total = 0.0;
      for (const PyValue& f : items) total = total + f.float_value();
      if (!(std::fabs(total - 1.0) <= 1e-06)) return py::value_error("the four fractions must add up to 1");
      return PyValue::none();
    }
  }
  PyResult n = py::builtin_len(fractions);
  if (!n) return n;
  if (!py::value_eq(*n, PyValue::from_int(4))) return py::value_error("give four fractions: G1, S, G2, M");
  PyValue total = PyValue::from_float(0.0);
  auto items = elements(fractions);
  if (!items) return py::fail(std::move(items.error()));
  for (const PyValue& f : *items) {
    auto ok = finite_above_zero(f, false);
    if (!ok) return py::fail(std::move(ok.error()));
    if (!*ok) return py::value_error("every phase fraction must be positive");
    PyResult sum = py::op_iadd(total, f);
    if (!sum) return sum;
    total = std::move(*sum);
  }
  PyResult diff = py::op_sub(total, PyValue::from_float(1.0));
  if (!diff) return diff;
  PyResult dist = py::builtin_abs(*diff);
  if (!dist) return dist;
  auto close = py::op_le(*dist, PyValue::from_float(1e-06));
  if (!close) return py::fail(std::move(close.error()));
  if (!*close) return py::value_error("the four fractions must add up to 1");
  return PyValue::none();
}

PyResult check_positive(std::string_view name, std::initializer_list<Val> values) {
  return check_sign(name, values, false, " must be a positive number");
}

PyResult check_nonnegative(std::string_view name, std::initializer_list<Val> values) {
  return check_sign(name, values, true, " must be zero or positive");
}

PyResult check_all_finite(std::initializer_list<Val> values) {
  const auto finite_float = [](const Val& v) {
    return v.ok() && v.value().is_float() && std::isfinite(v.value().float_value());
  };
  if (std::all_of(values.begin(), values.end(), finite_float)) return PyValue::none();
  if (auto e = first_error(values)) return py::fail(std::move(*e));
  for (const Val& v : values) OV_TRY(require_finite_input(v.value()));
  return PyValue::none();
}

PyResult check_fraction(std::string_view name, const Val& value, bool exclusive_low,
                        bool exclusive_high) {
  if (!value.ok()) return value.result();
  if (value.value().is_float()) {
    // Inside the interval, a finite Float passes with its two comparison steps.
    const double x = value.value().float_value();
    const bool low = exclusive_low ? 0.0 < x : 0.0 <= x;
    const bool high = exclusive_high ? x < 1.0 : x <= 1.0;
    if (low && high && py::take_steps_if_room(2)) return PyValue::none();
  }
  return check_fraction(py::make_str(name), value.value(), PyValue::boolean(exclusive_low),
                        PyValue::boolean(exclusive_high));
}

namespace {

// The twelve digits read off x * 10^k scaled into [1e11, 1e12): the product is within 1e-4 of
// the exact one there, so a fraction clearly off one half rounds the same both ways, and m / 10^k
// (two exact doubles, one rounding) is the reading of the 12-digit text. None near a tie or
// out of the range where 10^k is exact.
std::optional<double> round_scaled_to_12_digits(double x) {
  const auto scaled = num::scale_to_digits(x, 12);
  if (!scaled) return std::nullopt;
  constexpr double kRound = 4503599627370496.0;  // 2^52: adding and taking it away rounds y < 2^52
  const double y = scaled->y;
  const double m = (y + kRound) - kRound;
  if (std::fabs(y - m) > 0.499) return std::nullopt;  // y - m is exact
  const double rounded = m / num::exact_power_of_ten(scaled->k);
  return x < 0 ? -rounded : rounded;
}

}  // namespace

std::optional<double> round_float(double x) {
  if (x == 0.0) return 0.0;
  if (!std::isfinite(x)) return x;
  return round_to_12_digits(x);
}

std::optional<double> round_to_12_digits(double x) {
  // The twelve significant digits of format(x, ".12g"), correctly rounded as Python rounds
  // them, read back as float() reads them; nothing where the reading falls out of the normal
  // range (the caller then goes through the texts themselves).
  // A double whose shortest digits number 12 or fewer is the nearest double to its own
  // 12-digit text, so it comes back unchanged; the scaled reading gives it back too (its
  // product is within 1e-4 of a whole number there), so the digits are looked at only where
  // that reading declines.
  if (const auto scaled = round_scaled_to_12_digits(x)) return scaled;
  if (const auto sd = num::short_decimal(x); sd && sd->length <= 12) return x;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 11);
  if (written.ec != std::errc()) return std::nullopt;
  if (const auto quick = num::read_short_decimal(std::string_view(text, static_cast<std::size_t>(written.ptr - text)))) {
    return *quick;
  }
  double y = 0.0;
  const auto read = std::from_chars(text, written.ptr, y);
  if (read.ec != std::errc() || read.ptr != written.ptr) return std::nullopt;
  return y;
}

PyResult round_value(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Str:
    case Tag::None:
    case Tag::Int:
    case Tag::BigInt:
      return v;
    case Tag::List:
    case Tag::Tuple: {
      const std::vector<PyValue>& items = v.is_list() ? v.list().items : v.tuple().items;
      PyValue list = py::make_empty_list(items.size());
      std::vector<PyValue>& out = list.list().items;
      for (const PyValue& e : items) {
        if (e.is_float()) {
          if (const auto y = round_float(e.float_value())) {
            out.push_back(PyValue::from_float(*y));
            continue;
          }
        }
        PyResult r = round_value(e);
        if (!r) return r;
        out.push_back(std::move(*r));
      }
      return list;
    }
    default:
      break;
  }
  if (v.is_float()) {
    if (const auto y = round_float(v.float_value())) return PyValue::from_float(*y);
  }
  if (py::value_eq(v, PyValue::from_int(0))) return PyValue::from_float(0.0);
  PyResult fin = svc::math_isfinite(v);
  if (!fin) return fin;
  if (!py::truthy(*fin)) return v;
  PyResult text = svc::format_12g(v);
  if (!text) return text;
  return py::builtin_float(*text);
}

PyResult round_outputs(const PyValue& d) {
  if (d.is_dict()) {
    // The pairs of items() are the dictionary's own, in its order.
    PyValue rounded = py::make_empty_dict(d.dict().items.size());
    std::vector<py::PyPair>& pairs = rounded.dict().items;
    {
      py::ReadBorrow borrow(d.dict().borrow);
      pairs = d.dict().items;
    }
    for (auto& [key, value] : pairs) {
      PyResult r = round_value(value);
      if (!r) return r;
      value = std::move(*r);
    }
    return rounded;
  }
  PyResult pairs = py::call_method(d, "items", {});
  if (!pairs) return pairs;
  auto items = py::iterate_values(*pairs);
  if (!items) return py::fail(std::move(items.error()));
  std::vector<py::PyPair> out;
  out.reserve(items->size());
  for (const PyValue& pair : *items) {
    auto kv = py::iterate_values(pair);
    if (!kv) return py::fail(std::move(kv.error()));
    if (kv->size() != 2) return py::value_error("unpack");
    PyResult r = round_value((*kv)[1]);
    if (!r) return r;
    out.emplace_back((*kv)[0], std::move(*r));
  }
  return py::make_dict(std::move(out));
}

PyResult round_outputs(const Val& d) {
  if (!d.ok()) return d.result();
  return round_outputs(d.value());
}

namespace {

// A dictionary held by nothing but a temporary (the dict_of a body returns) cannot be seen by
// anyone else: its values are rounded where they stand instead of into a copy.
PyResult round_outputs_of_temporary(const PyValue& v) {
  if (v.is_dict() && v.dict().refs == 1 && v.dict().borrow == 0) {
    // The self-check's second run rounds the very numbers of the first, in the same order: the
    // last dictionary's Floats are kept by their place and bits.
    struct Kept {
      std::uint64_t bits = 0;
      double rounded = 0.0;  // 0.0 is the rounding of the bits 0
    };
    constinit thread_local std::array<Kept, 16> kept{};
    std::size_t place = 0;
    for (auto& [key, value] : v.dict().items) {
      const std::size_t i = place++;
      if (value.is_float()) {
        const auto bits = std::bit_cast<std::uint64_t>(value.float_value());
        if (i < kept.size() && kept[i].bits == bits) {
          value = PyValue::from_float(kept[i].rounded);
          continue;
        }
        if (const auto y = round_float(value.float_value())) {
          if (i < kept.size()) kept[i] = {bits, *y};
          value = PyValue::from_float(*y);
          continue;
        }
      }
      PyResult r = round_value(value);
      if (!r) return r;
      value = std::move(*r);
    }
    return v;
  }
  return round_outputs(v);
}

}  // namespace

PyResult round_outputs(Val&& d) {
  if (!d.ok()) return d.result();
  return round_outputs_of_temporary(d.value());
}

PyResult round_outputs(PyValue&& d) { return round_outputs_of_temporary(d); }

}  // namespace cmb
