// The readings of each input type word. Every reading is forgiving about notation and strict
// about the value; the first failing check of a reading decides its message.
#include "engine/core/coerce.hpp"

#include <cmath>

#include "engine/base/unicode.hpp"
#include "engine/core/coerce_detail.hpp"
#include "engine/core/number_read.hpp"
#include "engine/runtime/repr.hpp"

namespace engine {

namespace {

using coerce_detail::length_refusal;
using coerce_detail::message;
using coerce_detail::Row;
using coerce_detail::text_character_items;
using coerce_detail::trimmed;

// Builds a refusal that carries its full message, already prefixed with the symbol by message().
CoerceResult refuse(std::string text) { return CoerceRefusal{std::move(text)}; }
// Leaves the message empty, so the caller words the refusal in its generic "expected a {type}"
// form.
CoerceResult refuse_silently() { return CoerceRefusal{}; }

// Used by the boolean and choice readings so that case and surrounding blanks do not matter. A
// JSON value contributes its Python literal, so a JSON number 1 reads as "1".
std::string lowered_plain_text(const InputValue& value) {
  return uni::to_lower(uni::trim_white_space(input_plain_text(value)));
}

// Only a typed text is checked against min_length and max_length, counted in code points. For
// example, "é" counts as one entry although it is two bytes.
CoerceResult read_text(const InputSpec& spec, const InputValue& value) {
  if (value.kind() == InputValue::Kind::Text) {
    if (auto m = length_refusal(spec, uni::code_point_count(value.as_text()))) return refuse(std::move(*m));
    return TypedInput(value.as_text());
  }
  // A JSON string is accepted as it stands; this path runs no length check.
  if (value.kind() == InputValue::Kind::Json && value.as_json().is_string()) {
    return TypedInput(value.as_json().as_string());
  }
  // Numbers and other JSON values are refused, and the message shows the value as Python would
  // display it.
  return refuse(message(spec.symbol, "expected text, got " + input_display_text(value)));
}

// A JSON boolean is taken directly. Every other value is compared as a lowered, trimmed word, so "
// Yes " gives true, "0" gives false, and "maybe" is refused.
CoerceResult read_boolean(const InputSpec& spec, const InputValue& value) {
  if (value.kind() == InputValue::Kind::Json && value.as_json().is_bool()) return TypedInput(value.as_json().as_bool());
  const std::string word = lowered_plain_text(value);
  if (word == "true" || word == "yes" || word == "1") return TypedInput(true);
  if (word == "false" || word == "no" || word == "0") return TypedInput(false);
  return refuse(message(spec.symbol, "expected true or false, got " + input_display_text(value)));
}

// Trimmed; an optional sign ("+", "-" or the minus sign), a digit, then digits, "," and "_".
bool looks_like_whole_number(std::string_view text) {
  std::string_view s = uni::trim_white_space(text);
  // The three-byte minus sign is tested before the one-byte signs, so "−1_000" loses its sign here
  // and then passes as "1_000".
  static constexpr std::string_view kMinus = "\u2212";
  if (s.starts_with(kMinus)) {
    s.remove_prefix(kMinus.size());
  } else if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    s.remove_prefix(1);
  }
  // The first character after the sign must be a digit. So ",5" and "_1" fail, while "1,000" and
  // "1_000" pass; separators may stand anywhere after that first digit.
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  }
  return true;
}

// Runs only after looks_like_whole_number accepted the text. It turns the minus sign into "-",
// keeps "+" or "-" as typed and drops "," and "_", so "−1,234" becomes "-1234".
std::string strip_digit_separators(std::string_view text) {
  std::string_view s = uni::trim_white_space(text);
  std::string out;
  if (s.starts_with("\u2212")) {
    out += '-';
    // The minus sign U+2212 takes three bytes in UTF-8.
    s.remove_prefix(3);
  }
  for (char c : s) {
    if (c != ',' && c != '_') out += c;
  }
  return out;
}

// Above 2^53, consecutive doubles are more than one apart. A float reading larger than this in
// magnitude is therefore refused as not written exactly.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

// The order of readings matters. A JSON boolean is refused first, so true never becomes 1. A
// native Int comes next, then a JSON number whose text reads as an int64, then a whole-looking
// text. Only then does the general number reader run.
CoerceResult read_integer(const InputSpec& spec, const InputValue& value) {
  const std::string exactly = "expected a whole number written exactly, got ";
  std::int64_t n = 0;
  const json::Value* j = value.kind() == InputValue::Kind::Json ? &value.as_json() : nullptr;
  if (j && j->is_bool()) {
    return refuse(message(spec.symbol, std::string("expected a whole number, got ") + (j->as_bool() ? "True" : "False")));
  }
  if (value.kind() == InputValue::Kind::Int) {
    n = value.as_int();
  } else if (auto exact = j && j->is_number() ? parse_decimal_int64(j->number_text()) : std::nullopt) {
    n = *exact;
  } else if (value.kind() == InputValue::Kind::Text && looks_like_whole_number(value.as_text())) {
    auto parsed = parse_decimal_int64(strip_digit_separators(value.as_text()));
    // A text that looks whole but that parse_decimal_int64 refuses gets the "written exactly"
    // message rather than the number reader's message.
    if (!parsed) return refuse(message(spec.symbol, exactly + input_display_text(value)));
    n = *parsed;
  } else {
    // Floats, JSON non-integers and texts such as "3.0" end up here. "3.0" yields 3.0, passes the
    // trunc test and gives n = 3, while "3.5" is refused as not exact.
    auto x = read_input_number(value, spec.symbol);
    if (!x) return refuse(std::move(x.error()));
    if (std::trunc(*x) != *x || std::fabs(*x) > kLargestExactWhole) {
      return refuse(message(spec.symbol, exactly + input_display_text(value)));
    }
    // The conversion stays within int64 range because |x| ≤ 2^53 was checked just above.
    n = static_cast<std::int64_t>(*x);
  }
  // The bounds are held as doubles, so n is compared in floating point. Each message quotes the
  // bound's own text, not a reformatted number.
  const double as_float = static_cast<double>(n);
  if (spec.min && spec.min->value > as_float) {
    return refuse(message(spec.symbol, "must be at least " + spec.min->text + ", got " +
                                           num::format_significant(as_float, 6)));
  }
  if (spec.max && as_float > spec.max->value) {
    return refuse(message(spec.symbol, "must be at most " + spec.max->text + ", got " +
                                           num::format_significant(as_float, 6)));
  }
  return TypedInput(n);
}

// A case-insensitive match returns the choice as the spec spells it, not as the user typed it. The
// first of several matching choices wins.
CoerceResult read_choice(const InputSpec& spec, const InputValue& value) {
  const std::string word = lowered_plain_text(value);
  for (const std::string& choice : spec.choices) {
    if (uni::to_lower(choice) == word) return TypedInput(choice);
  }
  // The refusal lists every choice in spec order. With no choices at all, every input is refused
  // with an empty list.
  std::string listed;
  for (std::size_t i = 0; i < spec.choices.size(); ++i) {
    if (i) listed += ", ";
    listed += spec.choices[i];
  }
  return refuse(message(spec.symbol, "one of " + listed + "; got " + input_display_text(value)));
}

// Wraps the pieces as Text values so that the number reader treats them as typed text; it then
// accepts the minus sign and thousands commas.
Row text_items(const std::vector<std::string>& pieces) {
  Row row;
  row.reserve(pieces.size());
  for (const std::string& p : pieces) row.push_back(InputValue::text(p));
  return row;
}

// The numbers of a list's items, each turned into an input value by to_input.
template <class Items, class ToInput>
CoerceResult read_numbers(const InputSpec& spec, const Items& items, ToInput to_input) {
  // Too many entries is refused before any entry is read: reading ten million takes seconds.
  if (spec.max_length && items.size() > *spec.max_length) return refuse(*length_refusal(spec, items.size()));
  // Items are read in order, and the first unreadable item ends the reading with its own message.
  std::vector<double> numbers;
  numbers.reserve(items.size());
  for (const auto& item : items) {
    auto x = read_input_number(to_input(item), spec.symbol);
    if (!x) return refuse(std::move(x.error()));
    numbers.push_back(*x);
  }
  // min_length can only be judged after reading; max_length was already checked above.
  if (auto m = length_refusal(spec, numbers.size())) return refuse(std::move(*m));
  return TypedInput(std::move(numbers));
}

// A vector can arrive as a JSON array, a typed list or another JSON value; each path ends in the
// same length checks.
CoerceResult read_vector(const InputSpec& spec, const InputValue& value) {
  // A JSON list, the common case, is read entry by entry where it stands.
  if (value.kind() == InputValue::Kind::Json && value.as_json().is_array()) {
    // The array's elements are converted one at a time, with no intermediate Row built.
    return read_numbers(spec, value.as_json().as_array(), [](const json::Value& e) { return json_to_input(e); });
  }
  Row items;
  if (value.kind() == InputValue::Kind::Text) {
    // Counted before any piece is made: a pasted list of a million entries is refused at once.
    if (spec.max_length) {
      const std::size_t count = coerce_detail::list_text_entries(value.as_text());
      if (count > *spec.max_length) return refuse(*length_refusal(spec, count));
    }
    // Plain numbers, as people mostly type them, are read where they stand.
    if (auto numbers = coerce_detail::plain_list_numbers(value.as_text())) {
      if (auto m = length_refusal(spec, numbers->size())) return refuse(std::move(*m));
      return TypedInput(std::move(*numbers));
    }
    items = text_items(split_list_text(value.as_text()));
  } else if (auto from_json = json_input_items(value)) {
    items = std::move(*from_json);
  } else {
    // An Int, a Float or a JSON scalar gets the generic refusal worded by the caller.
    return refuse_silently();
  }
  // The identity lambda returns a reference, so the items are not copied again.
  return read_numbers(spec, items, [](const InputValue& item) -> const InputValue& { return item; });
}

// "[[1,2],[3,4]]" loses its outer brackets: every "[" and "]" at either end.
std::string_view strip_outer_brackets(std::string_view s) {
  while (!s.empty() && (s.front() == '[' || s.front() == ']')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '[' || s.back() == ']')) s.remove_suffix(1);
  // Brackets inside the text are kept, because split_bracket_rows relies on them: "[[1,2],[3,4]]"
  // becomes "1,2],[3,4".
  return s;
}

// Adapter so that split_bracket_rows can test decoded code points.
bool is_white(char32_t c) { return uni::is_white_space(c); }

// A "]" followed by optional blanks, at most one ",", optional blanks and a "[" ends a row.
std::vector<std::string> split_bracket_rows(std::string_view s) {
  // Given "1,2],[3,4", the "]", the "," and the "[" are consumed and the rows are "1,2" and "3,4".
  // A "]" not followed by "[" stays in the row's text.
  std::vector<std::string> rows;
  std::string current;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (s[pos] == ']') {
      std::size_t look = pos + 1;
      auto skip_blanks = [&] {
        while (look < s.size()) {
          std::size_t next = look;
          // next_code_point advances next. look moves only past white space, so the first
          // non-blank is left for the comma or "[" test.
          if (!is_white(uni::next_code_point(s, next))) break;
          look = next;
        }
      };
      skip_blanks();
      // At most one comma is allowed, so "],,[" does not end a row.
      if (look < s.size() && s[look] == ',') ++look;
      skip_blanks();
      if (look < s.size() && s[look] == '[') {
        rows.push_back(std::move(current));
        current.clear();
        // pos resumes after the "[", so the delimiters never reach either row.
        pos = look + 1;
        continue;
      }
    }
    current += s[pos];
    ++pos;
  }
  rows.push_back(std::move(current));
  return rows;
}

// Rows are separated by ";", so "1 2; 3 4" gives "1 2" and " 3 4". Text with no ";" gives one row,
// and "1 2;" gives a second, empty row.
std::vector<std::string> split_matrix_rows(std::string_view s) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = s.find(';', start);
    rows.emplace_back(s.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return rows;
}

std::expected<std::vector<Row>, CoerceRefusal> matrix_rows(const InputValue& value) {
  std::vector<Row> rows;
  if (value.kind() == InputValue::Kind::Text) {
    std::string_view s = uni::trim_white_space(value.as_text());
    // Only text starting with "[[" uses the bracket split. "[1,2]" goes to the semicolon split as
    // a single row, and split_list_text then drops its brackets.
    std::vector<std::string> texts = s.starts_with("[[") ? split_bracket_rows(strip_outer_brackets(s))
                                                         : split_matrix_rows(s);
    for (const std::string& t : texts) {
      // Blank rows, such as the one after a trailing ";", are skipped.
      if (uni::trim_white_space(t).empty()) continue;
      rows.push_back(text_items(split_list_text(t)));
    }
    return rows;
  }
  // For JSON, each item of a list or object must itself be a list, an object or a text.
  auto items = json_input_items(value);
  if (!items) return std::unexpected(CoerceRefusal{});
  for (const InputValue& item : *items) {
    if (item.kind() == InputValue::Kind::Text) {
      // A text item becomes a row of its characters, so ["12","34"] reads as [[1,2],[3,4]].
      rows.push_back(text_character_items(item.as_text()));
    } else if (auto inner = json_input_items(item)) {
      rows.push_back(std::move(*inner));
    } else {
      // Any other item, such as a bare number, refuses the whole matrix without a message.
      return std::unexpected(CoerceRefusal{});
    }
  }
  return rows;
}

CoerceResult read_matrix(const InputSpec& spec, const InputValue& value) {
  auto rows = matrix_rows(value);
  // A refusal from matrix_rows, worded or silent, is passed through unchanged.
  if (!rows) return rows.error();
  std::vector<std::vector<double>> matrix;
  matrix.reserve(rows->size());
  for (const Row& row : *rows) {
    std::vector<double> numbers;
    numbers.reserve(row.size());
    for (const InputValue& item : row) {
      auto x = read_input_number(item, spec.symbol);
      if (!x) return refuse(std::move(x.error()));
      numbers.push_back(*x);
    }
    matrix.push_back(std::move(numbers));
  }
  // At least one non-empty row is needed, and every row must match the first in length. Empty text
  // leaves no rows and is refused here.
  bool rectangular = !matrix.empty() && !matrix.front().empty();
  for (const auto& row : matrix) rectangular = rectangular && row.size() == matrix.front().size();
  if (!rectangular) return refuse(message(spec.symbol, "expected a rectangular matrix (rows of equal length)"));
  return TypedInput(std::move(matrix));
}

// Typed text goes to the regular-expression reading. JSON items may be lists, objects or strings.
std::expected<std::vector<Row>, CoerceRefusal> edge_rows(const InputSpec& spec, const InputValue& value) {
  if (value.kind() == InputValue::Kind::Text) return coerce_detail::edge_text_rows(spec, value.as_text());
  auto items = json_input_items(value);
  if (!items) return std::unexpected(CoerceRefusal{});
  std::vector<Row> rows;
  rows.reserve(items->size());
  for (const InputValue& item : *items) {
    if (item.kind() == InputValue::Kind::Text) {
      // A string item is split into characters, so "AB" is the edge A to B and "AB5" is the edge A
      // to B with weight 5.
      rows.push_back(text_character_items(item.as_text()));
    } else if (item.kind() == InputValue::Kind::Json && item.as_json().is_string()) {
      rows.push_back(text_character_items(item.as_json().as_string()));
    } else if (auto inner = json_input_items(item)) {
      rows.push_back(std::move(*inner));
    } else {
      return std::unexpected(CoerceRefusal{});
    }
  }
  return rows;
}

CoerceResult read_edges(const InputSpec& spec, const InputValue& value) {
  auto rows = edge_rows(spec, value);
  if (!rows) return rows.error();
  std::vector<Edge> edges;
  edges.reserve(rows->size());
  std::size_t weighted = 0;
  for (const Row& row : *rows) {
    // Every row is checked for shape before any weight is read. A row of one or four items is
    // refused and shown as a list.
    if (row.size() < 2 || row.size() > 3) {
      return refuse(message(spec.symbol, "each edge is (u, v) or (u, v, weight); got " + input_list_display(row)));
    }
    // Node names are the trimmed plain texts, so a JSON number 1 names node "1".
    Edge edge{trimmed(input_plain_text(row[0])), trimmed(input_plain_text(row[1])), std::nullopt};
    if (edge.from.empty() || edge.to.empty()) {
      return refuse(message(spec.symbol, "an edge needs two node names; got " + input_list_display(row)));
    }
    if (row.size() == 3) {
      auto w = read_input_number(row[2], spec.symbol);
      if (!w) return refuse(std::move(w.error()));
      edge.weight = *w;
      ++weighted;
    }
    edges.push_back(std::move(edge));
  }
  // Weights must be given for all edges or for none, so "A-B 4, B-C" is refused.
  if (weighted != 0 && weighted != edges.size()) {
    return refuse(message(spec.symbol, "give a weight for every edge or for none"));
  }
  // The length checks come last, so a malformed edge is reported before a count that is out of
  // range.
  if (auto m = length_refusal(spec, edges.size())) return refuse(std::move(*m));
  return TypedInput(std::move(edges));
}

}  // namespace

// The type word must match exactly, so "Text" or "Integer" is an unknown type.
CoerceResult coerce_input(const InputSpec& spec, const InputValue& value) {
  const std::string& type = spec.type;
  if (type == "text") return read_text(spec, value);
  if (type == "boolean") return read_boolean(spec, value);
  if (type == "integer") return read_integer(spec, value);
  if (type == "choice") return read_choice(spec, value);
  if (type == "vector") return read_vector(spec, value);
  if (type == "matrix") return read_matrix(spec, value);
  if (type == "edges") return read_edges(spec, value);
  // The unknown word is shown quoted as Python's repr quotes it.
  return refuse(message(spec.symbol, "unknown input type " + py::repr_text(type)));
}

}  // namespace engine
