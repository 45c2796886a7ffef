// The home page: a header card for the model and one card per topic with its capabilities.
#pragma once

#include <string_view>

#include "desktop/app_state.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/palette.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// Topic cards per row for an available width: width / 360, whole part, kept within 1..3.
int home_columns(float available_width);

// "{} capabilities in {} topics · version {}"
std::string home_counts_line(const IndexModel& model);

// Draws the home page of `model_id`; a click on a capability opens it with a compute.
void home_page(AppState& state, Ui& ui, const Palette& palette, std::string_view model_id);

}  // namespace desktop
