// float(), int(), abs(), len(), min(), max(), calls.
#include "engine/runtime/builtins.hpp"

#include <cmath>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/ext.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

// Upper bound on the number of decimal digits int() accepts from text. The count is taken after
// underscores are dropped and excludes the sign, so "-1_000" counts 4 digits. Longer text fails
// with int_parse_limit before any big integer is built.
constexpr std::size_t kMaxIntDigits = 4300;


// Parses trimmed text as a base-10 integer with one optional sign. Underscores are allowed only
// between digits: "-1_000" gives -1000, while "_1", "1_" and "1__0" are rejected. A bare sign or
// empty text is rejected too. Only ASCII digits are accepted, so any other character fails the
// whole parse.
PyResult int_from_text(const PyValue& x) {
  std::string_view text = uni::trim_white_space(x.str());
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The underscore placement rules are checked on the whole text before the loop, so the loop only
  // needs to skip single underscores and stop at the first non-digit.
  bool valid = !text.empty() && text.front() != '_' && text.back() != '_' &&
               text.find("__") == std::string_view::npos;
  std::string digits;
  // The extra byte leaves room for the '-' inserted in front of the digits later.
  digits.reserve(text.size() + 1);
  for (char c : text) {
    if (c == '_') continue;
    if (!ascii::is_digit(c)) {
      valid = false;
      break;
    }
    digits += c;
  }
  // The error quotes the original, untrimmed string, not the digits that were collected.
  if (!valid) return int_parse_failed(repr_text(x.str()));
  if (digits.size() > kMaxIntDigits) return int_parse_limit(digits.size());
  if (negative) digits.insert(digits.begin(), '-');
  // GMP builds the value from the decimal digits, and normalize_int then decides how it is stored.
  return normalize_int(mpz_class(digits, 10));
}

// NaN and infinities are rejected before truncation. A finite value is truncated toward zero, so
// -2.7 becomes -2.0 and then the integer -2.
PyResult int_from_float(double f) {
  if (std::isnan(f)) return nan_to_integer();
  if (std::isinf(f)) return overflow_error();
  return integral_float_to_int(std::trunc(f));
}

// mpz_tdiv_q rounds toward zero, unlike floor division, so -7/2 gives -3 rather than -4. This
// matches int() on floats.
mpz_class truncated_quotient(const mpq_class& q) {
  mpz_class t;
  mpz_tdiv_q(t.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  return t;
}

}  // namespace

// Text goes through the float text parser. Every other kind goes through to_float, and its error
// is passed on unchanged.
PyResult builtin_float(const PyValue& x) {
  if (x.is_str()) {
    auto d = num::parse_float_text(x.str());
    if (!d) return float_parse_failed(repr_text(x.str()));
    return PyValue::from_float(*d);
  }
  auto d = to_float(x);
  if (!d) return Fail(d.error());
  return PyValue::from_float(*d);
}

// 9.2e18 lies just below 2^63 (about 9.223e18), so the int64 cast cannot overflow. Larger integral
// values such as 1e19 take the exact big-integer path. The argument must already be finite and
// integral.
PyValue integral_float_to_int(double x) {
  if (std::fabs(x) < 9.2e18) return PyValue::from_int(static_cast<std::int64_t>(x));
  return normalize_int(integral_double_to_bigint(x));
}

PyResult builtin_int(const PyValue& x) {
  switch (x.tag()) {
    // True and False become the plain Int values 1 and 0.
    case Tag::Bool: return PyValue::from_int(x.int_value());
    case Tag::Int:
    case Tag::BigInt: return x;
    case Tag::Float: return int_from_float(x.float_value());
    // A fraction is truncated toward zero through its exact quotient, never through a double.
    case Tag::Fraction: return normalize_int(truncated_quotient(fraction_of(x)));
    case Tag::Str: return int_from_text(x);
    case Tag::Sym: return x.ext()->to_int();
    // An Mpf is first narrowed to a double, so only double precision reaches the truncation.
    case Tag::Mpf: {
      auto d = to_float(x);
      if (!d) return Fail(d.error());
      return int_from_float(*d);
    }
    default: return unsupported_operand("int");
  }
}

PyResult builtin_abs(const PyValue& x) {
  switch (x.tag()) {
    case Tag::Bool: return PyValue::from_int(x.int_value());
    case Tag::Int:
      // Negating INT64_MIN would overflow int64, so its magnitude is built as a big integer
      // instead.
      if (x.int_value() == INT64_MIN) return normalize_int(-bigint_from(x.int_value()));
      return PyValue::from_int(x.int_value() < 0 ? -x.int_value() : x.int_value());
    case Tag::BigInt: return normalize_int(abs(bigint_of(x)));
    case Tag::Float: return PyValue::from_float(std::fabs(x.float_value()));
    case Tag::Complex: {
      double re = x.complex_box().re, im = x.complex_box().im;
      // Infinity is tested before NaN, so a complex value with one infinite and one NaN part has
      // absolute value infinity.
      if (std::isinf(re) || std::isinf(im)) return PyValue::from_float(INFINITY);
      if (std::isnan(re) || std::isnan(im)) return PyValue::from_float(NAN);
      double h = std::hypot(re, im);
      // hypot can overflow even with finite parts. For example, re = im = 1.5e308 gives about
      // 2.1e308, which is reported as overflow_error instead of returning infinity.
      if (std::isinf(h)) return overflow_error();
      return PyValue::from_float(h);
    }
    case Tag::Fraction: return make_fraction(abs(fraction_of(x)));
    case Tag::Mpf: return x.ext()->absolute();
    default: return unsupported_operand("abs");
  }
}

PyResult builtin_len(const PyValue& x) {
  std::size_t n;
  switch (x.tag()) {
    // Strings count code points, not bytes. "é" is two bytes in UTF-8 but has length 1.
    case Tag::Str: n = uni::code_point_count(x.str()); break;
    case Tag::List: {
      // Lists, dicts and sets are read under their read borrow. Tuples are read without one.
      ReadBorrow r(x.list().borrow);
      n = x.list().items.size();
      break;
    }
    case Tag::Tuple: n = x.tuple().items.size(); break;
    case Tag::Dict: {
      ReadBorrow r(x.dict().borrow);
      n = x.dict().items.size();
      break;
    }
    case Tag::Set: {
      ReadBorrow r(x.set().borrow);
      n = x.set().items.size();
      break;
    }
    default: return no_len();
  }
  return PyValue::from_int(static_cast<std::int64_t>(n));
}

PyResult builtin_min_max(std::span<const PyValue> args, std::size_t count, bool is_max) {
  // Two explicit arguments are compared directly. Because the winner must be strictly better,
  // equal values return args[0]: max(1, 1.0) gives 1.
  if (count != 1 && args.size() >= 2) {
    // min(a, b) / max(a, b): the second replaces the first only when it is strictly better.
    auto better = is_max ? op_lt(args[0], args[1]) : op_lt(args[1], args[0]);
    if (!better) return Fail(better.error());
    return *better ? args[1] : args[0];
  }
  std::vector<PyValue> candidates;
  if (count == 1) {
    if (args.empty()) return empty_min_max();
    auto items = iterate_values(args[0]);
    if (!items) return Fail(items.error());
    candidates = std::move(*items);
  } else {
    // With count other than 1, at most the first two arguments are candidates. One argument is
    // returned as is, and none gives empty_min_max.
    candidates.assign(args.begin(), args.begin() + std::min<std::size_t>(2, args.size()));
  }
  if (candidates.empty()) return empty_min_max();
  std::size_t best = 0;
  // The best index moves only on a strictly better element, so the first of several equal extremes
  // wins. Each op_lt call uses one work step and may fail.
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    auto better = is_max ? op_lt(candidates[best], candidates[i])
                         : op_lt(candidates[i], candidates[best]);
    if (!better) return Fail(better.error());
    if (*better) best = i;
  }
  return candidates[best];
}

// Takes the floor f and the remainder d = q - f, which lies in [0, 1). For 5/2, f = 2 and d = 1/2,
// and f is even, so the result is 2. For 7/2, f = 3 is odd, so it becomes 4. For -5/2, f = -3 is
// odd, so it becomes -2.
mpz_class fraction_round_half_even(const mpq_class& q) {
  mpz_class f;
  mpz_fdiv_q(f.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  mpq_class d = q - mpq_class(f);
  int c = cmp(d, mpq_class(1, 2));
  if (c > 0 || (c == 0 && mpz_odd_p(f.get_mpz_t()))) f += 1;
  return f;
}

PyResult builtin_round(const PyValue& x) {
  switch (x.tag()) {
    case Tag::Bool:
    case Tag::Int: return PyValue::from_int(x.int_value());
    case Tag::BigInt: return x;
    // Fractions are rounded exactly. Every kind not listed here goes through a double.
    case Tag::Fraction: return normalize_int(fraction_round_half_even(fraction_of(x)));
    default: break;
  }
  auto d = to_float(x);
  if (!d) return Fail(d.error());
  if (std::isnan(*d)) return nan_to_integer();
  if (std::isinf(*d)) return overflow_error();
  // nearbyint uses the current rounding mode. In the default mode, ties go to even: 2.5 gives 2
  // and 3.5 gives 4.
  return integral_float_to_int(std::nearbyint(*d));
}

PyResult call_function(const PyValue& f, const PyValue& x) {
  // Only Function values are callable. The single argument is passed as a one-element span over x.
  if (!f.is(Tag::Function)) return not_callable();
  return f.function().fn(std::span<const PyValue>(&x, 1));
}

}  // namespace py
