// The per-frame entry: worker results in, shortcuts, then the four regions of the window.
#pragma once

#include "desktop/app_state.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// Width of the central column and the gap before it, for an available width A:
// W = min(A - 14, 1180), M = max((A - W) / 2, 0).
struct ColumnLayout {
  float width;
  float gap;
};
ColumnLayout central_column(float available);

// Applies every waiting worker message to the state: only on a capability page and only when
// it carries the current request number; later messages win.
void drain_results(AppState& state);

// One frame: drain results, palette, shortcuts, top panel, side panel, central panel, About.
void update(AppState& state, Ui& ui);

}  // namespace desktop
