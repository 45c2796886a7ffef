/*
 * Draws the two ask cards with ImGui. `question_view` shows a miss with links to the closest
 * capabilities. `ask_answer_view` shows the chosen reading, the values read and links to other
 * readings, walked through `next_other_hit`. Neither changes state; a clicked link is returned as
 * a CapabilityRef for the page to act on.
 */
#include "desktop/ask_cards.hpp"

#include <imgui.h>

#include "desktop/text.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {
namespace {

void your_question(std::string_view ask_text, Rgba muted) {
  // The question is trimmed so surrounding white space typed in the box does not show.
  styled_text(cat("Your question: ", uni::trim_white_space(ask_text)), Family::MathIt, 14.5f, muted);
}

// Copies only the model id and key, which is all the page needs to open a capability.
CapabilityRef picked(const SearchHit& hit) { return CapabilityRef{hit.model_id, hit.key}; }

}  // namespace

// For {Na, 50, mM} and {seq, ACGT, ""} this gives "Read from the question: Na = 50 mM, seq =
// ACGT."; a unitless value omits the trailing space. Empty input still yields the prefix and a
// period, so callers check for values first.
std::string read_values_line(const std::vector<ReadValue>& values) {
  std::string line = "Read from the question: ";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ", ";
    line += values[i].unit.empty() ? cat(values[i].name, " = ", values[i].value)
                                   : cat(values[i].name, " = ", values[i].value, " ", values[i].unit);
  }
  return line + ".";
}

std::optional<CapabilityRef> question_view(std::string_view ask_text, const AskMiss& miss, const Palette& palette) {
  std::optional<CapabilityRef> pick;
  styled_text("Not read", Family::Bold, 14.5f);
  your_question(ask_text, palette.muted);
  styled_text(miss.message, TextStyle::Body, palette.bad);
  if (!miss.closest.empty()) {
    styled_text("Closest capabilities:", TextStyle::Small, palette.muted);
    // The Small font is pushed once around all the links and popped after, so every push has its
    // pop even when the list is empty.
    ImGui::PushFont(font(TextStyle::Small));
    for (const SearchHit& hit : miss.closest) {
      // Each link's address is passed along with its text, so equal names still get distinct
      // widgets; a click in the frame sets `pick`.
      if (link(cat(hit.name, " (", hit.model_name, ")"), &hit, palette.accent)) pick = picked(hit);
    }
    ImGui::PopFont();
  }
  return pick;
}

std::optional<CapabilityRef> ask_answer_view(std::string_view model_id, std::string_view key, std::string_view name,
                                             const AskReply& reply, std::string_view ask_text, bool own,
                                             const Palette& palette) {
  std::optional<CapabilityRef> pick;
  styled_text("Read as:", Family::Bold, 14.5f);
  ImGui::SameLine();
  styled_text(name, Family::Bold, 14.5f, palette.accent);
  // `own` false means the user opened this capability from an alternative, so it is labelled as
  // their choice.
  if (!own) {
    ImGui::SameLine();
    styled_text("(your choice)", TextStyle::Small, palette.muted);
  }
  your_question(ask_text, palette.muted);
  // The reader's message and read values belong to its own reading only; on a chosen alternative
  // they would describe another capability.
  if (own && !reply.answered) styled_text(reply.message, TextStyle::Body, palette.bad);
  if (own && !reply.values.empty()) styled_text(read_values_line(reply.values), TextStyle::Small, palette.muted);
  std::size_t cursor = 0;
  const SearchHit* hit = next_other_hit(&reply.hit, reply.alternatives, model_id, key, cursor);
  if (hit) {
    styled_text("Or read as:", TextStyle::Small, palette.muted);
    ImGui::PushFont(font(TextStyle::Small));
    for (; hit; hit = next_other_hit(&reply.hit, reply.alternatives, model_id, key, cursor)) {
      // The model name is added only for a hit from a different model than the page.
      const std::string text = hit->model_id == model_id ? hit->name : cat(hit->name, " (", hit->model_name, ")");
      if (link(text, hit, palette.accent)) pick = picked(*hit);
    }
    ImGui::PopFont();
  }
  return pick;
}

}  // namespace desktop
