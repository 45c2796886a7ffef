#include "desktop/capability_page.hpp"

#include <imgui.h>

#include <memory>

#include "desktop/catalogue.hpp"
#include "desktop/compute.hpp"
#include "desktop/home_page.hpp"
#include "desktop/theme.hpp"
#include "desktop/widgets.hpp"

namespace desktop {
namespace {

std::unique_ptr<CapabilityPage> make_page(std::string_view model_id, std::string_view key) {
  auto page = std::make_unique<CapabilityPage>();
  page->model_id = model_id;
  page->key = std::string(key);
  page->name = std::string(key);
  if (const IndexModel* model = find_entry(model_id)) {
    for (const auto& topic : model->topics) {
      for (const auto& cap : topic.caps) {
        if (cap.key == key) {
          page->name = cap.title;
          page->topic = topic.name;
          break;
        }
      }
      if (!page->topic.empty()) break;
    }
  }
  return page;
}

void show_page(AppState& state, Ui& ui, std::string_view model_id, std::string_view key, bool start) {
  state.page = make_page(model_id, key);
  state.reveal_in_overview = CapabilityRef{model_id, std::string(key)};
  state.scroll_to_top = true;
  // A result still on its way for the page just replaced must not land on this one.
  state.request_id += 1;
  if (start) start_compute(state, ui);
}

void ask_miss_card(const AskMiss& miss, const Palette& palette, float width) {
  begin_card(palette, width);
  bold_label(palette.muted, "Your question");
  styled_text(miss.message, TextStyle::Body, palette.bad);
  for (const auto& hit : miss.closest) styled_text(hit.name, TextStyle::Body, palette.text);
  end_card();
  space(10.0f);
}

// What the capability page shows until its form, result and figure views are built.
void capability_view(CapabilityPage& page, const Palette& palette, float width) {
  begin_card(palette, width);
  bold_label(palette.muted, page.topic.empty() ? std::string_view("Capability") : std::string_view(page.topic));
  styled_text(page.name, TextStyle::Heading);
  styled_text(page.key, TextStyle::Monospace, palette.muted);
  end_card();
  space(10.0f);
  if (page.busy) {
    begin_card(palette, width);
    styled_text("Computing\u2026", TextStyle::Body, palette.muted);
    end_card();
  } else if (page.result) {
    begin_card(palette, width);
    bold_label(palette.muted, "Result");
    styled_text(page.result->outcome, Family::Bold, 15.0f, page.result->solved ? palette.good : palette.bad);
    styled_text(page.result->message, TextStyle::Body);
    end_card();
  }
}

}  // namespace

void open_capability(AppState& state, Ui& ui, std::string_view model_id, std::string_view key, bool start) {
  state.ask_capability.reset();
  show_page(state, ui, model_id, key, start);
}

void open_with_reply(AppState& state, Ui& ui, std::string_view model_id, std::string_view key) {
  if (model_id != kModelId) return;
  show_page(state, ui, kModelId, key, state.ask_reply && state.ask_reply->has_answer);
  state.ask_capability = CapabilityRef{kModelId, std::string(key)};
}

std::vector<FigureTexture> upload_figure_textures(std::vector<FigureRaster> figures) {
  std::vector<FigureTexture> out;
  out.reserve(figures.size());
  for (auto& f : figures) out.push_back(FigureTexture{.raster = std::move(f), .texture = 0});
  return out;
}

void page_content(AppState& state, float width, const Palette& palette, Ui& ui) {
  ImGui::PushItemWidth(width);
  if (state.ask_miss) ask_miss_card(*state.ask_miss, palette, width);
  if (auto* home = std::get_if<HomePage>(&state.page)) {
    (void)home;
    home_page(state, ui, palette, kModelId);
  } else if (auto* model = std::get_if<ModelPage>(&state.page)) {
    home_page(state, ui, palette, model->model_id);
  } else if (CapabilityPage* page = capability_page(state)) {
    capability_view(*page, palette, width);
  }
  ImGui::PopItemWidth();
}

}  // namespace desktop
