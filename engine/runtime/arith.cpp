// The rules of + - * / and unary minus, in their fixed order: hooks, small integers, big
// integers, complex, fractions, fraction with float, reals, then texts and sequences.
#include "engine/runtime/arith.hpp"

#include <cmath>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/ext.hpp"

namespace py::detail {
namespace {

// Kinds the final generic rule converts with to_float. Mpf reaches that rule only when its hook
// declines the pair.
bool is_real(const PyValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Float:
    case Tag::Mpf:
      return true;
    default:
      return false;
  }
}

// Applies only when one side is a Fraction. Both sides must convert to exact ratios, else the pair
// falls through to later rules.
std::optional<std::pair<mpq_class, mpq_class>> fraction_pair(const PyValue& a, const PyValue& b) {
  if (!a.is(Tag::Fraction) && !b.is(Tag::Fraction)) return std::nullopt;
  auto x = to_ratio(a);
  if (!x) return std::nullopt;
  auto y = to_ratio(b);
  if (!y) return std::nullopt;
  return std::pair{std::move(*x), std::move(*y)};
}

// A Fraction meeting a Float is turned into two floats and dispatched again through the public
// operator, so the float rules decide the result.
bool fraction_float_pair(const PyValue& a, const PyValue& b) {
  return (a.is(Tag::Fraction) && b.is_float()) || (a.is_float() && b.is(Tag::Fraction));
}

using Parts = std::pair<double, double>;

// Applies when either side is Complex. The other side is widened with complex_parts, and the pair
// is skipped if either side cannot be.
std::optional<std::pair<Parts, Parts>> complex_pair(const PyValue& a, const PyValue& b) {
  if (!a.is(Tag::Complex) && !b.is(Tag::Complex)) return std::nullopt;
  auto x = complex_parts(a);
  if (!x) return std::nullopt;
  auto y = complex_parts(b);
  if (!y) return std::nullopt;
  return std::pair{*x, *y};
}

// Both operands' doubles, left first; the first failure is the result.
Expected<std::pair<double, double>> float_pair(const PyValue& a, const PyValue& b) {
  auto x = to_float(a);
  if (!x) return Fail(x.error());
  auto y = to_float(b);
  if (!y) return Fail(y.error());
  return std::pair{*x, *y};
}

// A hook decides when it claims the pair.
std::optional<PyResult> hooks(const PyValue& a, const PyValue& b, std::string_view op) {
  // Mpf values are offered to the Mpf hook first, then symbolic values to the symbolic hook. A
  // declined hook lets the built-in rules continue.
  if (a.is(Tag::Mpf) || b.is(Tag::Mpf)) {
    HookResult h = mpf_binary_op(a, b, op);
    if (h.mine()) return h.take();
  }
  if (is_symbolic(a) || is_symbolic(b)) {
    HookResult h = sym_binary_op(a, b, op);
    if (h.mine()) return h.take();
  }
  return std::nullopt;
}

// Copies items while holding a read borrow on a list or set. Any other value is read as a tuple,
// so callers pass only lists, sets or tuples.
std::vector<PyValue> read_items(const PyValue& v) {
  if (v.is_list()) {
    ReadBorrow r(v.list().borrow);
    return v.list().items;
  }
  if (v.is_set()) {
    ReadBorrow r(v.set().borrow);
    return v.set().items;
  }
  return v.tuple().items;
}

PyResult concat(const PyValue& a, const PyValue& b) {
  std::vector<PyValue> items = read_items(a);
  std::vector<PyValue> right = read_items(b);
  items.insert(items.end(), right.begin(), right.end());
  // The kind of the result follows the left operand; add_rules pairs only list with list or tuple
  // with tuple.
  return a.is_list() ? make_list(std::move(items)) : make_tuple(std::move(items));
}

PyResult repeat_text(const std::string& s, std::int64_t n) {
  // A count of zero or less, or empty text, gives "". The limit is checked by division, so
  // s.size() * n is formed only once it is known to stay below kMaxRepeatBytes.
  if (n <= 0 || s.empty()) return make_str(std::string());
  if (static_cast<std::uint64_t>(n) > kMaxRepeatBytes / s.size()) return size_limit();
  const std::size_t total = s.size() * static_cast<std::size_t>(n);
  std::string out;
  out.reserve(total);
  out = s;
  // Doubling: each copy takes a block of what is there already, so a short text repeated many
  // times costs a few dozen large copies instead of one small append per repetition.
  while (out.size() <= total - out.size()) out.append(out.data(), out.size());
  // The last append copies the remainder. Example: "ab" times 5 (total 10) doubles 2, 4, 8, then
  // appends 2 more bytes.
  out.append(out.data(), total - out.size());
  return make_str(std::move(out));
}

PyResult repeat_list(const PyValue& list, std::int64_t n) {
  std::vector<PyValue> src = read_items(list);
  // Same pattern as repeat_text, counted in items against kMaxRepeatItems; the result is always a
  // list.
  if (n <= 0 || src.empty()) return make_list({});
  if (static_cast<std::uint64_t>(n) > kMaxRepeatItems / src.size()) return size_limit();
  std::vector<PyValue> out;
  out.reserve(src.size() * static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.insert(out.end(), src.begin(), src.end());
  return make_list(std::move(out));
}

PyValue complex_value(Parts p) { return make_complex(p.first, p.second); }

// Bool, Int and Float mixed with at least one Float: only the "both real" rule can apply, so the
// doubles are combined at once (the common mixed case of procedure bodies).
bool immediate_float_pair(const PyValue& a, const PyValue& b) {
  bool a_ok = a.is_float() || a.is_small_int();
  bool b_ok = b.is_float() || b.is_small_int();
  return a_ok && b_ok && (a.is_float() || b.is_float());
}

// Only for values immediate_float_pair accepted, so anything not a Float is read as its integer
// value.
double as_double(const PyValue& v) {
  return v.is_float() ? v.float_value() : static_cast<double>(v.int_value());
}

}  // namespace

// Each rule is tried in order, and the first that applies returns. Example: two small ints whose
// sum overflows int64 are added again as big integers, and normalize_int gets the exact sum.
PyResult add_rules(const PyValue& a, const PyValue& b) {
  if (immediate_float_pair(a, b)) return PyValue::from_float(as_double(a) + as_double(b));
  if (auto h = hooks(a, b, "+")) return std::move(*h);
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t r;
    if (!__builtin_add_overflow(a.int_value(), b.int_value(), &r)) return PyValue::from_int(r);
    return normalize_int(bigint_from(a.int_value()) + bigint_from(b.int_value()));
  }
  // Goes on only when both sides convert to big integers; otherwise the pair falls through to the
  // later rules.
  if (a.is(Tag::BigInt) || b.is(Tag::BigInt)) {
    auto x = value_to_bigint(a);
    auto y = value_to_bigint(b);
    if (x && y) return normalize_int(*x + *y);
  }
  if (auto c = complex_pair(a, b)) {
    return complex_value({c->first.first + c->second.first, c->first.second + c->second.second});
  }
  if (auto q = fraction_pair(a, b)) return make_fraction(q->first + q->second);
  if (fraction_float_pair(a, b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return op_add(PyValue::from_float(f->first), PyValue::from_float(f->second));
  }
  if (is_real(a) && is_real(b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return PyValue::from_float(f->first + f->second);
  }
  // Texts and sequences come last, so numbers never reach them. A list with a tuple is
  // unsupported.
  if (a.is_str() && b.is_str()) return make_str(a.str() + b.str());
  if ((a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple())) return concat(a, b);
  return unsupported_operand("+");
}

PyResult sub_rules(const PyValue& a, const PyValue& b) {
  if (immediate_float_pair(a, b)) return PyValue::from_float(as_double(a) - as_double(b));
  if (auto h = hooks(a, b, "-")) return std::move(*h);
  // List and set difference comes right after the hooks. Items of a not equal by value_eq to any
  // item of b are kept and duplicates removed, and the result is always a set, even for two lists.
  // Example: [1, 2, 2, 3] - [2] gives {1, 3}. Each item of a is compared with every item of b.
  if ((a.is_list() || a.is_set()) && (b.is_list() || b.is_set())) {
    std::vector<PyValue> left = read_items(a);
    std::vector<PyValue> right = read_items(b);
    std::vector<PyValue> kept;
    for (auto& x : left) {
      bool in_right = false;
      for (const auto& y : right) {
        if (value_eq(x, y)) {
          in_right = true;
          break;
        }
      }
      if (!in_right) kept.push_back(std::move(x));
    }
    return make_set(distinct_values(std::move(kept)));
  }
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t r;
    if (!__builtin_sub_overflow(a.int_value(), b.int_value(), &r)) return PyValue::from_int(r);
    return normalize_int(bigint_from(a.int_value()) - bigint_from(b.int_value()));
  }
  if (a.is(Tag::BigInt) || b.is(Tag::BigInt)) {
    auto x = value_to_bigint(a);
    auto y = value_to_bigint(b);
    if (x && y) return normalize_int(*x - *y);
  }
  if (auto c = complex_pair(a, b)) {
    return complex_value({c->first.first - c->second.first, c->first.second - c->second.second});
  }
  if (auto q = fraction_pair(a, b)) return make_fraction(q->first - q->second);
  if (fraction_float_pair(a, b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return op_sub(PyValue::from_float(f->first), PyValue::from_float(f->second));
  }
  if (is_real(a) && is_real(b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return PyValue::from_float(f->first - f->second);
  }
  return unsupported_operand("-");
}

PyResult mul_rules(const PyValue& a, const PyValue& b) {
  if (immediate_float_pair(a, b)) return PyValue::from_float(as_double(a) * as_double(b));
  if (auto h = hooks(a, b, "*")) return std::move(*h);
  if (a.is_small_int() && b.is_small_int()) {
    std::int64_t r;
    if (!__builtin_mul_overflow(a.int_value(), b.int_value(), &r)) return PyValue::from_int(r);
    return normalize_int(bigint_from(a.int_value()) * bigint_from(b.int_value()));
  }
  if (a.is(Tag::BigInt) || b.is(Tag::BigInt)) {
    auto x = value_to_bigint(a);
    auto y = value_to_bigint(b);
    if (x && y) {
      // Decide the size before multiplying: the product has the sum of the bit lengths, or one less.
      if (bit_length(*x) + bit_length(*y) > kMaxIntBits + 1) return integer_beyond_64();
      return bounded_int_result(*x * *y);
    }
  }
  if (auto c = complex_pair(a, b)) {
    auto [p, q] = *c;
    // Expands (a + bi)(c + di): the real part is ac - bd and the imaginary part is ad + bc.
    return complex_value({p.first * q.first - p.second * q.second,
                          p.first * q.second + p.second * q.first});
  }
  if (auto q = fraction_pair(a, b)) return make_fraction(q->first * q->second);
  if (fraction_float_pair(a, b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return op_mul(PyValue::from_float(f->first), PyValue::from_float(f->second));
  }
  // Repetition comes before the real rule and takes the count on either side. Sets and tuples are
  // not repeated.
  if (a.is_str() && b.is_int()) return repeat_text(a.str(), b.int_value());
  if (a.is_int() && b.is_str()) return repeat_text(b.str(), a.int_value());
  if (a.is_list() && b.is_int()) return repeat_list(a, b.int_value());
  if (a.is_int() && b.is_list()) return repeat_list(b, a.int_value());
  if (is_real(a) && is_real(b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return PyValue::from_float(f->first * f->second);
  }
  return unsupported_operand("*");
}

// Two small ints are not divided as ints: they fall through to the real rule and give a float. A
// BigInt pair goes through an exact ratio rounded once. Complex and Fraction pairs are tried
// before the integer case.
PyResult truediv_rules(const PyValue& a, const PyValue& b) {
  if (immediate_float_pair(a, b)) {
    double y = as_double(b);
    if (y == 0.0) return zero_division();
    return PyValue::from_float(as_double(a) / y);
  }
  if (auto h = hooks(a, b, "/")) return std::move(*h);
  if (auto cp = complex_pair(a, b)) {
    auto [x, y] = *cp;
    double ar = x.first, ai = x.second, c = y.first, d = y.second;
    // Divides by whichever of c and d is larger in magnitude, so r stays at most 1 and c*c + d*d
    // is never formed. Example: (1+2i)/(3+4i) takes the second branch with r = 0.75 and den =
    // 6.25, giving 0.44 + 0.08i. In this branch, c == 0 means both parts are zero.
    if (std::fabs(c) >= std::fabs(d)) {
      if (c == 0.0) return zero_division();
      double r = d / c;
      double den = c + d * r;
      return complex_value({(ar + ai * r) / den, (ai - ar * r) / den});
    }
    if (std::fabs(c) < std::fabs(d)) {
      double r = c / d;
      double den = c * r + d;
      return complex_value({(ar * r + ai) / den, (ai * r - ar) / den});
    }
    // Reached only when c or d is NaN, since then neither comparison holds.
    return complex_value({NAN, NAN});
  }
  if (auto q = fraction_pair(a, b)) {
    // A zero divisor gives ZeroDivisionError before any mpq division.
    if (sgn(q->second) == 0) return zero_division();
    return make_fraction(q->first / q->second);
  }
  if (fraction_float_pair(a, b)) {
    auto f = float_pair(a, b);
    if (!f) return Fail(f.error());
    return op_truediv(PyValue::from_float(f->first), PyValue::from_float(f->second));
  }
  if (a.is(Tag::BigInt) || b.is(Tag::BigInt)) {
    auto x = value_to_bigint(a);
    auto y = value_to_bigint(b);
    if (x && y) {
      if (sgn(*y) == 0) return zero_division();
      if (sgn(*x) == 0) return PyValue::from_float(sgn(*y) < 0 ? -0.0 : 0.0);  // the zero keeps the sign
      // The exact quotient is converted once by ratio_to_double, and that call's failure becomes
      // the result.
      mpq_class q(*x, *y);
      q.canonicalize();
      auto d = ratio_to_double(q);
      if (!d) return Fail(d.error());
      return PyValue::from_float(*d);
    }
  }
  if (is_real(a) && is_real(b)) {
    auto y = to_float(b);
    if (!y) return Fail(y.error());
    // The divisor is converted and checked first, so a zero divisor reports division by zero
    // before any failure in converting the dividend.
    if (*y == 0.0) return zero_division();
    auto x = to_float(a);
    if (!x) return Fail(x.error());
    return PyValue::from_float(*x / *y);
  }
  return unsupported_operand("/");
}

}  // namespace py::detail

namespace py {

// Negating INT64_MIN would overflow int64, so it is done as a big integer. A Bool negates to an
// Int, and Sym, Poly and Mpf values negate through their own ext object.
PyResult op_neg(const PyValue& a) {
  switch (a.tag()) {
    case Tag::Bool: return PyValue::from_int(-a.int_value());
    case Tag::Int:
      if (a.int_value() == INT64_MIN) return normalize_int(-bigint_from(a.int_value()));
      return PyValue::from_int(-a.int_value());
    case Tag::BigInt: return normalize_int(-bigint_of(a));
    case Tag::Float: return PyValue::from_float(-a.float_value());
    case Tag::Complex: return make_complex(-a.complex_box().re, -a.complex_box().im);
    case Tag::Fraction: return make_fraction(-fraction_of(a));
    case Tag::Sym:
    case Tag::Poly:
    case Tag::Mpf: return a.ext()->negate();
    default: return unsupported_operand("unary -");
  }
}

// A list on the left with a list or tuple on the right is extended in place, and the same list is
// returned, so every holder of it sees the change. A write borrow that cannot be taken fails with
// container_busy. Other pairs use op_add and give a new value.
PyResult op_iadd(const PyValue& a, const PyValue& b) {
  if (a.is_list() && (b.is_list() || b.is_tuple())) {
    auto extra = iterate_values(b);  // copied out first, so x += x appends the old elements
    if (!extra) return Fail(extra.error());
    ListBox& list = a.list();
    WriteBorrow w(list.borrow);
    if (!w.ok()) return container_busy();
    list.items.insert(list.items.end(), std::make_move_iterator(extra->begin()),
                      std::make_move_iterator(extra->end()));
    return a;
  }
  return op_add(a, b);
}

}  // namespace py
