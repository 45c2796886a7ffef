// What comes back from a compute, drawn under the form: the result card with the answer values
// and their copy buttons, the explanation card and the figures.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "desktop/page_types.hpp"
#include "desktop/palette.hpp"
#include "desktop/results.hpp"

namespace desktop {

// The result card's contents.
void result_header(const ComputeResult& result, const Palette& palette);
// The explanation card's contents.
void explanation_view(std::string_view explanation);
// The figures under a result: rows of figure cards, or the line saying none is drawn.
void figures_block(const CapabilityPage& page, const Palette& palette);

// Texts of the result card.
std::string_view outcome_heading(std::string_view outcome);
std::string elapsed_text(double ms);
// At most 1,500 characters of a shown value, then " …".
std::string shown_text(std::string_view shown);
// What Copy puts on the clipboard: every digit, and the unit after one blank.
std::string clipboard_text(const OutputRow& row);
// Figure cards a row: 2 from 900 points of width, else 1.
int figure_columns(float width);

}  // namespace desktop
