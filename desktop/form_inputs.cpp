/*
 * Draws a capability form with the immediate-mode toolkit. field_row lays out a row of fields as
 * two table rows, labels first and then inputs. input_widget uses a combo for boolean and choice
 * fields and a text box otherwise, with a unit box beside fields that have a unit. Edits write
 * straight into the FormField strings, and an Enter that ends a value or unit edit sets the
 * caller's compute flag.
 */
#include "desktop/form_inputs.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "desktop/text.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"

namespace desktop {
namespace {

// Room for the 84-wide unit box plus the gap before it.
constexpr float kUnitReserve = 96.0f;
constexpr float kUnitBoxWidth = 84.0f;
constexpr float kMinMainWidth = 60.0f;

// ImGui's one-line edit on a std::string, growing the buffer as the user types.
int resize_callback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    // Resizes the string to the typed length, then gives the toolkit the string's buffer, which
    // the resize may have moved.
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

bool text_box(const char* id, const char* hint, std::string& text) {
  // The size passed is the capacity plus the terminator, and the callback grows the string
  // whenever the text needs more.
  return ImGui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                                  resize_callback, &text);
}

// Enter that ends an edit asks for a compute.
void enter_rule(bool& compute_requested) {
  // Only an Enter pressed in the frame the edit ends counts, with repeats ignored, so leaving a
  // box by mouse or Tab requests nothing.
  if (ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))) {
    compute_requested = true;
  }
}

void choice_list(FormField& field, const std::vector<std::string>& choices) {
  if (!field.required) {
    // Optional fields offer an empty value, which stands for the default. Selecting the current
    // entry again changes nothing.
    if (ImGui::Selectable("\u2014 default \u2014", field.value.empty()) && !field.value.empty()) field.value.clear();
  }
  for (const std::string& c : choices) {
    if (ImGui::Selectable(c.c_str(), field.value == c) && field.value != c) field.value = c;
  }
}

void field_label(const FormField& field, Rgba muted, Rgba accent) {
  ImGui::PushFont(font(TextStyle::Monospace));
  ImGui::TextColored(to_imvec4(accent), "%s", field.symbol.c_str());
  ImGui::PopFont();
  ImGui::SameLine();
  const std::string meaning = field.required ? field.meaning : field.meaning + " (optional)";
  styled_text(meaning, TextStyle::Small, muted);
}

void input_widget(FormField& field, std::size_t position, const std::optional<std::string>& focus,
                  bool& compute_requested) {
  const float available = ImGui::GetContentRegionAvail().x;
  const float reserve = has_unit(field) ? kUnitReserve : 0.0f;
  // E.g. 400 available with a unit gives 400 - 96 - 8 = 296. The box never drops below 60, even if
  // that overflows the cell.
  const float main_width = std::max(available - reserve - 8.0f, kMinMainWidth);
  // Both the position and the symbol go into the id, so two fields with the same symbol still keep
  // separate widget state.
  ImGui::PushID(static_cast<int>(position));
  ImGui::PushID(field.symbol.c_str());
  ImGui::SetNextItemWidth(main_width);
  if (field.type == "boolean" || field.type == "choice") {
    static const std::vector<std::string> kBooleans = {"true", "false"};
    const std::vector<std::string> choices = field.type == "boolean" ? kBooleans : field.choices;
    if (ImGui::BeginCombo("##choice", choice_box_text(field).c_str())) {
      choice_list(field, choices);
      ImGui::EndCombo();
    }
  } else {
    const char* hint = field.type == "vector"   ? "e.g. 1, 2, 3"
                       : field.type == "matrix" ? "e.g. [[1, 2], [3, 4]]"
                       : field.required         ? ""
                                                : "leave empty for the default";
    // Focus applies to the next widget, which is the value box below.
    if (focus && *focus == field.symbol) ImGui::SetKeyboardFocusHere();
    text_box("##value", hint, field.value);
    remember_item(cat("Value:", field.symbol));
    enter_rule(compute_requested);
  }
  if (has_unit(field)) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kUnitBoxWidth);
    text_box("##unit", "", field.unit);
    remember_item(cat("Unit:", field.symbol));
    if (ImGui::IsItemHovered()) {
      ImGui::SetTooltip("%s", cat("Unit (any unit of the same kind, e.g. ", field.unit_hint, ")").c_str());
    }
    enter_rule(compute_requested);
  }
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace

int form_columns(float width) {
  // A negative or NaN width fails this test and gives one column.
  if (!(width >= 0.0f)) return 1;
  // One column per 330 of width, kept from 1 to 3, e.g. 700 gives 2 and 1200 gives 3.
  return std::clamp(static_cast<int>(std::floor(width / 330.0f)), 1, 3);
}

std::string choice_box_text(const FormField& field) {
  if (!field.value.empty()) return field.value;
  return field.required ? "\u2014 choose \u2014" : "\u2014 default \u2014";
}

void field_row(std::span<const std::size_t> positions, std::vector<FormField>& fields, Rgba muted, Rgba accent,
               const std::optional<std::string>& focus, bool& compute_requested) {
  const int columns = static_cast<int>(positions.size());
  // An empty row draws nothing, since a table needs at least one column.
  if (columns == 0) return;
  // Labels and boxes in rows of their own: within one table row the toolkit lowers a cell's
  // first text to the baseline of a box in the cell before, which put the columns out of line.
  if (ImGui::BeginTable("##fields", columns, ImGuiTableFlags_SizingStretchSame, ImVec2(region_width(), 0.0f))) {
    ImGui::TableNextRow();
    for (std::size_t p : positions) {
      ImGui::TableNextColumn();
      ImGui::PushID(static_cast<int>(p));
      // Wrapping at the cell's right edge keeps long meanings inside their column.
      ImGui::PushTextWrapPos(0.0f);
      field_label(fields[p], muted, accent);
      ImGui::PopTextWrapPos();
      ImGui::PopID();
    }
    ImGui::TableNextRow();
    for (std::size_t p : positions) {
      ImGui::TableNextColumn();
      ImGui::PushID(static_cast<int>(p));
      input_widget(fields[p], p, focus, compute_requested);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
}

void target_chooser(CapabilityForm& form) {
  ImGui::PushFont(font(Family::Bold, 14.5f));
  ImGui::TextUnformatted("Find");
  ImGui::PopFont();
  ImGui::SameLine();
  std::string closed;
  // The closed combo shows the target as symbol and meaning when a field has that symbol, the bare
  // name otherwise, and nothing when there is no target.
  if (form.target && !form.target->empty()) {
    closed = *form.target;
    for (const FormField& f : form.fields) {
      if (f.symbol == *form.target) {
        closed = cat(f.symbol, " \u2014 ", f.meaning);
        break;
      }
    }
  }
  ImGui::SetNextItemWidth(std::min(region_width() - 8.0f, 460.0f));
  // The form key in the id keeps the combos of different capabilities apart.
  if (ImGui::BeginCombo(cat("##target", form.key).c_str(), closed.c_str())) {
    for (const FormField& f : form.fields) {
      const bool selected = form.target && *form.target == f.symbol;
      // Picking the current target again leaves it unchanged.
      if (ImGui::Selectable(cat(f.symbol, " \u2014 ", f.meaning).c_str(), selected) && !selected) form.target = f.symbol;
    }
    ImGui::EndCombo();
  }
}

}  // namespace desktop
