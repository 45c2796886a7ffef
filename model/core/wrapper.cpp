// The procedure wrapper and self-check, with its debug lines on standard error when OV_DEBUG
// is in the environment.
#include "model/core/wrapper.hpp"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/base/num_text.hpp"
#include "engine/runtime/arith.hpp"
#include "engine/runtime/boundary.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/subscript.hpp"
#include "model/core/dispatch.hpp"

namespace cmb {

using py::PyErrorKind;
using py::PyResult;
using py::PyValue;
using py::Tag;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// The maths functions' error for an argument outside their domain.
constexpr std::string_view kDomainError = "math domain error";

bool debug_on() { return std::getenv("OV_DEBUG") != nullptr; }

void debug_line(std::string_view head, const std::string& detail) {
  if (!debug_on()) return;
  std::string line(head);
  line += detail;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Whether a float anywhere in v is infinite or NaN.
bool holds_non_finite(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Float:
      return !std::isfinite(v.float_value());
    case Tag::Complex:
      return !std::isfinite(v.complex_box().re) || !std::isfinite(v.complex_box().im);
    case Tag::List:
      for (const PyValue& e : v.list().items) {
        if (holds_non_finite(e)) return true;
      }
      return false;
    case Tag::Tuple:
      for (const PyValue& e : v.tuple().items) {
        if (holds_non_finite(e)) return true;
      }
      return false;
    case Tag::Dict:
      for (const auto& [k, e] : v.dict().items) {
        if (holds_non_finite(e)) return true;
      }
      return false;
    default:
      return false;
  }
}

// The second run: the row's inputs read again from the request's inputs, then the body. A
// required input is never missing here: the first run had them all.
PyResult rerun(const ProcRow& row, const engine::InputMap& inputs,
              std::optional<std::span<const PyValue>> plain_args) {
  std::array<PyValue, kMaxInputs> args;
  std::size_t count = 0;
  assert(row.body != nullptr);  // the first run had a body to call
  if (plain_args) {
    assert(plain_args->size() <= kMaxInputs);
    for (const PyValue& a : *plain_args) args[count++] = a;
  } else if (!row_arguments(row, inputs, args, count)) {
    return py::key_error("a required input");
  }
  return row.body(std::span<PyValue>(args.data(), count));
}

// The usual outcome of the check, told without the general comparison: two Dicts with the very
// same keys in the same places (the Strs a body's keys share) and equal Floats, Ints, texts,
// Bools or Lists of Floats. It counts the steps the comparison would have taken (for a number the
// subtraction and max(), for a text or a Bool max(), for a List those of its Floats and of max()
// over them) when the budget has room for all of them; otherwise the general path counts them.
// The counts mirror the general path because the check draws on the thread's step budget: a
// run that meets the limit must meet it at the same step whichever path compared, or the same
// request could answer differently.
bool same_outputs(const PyValue& first, const PyValue& second) {
  if (!first.is_dict() || !second.is_dict()) return false;
  const std::vector<py::PyPair>& a = first.dict().items;
  const std::vector<py::PyPair>& b = second.dict().items;
  if (a.size() != b.size()) return false;
  std::size_t steps = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].first.is_str() || !a[i].first.same_payload(b[i].first)) return false;
    const PyValue& x = a[i].second;
    const PyValue& y = b[i].second;
    if (x.is_float() && y.is_float()) {
      if (x.float_value() - y.float_value() != 0.0) return false;
      steps += 2;
    } else if (x.is_int() && y.is_int()) {
      if (x.int_value() != y.int_value()) return false;
      steps += 2;
    } else if (x.is_str() && y.is_str()) {
      if (!py::str_equal(x, y)) return false;
      steps += 1;
    } else if (x.is_bool() && y.is_bool()) {
      if (x.bool_value() != y.bool_value()) return false;
      steps += 1;
    } else if (x.is_list() && y.is_list()) {
      // Floats one by one, then max() over their differences and a 0.0, then max().
      const std::vector<PyValue>& xs = x.list().items;
      const std::vector<PyValue>& ys = y.list().items;
      if (xs.size() != ys.size()) return false;
      for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!xs[k].is_float() || !ys[k].is_float()) return false;
        if (xs[k].float_value() - ys[k].float_value() != 0.0) return false;
      }
      steps += 2 * xs.size() + 1;
    } else {
      return false;
    }
  }
  return py::take_steps_if_room(steps);
}

// The check's value: inf when the second run fails (kinds but Unsupported) or has a key the
// first lacks, else the largest difference; an escaping error passes out.
PyResult check_value(const ProcRow& row, const PyValue& first, const engine::InputMap& inputs,
                     std::optional<std::span<const PyValue>> plain_args) {
  PyResult second = rerun(row, inputs, plain_args);
  if (!second) {
    if (second.error().kind == PyErrorKind::Unsupported) return second;
    return PyValue::from_float(kInf);
  }
  if (same_outputs(first, *second)) return PyValue::from_float(0.0);
  // The largest difference so far; max() of two floats is op_lt's one step and its choice.
  PyValue r = PyValue::from_float(0.0);
  const auto take_larger = [&r](PyValue d) -> py::Expected<bool> {
    if (r.is_float() && d.is_float()) {
      if (!py::take_step()) return py::work_limit();
      if (r.float_value() < d.float_value()) r = std::move(d);
      return true;
    }
    const PyValue both[] = {r, std::move(d)};
    PyResult m = py::builtin_min_max(both, 2, true);
    if (!m) return py::fail(std::move(m.error()));
    r = std::move(*m);
    return true;
  };
  // A body builds its dictionary in the same order both times: the first run's entry at the
  // same place is tried before the key is looked up.
  const std::vector<py::PyPair>* first_items = first.is_dict() ? &first.dict().items : nullptr;
  // Whether the first run has the key; the difference goes into r.
  const auto compare_pair = [&](std::size_t i, const PyValue& key, const PyValue& theirs) -> py::Expected<bool> {
    if (first_items != nullptr && i < first_items->size() && key.is_str() && (*first_items)[i].first.is_str() &&
        py::value_eq((*first_items)[i].first, key)) {
      const PyValue& same_place = (*first_items)[i].second;
      PyResult d = value_difference(same_place, theirs);
      if (!d) return py::fail(std::move(d.error()));
      return take_larger(std::move(*d));
    }
    auto present = py::op_contains(first, key);
    if (!present) return py::fail(std::move(present.error()));
    if (!*present) return false;
    PyResult mine = py::get_item(first, key);
    if (!mine) return py::fail(std::move(mine.error()));
    PyResult d = value_difference(*mine, theirs);
    if (!d) return py::fail(std::move(d.error()));
    return take_larger(std::move(*d));
  };
  if (second->is_dict()) {
    // Read in place: nothing below changes the second run's dictionary.
    auto& dict = second->dict();
    py::ReadBorrow borrow(dict.borrow);
    for (std::size_t i = 0; i < dict.items.size(); ++i) {
      auto kept = compare_pair(i, dict.items[i].first, dict.items[i].second);
      if (!kept) return py::fail(std::move(kept.error()));
      if (!*kept) return PyValue::from_float(kInf);
    }
    return r;
  }
  // The pairs of the second run's items(), in its order.
  std::vector<py::PyPair> pairs;
  PyResult listed = py::call_method(*second, "items", {});
  if (!listed) return listed;
  auto items = py::iterate_values(*listed);
  if (!items) return py::fail(std::move(items.error()));
  for (const PyValue& pair : *items) {
    auto kv = py::iterate_values(pair);
    if (!kv) return py::fail(std::move(kv.error()));
    if (kv->size() != 2) return py::value_error("unpack");
    pairs.emplace_back((*kv)[0], (*kv)[1]);
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto kept = compare_pair(i, pairs[i].first, pairs[i].second);
    if (!kept) return py::fail(std::move(kept.error()));
    if (!*kept) return PyValue::from_float(kInf);
  }
  return r;
}

}  // namespace

engine::NativeResult finish_procedure(PyResult first, const engine::InputMap& inputs, const ProcRow& row,
                                      bool underflowed, std::optional<std::span<const PyValue>> plain_args,
                                      bool overflowed) {
  if (!first) {
    const py::PyError& e = first.error();
    switch (e.kind) {
      case PyErrorKind::Value:
        if (e.message == kDomainError && (underflowed || overflowed)) {
          return engine::Refused{std::string(underflowed ? kTooSmall : kTooLarge)};
        }
        return engine::Refused{e.message};
      case PyErrorKind::ZeroDivision:
        return engine::Refused{std::string(underflowed ? kTooSmall : kDividesByZero)};
      case PyErrorKind::Overflow:
        return engine::Refused{std::string(kTooLarge)};
      default:
        debug_line("internal error: ", error_kind_debug(e));
        return engine::NoNativeAnswer{};
    }
  }
  const PyValue& result = *first;
  if (!result.is_dict()) return engine::NoNativeAnswer{};

  engine::Solved solved;
  const auto& entries = result.dict().items;
  solved.outputs.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    if (holds_non_finite(value)) return engine::Refused{std::string(kNotFinite)};
    solved.outputs.push_back(
        engine::OutputRow{key.is_str() ? key.str() : py::value_str(key), py::value_to_json(value)});
  }

  double residual = std::numeric_limits<double>::quiet_NaN();
  PyResult check = check_value(row, result, inputs, plain_args);
  if (check) {
    auto f = py::to_float(*check);
    if (f) {
      residual = *f;
    } else {
      debug_line("check error: ", error_kind_debug(f.error()));
    }
  } else {
    debug_line("check error: ", error_kind_debug(check.error()));
  }
  if (!(residual <= engine::kResidualLimit)) debug_line("check failed: residual ", residual_text(residual));
  solved.residual = residual;
  return solved;
}

namespace {

// The steps below are those of the runtime operations of the general path: a - b, each
// comparison with 1e-15, max() and the division.
PyResult float_difference(double a, double b) {
  if (!py::take_step()) return py::work_limit();
  const double d = std::fabs(a - b);
  if (d == 0.0) return PyValue::from_float(0.0);
  const double abs_a = std::fabs(a);
  const double abs_b = std::fabs(b);
  if (!py::take_step()) return py::work_limit();
  if (abs_a < 1e-15) {
    if (!py::take_step()) return py::work_limit();
    if (abs_b < 1e-15) return PyValue::from_float(0.0);
  }
  if (!py::take_step()) return py::work_limit();
  const double scale = abs_a < abs_b ? abs_b : abs_a;
  if (!py::take_step()) return py::work_limit();
  if (scale == 0.0) return py::zero_division();  // 0 against NaN: max() keeps the 0
  return PyValue::from_float(d / scale);
}

}  // namespace

PyResult value_difference(const PyValue& a, const PyValue& b) {
  const auto sequence = [](const PyValue& v) -> const std::vector<PyValue>* {
    if (v.is_list()) return &v.list().items;
    if (v.is_tuple()) return &v.tuple().items;
    return nullptr;
  };
  const std::vector<PyValue>* sa = sequence(a);
  const std::vector<PyValue>* sb = sequence(b);
  if (sa || sb) {
    if (!sa || !sb || sa->size() != sb->size()) return PyValue::from_float(kInf);
    std::vector<PyValue> diffs;
    diffs.reserve(sa->size() + 1);
    for (std::size_t i = 0; i < sa->size(); ++i) {
      PyResult d = value_difference((*sa)[i], (*sb)[i]);
      if (!d) return d;
      diffs.push_back(std::move(*d));
    }
    diffs.push_back(PyValue::from_float(0.0));
    const PyValue list = py::make_list(std::move(diffs));
    return py::builtin_min_max(std::span<const PyValue>(&list, 1), 1, true);
  }
  if (a.is_str() || b.is_str() || a.is_bool() || b.is_bool()) {
    return PyValue::from_float(py::value_eq(a, b) ? 0.0 : kInf);
  }
  if (a.is_float() && b.is_float()) return float_difference(a.float_value(), b.float_value());
  const auto as_float = [](const PyValue& v) -> py::Expected<PyValue> {
    PyResult f = py::builtin_float(v);
    if (f) return std::move(*f);
    const py::PyError& e = f.error();
    if (e.kind == PyErrorKind::Value || e.kind == PyErrorKind::Type ||
        (e.kind == PyErrorKind::Other && e.message == "TypeError")) {
      return PyValue::none();  // marks "differs by inf"
    }
    return py::fail(e);
  };
  auto fa = as_float(a);
  if (!fa) return py::fail(std::move(fa.error()));
  if (fa->is_none()) return PyValue::from_float(kInf);
  auto fb = as_float(b);
  if (!fb) return py::fail(std::move(fb.error()));
  if (fb->is_none()) return PyValue::from_float(kInf);

  PyResult delta = py::op_sub(*fa, *fb);
  if (!delta) return delta;
  PyResult d = py::builtin_abs(*delta);
  if (!d) return d;
  if (py::value_eq(*d, PyValue::from_int(0))) return PyValue::from_float(0.0);
  PyResult abs_a = py::builtin_abs(*fa);
  if (!abs_a) return abs_a;
  PyResult abs_b = py::builtin_abs(*fb);
  if (!abs_b) return abs_b;
  const PyValue tiny = PyValue::from_float(1e-15);
  auto small_a = py::op_lt(*abs_a, tiny);
  if (!small_a) return py::fail(std::move(small_a.error()));
  if (*small_a) {
    auto small_b = py::op_lt(*abs_b, tiny);
    if (!small_b) return py::fail(std::move(small_b.error()));
    if (*small_b) return PyValue::from_float(0.0);
  }
  const PyValue both[] = {*abs_a, *abs_b};
  PyResult scale = py::builtin_min_max(both, 2, true);
  if (!scale) return scale;
  return py::op_truediv(*d, *scale);
}

void append_quoted_debug(std::string& out, std::string_view m) {
  out += '"';
  for (std::size_t i = 0; i < m.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(m[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    unsigned code = c;
    if (c < 0x20 || c == 0x7f) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", code);
      out += buf;
      continue;
    }
    // C1 controls arrive as the two bytes C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < m.size()) {
      const unsigned char next = static_cast<unsigned char>(m[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(next));
        out += buf;
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  out += '"';
}

void error_kind_debug(std::string& out, const py::PyError& error) {
  out += py::kind_name(error.kind);
  if (!py::kind_has_message(error.kind)) return;
  out += '(';
  append_quoted_debug(out, error.message);
  out += ')';
}

std::string error_kind_debug(const py::PyError& error) {
  std::string out;
  error_kind_debug(out, error);
  return out;
}

std::string residual_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  const num::ShortestDigits sd = num::shortest_digits(x);
  std::string out = x < 0 ? "-" : "";
  const std::string_view digits(sd.digits, static_cast<std::size_t>(sd.length));
  // x = 0.d * 10^(e+1): the first digit stands at 10^e.
  const int e = sd.exponent;
  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  } else if (static_cast<std::size_t>(e) + 1 >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(e) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(e) + 1);
    out += '.';
    out += digits.substr(static_cast<std::size_t>(e) + 1);
  }
  return out;
}

}  // namespace cmb
