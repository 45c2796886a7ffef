// Explanation sentences: a template written against a capability's symbols ("the rate is
// {out:v} at {in:S}"), filled from a compute's inputs and outputs. Nothing here reports an
// error: a template that cannot be filled completely gives no text.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.hpp"

namespace figures {

// One placeholder "{prefix:name}" read from the text after its "{".
struct Placeholder {
  std::string prefix;    // "in", "out", "val" or "unit"
  std::string name;      // an ASCII identifier
  std::size_t length;    // bytes from the prefix through the closing "}"
};

// Context: {"inputs": {sym: {"value", "unit"}}, "outputs": {sym: {"value", "unit"}}}; a member
// that is missing or no object counts as empty. "{in:X}" reads inputs, "{out:X}" outputs,
// "{val:X}" and "{unit:X}" outputs first and then inputs. Absent when any placeholder fails.
std::optional<std::string> render_explanation(std::string_view template_text, const json::Value& context);
std::optional<Placeholder> parse_placeholder(std::string_view text);
// The member "im" of an object that has it.
const json::Value& im_member(const json::Object& object);

}  // namespace figures
