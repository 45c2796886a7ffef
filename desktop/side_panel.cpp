/*
 * Draws the left column for each frame. side_panel runs the search box, reads its keys and passes
 * the hits to hit_list. hit_list shows those hits, or the model overview with its topics while the
 * trimmed query is empty. AppState holds the shared selection: selected_hit goes back to 0 when
 * the query changes, moves with the arrow keys, and drives both the highlight and Enter. Clicks
 * and Enter both go through open_capability. reveal_in_overview acts for one frame only: it opens
 * the topic holding a capability and scrolls that capability into view. ask_from_box stores either
 * a miss or a reply, clearing the other, before it opens the reply's page.
 */
#include "desktop/text.hpp"
#include "desktop/side_panel.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <optional>
#include <string>

#include "desktop/ask.hpp"
#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/search.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"

namespace desktop {
namespace {

void model_overview(AppState& state, Ui& ui, const Palette& palette) {
  // The reveal request is taken and cleared at once, so it forces headers open and scrolls only in
  // this frame.
  std::optional<CapabilityRef> reveal = std::move(state.reveal_in_overview);
  state.reveal_in_overview.reset();
  const CapabilityPage* current = capability_page(state);
  const IndexModel* model = find_entry(kModelId);
  // Nothing is drawn when the model has no index entry.
  if (!model) return;

  ImGui::PushFont(font(TextStyle::Small));
  const bool overview = link(cat("Overview \u00B7 ", capability_count(*model), " capabilities"), model,
                             palette.accent);
  ImGui::PopFont();
  // Clicking the heading link opens the model's own page, and the topic list is skipped for this
  // frame.
  if (overview) {
    state.page = ModelPage{kModelId};
    state.scroll_to_top = true;
    return;
  }

  std::optional<std::string> clicked;
  ImGui::PushFont(font(Family::Proportional, 13.5f));
  for (const IndexTopic& topic : model->topics) {
    const std::string id = cat(model->id, "/", topic.name);
    bool reveal_here = false;
    // A topic is forced open when one of its capabilities matches the revealed model id and key.
    if (reveal && reveal->first == model->id) {
      for (const auto& cap : topic.caps) reveal_here = reveal_here || cap.key == reveal->second;
    }
    if (reveal_here) ImGui::SetNextItemOpen(true);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.muted));
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
    // The part after ### keys the header's open state to model and topic, while the label shows
    // only the topic name.
    const bool open = ImGui::CollapsingHeader(cat(topic.name, "###", id).c_str());
    ImGui::PopStyleColor(2);
    if (!open) continue;
    for (const CapTriple& cap : topic.caps) {
      const bool selected = current && current->model_id == model->id && current->key == cap.key;
      // Pushing the capability's address keeps rows with equal titles apart.
      ImGui::PushID(&cap);
      if (ImGui::Selectable(cap.title.c_str(), selected)) clicked = cap.key;
      remember_item(cat("Overview:", cap.key));
      // A title wider than the panel is cut at its edge: the whole title shows on hover.
      const float text_right = ImGui::GetItemRectMin().x + ImGui::CalcTextSize(cap.title.c_str()).x;
      if (ImGui::IsItemHovered() && text_right > ImGui::GetWindowDrawList()->GetClipRectMax().x) {
        ImGui::SetTooltip("%s", cap.title.c_str());
      }
      ImGui::PopID();
      // The selected row is centred only on a reveal frame; on other frames the user's scroll
      // position is left alone.
      if (selected && reveal) ImGui::SetScrollHereY(0.5f);
    }
  }
  ImGui::PopFont();
  // The click is acted on only after the list has finished drawing. Any reveal request still set
  // after opening is then dropped, so the next frame neither forces headers open nor scrolls.
  if (clicked) {
    open_capability(state, ui, kModelId, *clicked, true);
    state.reveal_in_overview.reset();
  }
}

// `waiting`: the question index is still being built; the hits come with a later frame.
void hit_list(AppState& state, Ui& ui, const Palette& palette, const std::vector<SearchHit>& hits, bool waiting) {
  // An empty or blank query shows the overview, even while the index is still being built.
  if (uni::trim_white_space(state.search_query).empty()) {
    model_overview(state, ui, palette);
    return;
  }
  // While waiting, the hits are empty only because the index is not ready, so "Nothing matches"
  // would be wrong.
  if (waiting) return;
  if (hits.empty()) {
    styled_text("Nothing matches. Try fewer or shorter words.", TextStyle::Body, palette.muted);
    return;
  }
  // The scaled accent is a premultiplied colour; the toolkit blends straight alpha.
  const Rgba highlight = straight_alpha(scaled(palette.accent, state.dark ? 0.22 : 0.10));
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The row text goes on channel 1 first so its height is known; the highlight is then painted
    // beneath it on channel 0.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(start.x + 8.0f, start.y + 5.0f));
    ImGui::BeginGroup();
    // The wrap point leaves 8 px on the right, matching the 8 px left inset.
    ImGui::PushTextWrapPos(ImGui::GetCursorPos().x + width - 16.0f);
    styled_text(hits[i].name, TextStyle::Body, palette.text);
    styled_text(cat(hits[i].model_name, " \u00B7 ", hits[i].topic), TextStyle::Small, palette.muted);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // The row ends 5 px below the text, matching the 5 px top inset.
    const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + 5.0f);
    dl->ChannelsSetCurrent(0);
    if (i == state.selected_hit) dl->AddRectFilled(start, end, to_imu32(highlight), 6.0f);
    dl->ChannelsMerge();
    // The cursor goes back to the row's top so the invisible button covers the whole row and takes
    // the click.
    ImGui::SetCursorScreenPos(start);
    if (ImGui::InvisibleButton("##hit", ImVec2(width, end.y - start.y))) clicked = i;
    // The selected row is kept in view as the arrow keys move it; with a single hit this is
    // skipped.
    if (i == state.selected_hit && hits.size() > 1) ImGui::SetScrollHereY();
    ImGui::PopID();
  }
  if (clicked) open_capability(state, ui, hits[*clicked].model_id, hits[*clicked].key, true);
}

}  // namespace

void side_panel(AppState& state, Ui& ui, const Palette& palette) {
  // -FLT_MIN stretches the box to the full panel width.
  ImGui::SetNextItemWidth(-FLT_MIN);
  // The focus request is one-shot: it is granted once and then cleared.
  if (state.focus_search) {
    ImGui::SetKeyboardFocusHere();
    state.focus_search = false;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, ImGui::GetStyle().FramePadding.y));
  const bool changed = ImGui::InputTextWithHint("##search", "Search this model  (Ctrl+K)", &state.search_query);
  ImGui::PopStyleVar();
  const bool focused = ImGui::IsItemActive();
  const bool left = ImGui::IsItemDeactivated();
  // A new query puts the selection back on the first hit.
  if (changed) state.selected_hit = 0;

  // Only leading white space is cut for the search itself; hit_list checks the fully trimmed
  // query.
  const std::string query(trim_leading_white_space(state.search_query));
  std::optional<std::vector<SearchHit>> found = try_search_capabilities(query, 60);
  // No result means the question index is not built yet; the list then stays blank rather than
  // claiming nothing matches.
  const bool waiting = !found;
  std::vector<SearchHit> hits = found ? std::move(*found) : std::vector<SearchHit>{};

  if (focused) {
    // The bound stops the selection on the last hit: with 3 hits it stops at 2.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow)) && state.selected_hit + 1 < hits.size())
      state.selected_hit += 1;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow)) && state.selected_hit > 0) state.selected_hit -= 1;
  }
  // The toolkit ends the edit on Escape in the same frame, so a box just left counts too.
  if ((focused || left) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) state.search_query.clear();
  // Enter ends the edit, so it is caught as the box being left this frame with an Enter press
  // counted. The bound check covers a stale selection when there are no hits or fewer hits.
  if (left && ui.keys.enter_presses > 0 && state.selected_hit < hits.size()) {
    open_capability(state, ui, hits[state.selected_hit].model_id, hits[state.selected_hit].key, true);
  }
  space(6.0f);
  // A zero size fills the rest of the panel, so the hits scroll on their own.
  ImGui::BeginChild("##hits", ImVec2(0.0f, 0.0f), false);
  hit_list(state, ui, palette, hits, waiting);
  ImGui::EndChild();
}

void ask_from_box(AppState& state, Ui& ui) {
  const std::string question(uni::trim_white_space(state.ask_text));
  if (question.empty()) return;
  AskOutcome outcome = ask_in_words(question);
  // A miss clears the reply and a reply clears the miss, so at most one of them is stored.
  if (auto* miss = std::get_if<AskMiss>(&outcome)) {
    state.ask_reply.reset();
    state.ask_miss = std::move(*miss);
    return;
  }
  auto& reply = std::get<AskReply>(outcome);
  state.ask_miss.reset();
  const std::string key = reply.hit.key;
  const std::string_view model = reply.hit.model_id;
  state.ask_reply = std::move(reply);
  open_with_reply(state, ui, model, key);
}

}  // namespace desktop
