// Short texts for figure titles, captions, legends and result rows: answer values, output and
// input names, and the input list of one extra run. Pure functions: none keeps state or fails;
// where a value has no suitable text the result is absent and the caller decides.
// Lengths count Unicode scalar values; symbols and names compare byte for byte.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/core/answer.hpp"

namespace figures {

// One output of an answer as the figures see it.
struct OutputEntry {
  std::string symbol;
  std::string unit;     // as written in the answer's row; may be empty or "1"
  std::string meaning;  // from the capability's spec; empty when it has none
  json::Value value;    // numbers keep their exact text
};

// A whole output, or one entry (0-based) of a list output.
struct OutputRef {
  std::string symbol;
  std::optional<std::size_t> entry;
};

// An answer value as readable text: "yes"/"no", integers digit for digit, other numbers to 6
// significant digits, lists as "[a, b]", complex numbers as "re + imi", objects as "{k: v}".
// Absent for null and for anything holding a value without a text.
std::optional<std::string> value_text(const json::Value& v);
// A JSON number's exact text read as a double (infinite past the range); absent for non-numbers.
std::optional<double> json_number_value(const json::Value& v);

// "yes"/"no", or a string of 1 to 48 characters; absent otherwise.
std::optional<std::string> short_value_text(const json::Value& v);
// A request input written back as text (floats as their repr); absent for null, numbers,
// arrays and objects held as JSON.
std::optional<std::string> scalar_text(const engine::InputValue& v);
// All items as finite doubles, or absent when one is not.
std::optional<std::vector<double>> finite_numbers(const json::Array& items);
// A number written first in a text, and the unit text after it ("2.5e3 s" -> 2500, "s").
// Absent when there is no number, it is not finite, or the rest reads as an expression.
std::optional<std::pair<double, std::string>> leading_number(std::string_view text);
// {"re": x, "im": y} with finite numbers, or a finite number x as (x, 0).
std::optional<std::pair<double, double>> complex_value(const json::Value& v);
std::string complex_text(double re, double im);
// "sym = value unit" for numbers, complex values, short lists and short texts.
std::optional<std::string> output_value_text(const OutputEntry& e);

// Cut to at most n characters (n >= 3), ending in "...".
std::string ellipsize(std::string_view text, std::size_t n);
// Cut to at most n characters (n >= 2) from the front, starting with "..".
std::string ellipsize_front(std::string_view text, std::size_t n);
// The first letter in upper case, unless the first word holds a capital after it ("pH").
std::string capitalize_first(std::string_view text);
// Lower-cases the first letter of an ordinary capitalised word; names and abbreviations
// ("DNA", "pH", "Michaelis-Menten") stay as they are.
std::string lowercase_first(std::string_view text);
// "Melting temperature (basic)" -> "Melting temperature".
std::string cut_at_paren(std::string_view text);
// "The computed melting temperature", "The mass of one cell, as computed".
std::string computed_phrase(std::string_view name);
// "Fold change, entry 3 (1/s)".
std::string entry_label(const std::vector<OutputEntry>& outputs, const OutputRef& ref);
std::string output_meaning(const std::vector<OutputEntry>& outputs, std::string_view symbol);
std::optional<std::string> output_short_text(const std::vector<OutputEntry>& outputs,
                                             const std::optional<std::string>& symbol);
// "label: value" per pair, or "no answer" where the value is missing.
std::vector<std::string> label_value_texts(const std::vector<std::string>& labels,
                                           const std::vector<std::optional<double>>& values);
// A copy with every input of that name replaced by the given text.
engine::RequestInputs inputs_with_value(const engine::RequestInputs& inputs, std::string_view name,
                                        std::string_view text);

}  // namespace figures
