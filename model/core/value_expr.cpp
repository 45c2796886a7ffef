// Formula arithmetic on runtime values: each operator checks its operands' errors, left first,
// then runs the runtime operation.
#include "model/core/value_expr.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/float_pow.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/subscript.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

// A text literal becomes a Str, keeping its Python kind as the literal numbers do.
Val::Val(const char* s) : r_(py::make_str(std::string_view(s))) {}
Val::Val(std::string_view s) : r_(py::make_str(s)) {}

namespace {

// Returns the first operand's error, then the second's, and counts no step of its own; op's own
// rules decide the rest.
template <class Op>
Val binary(const Val& a, const Val& b, Op op) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return op(a.value(), b.value());
}

// The same for an operation that counts a step.
template <class Op>
Val counted(const Val& a, const Val& b, Op op) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  // Once the thread's budget is over, fails with the work limit without running op, so nothing
  // more is counted after the first failure.
  if (detail::budget_spent()) return py::work_limit();
  return op(a.value(), b.value());
}

// Turns a runtime boolean outcome into a Bool value, or passes its error on.
Val from_bool(py::Expected<bool> r) {
  if (!r) return py::fail(std::move(r.error()));
  return PyValue::boolean(*r);
}

}  // namespace

namespace detail {
// The slow path of detail::take_step once steps reach the limit: a budget already over fails here,
// otherwise py::take_step decides, as at steps == limit, where budget_spent is still false.
bool take_step_near_limit() { return !budget_spent() && py::take_step(); }

Val add(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) { return py::op_add(x, y); });
}
Val sub(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) { return py::op_sub(x, y); });
}
Val mul(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) { return py::op_mul(x, y); });
}
Val truediv(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) { return py::op_truediv(x, y); });
}
Val less(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) -> PyResult { return from_bool(py::op_lt(x, y)).result(); });
}
Val less_equal(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) -> PyResult { return from_bool(py::op_le(x, y)).result(); });
}
// Runs y < x, but counted still returns a's error before b's, so the left error comes first.
Val greater(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) -> PyResult { return from_bool(py::op_lt(y, x)).result(); });
}
Val greater_equal(const Val& a, const Val& b) {
  return counted(a, b, [](const PyValue& x, const PyValue& y) -> PyResult { return from_bool(py::op_le(y, x)).result(); });
}
}  // namespace detail

Val& operator+=(Val& a, const Val& b) {
  double x, y;
  // Two numbers that combine as doubles take the inline add path; anything else, a List included,
  // goes to the runtime's in-place add, so a List grows in place.
  if (detail::float_operands(a, b, x, y)) return a = a + b;
  return a = counted(a, b, py::op_iadd);
}

Val power(const Val& a, const Val& b) {
  // A Float with a Float or an Int: the runtime's float power on the two doubles, unless it fails.
  double x, y, r;
  // Falls back to the runtime's general power whenever the operands are not both numbers with a
  // Float, or the float power gives no plain value, so that path gives its own result or error.
  if (detail::float_operands(a, b, x, y) && py::float_power_value(x, y, r) == py::FloatPower::Value) return r;
  return binary(a, b, py::op_pow);
}
// Counts no step here, unlike the four arithmetic operators.
Val floordiv(const Val& a, const Val& b) { return binary(a, b, py::op_floordiv); }

Val operator-(const Val& a) {
  if (!a.ok()) return a;
  return py::op_neg(a.value());
}

// Builds a Str and compares by the runtime's equality, so a non-Str value follows Python's ==
// against a Str.
bool equals_other_than_str(const PyValue& v, std::string_view text) {
  return py::value_eq(v, py::make_str(text));
}

// Equality itself never fails; only an error already held by an operand comes out.
Val eq(const Val& a, const Val& b) {
  return binary(a, b, [](const PyValue& x, const PyValue& y) -> PyResult {
    return PyValue::boolean(py::value_eq(x, y));
  });
}
Val ne(const Val& a, const Val& b) {
  return binary(a, b, [](const PyValue& x, const PyValue& y) -> PyResult {
    return PyValue::boolean(!py::value_eq(x, y));
  });
}
Val in(const Val& item, const Val& container) {
  return binary(item, container, [](const PyValue& x, const PyValue& c) -> PyResult {
    return from_bool(py::op_contains(c, x)).result();
  });
}

// Truthiness of a held value; an error of the Val passes out as the failure.
py::Expected<bool> truth(const Val& v) {
  if (!v.ok()) return py::fail(v.error());
  return py::truthy(v.value());
}

// Python's short circuit on values already made: a falsy a comes back itself, so b's error is
// returned only when a is truthy; and_(0, an error) gives 0.
Val and_(const Val& a, const Val& b) {
  if (!a.ok()) return a;
  if (!py::truthy(a.value())) return a;
  return b;
}
// A truthy a comes back itself; otherwise b, with its error when it holds one.
Val or_(const Val& a, const Val& b) {
  if (!a.ok()) return a;
  if (py::truthy(a.value())) return a;
  return b;
}
Val not_(const Val& a) {
  if (!a.ok()) return a;
  return PyValue::boolean(!py::truthy(a.value()));
}

Val abs_(const Val& x) {
  if (!x.ok()) return x;
  return py::builtin_abs(x.value());
}
Val float_(const Val& x) {
  if (!x.ok()) return x;
  return py::builtin_float(x.value());
}
Val len_(const Val& x) {
  if (!x.ok()) return x;
  return py::builtin_len(x.value());
}
namespace {
// min(a, b) or max(a, b) of two Floats: the comparison's step, then the choice.
bool both_floats(const Val& a, const Val& b) {
  return a.ok() && b.ok() && a.value().is_float() && b.value().is_float();
}
}  // namespace

// For two Floats takes one step and keeps a unless b < a: min_(NaN, 1.0) gives NaN, while
// min_(1.0, NaN) gives 1.0.
Val min_(const Val& a, const Val& b) {
  if (both_floats(a, b)) {
    if (!py::take_step()) return py::work_limit();
    return b.value().float_value() < a.value().float_value() ? b : a;
  }
  return binary(a, b, [](const PyValue& x, const PyValue& y) -> PyResult {
    const PyValue args[] = {x, y};
    return py::builtin_min_max(args, 2, false);
  });
}
// For two Floats keeps a unless a < b, so equal values keep the left one.
Val max_(const Val& a, const Val& b) {
  if (both_floats(a, b)) {
    if (!py::take_step()) return py::work_limit();
    return a.value().float_value() < b.value().float_value() ? b : a;
  }
  return binary(a, b, [](const PyValue& x, const PyValue& y) -> PyResult {
    const PyValue args[] = {x, y};
    return py::builtin_min_max(args, 2, true);
  });
}
// Passes the whole sequence as the one argument, so the builtin iterates over it as min(seq) does.
Val min_of(const Val& seq) {
  if (!seq.ok()) return seq;
  return py::builtin_min_max(std::span<const PyValue>(&seq.value(), 1), 1, false);
}
Val max_of(const Val& seq) {
  if (!seq.ok()) return seq;
  return py::builtin_min_max(std::span<const PyValue>(&seq.value(), 1), 1, true);
}
Val item(const Val& container, const Val& key) { return binary(container, key, py::get_item); }
Val slice(const Val& seq, std::optional<std::int64_t> start, std::optional<std::int64_t> stop,
          std::optional<std::int64_t> step) {
  if (!seq.ok()) return seq;
  return py::get_slice(seq.value(), start, stop, step);
}

// Errors come from the receiver, then from the arguments in order, before anything runs.
Val method(const Val& receiver, std::string_view name, std::initializer_list<Val> args) {
  if (!receiver.ok()) return receiver;
  for (const Val& a : args) {
    if (!a.ok()) return a;
  }
  const PyValue& self = receiver.value();
  if (args.size() == 1 && self.is_list() && name == "append") return append(receiver, *args.begin());
  constexpr std::size_t kFewArgs = 4;
  // Up to four arguments go in a stack array; more are copied into a vector.
  if (args.size() <= kFewArgs) {
    std::array<PyValue, kFewArgs> few;
    std::size_t n = 0;
    for (const Val& a : args) few[n++] = a.value();
    return py::call_method(self, name, std::span<const PyValue>(few.data(), n));
  }
  std::vector<PyValue> values;
  values.reserve(args.size());
  for (const Val& a : args) values.push_back(a.value());
  return py::call_method(self, name, values);
}

// The list's error comes before x's, as in the other operations.
Val append(const Val& list, const Val& x) {
  if (!list.ok()) return list;
  if (!x.ok()) return x;
  // The method bodies call most, with no step: done here unless the list is busy.
  if (list.value().is_list()) {
    py::ListBox& box = list.value().list();
    py::WriteBorrow w(box.borrow);
    // The borrow fails while the list is in use, so that case goes through the runtime's method
    // call, which handles it as the runtime does.
    if (w.ok()) {
      box.items.push_back(x.value());
      return PyValue::none();
    }
  }
  const PyValue arg[] = {x.value()};
  return py::call_method(list.value(), "append", arg);
}

Val call(const Val& f, const Val& x) { return binary(f, x, py::call_function); }

Val int_(const Val& x) {
  if (!x.ok()) return x;
  return py::builtin_int(x.value());
}
Val round_(const Val& x) {
  if (!x.ok()) return x;
  return py::builtin_round(x.value());
}
Val str_(const Val& x) {
  if (!x.ok()) return x;
  return py::make_str(py::value_str(x.value()));
}
Val format(const Val& x, std::string_view spec) {
  if (!x.ok()) return x;
  return py::builtin_format(x.value(), spec);
}
Val math(MathName name, const Val& x) {
  if (!x.ok()) return x;
  return py::math_call(name.fn(), x.value());
}

namespace {
// The first of the parts that holds an error, or nullptr.
const Val* first_failure(std::initializer_list<Val> items) {
  for (const Val& v : items) {
    if (!v.ok()) return &v;
  }
  return nullptr;
}
}  // namespace

// The first failing item is returned before anything is built.
Val list_of(std::initializer_list<Val> items) {
  if (const Val* failed = first_failure(items)) return *failed;
  PyValue list = py::make_empty_list(items.size());
  for (const Val& v : items) list.list().items.push_back(v.value());
  return list;
}
Val tuple_of(std::initializer_list<Val> items) {
  if (const Val* failed = first_failure(items)) return *failed;
  PyValue tuple = py::make_empty_tuple(items.size());
  for (const Val& v : items) tuple.tuple().items.push_back(v.value());
  return tuple;
}
namespace {

// The thread's Str of a key, held in its table until another key takes the place.
inline const PyValue& key_slot(Key key) {
  struct Slot {
    std::string_view text;  // the literal's own characters
    PyValue str;
  };
  // Each slot caches the Str of the last literal that hashed to it; two literals sharing a slot
  // evict each other and make their Str again on every switch.
  thread_local std::array<Slot, Key::kSlots> slots;
  Slot& slot = slots[key.slot()];
  // Compares the literal's address and length rather than its characters, since a literal never
  // moves; a new literal in the slot makes a fresh Str.
  if (slot.text.data() != key.text().data() || slot.text.size() != key.text().size()) [[unlikely]] {
    slot.str = py::make_str(key.text());
    slot.text = key.text();
  }
  return slot.str;
}

}  // namespace

// All values are checked left to right first, so the first error returns before any dict is made.
Val dict_of(std::initializer_list<Entry> entries) {
  // Room for the outputs a body adds when an optional input is given.
  constexpr std::size_t kRoom = 2;
  for (const Entry& e : entries) {
    if (!e.value.ok()) return e.value;
  }
  // The dict is given room for two entries beyond the body's own.
  PyValue d = py::make_empty_dict(entries.size() + kRoom);
  auto& pairs = d.dict().items;
  // Every run of a body uses the thread's shared key Str, so the self-check can see at once that
  // keys are the same.
  for (const Entry& e : entries) pairs.emplace_back(key_slot(e.key), e.value.value());
  return d;
}

// The value's error comes first; otherwise the runtime's set_item on the dict gives the status.
py::Status set_output(const PyValue& d, Key key, const Val& value) {
  if (!value.ok()) return py::fail(value.error());
  return py::set_item(d, key_slot(key), value.value());
}

}  // namespace cmb
