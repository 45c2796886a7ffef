/*
 * Draws a model's home page: a header card with its field, name, summary and counts, then its
 * topics as cards in rows of one to three columns. home_page finds the model, reads the column
 * width, and hands topic_row one slice of topics per row; topic_row places each card side by side
 * and leaves the cursor below the tallest. Capability links only record the clicked key in a
 * shared optional, and the capability opens once every card is drawn.
 */
#include "desktop/text.hpp"
#include "desktop/home_page.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {
namespace {

void home_header(const IndexModel& model, Rgba muted, Rgba accent) {
  styled_text(uni::to_upper(model.field), Family::Bold, 11.5f, muted);
  styled_text(model.display, Family::Bold, 26.0f);
  styled_text(model.summary, TextStyle::Body, muted);
  styled_text(home_counts_line(model), TextStyle::Small, accent);
}

void topic_card(const IndexTopic& topic, const Palette& palette, std::optional<std::string>& clicked) {
  styled_text(topic.name, Family::Bold, 15.0f);
  space(2.0f);
  for (const CapTriple& cap : topic.caps) {
    if (link(cap.title, &cap, palette.accent)) clicked = cap.key;
  }
}

void topic_row(std::span<const IndexTopic> topics, int columns, float row_width, const Palette& palette,
               std::optional<std::string>& clicked) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Card width is what the row leaves after the gaps between columns: a 1000-point row with an
  // 8-point gap and 3 columns gives (1000 - 16) / 3 = 328. A short last row still divides by
  // `columns`, so its cards match the full rows.
  const float width =
      std::max((row_width - gap * static_cast<float>(columns - 1)) / static_cast<float>(columns), 1.0f);
  float bottom = start.y;
  for (std::size_t i = 0; i < topics.size(); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(start.x + static_cast<float>(i) * (width + gap), start.y));
    ImGui::PushID(static_cast<int>(i));
    begin_card(palette, width);
    topic_card(topics[i], palette, clicked);
    float h = end_card();
    ImGui::PopID();
    bottom = std::max(bottom, start.y + h);
  }
  // The dummy item makes the window's content reach the cursor just moved below the tallest card,
  // so the next widget starts there.
  ImGui::SetCursorScreenPos(ImVec2(start.x, bottom));
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

}  // namespace

int home_columns(float available_width) {
  if (!(available_width >= 0.0f)) return 1;  // negative or not a number
  // For example 800 / 360 = 2.2 gives 2 columns; 200 gives 0, raised to 1; 1500 gives 4, cut to 3.
  const float n = std::floor(available_width / 360.0f);
  return static_cast<int>(std::clamp(n, 1.0f, 3.0f));
}

std::string home_counts_line(const IndexModel& model) {
  return cat(capability_count(model), " capabilities in ", model.topics.size(), " topics \u00B7 version ",
             model.version);
}

void home_page(AppState& state, Ui& ui, const Palette& palette, std::string_view model_id) {
  const IndexModel* model = find_entry(model_id);
  if (!model) return;
  // The page's width as the central column fixed it (its item width).
  const float width = ImGui::CalcItemWidth();
  begin_card(palette, width);
  home_header(*model, palette.muted, palette.accent);
  end_card();
  space(10.0f);
  const int columns = home_columns(width);
  std::optional<std::string> clicked;
  std::span<const IndexTopic> topics(model->topics);
  ImGui::PushID("topics");
  for (std::size_t i = 0; i < topics.size(); i += static_cast<std::size_t>(columns)) {
    // Seven topics in three columns give rows of 3, 3 and 1.
    const std::size_t n = std::min(topics.size() - i, static_cast<std::size_t>(columns));
    ImGui::PushID(static_cast<int>(i));
    topic_row(topics.subspan(i, n), columns, width, palette, clicked);
    ImGui::PopID();
    space(6.0f);
  }
  ImGui::PopID();
  // Passes kModelId itself when the entry's id equals it, otherwise the caller's id; the final
  // true asks for a compute on opening.
  if (clicked) open_capability(state, ui, model->id == kModelId ? kModelId : model_id, *clicked, true);
}

}  // namespace desktop
