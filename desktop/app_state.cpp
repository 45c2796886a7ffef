#include "desktop/app_state.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/fonts.hpp"
#include "desktop/search.hpp"
#include "desktop/side_panel.hpp"
#include "desktop/theme.hpp"
#include "desktop/threads.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

std::atomic<int> warm_ups_running{0};

struct WarmUpGate {
  std::mutex mutex;
  std::condition_variable opened;
  int holds = 0;
};

WarmUpGate& gate() {
  static WarmUpGate g;
  return g;
}

void wait_at_gate() {
  WarmUpGate& g = gate();
  std::unique_lock lock(g.mutex);
  g.opened.wait(lock, [&] { return g.holds == 0; });
}

}  // namespace

WarmUpHold::WarmUpHold() : held_(true) {
  std::lock_guard lock(gate().mutex);
  gate().holds += 1;
}

WarmUpHold::~WarmUpHold() { release(); }

void WarmUpHold::release() {
  if (!held_) return;
  held_ = false;
  WarmUpGate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    g.holds -= 1;
  }
  g.opened.notify_all();
}

AppState::AppState() : results_tx(std::make_shared<ResultsChannel>()), results_rx(results_tx) {}

AppState::~AppState() = default;

CapabilityPage* capability_page(AppState& state) {
  auto* p = std::get_if<CapabilityPagePtr>(&state.page);
  return p ? p->get() : nullptr;
}

void warm_up() {
  // Builds the model and the shared question index before the user asks for them. The search
  // box never waits on them: it shows its hits with the frame this repaint brings.
  wait_at_gate();
  cmb::model_once_force();
  (void)catalogue();
  build_search_index();
  request_repaint();
}

bool warm_up_running() { return warm_ups_running.load() > 0; }

std::unique_ptr<AppState> create_app(Ui& ui, LaunchOptions options) {
  install_fonts();
  bool dark = current_style_dark();
  if (options.theme == "dark") dark = true;
  if (options.theme == "light") dark = false;
  apply_theme(dark);

  auto state = std::make_unique<AppState>();
  state->dark = dark;

  // A thread that cannot start is no loss: the first user builds what it would have built.
  warm_ups_running.fetch_add(1);
  if (!spawn_detached([] {
        warm_up();
        warm_ups_running.fetch_sub(1);
      })) {
    warm_ups_running.fetch_sub(1);
  }

  if (options.ask) {
    state->ask_text = std::move(*options.ask);
    ask_from_box(*state, ui);
  } else if (options.open) {
    std::string_view open = *options.open;
    const std::size_t slash = open.find('/');
    const std::string_view model = open.substr(0, slash);
    const std::string_view cap = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
    if (model == kModelId) {
      if (cap.empty())
        state->page = ModelPage{kModelId};
      else
        open_capability(*state, ui, kModelId, cap, true);
    }
  }
  return state;
}

}  // namespace desktop
