// The comparison rules, in their fixed order.
#include "engine/runtime/compare.hpp"

#include <cmath>
#include <cstring>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/budget.hpp"
#include "engine/runtime/nesting.hpp"

namespace py {
namespace {

// Fractions are not plain numbers here, so a comparison involving one takes the exact path.
bool is_plain_number(const PyValue& v) {
  return v.is_small_int() || v.is(Tag::BigInt) || v.is_float();
}

bool is_exact(const PyValue& v) { return v.is(Tag::BigInt) || v.is(Tag::Fraction); }

// Only operator< is used, so any type that has it can be ordered.
template <class T>
Ordering order_of(const T& x, const T& y) {
  if (x < y) return Ordering::Less;
  if (y < x) return Ordering::Greater;
  return Ordering::Equal;
}

// A NaN on either side falls through to Equal, so value_compare rejects NaN before calling this.
Ordering order_of_doubles(double x, double y) {
  if (x < y) return Ordering::Less;
  if (x > y) return Ordering::Greater;
  return Ordering::Equal;
}

// The lengths must match, and elements are compared pairwise in order.
bool items_eq(const std::vector<PyValue>& x, const std::vector<PyValue>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!value_eq(x[i], y[i])) return false;
  }
  return true;
}

bool contains_eq(const std::vector<PyValue>& xs, const PyValue& v) {
  for (const auto& x : xs) {
    if (value_eq(x, v)) return true;
  }
  return false;
}

// Both dicts are borrowed for reading. Matching ignores order: every pair of a must equal some
// pair of b, checked with quadratic scans. Equal sizes are required first.
bool dict_eq(const PyValue& a, const PyValue& b) {
  DictBox& x = a.dict();
  DictBox& y = b.dict();
  ReadBorrow ra(x.borrow);
  ReadBorrow rb(y.borrow);
  if (x.items.size() != y.items.size()) return false;
  for (const auto& [k, v] : x.items) {
    bool found = false;
    for (const auto& [j, w] : y.items) {
      if (value_eq(k, j) && value_eq(v, w)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Exact value of one side of exact_compare: nothing marks a NaN.
Expected<std::optional<mpq_class>> exact_side(const PyValue& v) {
  // A NaN float gives an empty optional, which exact_compare reports as Unordered. Every other
  // float converts to its exact ratio.
  if (v.is_float()) {
    if (std::isnan(v.float_value())) return std::optional<mpq_class>();
    auto q = float_to_ratio(v.float_value());
    if (!q) return Fail(q.error());
    return std::optional<mpq_class>(std::move(*q));
  }
  auto q = to_ratio(v);
  // Any value that to_ratio cannot convert is reported as an unsupported "<" operand, whatever the
  // conversion error was.
  if (!q) return unsupported_operand("<");
  return std::optional<mpq_class>(std::move(*q));
}

Ordering compare_texts(const std::string& x, const std::string& y) {
  std::size_t n = std::min(x.size(), y.size());
  // memcmp is skipped when either string is empty. Otherwise the common prefix decides bytewise.
  // With an equal prefix the shorter text is smaller, so "ab" < "abc".
  int c = n == 0 ? 0 : std::memcmp(x.data(), y.data(), n);
  if (c < 0) return Ordering::Less;
  if (c > 0) return Ordering::Greater;
  return order_of(x.size(), y.size());
}

Expected<Ordering> compare_sequences(const PyValue& a, const PyValue& b) {
  // The depth guard bounds recursion through nested sequences and reports recursion_limit when it
  // is too deep.
  DepthGuard depth;
  if (depth.too_deep()) return recursion_limit();
  auto xs = iterate_values(a);
  if (!xs) return Fail(xs.error());
  auto ys = iterate_values(b);
  if (!ys) return Fail(ys.error());
  std::size_t n = std::min(xs->size(), ys->size());
  for (std::size_t i = 0; i < n; ++i) {
    // The first pair that is not equal decides through value_compare. If every shared position is
    // equal, the length decides, so [1, 2] < [1, 2, 3].
    if (!value_eq((*xs)[i], (*ys)[i])) return value_compare((*xs)[i], (*ys)[i]);
  }
  return order_of(xs->size(), ys->size());
}

Expected<std::pair<double, double>> doubles(const PyValue& a, const PyValue& b) {
  auto x = to_float(a);
  if (!x) return Fail(x.error());
  auto y = to_float(b);
  if (!y) return Fail(y.error());
  return std::pair{*x, *y};
}

}  // namespace

bool value_eq(const PyValue& a, const PyValue& b) {
  // The commonest pairs answer at once, before the nesting guard (they hold nothing nested).
  if (a.is_str() && b.is_str()) return str_equal(a, b);
  // Two Ints are compared directly, before the depth guard is taken.
  if (a.is_int() && b.is_int()) return a.int_value() == b.int_value();
  DepthGuard depth;
  // A container past the depth limit compares unequal instead of recursing further. A scalar still
  // compares normally.
  if (depth.too_deep() && (a.is_list() || a.is_tuple() || a.is_set() || a.is_dict())) {
    return false;  // a container inside itself never settles
  }
  // Step 1: by the kind of a, when b has the same kind.
  switch (a.tag()) {
    case Tag::None:
      if (b.is_none()) return true;
      break;
    case Tag::Int:
      if (b.is_int()) return a.int_value() == b.int_value();
      break;
    case Tag::Str:
      // Shared storage answers at once, before the character data is compared.
      if (b.is_str()) return a.same_payload(b) || a.str() == b.str();
      break;
    case Tag::List:
      if (b.is_list()) {
        ReadBorrow ra(a.list().borrow);
        ReadBorrow rb(b.list().borrow);
        return items_eq(a.list().items, b.list().items);
      }
      break;
    case Tag::Tuple:
      if (b.is_tuple()) return items_eq(a.tuple().items, b.tuple().items);
      break;
    case Tag::Set:
      if (b.is_set()) {
        ReadBorrow ra(a.set().borrow);
        ReadBorrow rb(b.set().borrow);
        if (a.set().items.size() != b.set().items.size()) return false;
        for (const auto& x : a.set().items) {
          if (!contains_eq(b.set().items, x)) return false;
        }
        return true;
      }
      break;
    case Tag::Poly:
      if (b.is(Tag::Poly)) return a.ext()->equals(a, b);
      break;
    case Tag::Mpf:
      // An Mpf on the left is always settled by mpf_compare, whatever the kind of b.
      return mpf_compare(a, b) == Ordering::Equal;
    default:
      break;
  }
  // Step 2 to 4: big floats, polynomials, symbolic values, dictionaries.
  if (b.is(Tag::Mpf)) return mpf_compare(a, b) == Ordering::Equal;
  // A polynomial never equals a value of another kind.
  if (a.is(Tag::Poly) || b.is(Tag::Poly)) return false;
  // The Sym value is always passed as the first argument to equals, whichever side it came from.
  if (a.is(Tag::Sym)) return a.ext()->equals(a, b);
  if (a.is_dict() && b.is_dict()) return dict_eq(a, b);
  if (b.is(Tag::Sym)) return b.ext()->equals(b, a);
  // Step 5: complex numbers.
  if (a.is(Tag::Complex) || b.is(Tag::Complex)) {
    auto x = complex_parts(a);
    auto y = complex_parts(b);
    // If either side has no complex parts, the check falls through to the exact and plain-number
    // steps.
    if (x && y) return x->first == y->first && x->second == y->second;
  }
  // Step 6: exact comparison with big integers and fractions.
  if (is_exact(a) || is_exact(b)) {
    auto o = exact_compare(a, b);
    // A failed comparison and an Unordered result both give false, so a NaN never equals an exact
    // number.
    return o && *o == Ordering::Equal;
  }
  // Step 7: small integers exactly, everything else as doubles.
  if (is_plain_number(a) && is_plain_number(b)) {
    if (a.is_small_int() && b.is_small_int()) return a.int_value() == b.int_value();
    auto x = to_float(a);
    auto y = to_float(b);
    // A failed float conversion becomes NaN, which makes the == test false.
    double dx = x ? *x : NAN;
    double dy = y ? *y : NAN;
    return dx == dy;
  }
  return false;
}

Expected<Ordering> exact_compare(const PyValue& a, const PyValue& b) {
  // Infinities are handled before exact_side because they have no exact ratio. Any exact value is
  // below +inf and above -inf.
  if (b.is_float() && std::isinf(b.float_value())) {
    return b.float_value() > 0 ? Ordering::Less : Ordering::Greater;
  }
  if (a.is_float() && std::isinf(a.float_value())) {
    return a.float_value() > 0 ? Ordering::Greater : Ordering::Less;
  }
  auto x = exact_side(a);
  if (!x) return Fail(x.error());
  auto y = exact_side(b);
  if (!y) return Fail(y.error());
  if (!*x || !*y) return Ordering::Unordered;
  int c = cmp(**x, **y);
  return c < 0 ? Ordering::Less : (c > 0 ? Ordering::Greater : Ordering::Equal);
}

Expected<Ordering> value_compare(const PyValue& a, const PyValue& b) {
  // Small integers take the fast path. The other cases follow in a fixed order: Mpf, exact values,
  // non-numbers, and finally doubles.
  if (a.is_small_int() && b.is_small_int()) return order_of(a.int_value(), b.int_value());
  if (a.is(Tag::Mpf) || b.is(Tag::Mpf)) {
    Ordering o = mpf_compare(a, b);
    // Through Mpf, an unordered result becomes nan_or_not_number. Through the exact path, it
    // becomes nan_compare.
    if (o == Ordering::Unordered) return nan_or_not_number();
    return o;
  }
  if (!a.is(Tag::Sym) && !b.is(Tag::Sym)) {
    if (is_exact(a) || is_exact(b)) {
      auto o = exact_compare(a, b);
      if (!o) return o;
      if (*o == Ordering::Unordered) return nan_compare();
      return o;
    }
    // Among non-numbers, only str with str, list with list and tuple with tuple are ordered. A
    // list against a tuple gives lt_not_supported.
    if (!is_plain_number(a) || !is_plain_number(b)) {
      if (a.is_str() && b.is_str()) return compare_texts(a.str(), b.str());
      if ((a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple())) {
        return compare_sequences(a, b);
      }
      return lt_not_supported();
    }
  }
  // Sym values and float or small-int mixes end here. A NaN on either side is an error, not a
  // false result.
  auto d = doubles(a, b);
  if (!d) return Fail(d.error());
  if (std::isnan(d->first) || std::isnan(d->second)) return nan_compare();
  return order_of_doubles(d->first, d->second);
}

// This check is quadratic, because every element of a is searched for in b with value_eq.
bool set_subset(const PyValue& a, const PyValue& b) {
  ReadBorrow ra(a.set().borrow);
  ReadBorrow rb(b.set().borrow);
  for (const auto& x : a.set().items) {
    if (!contains_eq(b.set().items, x)) return false;
  }
  return true;
}

Expected<bool> op_lt(const PyValue& a, const PyValue& b) {
  // Each call uses one work step, even when it then fails for another reason.
  if (!take_step()) return work_limit();
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return unsupported_operand("<");
    // For sets, < means a proper subset: a is inside b but b is not inside a.
    return set_subset(a, b) && !set_subset(b, a);
  }
  if (a.is(Tag::Mpf) || b.is(Tag::Mpf)) return mpf_compare(a, b) == Ordering::Less;
  // A float against a small int is compared as doubles. A NaN then gives false instead of the
  // nan_compare error that value_compare would return.
  if (is_plain_number(a) && is_plain_number(b) && !a.is(Tag::BigInt) && !b.is(Tag::BigInt) &&
      (a.is_float() || b.is_float())) {
    auto d = doubles(a, b);
    if (!d) return Fail(d.error());
    return d->first < d->second;
  }
  auto o = value_compare(a, b);
  if (!o) return Fail(o.error());
  return *o == Ordering::Less;
}

Expected<bool> op_le(const PyValue& a, const PyValue& b) {
  if (!take_step()) return work_limit();
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return unsupported_operand("<=");
    return set_subset(a, b);
  }
  auto real = [](const PyValue& v) { return is_plain_number(v) || v.is(Tag::Mpf); };
  if (real(a) && real(b)) {
    // Small-int against small-int or BigInt, any BigInt on the left, and a float or Mpf against a
    // BigInt take the exact route through value_compare. Other real mixes compare as doubles.
    bool exact_path = (a.is_small_int() && (b.is_small_int() || b.is(Tag::BigInt))) ||
                      a.is(Tag::BigInt) ||
                      ((a.is_float() || a.is(Tag::Mpf)) && b.is(Tag::BigInt));
    if (!exact_path) {
      auto d = doubles(a, b);
      if (!d) return Fail(d.error());
      return d->first <= d->second;
    }
  }
  auto o = value_compare(a, b);
  if (!o) return Fail(o.error());
  // Less and Equal both count as <=.
  return *o != Ordering::Greater;
}

bool op_is(const PyValue& a, const PyValue& b) {
  switch (a.tag()) {
    case Tag::None: return b.is_none();
    case Tag::Bool: return b.is_bool() && a.int_value() == b.int_value();
    case Tag::Int:
      // Ints are identical only when they are equal and lie in -5..256. Two equal Ints of 1000 are
      // not identical.
      return b.is_int() && a.int_value() == b.int_value() && a.int_value() >= -5 &&
             a.int_value() <= 256;
    case Tag::Str:
    case Tag::List:
    case Tag::Tuple:
    case Tag::Dict:
    // Strings and containers are identical only when they share storage. Kinds not listed here are
    // never identical.
    case Tag::Set: return a.same_payload(b);
    default: return false;
  }
}

// Order is kept, and each value is compared with every value already kept.
std::vector<PyValue> distinct_values(std::vector<PyValue> values) {
  std::vector<PyValue> kept;
  kept.reserve(values.size());
  for (auto& v : values) {
    if (!contains_eq(kept, v)) kept.push_back(std::move(v));
  }
  return kept;
}

}  // namespace py
