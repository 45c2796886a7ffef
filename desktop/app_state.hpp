// The application object: everything the user interface keeps from one frame to the next,
// and its creation when the window is ready.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "desktop/ask.hpp"
#include "desktop/command_line.hpp"
#include "desktop/page_types.hpp"
#include "desktop/results.hpp"
#include "desktop/ui.hpp"

namespace desktop {

// What the central panel shows.
struct HomePage {};
struct ModelPage {
  std::string_view model_id;  // refers to static text
};
using CapabilityPagePtr = std::unique_ptr<CapabilityPage>;
using Page = std::variant<HomePage, ModelPage, CapabilityPagePtr>;

// (model id, capability key)
using CapabilityRef = std::pair<std::string_view, std::string>;

struct AppState {
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  Page page = HomePage{};
  ResultsSender results_tx;  // cloned into every worker
  ResultsSender results_rx;  // drained once per frame; the same channel
  std::string search_query;
  std::string ask_text;
  std::optional<AskReply> ask_reply;
  std::optional<AskMiss> ask_miss;
  std::optional<std::string> focus_input;           // one-shot
  std::optional<CapabilityRef> ask_capability;
  std::optional<CapabilityRef> reveal_in_overview;  // one-shot
  std::size_t selected_hit = 0;
  std::uint64_t request_id = 0;
  bool dark = true;
  bool focus_search = false;  // one-shot
  bool about_open = false;
  // Where the About window stood when last shown whole (x, y, width, height), for its shadow.
  std::optional<std::array<float, 4>> about_rect;
  bool scroll_to_top = false;  // one-shot
};

CapabilityPage* capability_page(AppState& state);

// Builds the state once the window and its GUI context exist: fonts, theme, results channel,
// warm-up thread, then `--ask` or else `--open`.
std::unique_ptr<AppState> create_app(Ui& ui, LaunchOptions options);

// Forces the model's one-time set-up and builds the shared question index, so that the first
// search or compute does not wait for them, then asks for a repaint. Runs on its own thread,
// once no WarmUpHold is held.
void warm_up();

// Holds the warm-up back while it lives (or until released): the window holds it until its
// first frame is on screen, so that the build does not compete with that frame; tests hold it
// to see the program before the question index exists.
class WarmUpHold {
 public:
  WarmUpHold();
  ~WarmUpHold();
  WarmUpHold(const WarmUpHold&) = delete;
  WarmUpHold& operator=(const WarmUpHold&) = delete;
  void release();

 private:
  bool held_;
};

// Whether a warm-up thread started by `create_app` is still running (tests wait for it before
// the process tears down what it builds).
bool warm_up_running();

}  // namespace desktop
