// Starting a compute for the open capability on a worker thread.
#pragma once

#include "desktop/app_state.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// On a capability page: advances the request number, marks the page busy and starts a worker
// that always sends back a result for that number. Does nothing on other pages.
void start_compute(AppState& state, Ui& ui);

}  // namespace desktop
