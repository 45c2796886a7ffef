// The form of one capability: one field per input the loaded model declares, prefilled with
// the worked example of the display data, and the quantity to find.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct FormField {
  std::string symbol;
  std::string meaning;
  std::string unit_hint;  // SI unit of the input's kind; empty for a plain number
  std::string type;       // "number", "integer", "boolean", "text", "choice", "vector", "matrix", "edges"
  std::vector<std::string> choices;
  std::string value;  // edited
  std::string unit;   // edited
  std::string example_value;  // what Reset restores
  std::string example_unit;
  bool required = true;
};

struct CapabilityForm {
  std::string key;
  std::vector<FormField> fields;
  std::optional<std::string> target;
  std::optional<std::string> default_target;
  std::string_view model_id;
  bool solvable = false;
};

// Absent when the loaded model declares no capability with that key.
std::optional<CapabilityForm> build_form(std::string_view key);

// The SI unit text of a quantity kind; empty for "number" and names that are no kind.
std::string kind_unit(std::string_view kind);

// A field has a unit box when its kind's unit is neither empty nor "1".
bool has_unit(const FormField& field);

// Every field's value and unit back to the worked example, and the target to its default.
void reset_form(CapabilityForm& form);

}  // namespace desktop
