// repr and str.
#include "engine/runtime/repr.hpp"

#include <cmath>
#include <cstring>

#include "engine/base/unicode.hpp"
#include "engine/runtime/bigint.hpp"
#include "engine/runtime/ext.hpp"
#include "engine/runtime/nesting.hpp"

namespace py {
namespace {

// The most decimal digits an int may be written with.
constexpr std::size_t kMaxIntDigits = 4300;

void append_items(std::string& out, const std::vector<PyValue>& items) {
  bool first = true;
  for (const auto& x : items) {
    if (!first) out += ", ";
    first = false;
    append_repr(out, x);
  }
}

// Base 10 with no digit limit; Fraction parts use it directly.
std::string mpz_text(const mpz_class& n) { return n.get_str(10); }

void append_bigint(std::string& out, const mpz_class& n) {
  auto text = bigint_to_text(n);
  if (text) {
    out += *text;
  } else {
    out += "<int of ";
    out += int_to_text(static_cast<std::int64_t>(bit_length(n)));
    out += " bits>";
  }
}

void append_complex(std::string& out, double re, double im) {
  std::string imag = complex_part_text(im);
  // A real part of positive zero prints only the imaginary part, such as "2j". A real part of
  // negative zero takes the parenthesised form.
  if (std::signbit(re) == false && re == 0.0) {
    out += imag;
    out += 'j';
    return;
  }
  out += '(';
  out += complex_part_text(re);
  // '+' is added unless the imaginary text already starts with '-', so a nan or inf part reads
  // "+nan" or "+inf".
  if (imag.empty() || imag[0] != '-') out += '+';
  out += imag;
  out += "j)";
}

void append_container(std::string& out, const PyValue& v);

}  // namespace

Expected<std::string> bigint_to_text(const mpz_class& n) {
  std::size_t bits = bit_length(n);
  // At 14289 bits or more the value is at least 2^14288, over 10^4301, so the text is refused
  // without being built. At 14284 bits or less it stays below about 10^4299.9, which is at most
  // 4300 digits. Only 14285 to 14288 bits need the digits counted.
  if (bits > 14288) return int_text_limit();
  std::string text = mpz_text(n);
  if (bits >= 14285) {
    // The minus sign is not counted as a digit.
    std::size_t digits = text.size() - (text[0] == '-' ? 1 : 0);
    if (digits > kMaxIntDigits) return int_text_limit();
  }
  return text;
}

std::string complex_part_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string s = float_repr(x);
  // A whole number loses its ".0", so 2.0 prints as "2" inside a complex number.
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::string repr_text(std::string_view s) {
  bool has_single = s.find('\'') != std::string_view::npos;
  bool has_double = s.find('"') != std::string_view::npos;
  // Double quotes are used only when the text has single quotes and no double quotes. "it's" is
  // written as "it's" in double quotes, with no escape.
  char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out;
  out.reserve(s.size() + 2);
  out += quote;
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    // Only the chosen quote character is escaped.
    if (c == static_cast<unsigned char>(quote)) {
      out += '\\';
      out += ch;
    } else if (c < 32 || c == 127) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;  // every other byte, non-ASCII UTF-8 included, as itself
    }
  }
  out += quote;
  return out;
}

namespace {

void append_container(std::string& out, const PyValue& v) {
  switch (v.tag()) {
    case Tag::List: {
      // The borrow is held for the whole walk over the items.
      ReadBorrow r(v.list().borrow);
      out += '[';
      append_items(out, v.list().items);
      out += ']';
      return;
    }
    case Tag::Tuple: {
      const auto& items = v.tuple().items;
      out += '(';
      append_items(out, items);
      // A one-item tuple needs its trailing comma, as in "(1,)", to read as a tuple.
      if (items.size() == 1) out += ',';
      out += ')';
      return;
    }
    case Tag::Dict: {
      ReadBorrow r(v.dict().borrow);
      out += '{';
      bool first = true;
      for (const auto& [k, x] : v.dict().items) {
        if (!first) out += ", ";
        first = false;
        append_repr(out, k);
        out += ": ";
        append_repr(out, x);
      }
      out += '}';
      return;
    }
    case Tag::Set: {
      ReadBorrow r(v.set().borrow);
      if (v.set().items.empty()) {
        // "{}" would read as an empty dict, so an empty set prints "set()".
        out += "set()";
        return;
      }
      out += '{';
      append_items(out, v.set().items);
      out += '}';
      return;
    }
    default: return;
  }
}

}  // namespace

void append_repr(std::string& out, const PyValue& v) {
  if (v.is_list() || v.is_tuple() || v.is_dict() || v.is_set()) {
    WalkGuard walk(v.box());
    if (walk.refused()) {  // a container inside itself, as Python prints it
      out += v.is_list() ? "[...]" : (v.is_tuple() ? "(...)" : "{...}");
      return;
    }
    append_container(out, v);
    return;
  }
  switch (v.tag()) {
    case Tag::None: out += "None"; return;
    case Tag::Bool: out += v.bool_value() ? "True" : "False"; return;
    case Tag::Int: num::append_int(out, v.int_value()); return;
    case Tag::BigInt: append_bigint(out, bigint_of(v)); return;
    case Tag::Float: num::append_float_repr(out, v.float_value()); return;
    case Tag::Complex: append_complex(out, v.complex_box().re, v.complex_box().im); return;
    case Tag::Fraction:
      out += "Fraction(";
      out += mpz_text(fraction_of(v).get_num());
      out += ", ";
      out += mpz_text(fraction_of(v).get_den());
      out += ')';
      return;
    case Tag::Str: out += repr_text(v.str()); return;
    case Tag::List:
    case Tag::Tuple:
    case Tag::Dict:
    case Tag::Set: return;  // append_container
    case Tag::Function: out += "<function>"; return;
    case Tag::Pattern:
    case Tag::Match:
    case Tag::Sym:
    case Tag::Poly:
    case Tag::Mpf: out += v.ext()->repr(); return;
  }
}

std::string value_repr(const PyValue& v) {
  std::string out;
  append_repr(out, v);
  return out;
}

std::string value_str(const PyValue& v) {
  // A str is its own text, with no quotes.
  if (v.is_str()) return v.str();
  if (v.is(Tag::Fraction)) {
    const mpq_class& q = fraction_of(v);
    // str of a Fraction is "n/d", or just "n" when the denominator is 1; its repr is "Fraction(n,
    // d)".
    if (q.get_den() == 1) return mpz_text(q.get_num());
    return mpz_text(q.get_num()) + "/" + mpz_text(q.get_den());
  }
  return value_repr(v);
}

}  // namespace py
