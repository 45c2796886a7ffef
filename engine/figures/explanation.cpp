// Filling explanation templates.
#include "engine/figures/explanation.hpp"

#include <array>

#include "engine/base/ascii.hpp"
#include "engine/figures/text_rules.hpp"

namespace figures {
namespace {

// Only these four prefixes open a placeholder; any other "{word:" stays literal text.
constexpr std::array<std::string_view, 4> kPrefixes = {"in", "out", "val", "unit"};

// ASCII only, starting with a letter or underscore, so "2x" and "a-b" are rejected.
bool is_identifier(std::string_view name) {
  if (name.empty() || !(ascii::is_letter(name[0]) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(ascii::is_letter(c) || ascii::is_digit(c) || c == '_')) return false;
  }
  return true;
}

// Returns a static empty object when the member is missing or not an object, so callers can call
// find on it without checking.
const json::Object& object_member(const json::Value& context, std::string_view key) {
  static const json::Object kEmpty;
  const json::Value* member = context.get(key);
  return member && member->is_object() ? member->as_object() : kEmpty;
}

// The unit written after a value: "1" and a missing or null unit write nothing.
std::string entry_unit(const json::Object& entry) {
  const json::Value* unit = entry.find("unit");
  std::string text;
  if (!unit || unit->is_null()) return text;
  text = unit->is_string() ? unit->as_string() : json::to_json(*unit);
  // A unit of "1" marks a dimensionless value and is written as nothing. A non-string unit is
  // written as its JSON text.
  if (text == "1") text.clear();
  return text;
}

}  // namespace

// text starts just after "{". For "out:v} at", the prefix is out, the name is v and the length is
// 6.
std::optional<Placeholder> parse_placeholder(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view prefix = text.substr(0, colon);
  bool known = false;
  for (std::string_view p : kPrefixes) known = known || p == prefix;
  if (!known) return std::nullopt;
  const std::size_t close = text.find('}', colon + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(colon + 1, close - colon - 1);
  if (!is_identifier(name)) return std::nullopt;
  return Placeholder{std::string(prefix), std::string(name), close + 1};
}

std::optional<std::string> render_explanation(std::string_view template_text, const json::Value& context) {
  const json::Object& inputs = object_member(context, "inputs");
  const json::Object& outputs = object_member(context, "outputs");
  std::string out;
  out.reserve(template_text.size() + 32);
  bool ok = true;
  std::size_t pos = 0;
  while (true) {
    const std::size_t brace = template_text.find('{', pos);
    if (brace == std::string_view::npos) {
      out.append(template_text.substr(pos));
      break;
    }
    out.append(template_text.substr(pos, brace - pos));
    // A "{" that does not open a placeholder is copied literally, and scanning resumes right after
    // it, so "{{out:v}" gives "{" followed by the value.
    auto ph = parse_placeholder(template_text.substr(brace + 1));
    if (!ph) {
      out += '{';
      pos = brace + 1;
      continue;
    }
    pos = brace + 1 + ph->length;
    const json::Value* entry = nullptr;
    if (ph->prefix == "in") {
      entry = inputs.find(ph->name);
    } else if (ph->prefix == "out") {
      entry = outputs.find(ph->name);
    } else {
      entry = outputs.find(ph->name);
      if (!entry) entry = inputs.find(ph->name);
    }
    // A failed placeholder writes nothing and makes the whole result absent, but scanning still
    // continues to the end.
    if (!entry || !entry->is_object()) {
      ok = false;
      continue;
    }
    const std::string unit = entry_unit(entry->as_object());
    // "{unit:X}" writes only the unit, and an empty unit counts as a failure.
    if (ph->prefix == "unit") {
      if (unit.empty()) ok = false;
      out += unit;
      continue;
    }
    const json::Value* value = entry->as_object().find("value");
    std::optional<std::string> text = value ? value_text(*value) : std::nullopt;
    if (!text) {
      ok = false;
      continue;
    }
    out += *text;
    // For example, the value 3 with unit "m" is written as "3 m".
    if (!unit.empty()) {
      out += ' ';
      out += unit;
    }
  }
  if (!ok) return std::nullopt;
  return out;
}

// Precondition: the object has "im"; the result of find is dereferenced without a check.
const json::Value& im_member(const json::Object& object) { return *object.find("im"); }

}  // namespace figures
