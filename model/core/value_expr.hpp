// Arithmetic on runtime values written as formulas. A Val holds a value or the error of the
// operation that made it; every operator returns its left operand's error first, then its right
// operand's, then runs the runtime operation. So `(Vmax * S) / (Km + S)` gives the same value
// and the same error as the statements of the formula one by one, whatever order C++ evaluates
// the operands in.
//
// Literals keep their Python kinds: 2 is an Int, 2.0 a Float, "A" a Str.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/runtime/budget.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/value.hpp"

namespace cmb {

class Val {
 public:
  Val(py::PyValue v) : r_(std::move(v)) {}
  Val(py::PyResult r) : r_(std::move(r)) {}
  Val(py::Fail f) : r_(std::move(f)) {}
  Val(double f) : r_(py::PyValue::from_float(f)) {}
  Val(int i) : r_(py::PyValue::from_int(i)) {}
  Val(std::int64_t i) : r_(py::PyValue::from_int(i)) {}
  Val(bool) = delete;  // say py::PyValue::boolean(b): a stray bool is usually a mistake
  Val(const char* s);
  Val(std::string_view s);

  bool ok() const { return r_.has_value(); }
  const py::PyValue& value() const { return *r_; }
  const py::PyError& error() const { return r_.error(); }
  const py::PyResult& result() const& { return r_; }
  py::PyResult result() && { return std::move(r_); }
  // The value or the error taken out of a Val that is done with.
  py::PyValue take_value() && { return std::move(*r_); }
  py::PyError take_error() && { return std::move(r_.error()); }

  // self[i] and self[key]; a List read in range takes an inline path.
  Val operator[](std::int64_t i) const;
  Val operator[](const Val& key) const;

 private:
  py::PyResult r_;
};

Val item(const Val& container, const Val& key);  // container[key]

inline Val Val::operator[](std::int64_t i) const {
  if (ok() && value().is_list()) {
    const auto& items = value().list().items;
    if (i >= 0 && static_cast<std::uint64_t>(i) < items.size()) return items[static_cast<std::size_t>(i)];
  }
  return item(*this, i);
}
inline Val Val::operator[](const Val& key) const { return item(*this, key); }

// What OV_TRY and OV_LET read of a fallible result, a Val or an Expected, held where it was
// made: whether it holds a value, then its error or its value (taken from a temporary, copied
// from anything else).
inline bool fallible_ok(const Val& v) { return v.ok(); }
template <class T>
bool fallible_ok(const std::expected<T, py::PyError>& e) {
  return e.has_value();
}
inline py::PyError fallible_error(Val&& v) { return std::move(v).take_error(); }
inline py::PyError fallible_error(const Val& v) { return v.error(); }
template <class T>
py::PyError fallible_error(std::expected<T, py::PyError>&& e) {
  return std::move(e.error());
}
template <class T>
py::PyError fallible_error(const std::expected<T, py::PyError>& e) {
  return e.error();
}
inline py::PyValue fallible_value(Val&& v) { return std::move(v).take_value(); }
inline py::PyValue fallible_value(const Val& v) { return v.value(); }
template <class T>
T fallible_value(std::expected<T, py::PyError>&& e) {
  return std::move(*e);
}
template <class T>
T fallible_value(const std::expected<T, py::PyError>& e) {
  return *e;
}

namespace detail {
// Whether the thread's budget failed already. A Val operation after that fails at once and
// counts nothing: in Python the first failure ended the run, and a Val only carries it on to
// the end of its formula.
inline bool budget_spent() {
  py::StepBudget& b = py::step_budget();
  if (b.steps <= b.step_limit) [[likely]] return false;
  b.interrupted = true;
  return true;
}
// One step of an operation on the inline path.
bool take_step_near_limit();
inline bool take_step() {
  py::StepBudget& b = py::step_budget();
  if (b.steps < b.step_limit) [[likely]] {
    ++b.steps;
    return true;
  }
  return take_step_near_limit();
}

// The general rules behind the operators below, for the operands the inline path declines.
Val add(const Val& a, const Val& b);
Val sub(const Val& a, const Val& b);
Val mul(const Val& a, const Val& b);
Val truediv(const Val& a, const Val& b);
Val less(const Val& a, const Val& b);
Val less_equal(const Val& a, const Val& b);
Val greater(const Val& a, const Val& b);        // b < a, the left error first
Val greater_equal(const Val& a, const Val& b);  // b <= a, the left error first

// An operand as the inline paths read it: a Float or an Int (or Bool) with its number, or
// anything else (an error included). Number literals are read as the Float or Int they stand for.
struct Num {
  enum Kind : std::uint8_t { Other, Float, Int, Bool };
  Kind kind = Other;
  double f = 0.0;
  std::int64_t i = 0;
};
inline Num num_of(const py::PyValue& v) {
  switch (v.tag()) {
    case py::Tag::Float: return {Num::Float, v.float_value(), 0};
    case py::Tag::Int: return {Num::Int, 0.0, v.int_value()};
    case py::Tag::Bool: return {Num::Bool, 0.0, v.int_value()};
    default: return {};
  }
}
inline Num num_of(const Val& v) { return v.ok() ? num_of(v.value()) : Num{}; }
inline Num num_of(double f) { return {Num::Float, f, 0}; }
inline Num num_of(int i) { return {Num::Int, 0.0, i}; }
inline Num num_of(std::int64_t i) { return {Num::Int, 0.0, i}; }

// Both operands hold numbers the runtime combines as doubles at once: a Float with a Float,
// or a Float with a Bool or an Int (converted as the runtime converts them).
inline bool float_operands(const Num& p, const Num& q, double& x, double& y) {
  if (p.kind == Num::Float && q.kind == Num::Float) [[likely]] {
    x = p.f;
    y = q.f;
    return true;
  }
  if (p.kind == Num::Other || q.kind == Num::Other) return false;
  if (p.kind != Num::Float && q.kind != Num::Float) return false;
  x = p.kind == Num::Float ? p.f : static_cast<double>(p.i);
  y = q.kind == Num::Float ? q.f : static_cast<double>(q.i);
  return true;
}
inline bool float_operands(const Val& a, const Val& b, double& x, double& y) {
  return float_operands(num_of(a), num_of(b), x, y);
}
// An operand that is a Float, read at once: the case of nearly every step of a formula.
inline bool float_of(const Val& v, double& x) {
  if (!v.ok() || !v.value().is_float()) return false;
  x = v.value().float_value();
  return true;
}
inline bool float_of(const py::PyValue& v, double& x) {
  if (!v.is_float()) return false;
  x = v.float_value();
  return true;
}
inline bool float_of(double f, double& x) {
  x = f;
  return true;
}
inline bool float_of(int, double&) { return false; }
inline bool float_of(std::int64_t, double&) { return false; }
template <class A, class B>
inline bool both_floats(const A& a, const B& b, double& x, double& y) {
  return float_of(a, x) && float_of(b, y);
}

// Both operands are Ints (not Bools, whose sums are Ints all the same but rarer).
inline bool int_operands(const Num& p, const Num& q, std::int64_t& x, std::int64_t& y) {
  if (p.kind != Num::Int || q.kind != Num::Int) return false;
  x = p.i;
  y = q.i;
  return true;
}

// What an operator takes besides a Val: a runtime value or a number literal, read in place.
template <class T>
concept OperandKind = std::same_as<T, Val> || std::same_as<T, py::PyValue> || std::same_as<T, double> ||
                      std::same_as<T, int> || std::same_as<T, std::int64_t>;
template <class A, class B>
concept MixedOperands = OperandKind<A> && OperandKind<B> && (std::same_as<A, Val> || std::same_as<B, Val>);

// a op b with the left error first. Floats, and Ints whose result fits, take an inline path
// (one step, no allocation); the general rules get the operands as Vals.
template <class A, class B>
inline Val plus(const A& a, const B& b) {
  double x, y;
  if (both_floats(a, b, x, y)) [[likely]] {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x + y;
  }
  const Num p = num_of(a), q = num_of(b);
  if (float_operands(p, q, x, y)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x + y;
  }
  std::int64_t i, j, r;
  if (int_operands(p, q, i, j) && !__builtin_add_overflow(i, j, &r)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return py::PyValue::from_int(r);
  }
  return add(a, b);
}
template <class A, class B>
inline Val minus(const A& a, const B& b) {
  double x, y;
  if (both_floats(a, b, x, y)) [[likely]] {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x - y;
  }
  const Num p = num_of(a), q = num_of(b);
  if (float_operands(p, q, x, y)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x - y;
  }
  std::int64_t i, j, r;
  if (int_operands(p, q, i, j) && !__builtin_sub_overflow(i, j, &r)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return py::PyValue::from_int(r);
  }
  return sub(a, b);
}
template <class A, class B>
inline Val times(const A& a, const B& b) {
  double x, y;
  if (both_floats(a, b, x, y)) [[likely]] {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x * y;
  }
  const Num p = num_of(a), q = num_of(b);
  if (float_operands(p, q, x, y)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x * y;
  }
  std::int64_t i, j, r;
  if (int_operands(p, q, i, j) && !__builtin_mul_overflow(i, j, &r)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return py::PyValue::from_int(r);
  }
  return mul(a, b);
}
template <class A, class B>
inline Val divided(const A& a, const B& b) {
  double x, y;
  if ((both_floats(a, b, x, y) || float_operands(num_of(a), num_of(b), x, y)) && y != 0.0) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    return x / y;
  }
  return truediv(a, b);
}

// The order of two numbers with its one step: a < b, or a <= b when or_equal, or with the two
// swapped (b < a for a > b); the general rule `slow` for anything else.
template <bool or_equal, bool swapped, class A, class B, class Slow>
inline Val ordered(const A& a, const B& b, Slow slow) {
  double x, y;
  if (both_floats(a, b, x, y)) [[likely]] {
    if (!take_step()) [[unlikely]] return py::work_limit();
    if (swapped) std::swap(x, y);
    return py::PyValue::boolean(or_equal ? x <= y : x < y);
  }
  const Num p = num_of(a), q = num_of(b);
  if (float_operands(p, q, x, y)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    if (swapped) std::swap(x, y);
    return py::PyValue::boolean(or_equal ? x <= y : x < y);
  }
  std::int64_t i, j;
  if (int_operands(p, q, i, j)) {
    if (!take_step()) [[unlikely]] return py::work_limit();
    if (swapped) std::swap(i, j);
    return py::PyValue::boolean(or_equal ? i <= j : i < j);
  }
  return slow(a, b);
}
}  // namespace detail

// The number a Float or an Int holds, read without a runtime step: for the plain tests that pick
// one of two forms of a formula, so that ordinary inputs still count the steps they did. Nothing
// for any other value or an error, where the caller keeps the formula's first form.
inline std::optional<double> plain_number(const py::PyValue& v) {
  const detail::Num x = detail::num_of(v);
  if (x.kind == detail::Num::Float) return x.f;
  if (x.kind == detail::Num::Int) return static_cast<double>(x.i);
  return std::nullopt;
}
inline std::optional<double> plain_number(const Val& v) {
  if (!v.ok()) return std::nullopt;
  return plain_number(v.value());
}
// The same where the double must equal the number: an Int past 2^53 gives nothing.
inline std::optional<double> exact_double(const py::PyValue& v) {
  const detail::Num x = detail::num_of(v);
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (x.kind == detail::Num::Int && (x.i < -kExact || x.i > kExact)) return std::nullopt;
  return plain_number(v);
}

inline Val operator+(const Val& a, const Val& b) { return detail::plus(a, b); }
inline Val operator-(const Val& a, const Val& b) { return detail::minus(a, b); }
inline Val operator*(const Val& a, const Val& b) { return detail::times(a, b); }
inline Val operator/(const Val& a, const Val& b) { return detail::divided(a, b); }
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator+(const A& a, const B& b) {
  return detail::plus(a, b);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator-(const A& a, const B& b) {
  return detail::minus(a, b);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator*(const A& a, const B& b) {
  return detail::times(a, b);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator/(const A& a, const B& b) {
  return detail::divided(a, b);
}
Val operator-(const Val& a);
Val power(const Val& base, const Val& exponent);  // base ** exponent
Val floordiv(const Val& a, const Val& b);         // a // b

// a += b: the runtime's in-place add (a List grows in place); the left error first.
Val& operator+=(Val& a, const Val& b);
inline Val& operator-=(Val& a, const Val& b) { return a = a - b; }
inline Val& operator*=(Val& a, const Val& b) { return a = a * b; }
inline Val& operator/=(Val& a, const Val& b) { return a = a / b; }

// Comparisons give a Bool value; a > b is b < a and a >= b is b <= a, as the runtime orders them.
inline Val operator<(const Val& a, const Val& b) { return detail::ordered<false, false>(a, b, detail::less); }
inline Val operator<=(const Val& a, const Val& b) {
  return detail::ordered<true, false>(a, b, detail::less_equal);
}
inline Val operator>(const Val& a, const Val& b) { return detail::ordered<false, true>(a, b, detail::greater); }
inline Val operator>=(const Val& a, const Val& b) {
  return detail::ordered<true, true>(a, b, detail::greater_equal);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator<(const A& a, const B& b) {
  return detail::ordered<false, false>(a, b, detail::less);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator<=(const A& a, const B& b) {
  return detail::ordered<true, false>(a, b, detail::less_equal);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator>(const A& a, const B& b) {
  return detail::ordered<false, true>(a, b, detail::greater);
}
template <class A, class B>
  requires detail::MixedOperands<A, B>
inline Val operator>=(const A& a, const B& b) {
  return detail::ordered<true, true>(a, b, detail::greater_equal);
}
Val eq(const Val& a, const Val& b);  // a == b (never fails itself)
Val ne(const Val& a, const Val& b);
Val in(const Val& item, const Val& container);  // item in container

// v == text (no step): a Str by its characters, anything else by the runtime's rules.
bool equals_other_than_str(const py::PyValue& v, std::string_view text);
inline bool equals_text(const py::PyValue& v, std::string_view text) {
  return v.is_str() ? v.str() == text : equals_other_than_str(v, text);
}

// Truth of a value (an error passes out).
py::Expected<bool> truth(const Val& v);
// `a and b` / `a or b` on truth values, both already evaluated (the left error first).
Val and_(const Val& a, const Val& b);
Val or_(const Val& a, const Val& b);
Val not_(const Val& a);

// Builtins.
Val abs_(const Val& x);
Val float_(const Val& x);
Val len_(const Val& x);
Val min_(const Val& a, const Val& b);  // min(a, b): b replaces a only when b < a
Val max_(const Val& a, const Val& b);  // max(a, b): b replaces a only when a < b
Val min_of(const Val& seq);            // min(seq)
Val max_of(const Val& seq);            // max(seq)
Val slice(const Val& seq, std::optional<std::int64_t> start, std::optional<std::int64_t> stop,
          std::optional<std::int64_t> step = std::nullopt);
Val method(const Val& receiver, std::string_view name, std::initializer_list<Val> args = {});
// list.append(x) (no step), the receiver's error first.
Val append(const Val& list, const Val& x);
Val call(const Val& f, const Val& x);
Val int_(const Val& x);    // int(x)
Val round_(const Val& x);  // round(x), ties to even
Val str_(const Val& x);    // str(x)
Val format(const Val& x, std::string_view spec);  // format(x, spec)
// The name of a math function, found when the body is compiled: an unknown name does not compile.
class MathName {
 public:
  consteval MathName(const char* name) : fn_(find(name)) {}
  py::MathFn fn() const { return fn_; }

 private:
  static consteval py::MathFn find(std::string_view name) {
    const auto f = py::math_fn(name);
    if (!f) throw "no such math function";
    return *f;
  }
  py::MathFn fn_;
};
// math.<name>(x): exp, log, log10, log2, sqrt, sin, ..., isfinite (the runtime's math module).
Val math(MathName name, const Val& x);

// Values made from parts; the first error among the parts passes out.
Val list_of(std::initializer_list<Val> items);
Val tuple_of(std::initializer_list<Val> items);

// The key of an output: a text literal, whose Str is made once per thread and shared (Strs never
// change). A literal never moves nor changes, so where it lives tells it; its place in the
// thread's table of keys is worked out when the body is compiled.
class Key {
 public:
  static constexpr std::size_t kSlots = 512;

  template <std::size_t N>
  consteval Key(const char (&text)[N]) : text_(text, N - 1), slot_(slot_of(text_)) {}

  std::string_view text() const { return text_; }
  std::size_t slot() const { return slot_; }

 private:
  static consteval std::size_t slot_of(std::string_view text) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h % kSlots;
  }
  std::string_view text_;
  std::size_t slot_;
};

// One entry of a body's result: its key and its value, read for the length of the call.
struct Entry {
  Entry(Key k, const Val& v) : key(k), value(v) {}
  Key key;
  const Val& value;
};
// A Dict of Str keys in the order given: the shape of a body's result.
Val dict_of(std::initializer_list<Entry> entries);
// d[key] = value on a result dictionary, the value's error first; a new key goes last.
py::Status set_output(const py::PyValue& d, Key key, const Val& value);

}  // namespace cmb

#define OV_CAT_INNER(a, b) a##b
#define OV_CAT(a, b) OV_CAT_INNER(a, b)

// Returns the error of a fallible expression from the enclosing function.
#define OV_TRY(expr)                                                                          \
  do {                                                                                        \
    auto&& ov_try_result_ = (expr);                                                           \
    if (!::cmb::fallible_ok(ov_try_result_)) {                                                \
      return ::py::fail(::cmb::fallible_error(std::forward<decltype(ov_try_result_)>(ov_try_result_))); \
    }                                                                                         \
  } while (0)

// Declares `name` as the value of a fallible expression, or returns its error.
#define OV_LET(name, expr)                                                                    \
  auto&& OV_CAT(ov_let_, name) = (expr);                                                      \
  if (!::cmb::fallible_ok(OV_CAT(ov_let_, name))) {                                           \
    return ::py::fail(                                                                        \
        ::cmb::fallible_error(std::forward<decltype(OV_CAT(ov_let_, name))>(OV_CAT(ov_let_, name)))); \
  }                                                                                           \
  auto name = ::cmb::fallible_value(std::forward<decltype(OV_CAT(ov_let_, name))>(OV_CAT(ov_let_, name)))
