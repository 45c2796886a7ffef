// The input widgets of the form card: a label line and an input line per field, laid out in
// columns, and the chooser of the quantity to find. They edit the form in place.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/form.hpp"
#include "desktop/palette.hpp"

namespace desktop {

// One row of the form's grid: the fields at the given positions, one per column. Sets
// `compute_requested` when Enter ends an edit in one of its text boxes.
void field_row(std::span<const std::size_t> positions, std::vector<FormField>& fields, Rgba muted, Rgba accent,
               const std::optional<std::string>& focus, bool& compute_requested);

// The chooser of the quantity to find (solvable forms only).
void target_chooser(CapabilityForm& form);

// Columns of the form's grid for an available width: 1 to 3, one per 330 points.
int form_columns(float width);

// The closed text of a choice box.
std::string choice_box_text(const FormField& field);

}  // namespace desktop
