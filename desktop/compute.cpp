#include "desktop/compute.hpp"

#include <utility>

#include "desktop/capability_page.hpp"
#include "desktop/threads.hpp"

namespace desktop {
namespace {

ComputeResult internal_error(std::string message) {
  ComputeResult r;
  r.outcome = "INTERNAL_ERROR";
  r.message = std::move(message);
  return r;
}

}  // namespace

void start_compute(AppState& state, Ui&) {
  CapabilityPage* page = capability_page(state);
  if (!page) return;
  state.request_id += 1;
  page->busy = true;
  const std::uint64_t id = state.request_id;
  const bool dark = state.dark;
  ResultsSender tx = state.results_tx;
  auto job = [tx, id, dark] {
    // The engine's compute entry is not linked in yet: answer so the page never stays busy.
    tx->send(Computed{.result = internal_error("The calculation engine is not part of this build yet."),
                      .figures = {},
                      .request_id = id,
                      .dark = dark});
    request_repaint();
  };
  if (!spawn_detached(job)) {
    // Every started request gets an answer, even when its worker cannot run.
    tx->send(Computed{.result = internal_error("A worker thread could not be started for this calculation."),
                      .figures = {},
                      .request_id = id,
                      .dark = dark});
    request_repaint();
  }
}

}  // namespace desktop
