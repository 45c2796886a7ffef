// One open capability: opening it, and the cards the central panel shows for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_state.hpp"
#include "desktop/palette.hpp"
#include "desktop/results.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// Shows a capability of the model on the central panel; with `start`, a compute starts at once.
// Another model id or a key the model does not declare changes nothing. Opening a page advances
// the request number so that a result still on its way for the page it replaces is dropped.
void open_capability(AppState& state, Ui& ui, std::string_view model_id, std::string_view key, bool start);

// Opens the capability that an ask was read into, with the values read in its form.
void open_with_reply(AppState& state, Ui& ui, std::string_view model_id, std::string_view key);

// What the cards of one frame ask for; applied after drawing, in the order reset, compute, open.
struct PageRequests {
  bool compute = false;
  bool reset = false;
  std::optional<CapabilityRef> open;
};
void apply_page_requests(AppState& state, Ui& ui, const PageRequests& requests);

// The central column: the cards of the last ask, then the page.
void page_content(AppState& state, float width, const Palette& palette, Ui& ui);

}  // namespace desktop
