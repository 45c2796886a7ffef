// format(): parse the spec, then render by the value's kind.
#include "engine/runtime/format.hpp"

#include <charconv>
#include <cmath>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

bool is_align(char32_t c) { return c == U'<' || c == U'=' || c == U'>' || c == U'^'; }

// This all-ones 64-bit value is the ceiling read_digits sticks at on overflow. A saturated width
// or precision stays huge and so fails its bound check later.
constexpr std::uint64_t kSaturated = ~std::uint64_t{0};

// A run of ASCII digits at text[pos]; the value saturates instead of wrapping.
std::uint64_t read_digits(std::string_view text, std::size_t& pos, bool& overflow) {
  std::uint64_t v = 0;
  overflow = false;
  while (pos < text.size() && ascii::is_digit(text[pos])) {
    const auto d = static_cast<std::uint64_t>(text[pos] - '0');
    // Tests whether v*10+d would exceed the maximum without computing it: (max - d)/10 is the
    // largest v that still fits. Once set, overflow stays true and every further digit leaves v at
    // kSaturated.
    if (v > (kSaturated - d) / 10) overflow = true;
    v = overflow ? kSaturated : v * 10 + d;
    ++pos;
  }
  return v;
}

// An ASCII fill is appended as raw bytes. Any other code point is encoded to UTF-8 once, and that
// unit is repeated count times.
void append_repeated(std::string& out, std::uint64_t count, char32_t c) {
  if (c < 0x80) {
    out.append(count, static_cast<char>(c));
    return;
  }
  std::string unit;
  uni::append_utf8(unit, c);
  for (std::uint64_t i = 0; i < count; ++i) out += unit;
}

std::string pad_formatted(const FormatSpec& spec, std::string_view sign, std::string_view prefix,
                          std::string_view body, char default_align) {
  // Length is counted in code points, not bytes, so non-ASCII bodies pad to the right visible
  // width. The sign counts as one.
  const std::uint64_t length = uni::code_point_count(body) + uni::code_point_count(prefix) + (sign.empty() ? 0 : 1);
  std::string out;
  // A field already at least spec.width wide gets no padding, and its alignment is ignored.
  if (length >= spec.width) {
    out.reserve(sign.size() + prefix.size() + body.size());
    out += sign;
    out += prefix;
    out += body;
    return out;
  }
  const std::uint64_t pad = spec.width - length;
  out.reserve(sign.size() + prefix.size() + body.size() + pad);
  // An explicit alignment wins. Otherwise the caller's default applies: '<' for a character, '>'
  // for numbers. The default branch handles '>'.
  switch (spec.align != '\0' ? spec.align : default_align) {
    case '<':
      out += sign, out += prefix, out += body;
      append_repeated(out, pad, spec.fill);
      break;
    // '=' puts the fill between the sign and prefix and the digits. With fill '0' this gives -0042
    // for width 5.
    case '=':
      out += sign, out += prefix;
      append_repeated(out, pad, spec.fill);
      out += body;
      break;
    // Centring puts the smaller half on the left: a pad of 5 gives 2 fill characters before and 3
    // after.
    case '^':
      append_repeated(out, pad / 2, spec.fill);
      out += sign, out += prefix, out += body;
      append_repeated(out, pad - pad / 2, spec.fill);
      break;
    default:
      append_repeated(out, pad, spec.fill);
      out += sign, out += prefix, out += body;
      break;
  }
  return out;
}

// --- Integers -----------------------------------------------------------------------------------

std::string group_digits(std::string_view digits, char sep, std::size_t every) {
  // A separator goes before position i when the number of digits still to come is a multiple of
  // every. For example, "1234567" with every 3 gives 1,234,567.
  std::string out;
  out.reserve(digits.size() + digits.size() / every);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % every == 0) out += sep;
    out += digits[i];
  }
  return out;
}

Expected<std::optional<std::string>> format_int(const mpz_class& n, const FormatSpec& spec) {
  const std::string_view type = spec.type;
  const char t = type.empty() ? 'd' : type[0];
  // For a type this formatter does not handle (such as 'f' or 'e') it returns an empty optional,
  // not an error. format_integer then retries the value as a float.
  if (type.size() > 1 || (t != 'd' && t != 'n' && t != 'b' && t != 'o' && t != 'x' && t != 'X' && t != 'c')) {
    return std::optional<std::string>();
  }
  if (t == 'c') {
    // 'c' accepts 0..0x10FFFF except the surrogate range 0xD800..0xDFFF, which has no UTF-8 form.
    if (sgn(n) < 0 || cmp(n, 0x10FFFF) > 0 || (cmp(n, 0xD800) >= 0 && cmp(n, 0xDFFF) <= 0)) {
      return char_arg_out_of_range();
    }
    std::string ch;
    uni::append_utf8(ch, static_cast<char32_t>(n.get_ui()));
    return std::optional<std::string>(pad_formatted(spec, "", "", ch, '<'));
  }
  // For the other integer types, any precision is rejected, and ',' grouping is allowed only with
  // 'd' and 'n'.
  if (spec.precision) return precision_not_allowed();
  const bool decimal = t == 'd' || t == 'n';
  if (spec.grouping == ',' && !decimal) return comma_not_allowed(type);
  // Digits come from the magnitude, and the sign is passed separately, so '=' padding can put fill
  // between them.
  const mpz_class magnitude = abs(n);
  std::string digits;
  if (decimal) {
    auto text = bigint_to_text(magnitude);
    if (!text) return Fail(text.error());
    digits = std::move(*text);
  } else {
    digits = magnitude.get_str(t == 'b' ? 2 : (t == 'o' ? 8 : 16));
    if (t == 'X') {
      for (char& c : digits) c = ascii::to_upper(c);
    }
  }
  // Decimal digits group in threes; binary, octal and hex digits group in fours (so ffffffff with
  // '_' becomes ffff_ffff).
  if (spec.grouping != '\0') digits = group_digits(digits, spec.grouping, decimal ? 3 : 4);
  // A negative number always shows '-'. Otherwise a ' ' or '+' option shows that character, and
  // the '-' option or no option shows nothing.
  std::string_view sign = sgn(n) < 0 ? "-" : (spec.sign == ' ' ? " " : (spec.sign == '+' ? "+" : ""));
  std::string_view prefix;
  if (spec.alternate) {
    // '#' adds a base prefix only for b, o, x and X. With 'X' the prefix is uppercase too.
    prefix = t == 'b' ? "0b" : t == 'o' ? "0o" : t == 'x' ? "0x" : t == 'X' ? "0X" : "";
  }
  return std::optional<std::string>(pad_formatted(spec, sign, prefix, digits, '>'));
}

// --- Floats -------------------------------------------------------------------------------------

Status check_precision(std::uint64_t p, std::uint64_t bound) {
  // The bound is inclusive: p equal to bound passes.
  if (p > bound) return overflow_error();
  return {};
}

std::string exponent_form(double x, unsigned p) {
  if (!std::isfinite(x)) return num::format_significant(x, 6);
  // The buffer holds p fraction digits plus room for the sign, leading digit, point and exponent.
  // to_chars writes into it, and the string is cut at the end it returns.
  std::string out(static_cast<std::size_t>(p) + 32, '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::scientific, static_cast<int>(p));
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  return out;
}

// The reader for float specs that need no padding: "+", ",", then ".N" and a type.
Expected<std::string> simple_float_format(double x, std::string_view spec) {
  bool plus = false;
  bool group = false;
  // Only this fixed order is read: '+', then ',', then the precision, then the type.
  if (!spec.empty() && spec[0] == '+') {
    plus = true;
    spec.remove_prefix(1);
  }
  if (!spec.empty() && spec[0] == ',') {
    group = true;
    spec.remove_prefix(1);
  }
  std::size_t cut = 0;
  while (cut < spec.size() && !ascii::is_letter(spec[cut]) && spec[cut] != '%') ++cut;
  const std::string_view precision_part = spec.substr(0, cut);
  const std::string_view type = spec.substr(cut);
  std::optional<std::uint64_t> precision;
  // A precision counts only if everything before the type is '.', an optional '+', and at least
  // one digit. Otherwise it is ignored and the default applies.
  if (precision_part.size() >= 2 && precision_part[0] == '.') {
    std::size_t pos = precision_part[1] == '+' ? 2 : 1;
    bool overflow = false;
    const std::size_t start = pos;
    const std::uint64_t v = read_digits(precision_part, pos, overflow);
    if (pos > start && pos == precision_part.size()) precision = v;
  }
  std::string text;
  // No type defaults to 12 significant digits, and 'g' or 'G' to 6. This path allows one more than
  // kMaxFormatPrecision.
  if (type.empty() || (type.size() == 1 && (type[0] == 'g' || type[0] == 'G'))) {
    const std::uint64_t p = precision.value_or(type.empty() ? 12 : 6);
    if (auto ok = check_precision(p, kMaxFormatPrecision + 1); !ok) return Fail(ok.error());
    text = num::format_significant(x, static_cast<unsigned>(p));
    if (group) text = insert_commas(text);
  } else if (type.size() == 1 && type[0] != 'g' && type[0] != 'G' &&
             (type[0] == '%' || type[0] == 'e' || type[0] == 'E' || type[0] == 'f' || type[0] == 'F')) {
    const std::uint64_t p = precision.value_or(6);
    if (auto ok = check_precision(p, kMaxFormatPrecision); !ok) return Fail(ok.error());
    const auto digits = static_cast<unsigned>(p);
    if (type[0] == '%') {
      // '%' multiplies by 100, formats in fixed notation, then appends '%'. For example, 0.125
      // with ".1%" gives "12.5%".
      text = format_fixed(x * 100.0, digits, group);
      text += '%';
    } else if (type[0] == 'e' || type[0] == 'E') {
      text = exponent_form(x, digits);
    } else {
      text = format_fixed(x, digits, group);
    }
  } else {
    // Any other type falls back to the repr text.
    text = num::float_repr(x);
  }
  // '+' is prefixed unless the text already starts with '-'.
  if (plus && (text.empty() || text[0] != '-')) text.insert(text.begin(), '+');
  return text;
}

// The spec without the parts that padding handles: sign '+', grouping, precision and type.
std::string inner_spec(const FormatSpec& spec) {
  // Rebuilds a spec that simple_float_format can read, so format_float_spec can format the body
  // first and pad it afterwards.
  std::string inner;
  if (spec.sign == '+') inner += '+';
  if (spec.grouping != '\0') inner += spec.grouping;
  if (spec.precision) {
    inner += '.';
    // The precision is clamped to the int64 maximum before int_to_text. A saturated precision
    // therefore still prints and then fails the bound check in simple_float_format.
    inner += num::int_to_text(static_cast<std::int64_t>(std::min<std::uint64_t>(*spec.precision, kSaturated >> 1)));
  }
  inner += spec.type;
  return inner;
}

// Every spec failure is reported as Overflow, whichever failure it was.
Fail spec_failure(SpecFailure) { return overflow_error(); }

// --- Fractions ----------------------------------------------------------------------------------

// N of a spec ".Nf" (an optional '+' after the point; at most 16 digits), else nothing.
std::optional<std::uint64_t> fixed_fraction_digits(std::string_view spec) {
  // Requires '.', at least one digit and a final 'f'. For example, ".2f" gives 2 and ".+3f" gives
  // 3. The 16-digit cap keeps the 64-bit accumulation below overflow.
  if (spec.size() < 3 || spec.front() != '.' || spec.back() != 'f') return std::nullopt;
  std::string_view number = spec.substr(1, spec.size() - 2);
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  if (number.empty() || number.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : number) {
    if (!ascii::is_digit(c)) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

Expected<std::string> format_fraction_fixed(const mpq_class& q, std::uint64_t n_digits) {
  if (n_digits > kMaxFormatPrecision) return overflow_error();
  const auto places = static_cast<unsigned long>(n_digits);
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, places);
  // Scaling by 10^places and rounding half to even rounds q to places decimals. For example, q=1/8
  // with places 2 gives 12.5, which rounds to 12.
  const mpz_class n = fraction_round_half_even(q * mpq_class(scale));
  std::string digits = mpz_class(abs(n)).get_str(10);
  // Zero-pads so at least one digit stays before the point. For example, n=5 with places 3 gives
  // "0005", then "0.005".
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  if (places > 0) digits.insert(digits.size() - places, 1, '.');
  // A negative q that rounds to zero still gets '-', giving "-0.00".
  if (sgn(n) < 0 || (sgn(n) == 0 && sgn(q) < 0)) digits.insert(digits.begin(), '-');
  return digits;
}

PyResult str_result(Expected<std::string> text) {
  if (!text) return Fail(text.error());
  return make_str(std::move(*text));
}

PyResult format_as_float(double x, std::string_view spec) { return str_result(format_float_spec(x, spec)); }

PyResult format_integer(const mpz_class& n, std::string_view spec, const PyValue& v) {
  auto text = format_int_spec(n, spec);
  if (!text) return Fail(text.error());
  // The integer formatter handled the spec. An empty optional means a float type or an unparsable
  // spec, so the value is converted and formatted as a float.
  if (*text) return make_str(std::move(**text));
  auto d = to_float(v);
  if (!d) return Fail(d.error());
  return format_as_float(*d, spec);
}

PyResult format_complex(double re, double im, std::string_view spec) {
  auto real = format_float_spec(re, spec);
  if (!real) return Fail(real.error());
  auto imag = format_float_spec(im, spec);
  if (!imag) return Fail(imag.error());
  std::string out = std::move(*real);
  // The imaginary part always shows its sign, and only once: a '+' from the sign option is kept,
  // and the blank of the ' ' option (without a width) becomes the '+'.
  std::string& im_text = *imag;
  auto spec_fields = parse_format_spec(spec);
  const bool blank_sign = spec_fields && spec_fields->sign == ' ' && spec_fields->width == 0;
  if (blank_sign && !im_text.empty() && im_text[0] == ' ') {
    im_text[0] = '+';
  } else if (im_text.empty() || (im_text[0] != '-' && im_text[0] != '+')) {
    out += '+';
  }
  out += im_text;
  out += 'j';
  return make_str(std::move(out));
}

}  // namespace

std::expected<FormatSpec, SpecFailure> parse_format_spec(std::string_view spec) {
  FormatSpec out;
  std::size_t pos = 0;
  // Fill and alignment: the second code point decides whether the first is a fill.
  if (!spec.empty()) {
    std::size_t after_first = 0;
    const char32_t first = uni::next_code_point(spec, after_first);
    std::size_t after_second = after_first;
    // If the second code point is an alignment, the first is the fill, whatever it is. For
    // example, "*^9" gives fill '*' with align '^'.
    if (after_first < spec.size() && is_align(uni::next_code_point(spec, after_second))) {
      out.fill = first;
      // is_align accepts only ASCII, so the alignment is the single byte at after_first.
      out.align = spec[after_first];
      pos = after_second;
    } else if (is_align(first)) {
      out.align = static_cast<char>(first);
      pos = after_first;
    }
  }
  if (pos < spec.size() && (spec[pos] == ' ' || spec[pos] == '+' || spec[pos] == '-')) out.sign = spec[pos++];
  // A 'z' is skipped and sets nothing in the result.
  if (pos < spec.size() && spec[pos] == 'z') ++pos;
  if (pos < spec.size() && spec[pos] == '#') {
    out.alternate = true;
    ++pos;
  }
  if (pos < spec.size() && spec[pos] == '0') {
    out.zero = true;
    ++pos;
  }
  bool overflow = false;
  // A width with no digits reads as 0, meaning no padding.
  out.width = read_digits(spec, pos, overflow);
  // A width that overflows or exceeds kMaxFormatWidth is TooWide, which callers turn into
  // Overflow. NotASpec instead lets callers fall back.
  if (overflow || out.width > kMaxFormatWidth) return std::unexpected(SpecFailure::TooWide);
  if (pos < spec.size() && (spec[pos] == ',' || spec[pos] == '_')) out.grouping = spec[pos++];
  if (pos < spec.size() && spec[pos] == '.') {
    ++pos;
    const std::size_t start = pos;
    const std::uint64_t p = read_digits(spec, pos, overflow);
    // A '.' with no digits after it makes the text not a spec.
    if (pos == start) return std::unexpected(SpecFailure::NotASpec);
    out.precision = p;  // an overflowing precision saturates and fails the bound later
  }
  const std::string_view rest = spec.substr(pos);
  if (!rest.empty()) {
    std::size_t one = 0;
    uni::next_code_point(rest, one);
    // Whatever remains must be a single code point (the type) or nothing.
    if (one != rest.size()) return std::unexpected(SpecFailure::NotASpec);
  }
  out.type = rest;
  // The '0' flag alone means fill '0' with '=' alignment. An explicit alignment keeps its own
  // fill.
  if (out.zero && out.align == '\0') {
    out.fill = U'0';
    out.align = '=';
  }
  return out;
}

Expected<std::optional<std::string>> format_int_spec(const mpz_class& n, std::string_view spec) {
  auto parsed = parse_format_spec(spec);
  if (!parsed) {
    // Only TooWide is an error here. NotASpec becomes an empty optional, so the caller tries float
    // formatting.
    if (parsed.error() == SpecFailure::TooWide) return spec_failure(parsed.error());
    return std::optional<std::string>();
  }
  return format_int(n, *parsed);
}

Expected<std::string> format_float_spec(double x, std::string_view spec) {
  // An empty spec gives the repr text.
  if (spec.empty()) return num::float_repr(x);
  auto parsed = parse_format_spec(spec);
  // Other parse failures fall through to simple_float_format with the raw spec.
  if (!parsed && parsed.error() == SpecFailure::TooWide) return spec_failure(parsed.error());
  // Only specs with a width, an alignment or a blank sign take the two-step route. The body is
  // formatted from inner_spec, then its sign is split off so padding can place fill correctly.
  if (parsed && (parsed->width > 0 || parsed->align != '\0' || parsed->sign == ' ')) {
    const std::string inner = inner_spec(*parsed);
    Expected<std::string> text = inner.empty() ? Expected<std::string>(num::float_repr(x)) : simple_float_format(x, inner);
    if (!text) return text;
    std::string_view body = *text;
    // The ' ' option shows a blank for a non-negative number. A '-' or '+' at the start of the
    // body replaces it.
    std::string_view sign = parsed->sign == ' ' ? " " : "";
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
      sign = body.substr(0, 1);
      body.remove_prefix(1);
    }
    return pad_formatted(*parsed, sign, "", body, '>');
  }
  return simple_float_format(x, spec);
}

std::string format_fixed(double x, unsigned p, bool group) {
  if (!std::isfinite(x)) return num::format_significant(x, 6);
  // 330 extra bytes cover the 309 integer digits of the largest finite double, plus the sign and
  // the point.
  std::string out(static_cast<std::size_t>(p) + 330, '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed, static_cast<int>(p));
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  if (group) return insert_commas(out);
  return out;
}

std::string insert_commas(std::string_view text) {
  std::string out;
  // Only the leading run of digits is grouped. A '-' is set aside first, and anything after the
  // digits (the point, the fraction, '%') is appended unchanged.
  if (!text.empty() && text[0] == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  std::size_t run = 0;
  while (run < text.size() && ascii::is_digit(text[run])) ++run;
  out += group_digits(text.substr(0, run), ',', 3);
  out += text.substr(run);
  return out;
}

PyResult builtin_format(const PyValue& value, std::string_view spec) {
  switch (value.tag()) {
    case Tag::Float: return format_as_float(value.float_value(), spec);
    case Tag::Int:
      if (spec.empty()) return make_str(num::int_to_text(value.int_value()));
      return format_integer(bigint_from(value.int_value()), spec, value);
    case Tag::Bool:
      if (spec.empty()) return make_str(std::string_view(value.bool_value() ? "True" : "False"));
      return format_integer(bigint_from(value.int_value()), spec, value);
    case Tag::BigInt: {
      const mpz_class& n = bigint_of(value);
      // Plain and comma specs for big integers skip spec parsing. Both still go through
      // bigint_to_text, whose failure is passed on.
      if (spec.empty() || spec == "d" || spec == "," || spec == ",d") {
        auto text = bigint_to_text(n);
        if (!text) return Fail(text.error());
        if (spec.size() > 0 && spec[0] == ',') return make_str(insert_commas(*text));
        return make_str(std::move(*text));
      }
      return format_integer(n, spec, value);
    }
    case Tag::Complex:
      if (spec.empty()) return make_str(value_str(value));
      return format_complex(value.complex_box().re, value.complex_box().im, spec);
    case Tag::Fraction: {
      if (spec.empty()) return make_str(value_str(value));
      // A ".Nf" spec formats a Fraction exactly from its rational value. Every other spec goes
      // through conversion to float.
      if (auto n = fixed_fraction_digits(spec)) return str_result(format_fraction_fixed(fraction_of(value), *n));
      auto d = to_float(value);
      if (!d) return Fail(d.error());
      return format_as_float(*d, spec);
    }
    case Tag::Str:
      // A Str with an empty spec is returned as the same value.
      if (spec.empty()) return value;
      return format_spec_not_for_value(spec);
    default:
      // Any other kind accepts only an empty spec, which gives its str text.
      if (spec.empty()) return make_str(value_str(value));
      return format_spec_not_for_value(spec);
  }
}

}  // namespace py
