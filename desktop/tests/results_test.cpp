#include <gtest/gtest.h>

#include <chrono>

#include "desktop/capability_page.hpp"
#include "desktop/compute.hpp"
#include "desktop/frame.hpp"
#include "desktop/tests/waits.hpp"

namespace desktop {
namespace {

ComputeResult result(const char* outcome) {
  ComputeResult r;
  r.outcome = outcome;
  return r;
}

FigureRaster figure(const char* slug) {
  FigureRaster f;
  f.slug = slug;
  return f;
}

struct WithPage : ::testing::Test {
  AppState state;
  CapabilityPage* page = nullptr;
  void SetUp() override {
    auto p = std::make_unique<CapabilityPage>();
    p->key = "cmb_tm_basic";
    p->busy = true;
    page = p.get();
    state.page = std::move(p);
    state.request_id = 5;
  }
};

TEST_F(WithPage, AppliesOnlyTheCurrentRequest) {
  state.results_tx->send(Computed{.result = result("OLD"), .figures = {}, .request_id = 4, .dark = true});
  drain_results(state);
  EXPECT_TRUE(page->busy);
  EXPECT_FALSE(page->result);

  state.results_tx->send(Computed{.result = result("SOLVED"), .figures = {figure("a")}, .request_id = 5, .dark = true});
  drain_results(state);
  EXPECT_FALSE(page->busy);
  ASSERT_TRUE(page->result);
  EXPECT_EQ(page->result->outcome, "SOLVED");
  ASSERT_EQ(page->textures.size(), 1u);
  EXPECT_TRUE(page->textures_dark);

  // Figures redrawn for an earlier request never replace the current ones.
  state.results_tx->send(Refigured{.figures = {figure("b"), figure("c")}, .request_id = 4, .dark = false});
  drain_results(state);
  ASSERT_EQ(page->textures.size(), 1u);
  EXPECT_EQ(page->textures[0].raster.slug, "a");
  EXPECT_TRUE(page->textures_dark);
}

TEST_F(WithPage, LaterMessagesWinAndRefiguredKeepsTheResult) {
  state.results_tx->send(Computed{.result = result("SOLVED"), .figures = {figure("a")}, .request_id = 5, .dark = true});
  state.results_tx->send(Refigured{.figures = {figure("b"), figure("c")}, .request_id = 5, .dark = false});
  drain_results(state);
  ASSERT_EQ(page->textures.size(), 2u);
  EXPECT_EQ(page->textures[0].raster.slug, "b");
  EXPECT_FALSE(page->textures_dark);
  ASSERT_TRUE(page->result);

  page->busy = true;
  state.results_tx->send(Refigured{.figures = {}, .request_id = 5, .dark = true});
  drain_results(state);
  EXPECT_TRUE(page->busy);  // only a computed result ends the busy state
  EXPECT_EQ(page->result->outcome, "SOLVED");
  EXPECT_TRUE(page->textures.empty());
}

// A result computed in one theme and arriving after a switch has its figures drawn again.
TEST_F(WithPage, FiguresOfTheOtherThemeAreDrawnAgain) {
  state.dark = false;
  FigureRaster f = figure("a");
  f.svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="5" height="5"/></svg>)";
  state.results_tx->send(Computed{.result = result("SOLVED"), .figures = {f}, .request_id = 5, .dark = true});
  drain_results(state);
  EXPECT_TRUE(page->textures_dark);
  testing::wait_for_sent(*state.results_tx, 2);
  drain_results(state);
  EXPECT_FALSE(page->textures_dark);
  ASSERT_EQ(page->textures.size(), 1u);
  ASSERT_TRUE(page->textures[0].raster.image);
  EXPECT_EQ(page->textures[0].raster.image->width, 40u);
  EXPECT_EQ(page->textures[0].raster.slug, "a");
  EXPECT_EQ(state.results_tx->sent(), 2u);  // drawn once: the theme now matches
}

TEST(Results, DroppedAwayFromACapabilityPage) {
  AppState state;
  state.results_tx->send(Computed{.result = result("SOLVED"), .figures = {}, .request_id = 0, .dark = true});
  drain_results(state);
  EXPECT_FALSE(state.results_rx->try_receive());
}

// Every compute that starts reports back, and a page change advances the request number so a
// late result never lands on another capability's page.
TEST(Results, ComputeAlwaysAnswersAndPageChangesAdvanceTheRequest) {
  AppState state;
  Ui ui;
  open_capability(state, ui, "cell_molecular_biology", "cmb_tm_basic", false);
  const std::uint64_t after_open = state.request_id;
  EXPECT_GE(after_open, 1u);
  CapabilityPage* page = capability_page(state);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->name, "Basic GC melting temperature of an oligonucleotide");
  EXPECT_EQ(page->topic, "DNA and RNA");

  start_compute(state, ui);
  EXPECT_EQ(state.request_id, after_open + 1);
  EXPECT_TRUE(page->busy);
  testing::wait_for_sent(*state.results_tx, 1);
  drain_results(state);
  EXPECT_FALSE(page->busy);
  ASSERT_TRUE(page->result);
  EXPECT_EQ(page->result->outcome, "SOLVED");

  // A compute in flight for one page is dropped when another page opens: once its message has
  // arrived, the new page still shows no result.
  start_compute(state, ui);
  open_capability(state, ui, "cell_molecular_biology", "cmb_tm_wallace", false);
  testing::wait_for_sent(*state.results_tx, 2);
  drain_results(state);
  EXPECT_FALSE(state.results_rx->try_receive());
  EXPECT_FALSE(capability_page(state)->result);
  EXPECT_FALSE(capability_page(state)->busy);

  // Start on a page other than a capability page does nothing.
  state.page = HomePage{};
  const std::uint64_t before = state.request_id;
  start_compute(state, ui);
  EXPECT_EQ(state.request_id, before);
  EXPECT_EQ(state.results_tx->sent(), 2u);
}

}  // namespace
}  // namespace desktop
