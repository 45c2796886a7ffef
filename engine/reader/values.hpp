// Values written in question text: the unit after a number, written number lists, and the
// loose agreement of two values that the documented questions use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"
#include "engine/core/units.hpp"
#include "engine/reader/tokens.hpp"

namespace reader {

// Both finite and |a - b| <= tolerance * max(|a|, |b|, 1e-300).
bool numbers_close(double a, double b, double tolerance);
// The tight test of slots, written lists and number tokens (1e-9).
inline bool close(double a, double b) { return numbers_close(a, b, 1e-9); }

struct UnitReading {
  std::string text;
  std::size_t count = 0;  // tokens after the number that the unit covers (1 to 7)
  engine::ParsedUnit unit;
};

// The longest parsable unit written right after the number token at position k.
std::optional<UnitReading> read_unit_after_number(const Tokens& tokens, std::size_t k);

inline constexpr std::size_t kMaxListItems = 2000;

// A written list of numbers ('[0.45, 0.35]', '(1, 2, 3)', '[[1, 2], [3, 4]]') as a JSON array.
std::optional<json::Value> parse_list_text(std::string_view text);
// The plain reader behind parse_list_text; pos stands after the closing "]" on success.
std::optional<json::Value> read_plain_list(std::u32string_view chars, std::size_t& pos, int depth);
bool is_number_list_item(const json::Value& value, int depth);
// How deeply arrays nest, following first items: 0 for a non-array, 1 for [1, 2], 2 for [[1]].
std::size_t list_depth(const json::Value& v);

// Loose agreement: numbers within 1e-6, lists item by item, texts as lists or token by token;
// with by_si only the "si" members count.
bool values_agree(const json::Value& a, const json::Value& b, bool by_si);
bool tokens_agree(std::string_view a, std::string_view b);

// Exact JSON equality: numbers and strings by text, objects ignoring member order.
bool json_equal(const json::Value& a, const json::Value& b);
// A JSON number's text as a finite float, else NaN.
double finite_number(const json::Value& number);

}  // namespace reader
