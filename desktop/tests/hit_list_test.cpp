// The search box and its hit list in whole frames: typing, the arrow keys, Enter and Escape.
#include <gtest/gtest.h>

#include <string>

#include <imgui_internal.h>

#include "desktop/capability_page.hpp"
#include "desktop/search.hpp"
#include "headless.hpp"

namespace desktop {
namespace {

using testing::HeadlessGui;

constexpr int kDown = 40;
constexpr int kUp = 41;
constexpr int kEscape = 27;

// Two listed capabilities, the better one last in the answer.
std::size_t g_calls = 0;
std::string two_hits(std::string_view query, std::size_t) {
  ++g_calls;
  if (query.find("none") != std::string_view::npos) return "[]";
  return R"([{"key":"cmb_tm_salt_adjusted","score":0.3},{"key":"cmb_tm_basic","score":0.8}])";
}

struct HitList : ::testing::Test {
  HeadlessGui gui;
  AppState state;
  Ui ui;
  SearchSource before = nullptr;

  void SetUp() override {
    before = set_search_source(&two_hits);
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_DownArrow] = kDown;
    io.KeyMap[ImGuiKey_UpArrow] = kUp;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    gui.frame(state, ui);  // the panels exist before the box asks for the focus
    focus_box();
  }
  void focus_box() {
    state.focus_search = true;
    for (int i = 0; i < 3; ++i) gui.frame(state, ui);
  }
  void TearDown() override { set_search_source(before); }

  void press(int key) {
    gui.key(key, true);
    if (key == testing::kEnterKey) ui.keys.enter_presses = 1;
    gui.frame(state, ui);
    gui.key(key, false);
    gui.frame(state, ui);
  }
  std::string open_key() {
    const CapabilityPage* page = capability_page(state);
    return page ? page->key : std::string();
  }
};

TEST_F(HitList, FocusTypingAndArrows) {
  EXPECT_FALSE(state.focus_search);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  gui.type("tm");
  gui.frame(state, ui);
  EXPECT_EQ(state.search_query, "tm");
  EXPECT_EQ(state.selected_hit, 0u);
  for (int i = 0; i < 3; ++i) press(kDown);
  EXPECT_EQ(state.selected_hit, 1u);  // two hits: the second row is the last
  press(kUp);
  press(kUp);
  EXPECT_EQ(state.selected_hit, 0u);
  press(kDown);
  gui.type("m");  // typing moves the highlight back to the first row
  gui.frame(state, ui);
  EXPECT_EQ(state.search_query, "tmm");
  EXPECT_EQ(state.selected_hit, 0u);
}

TEST_F(HitList, EnterOpensTheHighlightedHitInScoreOrder) {
  gui.type("melting");
  gui.frame(state, ui);
  press(testing::kEnterKey);
  EXPECT_EQ(open_key(), "cmb_tm_basic");  // the higher score comes first
  ASSERT_TRUE(capability_page(state));
  EXPECT_TRUE(capability_page(state)->busy);
  gui.frames_until(state, ui, [&] { return !capability_page(state)->busy; });

  focus_box();
  press(kDown);
  press(testing::kEnterKey);
  EXPECT_EQ(open_key(), "cmb_tm_salt_adjusted");
  gui.frames_until(state, ui, [&] { return !capability_page(state)->busy; });
}

TEST_F(HitList, EnterOnAnEmptyListOpensNothing) {
  gui.type("none");
  gui.frame(state, ui);
  press(testing::kEnterKey);
  EXPECT_FALSE(capability_page(state));
}

TEST_F(HitList, EscapeEmptiesTheBox) {
  gui.type("tm");
  gui.frame(state, ui);
  ASSERT_EQ(state.search_query, "tm");
  press(kEscape);
  EXPECT_EQ(state.search_query, "");
}

TEST_F(HitList, AnUnchangedBoxIsAnsweredByTheCache) {
  gui.type("cached");
  gui.frame(state, ui);
  const std::size_t calls = g_calls;
  const std::size_t runs = search_runs();
  for (int i = 0; i < 10; ++i) gui.frame(state, ui);
  EXPECT_EQ(g_calls, calls);
  EXPECT_EQ(search_runs(), runs);
}

// The overview cuts a long title at the panel's edge; hovering it shows the whole title.
TEST_F(HitList, ClippedOverviewTitlesShowInFullOnHover) {
  const auto hover_tooltip = [&](const char* key) {
    open_capability(state, ui, "cell_molecular_biology", key, false);  // opens its topic
    for (int i = 0; i < 3; ++i) gui.frame(state, ui);
    const auto r = item_rect(std::string("Overview:") + key);
    if (!r) return std::string("no item");
    ImGui::GetIO().MousePos = ImVec2(r->x + r->width / 2, r->y + r->height / 2);
    gui.frame(state, ui);
    gui.frame(state, ui);
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return std::string(tip && tip->Active ? "tooltip" : "none");
  };
  EXPECT_EQ(hover_tooltip("cmb_enzyme_assay_activity"), "tooltip");
  EXPECT_EQ(hover_tooltip("cmb_gc_content"), "none");
}

}  // namespace
}  // namespace desktop
