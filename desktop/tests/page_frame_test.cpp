// Whole frames of the application in a GUI context without a window: keys, buttons and the
// requests one frame collects, and results that arrive late.
#include <gtest/gtest.h>

#include <chrono>

#include "desktop/capability_page.hpp"
#include "desktop/compute.hpp"
#include "desktop/figures.hpp"
#include "desktop/form_inputs.hpp"
#include "desktop/result_view.hpp"
#include "desktop/tests/waits.hpp"
#include "headless.hpp"

namespace desktop {
namespace {

using testing::HeadlessGui;

struct PageFrames : ::testing::Test {
  HeadlessGui gui;
  AppState state;
  Ui ui;

  CapabilityPage& open(std::string_view key) {
    open_capability(state, ui, "cell_molecular_biology", key, false);
    gui.frame(state, ui);
    return *capability_page(state);
  }
  // Frames until the page's current compute has answered.
  void settle() {
    gui.frames_until(state, ui, [&] { return !capability_page(state)->busy; });
  }
};

TEST_F(PageFrames, CtrlEnterAndEnterCompute) {
  CapabilityPage& page = open("cmb_tm_basic");
  const std::uint64_t first = state.request_id;
  ui.keys.ctrl_enter = true;
  gui.frame(state, ui);
  EXPECT_EQ(state.request_id, first + 1);
  EXPECT_TRUE(page.busy);
  settle();
  ASSERT_TRUE(page.result);
  EXPECT_TRUE(page.result->solved);

  // Plain Enter with no widget focused computes too.
  ui.keys.enter_presses = 1;
  gui.frame(state, ui);
  EXPECT_EQ(state.request_id, first + 2);
  settle();
}

// The boxes of one row of fields, and their labels, stand on one line.
TEST_F(PageFrames, FieldsOfOneRowAreInLine) {
  open("cmb_c1v1_dilution");
  gui.frame(state, ui);
  const auto c1 = item_rect("Value:C1");
  const auto c2 = item_rect("Value:C2");
  const auto u2 = item_rect("Unit:C2");
  const auto v2 = item_rect("Value:V2");
  ASSERT_TRUE(c1 && c2 && u2 && v2);
  EXPECT_GT(c2->x, c1->x);  // two columns at this width
  EXPECT_EQ(c2->y, c1->y);
  EXPECT_EQ(u2->y, c1->y);
  EXPECT_GT(v2->y, c1->y + c1->height);
}

TEST_F(PageFrames, EnterInATextBoxComputesWithTheTypedValue) {
  CapabilityPage& page = open("cmb_tm_salt_adjusted");
  state.focus_input = "seq";
  gui.frame(state, ui);  // asks for the focus
  gui.frame(state, ui);  // the box takes it
  gui.frame(state, ui);
  EXPECT_FALSE(state.focus_input);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  gui.type("AGCGGATAACAATTTCACACAGGATT");  // a box focused this way starts with its text selected
  gui.frame(state, ui);
  const std::uint64_t before = state.request_id;
  gui.key(testing::kEnterKey, true);
  ui.keys.enter_presses = 1;  // the window layer counts it too; a focused box keeps it
  gui.frame(state, ui);
  gui.key(testing::kEnterKey, false);
  gui.frame(state, ui);
  EXPECT_EQ(state.request_id, before + 1);
  EXPECT_EQ(page.form.fields[0].value, "AGCGGATAACAATTTCACACAGGATT");
  settle();
  EXPECT_TRUE(page.result->solved) << page.result->message;
}

TEST_F(PageFrames, ResetRestoresAndComputesInTheSameFrame) {
  CapabilityPage& page = open("cmb_tm_salt_adjusted");
  page.form.fields[1].value = "oops";
  ASSERT_TRUE(gui.click(state, ui, "Reset"));
  EXPECT_EQ(page.form.fields[1].value, "50");
  EXPECT_TRUE(page.busy);
  settle();
  EXPECT_TRUE(page.result->solved);

  ASSERT_TRUE(gui.click(state, ui, "Compute"));
  EXPECT_TRUE(page.busy);
  settle();
}

TEST_F(PageFrames, ComputeAndResetInOneFrameStartOneComputeWithTheResetValues) {
  CapabilityPage& page = open("cmb_tm_salt_adjusted");
  page.form.fields[1].value = "not a number";
  const std::uint64_t before = state.request_id;
  const std::uint64_t sent = state.results_tx->sent();
  apply_page_requests(state, ui, PageRequests{.compute = true, .reset = true, .open = {}});
  EXPECT_EQ(state.request_id, before + 1);
  EXPECT_EQ(page.form.fields[1].value, "50");
  settle();
  EXPECT_EQ(state.results_tx->sent(), sent + 1);
  EXPECT_TRUE(page.result->solved) << page.result->message;
}

TEST_F(PageFrames, AStaleResultIsDroppedAfterAPageChange) {
  open("cmb_tm_basic");
  const std::uint64_t sent = state.results_tx->sent();
  ui.keys.ctrl_enter = true;
  gui.frame(state, ui);
  CapabilityPage& other = open("cmb_gc_content");
  EXPECT_FALSE(other.busy);
  testing::wait_for_sent(*state.results_tx, sent + 1);
  gui.frame(state, ui);
  EXPECT_FALSE(state.results_rx->try_receive());
  EXPECT_FALSE(other.result);
  EXPECT_EQ(other.key, "cmb_gc_content");
}

// The vertices one frame draws: more content on the page draws more.
int vertices_of_frame(HeadlessGui& gui, AppState& state, Ui& ui) {
  gui.frame(state, ui);
  return ImGui::GetDrawData()->TotalVtxCount;
}

TEST_F(PageFrames, ResultCardAndFiguresDrawForEveryOutcome) {
  CapabilityPage& page = open("cmb_gc_content");
  const int empty = vertices_of_frame(gui, state, ui);
  ComputeResult r;
  r.outcome = "SOLVED";
  r.solved = true;
  r.rows.push_back(OutputRow{"x", "a meaning", std::string(3000, '7'), std::string(3000, '7'), "m"});
  r.assumptions = {"a", "b"};
  r.explanation = "It means this.";
  page.result = r;
  const int card = vertices_of_frame(gui, state, ui);
  EXPECT_GT(card, empty);
  // The value keeps every digit; its Copy button is drawn inside the window.
  const auto copy = item_rect("Copy:x");
  ASSERT_TRUE(copy);
  EXPECT_GT(copy->width, 0.0f);
  EXPECT_LE(copy->x + copy->width, ImGui::GetIO().DisplaySize.x);
  // Figures without a picture still draw their cards, one more each.
  FigureRaster no_image;
  no_image.title = "A figure";
  page.textures = upload_figure_textures({no_image});
  const int one = vertices_of_frame(gui, state, ui);
  page.textures = upload_figure_textures({no_image, no_image, no_image});
  const int three = vertices_of_frame(gui, state, ui);
  EXPECT_GT(one, card);
  EXPECT_GT(three, one);
  // A failure draws its own card, without the rows and figures of the answer before.
  page.result = internal_error("broken");
  page.textures.clear();
  const int failed = vertices_of_frame(gui, state, ui);
  EXPECT_GT(failed, empty);
  EXPECT_LT(failed, three);
}

// The About window's shadow is drawn only where the window has stood whole: never on the
// frame in which it still measures itself.
TEST_F(PageFrames, AboutShadowWaitsForTheWindowsPlace) {
  state.about_open = true;
  gui.frame(state, ui);
  EXPECT_FALSE(state.about_rect);
  gui.frames_until(state, ui, [&] { return state.about_rect.has_value(); });
  EXPECT_FLOAT_EQ((*state.about_rect)[2], 420.0f);
  EXPECT_GT((*state.about_rect)[0], 100.0f);
  EXPECT_GT((*state.about_rect)[1], 100.0f);
  state.about_open = false;
  gui.frame(state, ui);
  EXPECT_FALSE(state.about_rect);
}

TEST(ResultTexts, HeadingsTimesAndCuts) {
  EXPECT_EQ(outcome_heading("SOLVED"), "Answer");
  EXPECT_EQ(outcome_heading("INVALID_INPUT"), "An input cannot be used");
  EXPECT_EQ(outcome_heading("UNRECOGNIZED_FORMAT"), "Not understood");
  EXPECT_EQ(outcome_heading("INTERNAL_ERROR"), "Not computed");
  EXPECT_EQ(outcome_heading(""), "Not computed");
  EXPECT_EQ(elapsed_text(0.5), "0.50 ms");
  EXPECT_EQ(elapsed_text(12.34), "12.3 ms");
  EXPECT_EQ(elapsed_text(250.6), "251 ms");
  EXPECT_EQ(elapsed_text(1.0), "1.0 ms");
  std::string long_value;
  for (int i = 0; i < 1501; ++i) long_value += "\u03b1";
  const std::string cut = shown_text(long_value);
  EXPECT_EQ(cut.substr(0, 3000), long_value.substr(0, 3000));
  EXPECT_EQ(cut.substr(3000), " \u2026");
  EXPECT_EQ(shown_text(long_value.substr(0, 3000)), long_value.substr(0, 3000));
  EXPECT_EQ(clipboard_text(OutputRow{"x", "", "1.23", "1.2345678901234567", ""}), "1.2345678901234567");
  EXPECT_EQ(clipboard_text(OutputRow{"x", "", "1.23", "1.2345678901234567", "mol"}), "1.2345678901234567 mol");
  EXPECT_EQ(figure_columns(899.0f), 1);
  EXPECT_EQ(figure_columns(900.0f), 2);
  EXPECT_EQ(form_columns(659.0f), 1);
  EXPECT_EQ(form_columns(660.0f), 2);
  EXPECT_EQ(form_columns(989.0f), 2);
  EXPECT_EQ(form_columns(990.0f), 3);
  EXPECT_EQ(form_columns(-5.0f), 1);
  FormField f;
  EXPECT_EQ(choice_box_text(f), "\u2014 choose \u2014");
  f.required = false;
  EXPECT_EQ(choice_box_text(f), "\u2014 default \u2014");
}

}  // namespace
}  // namespace desktop
