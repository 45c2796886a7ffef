// The cards of the last ask on the central panel: a question not read, and a question read into
// the capability the page shows. They only draw; a picked capability is returned to the page.
#pragma once

#include <optional>
#include <string_view>

#include "desktop/app_state.hpp"
#include "desktop/ask.hpp"
#include "desktop/palette.hpp"

namespace desktop {

// The card contents of an ask that named no capability.
std::optional<CapabilityRef> question_view(std::string_view ask_text, const AskMiss& miss, const Palette& palette);

// The card contents of an ask read into the shown capability (`own`: the reply's own reading).
std::optional<CapabilityRef> ask_answer_view(std::string_view model_id, std::string_view key, std::string_view name,
                                             const AskReply& reply, std::string_view ask_text, bool own,
                                             const Palette& palette);

// "Read from the question: Na = 50 mM, seq = ACGT."
std::string read_values_line(const std::vector<ReadValue>& values);

}  // namespace desktop
