/*
 * Draws the strip across the top of the window and the About window's body, and formats the counts
 * those show. `top_bar` lays out one row from left to right: the brand button, the ask box with
 * its Ask button, then the theme switch and About, placed from the right edge. It reads and writes
 * the shared `AppState`: going home, asking, switching theme and opening About all act through it.
 * `top_bar_row_height` gives the row's height before anything is drawn, from the same fonts the
 * row uses. `catalogue_line` and `thousands_text` build the catalogue summary shown in About.
 */
#include "desktop/text.hpp"
#include "desktop/top_bar.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "desktop/side_panel.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {

// Puts a comma before each digit that has a multiple of three digits left, counting itself, except
// the first digit. For 1234567 that is before the digits with 6 and 3 left, giving "1,234,567"; 0
// gives "0".
std::string thousands_text(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t remaining = digits.size() - i;
    if (i > 0 && remaining % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// For 800 available this gives max(610, 160) - 70 = 540; anything at or below 350 gives the floor
// of 160 - 70 = 90.
float ask_box_width(float available) { return std::max(available - 190.0f, 160.0f) - 70.0f; }

std::string catalogue_line(const std::vector<IndexModel>& models) {
  // Capabilities are summed over all models in 64 bits. One model names its topics and version;
  // any other count, including an empty list ("0 models, 0 capabilities."), gives the short form.
  std::uint64_t caps = 0;
  for (const auto& m : models) caps += capability_count(m);
  if (models.size() == 1) {
    return cat(thousands_text(caps), " capabilities in ", models.front().topics.size(), " topics (model version ",
               models.front().version, ").");
  }
  return cat(models.size(), " models, ", thousands_text(caps), " capabilities.");
}

float top_bar_row_height() {
  // The row's items: the brand word, the ask box in the window's font and the buttons.
  const float brand = font(Family::Bold, 19.0f)->FontSize;
  const float box = ImGui::GetFont()->FontSize;
  const float button = font(TextStyle::Button)->FontSize;
  // Padding is added above and below the tallest of the three fonts, as each framed item in the
  // row has it.
  return std::max({brand, box, button}) + 2.0f * ImGui::GetStyle().FramePadding.y;
}

void top_bar(Rgba accent, AppState& state, Ui& ui) {
  ImGui::AlignTextToFramePadding();
  // The brand word: a frameless button that leads home.
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(accent));
  // Zero horizontal padding keeps the word flush with the window's left edge, while the vertical
  // padding keeps it aligned with the framed items.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, ImGui::GetStyle().FramePadding.y));
  ImGui::PushFont(font(Family::Bold, 19.0f));
  const bool home = ImGui::Button(std::string(kBrand).c_str());
  ImGui::PopFont();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
  // This queries the last item, so it must stay directly after the brand button and before any
  // other widget.
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("Home");
  }
  if (home) {
    // Going home also drops any reply to an earlier question.
    state.page = HomePage{};
    state.ask_reply.reset();
  }

  ImGui::SameLine(0.0f, 10.0f);
  // Measured after `SameLine`, so it is where the ask box will start.
  const float row_left = ImGui::GetCursorPosX();
  const float right_edge = ImGui::GetWindowContentRegionMax().x;
  ImGui::SetNextItemWidth(ask_box_width(right_edge - row_left));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, ImGui::GetStyle().FramePadding.y));
  const bool entered = ImGui::InputTextWithHint(
      "##ask", "Ask in words, e.g. A 3 kg object moves at 4 m/s. What is its kinetic energy?", &state.ask_text,
      ImGuiInputTextFlags_EnterReturnsTrue);
  // Read immediately after the input, since it refers to the last item: it covers a box that lost
  // focus in a frame where `ui.keys` counted Enter presses.
  const bool box_left = ImGui::IsItemDeactivated();
  ImGui::PopStyleVar();

  ImGui::SameLine();
  // Only whitespace counts as empty: "   " disables the button. The Enter paths below reach
  // `ask_from_box` without this check.
  const bool can_ask = !uni::trim_white_space(state.ask_text).empty();
  ImGui::BeginDisabled(!can_ask);
  ImGui::PushFont(font(TextStyle::Button));
  const bool ask_clicked = ImGui::Button("Ask");
  ImGui::PopFont();
  ImGui::EndDisabled();
  if (ask_clicked || entered || (box_left && ui.keys.enter_presses > 0)) {
    ask_from_box(state, ui);
  }

  // Right to left: About at the right edge, the theme switch to its left.
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushFont(font(TextStyle::Button));
  // Widths are measured with the button font pushed because both buttons are drawn in it; the
  // default `SameLine` gap below equals the `ItemSpacing.x` subtracted here.
  const float about_w = ImGui::CalcTextSize("About").x + 2.0f * style.FramePadding.x;
  const char* theme_label = theme_switch_label(state.dark);
  const float theme_w = ImGui::CalcTextSize(theme_label).x + 2.0f * style.FramePadding.x;
  ImGui::PopFont();
  // For example a right edge at 1000, About 60 wide, spacing 8 and a switch 90 wide put the switch
  // at 842; the max keeps it from moving left over the Ask button when the row is narrow.
  const float theme_x = right_edge - about_w - style.ItemSpacing.x - theme_w;
  ImGui::SameLine(std::max(theme_x, ImGui::GetCursorPosX()));
  theme_switch(state, ui);
  ImGui::SameLine();
  ImGui::PushFont(font(TextStyle::Button));
  // Only sets the flag; `about_window` supplies the contents.
  if (ImGui::Button("About")) state.about_open = true;
  ImGui::PopFont();
}

void about_window(Rgba muted, Rgba accent) {
  styled_text(window_title(), Family::Bold, 24.0f, accent);
  styled_text(cat("Version ", kAppVersion), TextStyle::Body);
  styled_text(catalogue_line(catalogue()), TextStyle::Body);
  space(6.0f);
  styled_text("Everything is computed on this computer. The app makes no network connection.", TextStyle::Body);
  space(6.0f);
  styled_text(
      "Keyboard: Ctrl+K search \u00B7 Enter compute \u00B7 \u2191 \u2193 choose a search result \u00B7 Esc clear "
      "the search",
      TextStyle::Small);
  space(6.0f);
  styled_text("Questions and reports: talk to the people who gave you this program.", TextStyle::Small);
  // Only this last line uses the muted colour.
  styled_text("Results are for study and planning; check them before you rely on them.", TextStyle::Small, muted);
}

}  // namespace desktop
