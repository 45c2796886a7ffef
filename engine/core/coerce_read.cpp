// The number reader, the list splitters and the displays that coercion messages use.
#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/core/coerce.hpp"
#include "engine/core/coerce_detail.hpp"
#include "engine/core/number_read.hpp"
#include "engine/core/shown_text.hpp"
#include "engine/runtime/repr.hpp"

namespace engine {

namespace coerce_detail {

// Joins symbol and text with ": ", so ("x", "is bad") gives "x: is bad".
std::string message(std::string_view symbol, std::string_view text) {
  std::string out(symbol);
  out += ": ";
  out += text;
  return out;
}

std::string trimmed(std::string_view text) { return std::string(uni::trim_white_space(text)); }

// Splits by code point, not by byte, so "é1" gives "é" and "1". An empty text gives an empty row.
Row text_character_items(std::string_view text) {
  Row row;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    uni::next_code_point(text, pos);
    row.push_back(InputValue::text(std::string(text.substr(start, pos - start))));
  }
  return row;
}

// min_length is checked before max_length, and a count equal to either bound passes. With
// min_length 2 and a count of 1, the message is "needs at least 2 entries, got 1".
std::optional<std::string> length_refusal(const InputSpec& spec, std::uint64_t count) {
  if (spec.min_length && count < *spec.min_length) {
    return message(spec.symbol, "needs at least " + std::to_string(*spec.min_length) + " entries, got " +
                                    std::to_string(count));
  }
  if (spec.max_length && count > *spec.max_length) {
    return message(spec.symbol, "allows at most " + std::to_string(*spec.max_length) + " entries, got " +
                                    std::to_string(count));
  }
  return std::nullopt;
}

}  // namespace coerce_detail

namespace {

using coerce_detail::message;

// Text of a number as people type it: the minus sign becomes "-", thousands commas go.
std::string strip_number_marks(std::string_view text) {
  // Every comma is dropped wherever it stands, so "−1,234.5" becomes "-1234.5" and "1,2" becomes
  // "12".
  static constexpr std::string_view kMinus = "\u2212";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, kMinus.size(), kMinus) == 0) {
      out += '-';
      i += kMinus.size() - 1;
    } else if (text[i] != ',') {
      out += text[i];
    }
  }
  return out;
}

const char* bool_literal(bool b) { return b ? "True" : "False"; }

// float() may give infinity or NaN here. read_input_number then refuses them as not finite. The
// message shows the original value, not the stripped text.
std::expected<double, std::string> read_text_number(std::string_view text, const InputValue& shown,
                                                    std::string_view symbol) {
  auto x = parse_float_text(strip_number_marks(text));
  if (!x) return std::unexpected(message(symbol, input_display_text(shown) + " is not a number"));
  return *x;
}

std::expected<double, std::string> read_json_number(const json::Value& v, const InputValue& shown,
                                                    std::string_view symbol) {
  // A JSON string is read like typed text, and a boolean is refused under its Python name. A
  // number is parsed from its source text; null, arrays and objects are not numbers.
  switch (v.type()) {
    case json::Type::String:
      return read_text_number(v.as_string(), shown, symbol);
    case json::Type::Bool:
      return std::unexpected(message(symbol, std::string("expected a number, got ") + bool_literal(v.as_bool())));
    case json::Type::Number: {
      auto x = parse_decimal_float(v.number_text());
      if (!x) return std::unexpected(message(symbol, input_display_text(shown) + " is not a number"));
      return *x;
    }
    default:
      return std::unexpected(message(symbol, input_display_text(shown) + " is not a number"));
  }
}

void append_literal(std::string& out, const json::Value& v) {
  switch (v.type()) {
    case json::Type::Null:
      out += "None";
      return;
    case json::Type::Bool:
      out += bool_literal(v.as_bool());
      return;
    case json::Type::Number: {
      // A number whose text reads as an int64 prints as an integer.
      if (auto i = parse_decimal_int64(v.number_text())) {
        num::append_int(out, *i);
        return;
      }
      auto d = parse_decimal_float(v.number_text());
      // A number that cannot be parsed, or that lies outside a double's range, displays as nan.
      num::append_float_repr(out, d && std::isfinite(*d) ? *d : std::nan(""));
      return;
    }
    case json::Type::String:
      out += py::repr_text(v.as_string());
      return;
    case json::Type::Array: {
      out += '[';
      bool first = true;
      for (const json::Value& e : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        append_literal(out, e);
      }
      out += ']';
      return;
    }
    case json::Type::Object: {
      out += '{';
      bool first = true;
      // Object members keep their stored order; keys print as quoted texts.
      for (const json::Member& m : v.as_object().members()) {
        if (!first) out += ", ";
        first = false;
        out += py::repr_text(m.first);
        out += ": ";
        append_literal(out, m.second);
      }
      out += '}';
      return;
    }
  }
}

// Any white space, not only ASCII blanks, separates list entries.
bool is_list_separator(char32_t c) { return c == ',' || c == ';' || uni::is_white_space(c); }

}  // namespace

std::expected<double, std::string> read_input_number(const InputValue& value, std::string_view symbol) {
  // The starting value is overwritten by whichever case matches the kind.
  std::expected<double, std::string> x = 0.0;
  switch (value.kind()) {
    case InputValue::Kind::Int:
      x = static_cast<double>(value.as_int());
      break;
    case InputValue::Kind::Float:
      x = value.as_float();
      break;
    case InputValue::Kind::Text:
      x = read_text_number(value.as_text(), value, symbol);
      break;
    case InputValue::Kind::Json:
      x = read_json_number(value.as_json(), value, symbol);
      break;
  }
  // Finiteness is checked once for every kind, after reading, so "inf" typed as text is refused
  // here with its display.
  if (x && !std::isfinite(*x)) {
    // A text shows what was typed; a number past a double's range (a JSON 1e400, read as NaN)
    // has no text of the user's to show, and is refused as a plain number input is.
    if (value.kind() == InputValue::Kind::Text) {
      return std::unexpected(message(symbol, input_display_text(value) + " is not a finite number"));
    }
    return std::unexpected(message(symbol, kInputsNotFinite));
  }
  return x;
}

// Items keep array order, and an object gives its keys in member order; any other value gives
// nothing.
std::optional<std::vector<InputValue>> json_input_items(const InputValue& value) {
  if (value.kind() != InputValue::Kind::Json) return std::nullopt;
  const json::Value& v = value.as_json();
  std::vector<InputValue> items;
  if (v.is_array()) {
    items.reserve(v.as_array().size());
    for (const json::Value& e : v.as_array()) items.push_back(json_to_input(e));
    return items;
  }
  if (v.is_object()) {
    items.reserve(v.as_object().size());
    for (const json::Member& m : v.as_object().members()) items.push_back(InputValue::text(m.first));
    return items;
  }
  return std::nullopt;
}

namespace {

// Each piece of a typed list to piece(text), in order: one pair of outer brackets dropped, then
// split at white space, "," and ";".
template <class Piece>
void for_each_list_piece(std::string_view text, Piece piece) {
  std::string_view s = uni::trim_white_space(text);
  // Only one pair of brackets is dropped, so "[[1]]" leaves the piece "[1]".
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  std::size_t pos = 0;
  std::size_t start = 0;
  while (pos < s.size()) {
    const std::size_t here = pos;
    const unsigned char byte = static_cast<unsigned char>(s[pos]);
    // ASCII letters need no decoding; the long lists people paste are all ASCII.
    const char32_t c = byte < 0x80 ? (++pos, char32_t{byte}) : uni::next_code_point(s, pos);
    if (is_list_separator(c)) {
      // Runs of separators make no empty pieces, so "1, ,2" gives "1" and "2".
      if (here > start) piece(s.substr(start, here - start));
      start = pos;
    }
  }
  // The last piece has no separator after it and is emitted here.
  if (s.size() > start) piece(s.substr(start));
}

}  // namespace

std::vector<std::string> split_list_text(std::string_view text) {
  std::vector<std::string> pieces;
  for_each_list_piece(text, [&](std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

// After the first piece that fails, the remaining pieces are skipped. Text with no pieces gives an
// empty vector, not nothing, and leaves the length checks to decide.
std::optional<std::vector<double>> coerce_detail::plain_list_numbers(std::string_view text) {
  std::vector<double> numbers;
  bool plain = true;
  for_each_list_piece(text, [&](std::string_view piece) {
    if (!plain) return;
    const std::optional<double> x = parse_decimal_float(piece);
    plain = x && std::isfinite(*x);
    if (plain) numbers.push_back(*x);
  });
  if (!plain) return std::nullopt;
  return numbers;
}

// Counts exactly the pieces split_list_text would make, so a max_length check can run before any
// strings are allocated.
std::size_t coerce_detail::list_text_entries(std::string_view text) {
  std::size_t count = 0;
  for_each_list_piece(text, [&](std::string_view) { ++count; });
  return count;
}

std::string input_display_text(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: {
      // A long text shows its first kShownChars code points; marks that reorder or hide text
      // are escaped like the controls repr already escapes.
      const std::string_view text = value.as_text();
      // The cut falls after kShownChars code points. When text remains, an ellipsis goes just
      // inside the closing quote.
      const std::size_t cut = uni::byte_offset_of(text, kShownChars);
      std::string shown = shown_text(py::repr_text(text.substr(0, cut)), std::string::npos);
      if (cut < text.size()) shown.insert(shown.size() - 1, "\u2026");
      return shown;
    }
    case InputValue::Kind::Int:
      return num::int_to_text(value.as_int());
    case InputValue::Kind::Float:
      return num::float_repr(value.as_float());
    case InputValue::Kind::Json:
      // A JSON value is shown as its Python literal.
      return shown_text(input_literal_text(value.as_json()));
  }
  return {};
}

std::string input_plain_text(const InputValue& value) {
  // Only a text differs from its display; it is returned unquoted and untrimmed.
  if (value.kind() == InputValue::Kind::Text) return value.as_text();
  return input_display_text(value);
}

std::string input_literal_text(const json::Value& value) {
  std::string out;
  append_literal(out, value);
  return out;
}

// Each item uses its own display, so texts appear quoted: ['A', 2].
std::string input_list_display(const std::vector<InputValue>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += input_display_text(items[i]);
  }
  out += ']';
  return out;
}

}  // namespace engine
