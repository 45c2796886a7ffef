// The search box before the question index exists: typing goes on, no frame builds the index
// or waits for it, and the hits come with the frame after the warm-up has built it.
#include <gtest/gtest.h>

#include <string>

#include "desktop/capability_page.hpp"
#include "desktop/search.hpp"
#include "engine/reader/index.hpp"
#include "headless.hpp"
#include "model/core/model.hpp"

namespace desktop {
namespace {

using testing::HeadlessGui;

// A query no other test caches, so that only the index can answer it.
constexpr const char* kQuery = "melting temperature of a primer";

// The reader reads a copy of the model's pack at an address of its own: whatever else this
// process built, no index exists for the copy until the warm-up builds it. Static, because the
// reader's index cache keeps the pack's address.
const engine::ModelPack& unindexed_pack() {
  static const engine::ModelPack copy = cmb::get_model();
  return copy;
}

struct SearchBeforeIndex : ::testing::Test {
  void SetUp() override {
    ensure_reader_ready();  // the model loaded, and the reader pointed at it once for good
    reader::set_pack_source(&unindexed_pack);
  }
  void TearDown() override { reader::set_pack_source(&cmb::get_model); }
};

TEST_F(SearchBeforeIndex, TypingNeverWaitsAndTheHitsFollowTheBuild) {
  HeadlessGui gui;
  Ui ui;
  WarmUpHold hold;  // the latch: the warm-up thread waits until it is released
  std::unique_ptr<AppState> state = create_app(ui, LaunchOptions{});
  ASSERT_TRUE(warm_up_running());
  gui.frame(*state, ui);
  state->focus_search = true;
  for (int i = 0; i < 3; ++i) gui.frame(*state, ui);

  gui.type(kQuery);
  for (int i = 0; i < 5; ++i) gui.frame(*state, ui);  // each returns: nothing to wait for
  EXPECT_EQ(state->search_query, kQuery);             // the typed text is kept
  EXPECT_FALSE(search_index_ready());
  EXPECT_EQ(reader::try_shared_question_index(unindexed_pack()), nullptr);  // no frame built it
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);                                // still typing

  hold.release();
  gui.frames_until(*state, ui, [] { return !warm_up_running(); });
  ASSERT_TRUE(search_index_ready());
  EXPECT_NE(reader::try_shared_question_index(unindexed_pack()), nullptr);
  gui.frame(*state, ui);  // the frame after the build lists the hits

  const std::vector<SearchHit> hits = search_capabilities(kQuery, 60);
  ASSERT_FALSE(hits.empty());
  gui.key(testing::kEnterKey, true);
  ui.keys.enter_presses = 1;
  gui.frame(*state, ui);
  gui.key(testing::kEnterKey, false);
  gui.frame(*state, ui);
  const CapabilityPage* page = capability_page(*state);
  ASSERT_NE(page, nullptr);  // Enter opened the first hit
  EXPECT_EQ(page->key, hits[0].key);
  gui.frames_until(*state, ui, [&] { return !capability_page(*state)->busy; });
}

}  // namespace
}  // namespace desktop
