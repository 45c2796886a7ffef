// Computing the open capability's form: on a worker thread for the window, or directly on the
// calling thread for the self-test. The engine is reached through its JSON front, as any caller
// outside the process would reach it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/app_state.hpp"
#include "desktop/form.hpp"
#include "desktop/results.hpp"
#include "desktop/ui.hpp"
#include "engine/base/json.hpp"
#include "model/core/model.hpp"

namespace desktop {

// The job of one compute worker; everything it needs is copied, nothing is shared with the page.
struct ComputeRequest {
  ResultsSender results_tx;
  CapabilityForm form;
  const cmb::ModelEntry* model_entry = nullptr;
  std::uint64_t request_id = 0;
  bool dark = false;
};

// On a capability page: advances the request number, marks the page busy and starts a worker
// that always sends back a result for that number. Does nothing on other pages.
void start_compute(AppState& state, Ui& ui);

// The worker's body: computes, sends one Computed message and asks for a repaint.
void compute_worker(ComputeRequest request);

// The form's result and the compact request text that was computed.
std::pair<ComputeResult, std::string> compute(const cmb::ModelEntry& entry, const CapabilityForm& form);

// The result shown for an engine reply; `typed_inputs` fills explanation templates.
ComputeResult read_reply(const json::Value& reply, const CapabilityForm& form, std::string_view model_id,
                         const json::Value& typed_inputs);

// A form value as a JSON value: a boolean in a boolean field, an integer text with its exact
// digits, a finite float text in its shortest spelling, else the text itself.
json::Value typed_value(std::string_view value, std::string_view type);

// "Not computed" results for a request whose worker could not run or failed.
ComputeResult internal_error(std::string message);

}  // namespace desktop
