// Boolean values written inside text inputs: assignment lists ("a = 1, b: false") and boolean
// formulas ("(a and not b) -> c"). Only the vocabulary is checked; the capability itself
// evaluates the text, so nothing here evaluates anything. Positions count bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figures {

inline constexpr std::size_t kMaxBoolTextBytes = 400;
inline constexpr std::size_t kMaxBoolNames = 6;

struct BoolAssignment {
  std::string name;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
};

struct VariableOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;
};

struct BoolFormula {
  std::vector<std::string> variables;  // distinct, ascending by bytes
  std::vector<VariableOccurrence> occurrences;
};

std::optional<std::vector<BoolAssignment>> parse_bool_assignment(std::string_view text);
std::optional<BoolFormula> parse_bool_formula(std::string_view text);

// The list's value words rewritten with new values, each keeping the form the user wrote.
std::string assignment_with_values(std::string_view text, const std::vector<BoolAssignment>& entries,
                                   const std::vector<bool>& values);
// Every occurrence replaced by the true or false word of its variable.
std::string substitute_variables(std::string_view text, const BoolFormula& formula, const std::vector<bool>& values,
                                 std::string_view true_word, std::string_view false_word);

}  // namespace figures
