/*
 * Builds and draws the capability page, and carries out what the user asks of it.
 * `open_capability` makes a page from the catalogue form and may start a compute.
 * `open_with_reply` also fills the form from the last ask and then either computes or marks an
 * input to focus. `page_content` draws a pending miss card and then the current page. Clicks made
 * while drawing are collected in PageRequests and applied by `apply_page_requests` only after
 * drawing ends. `request_id` is bumped on every open.
 */
#include "desktop/capability_page.hpp"

#include <imgui.h>

#include <memory>

#include "desktop/ask_cards.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/compute.hpp"
#include "desktop/display_data.hpp"
#include "desktop/form_inputs.hpp"
#include "desktop/home_page.hpp"
#include "desktop/result_view.hpp"
#include "desktop/statement_view.hpp"
#include "desktop/text.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"
#include "engine/base/unicode.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

constexpr Rgba kComputeFill = {0xE0, 0x30, 0x6F, 0xFF};

// Returns the name of the first topic that lists the key, or empty text when the model or key is
// not found.
std::string topic_of(std::string_view model_id, std::string_view key) {
  if (const IndexModel* model = find_entry(model_id)) {
    for (const auto& topic : model->topics) {
      for (const auto& cap : topic.caps) {
        if (cap.key == key) return topic.name;
      }
    }
  }
  return {};
}

void spinner(float side, Rgba color) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // Dummy reserves the square in the layout, since the draw-list arc alone takes no space.
  ImGui::Dummy(ImVec2(side, side));
  const float r = side * 0.4f;
  const ImVec2 c(p.x + side * 0.5f, p.y + side * 0.5f);
  // The arc spans 4.2 radians and its start turns at 6 radians per second of ImGui time, so it
  // spins while the page repaints.
  const float t = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(c, r, t, t + 4.2f, 24);
  dl->PathStroke(to_imu32(color), 0, 2.0f);
}

void form_buttons(bool busy, Rgba muted, PageRequests& requests) {
  ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(kComputeFill));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imvec4(scaled(kComputeFill, 1.1)));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imvec4(scaled(kComputeFill, 0.9)));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(Rgba{255, 255, 255, 255}));
  ImGui::PushFont(font(Family::Bold, 15.0f));
  // While busy, Compute is disabled, but Reset stays live, and the spinner appears beside the
  // buttons.
  ImGui::BeginDisabled(busy);
  if (ImGui::Button("Compute", ImVec2(110.0f, 30.0f))) requests.compute = true;
  remember_item("Compute");
  // The hover test runs before EndDisabled and is gated on `!busy`, so a disabled button shows no
  // tip.
  const bool compute_hovered = !busy && ImGui::IsItemHovered();
  ImGui::EndDisabled();
  ImGui::PopFont();
  // Pops the four colours pushed above; the push and pop counts must match.
  ImGui::PopStyleColor(4);
  // After the button's white text is popped: the tip takes the theme's text colour.
  if (compute_hovered) ImGui::SetTooltip("Enter");
  ImGui::SameLine();
  if (ImGui::Button("Reset", ImVec2(80.0f, 30.0f))) requests.reset = true;
  remember_item("Reset");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Back to the worked example");
  if (busy) {
    ImGui::SameLine();
    spinner(ImGui::GetFrameHeight(), muted);
  }
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  styled_text("Runs on this computer, offline.", TextStyle::Small, muted);
}

void form_card(CapabilityPage& page, const Palette& palette, const std::optional<std::string>& focus,
               PageRequests& requests) {
  CapabilityForm& form = page.form;
  styled_text("Compute", Family::Bold, 17.0f);
  styled_text(form.solvable ? "Choose the quantity to find, fill in the others (any unit of the right kind), then "
                              "press Compute."
                            : "Fill in the inputs (prefilled with a worked example), then press Compute.",
              TextStyle::Small, palette.muted);
  space(6.0f);
  if (form.solvable) {
    target_chooser(form);
    space(4.0f);
  }
  // The field being solved for is hidden, since its value is the output.
  std::vector<std::size_t> visible;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (!form.target || form.fields[i].symbol != *form.target) visible.push_back(i);
  }
  const std::size_t columns = static_cast<std::size_t>(form_columns(region_width()));
  // Lays the visible fields out in rows of `columns`: five fields in two columns give rows of 2, 2
  // and 1 with IDs 0, 2 and 4, keeping widget IDs apart across rows.
  for (std::size_t i = 0; i < visible.size(); i += columns) {
    const std::size_t n = std::min(columns, visible.size() - i);
    ImGui::PushID(static_cast<int>(i));
    field_row(std::span<const std::size_t>(visible).subspan(i, n), form.fields, palette.muted, palette.accent, focus,
              requests.compute);
    ImGui::PopID();
    space(4.0f);
  }
  space(6.0f);
  form_buttons(page.busy, palette.muted, requests);
}

void capability_branch(AppState& state, CapabilityPage& page, float width, const Palette& palette,
                       PageRequests& requests) {
  // Taking the focus request here clears it, so it acts on one frame only.
  const std::optional<std::string> focus = std::exchange(state.focus_input, std::nullopt);
  // The ask card shows only when the last ask was tied to this very page and the page is its own
  // reading or one of its alternatives.
  if (state.ask_reply && state.ask_capability && state.ask_capability->first == page.model_id &&
      state.ask_capability->second == page.key) {
    const AskReply& reply = *state.ask_reply;
    const bool own = reply.hit.model_id == page.model_id && reply.hit.key == page.key;
    bool listed = own;
    for (const SearchHit& a : reply.alternatives) listed = listed || (a.model_id == page.model_id && a.key == page.key);
    if (listed) {
      begin_card(palette, width);
      if (auto pick = ask_answer_view(page.model_id, page.key, page.name, reply, state.ask_text, own, palette)) {
        requests.open = std::move(pick);
      }
      end_card();
      space(10.0f);
    }
  }
  begin_card(palette, width);
  statement_view(page.model_id, page.cap_data, page.name, page.topic, palette);
  end_card();
  space(10.0f);
  begin_card(palette, width);
  form_card(page, palette, focus, requests);
  end_card();
  space(10.0f);
  // The explanation card appears only for a solved result; an unsolved one shows just its header.
  if (page.result) {
    begin_card(palette, width);
    result_header(*page.result, palette);
    end_card();
    space(10.0f);
    if (page.result->explanation && page.result->solved) {
      begin_card(palette, width);
      explanation_view(*page.result->explanation);
      end_card();
      space(10.0f);
    }
  }
  figures_block(page, palette);
}

}  // namespace

void open_capability(AppState& state, Ui& ui, std::string_view model_id, std::string_view key, bool start) {
  // Other model ids and keys with no form leave the state untouched, including the current page.
  if (model_id != cmb::kModelId) return;
  std::optional<CapabilityForm> form = build_form(key);
  if (!form) return;
  auto page = std::make_unique<CapabilityPage>();
  page->model_id = cmb::kModelId;
  page->key = std::string(key);
  page->cap_data = find_cap_data(model_id, key);
  if (page->cap_data) {
    page->name = page->cap_data->name;
  } else {
    // Without catalogue data, the name falls back to the key with underscores turned to spaces.
    page->name = underscores_to_spaces(page->key);
  }
  page->topic = topic_of(model_id, key);
  page->form = std::move(*form);
  page->entry = &cmb::model_entry();
  page->textures_dark = state.dark;
  state.page = std::move(page);
  state.reveal_in_overview = CapabilityRef{cmb::kModelId, std::string(key)};
  // Cleared here; `open_with_reply` sets it again after opening, so only an open that comes from
  // an ask shows the ask card.
  state.ask_capability.reset();
  state.scroll_to_top = true;
  // A result still on its way for the page just replaced must not land on this one.
  state.request_id += 1;
  // The compute starts only after the new page and the bumped id are in place.
  if (start) start_compute(state, ui);
}

void open_with_reply(AppState& state, Ui& ui, std::string_view model_id, std::string_view key) {
  if (!state.ask_reply) {
    open_capability(state, ui, model_id, key, true);
    return;
  }
  const AskReply reply = *state.ask_reply;
  const bool own = reply.hit.model_id == model_id && reply.hit.key == key;
  open_capability(state, ui, model_id, key, false);
  state.ask_capability = CapabilityRef{cmb::kModelId, std::string(key)};
  CapabilityPage* page = capability_page(state);
  if (!page) return;
  CapabilityForm& form = page->form;
  // The reply's target is taken only when the form is solvable and has a field with that symbol.
  if (form.solvable && reply.target) {
    for (const FormField& f : form.fields) {
      if (f.symbol == *reply.target) form.target = reply.target;
    }
  }
  const auto is_target = [&](const FormField& f) { return form.target && f.symbol == *form.target; };
  const auto read_value = [&](const std::string& symbol) -> const ReadValue* {
    for (const auto& v : reply.values) {
      if (v.name == symbol) return &v;
    }
    return nullptr;
  };
  // `counted` is true when the reply read a value for at least one non-target field.
  bool counted = false;
  for (const FormField& f : form.fields) counted = counted || (!is_target(f) && read_value(f.symbol));
  std::optional<std::string> missing;
  // When something was read, every non-target field takes the read value or is cleared, so values
  // from the worked example do not mix with the question's.
  if (counted || own) {
    for (FormField& f : form.fields) {
      if (is_target(f)) continue;
      if (const auto* v = read_value(f.symbol)) {
        f.value = v->value;
        // Fields whose unit hint is empty or "1" keep their own unit.
        if (!f.unit_hint.empty() && f.unit_hint != "1") f.unit = v->unit;
      } else {
        f.value.clear();
      }
    }
    // `missing` is the first required non-target field left blank.
    for (const FormField& f : form.fields) {
      if (!is_target(f) && f.required && uni::trim_white_space(f.value).empty()) {
        missing = f.symbol;
        break;
      }
    }
  }
  // On its own reading, an answered reply computes at once; an unanswered one focuses the first
  // needed input, or else the first blank required field. On another capability, the page computes
  // when nothing was read (worked example kept) or nothing is missing, and otherwise focuses the
  // blank field.
  if (own) {
    if (reply.answered) {
      start_compute(state, ui);
    } else {
      state.focus_input = reply.needs.empty() ? missing : std::optional<std::string>(reply.needs.front());
    }
  } else if (!counted || !missing) {
    start_compute(state, ui);
  } else {
    state.focus_input = missing;
  }
}

void apply_page_requests(AppState& state, Ui& ui, const PageRequests& requests) {
  // Reset runs before compute, so a Reset also recomputes the restored worked example.
  if (requests.reset) {
    if (CapabilityPage* page = capability_page(state)) reset_form(page->form);
  }
  if (requests.compute || requests.reset) start_compute(state, ui);
  // Opening comes last because it replaces the page that the other requests act on.
  if (requests.open) open_with_reply(state, ui, requests.open->first, requests.open->second);
}

void page_content(AppState& state, float width, const Palette& palette, Ui& ui) {
  ImGui::PushItemWidth(width);
  if (state.ask_miss) {
    begin_card(palette, width);
    // The miss is copied before drawing, and a pick clears it and opens the capability with a
    // compute.
    const AskMiss miss = *state.ask_miss;
    const std::optional<CapabilityRef> pick = question_view(state.ask_text, miss, palette);
    end_card();
    space(10.0f);
    if (pick) {
      state.ask_miss.reset();
      open_capability(state, ui, pick->first, pick->second, true);
    }
  }
  // The home page and a model page both draw through `home_page`; only the model id differs.
  if (std::get_if<HomePage>(&state.page)) {
    home_page(state, ui, palette, kModelId);
  } else if (auto* model = std::get_if<ModelPage>(&state.page)) {
    home_page(state, ui, palette, model->model_id);
  } else if (CapabilityPage* page = capability_page(state)) {
    PageRequests requests;
    capability_branch(state, *page, width, palette, requests);
    // Requests are applied after the whole branch is drawn, so the page is never replaced
    // mid-draw.
    apply_page_requests(state, ui, requests);
  }
  space(24.0f);
  ImGui::PopItemWidth();
}

}  // namespace desktop
