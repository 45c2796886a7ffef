#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <thread>
#include <vector>
#include <string>

#include "desktop/app_state.hpp"
#include "desktop/capability_page.hpp"
#include "desktop/theme.hpp"

namespace desktop {
namespace {

struct CreateApp : ::testing::Test {
  ImGuiContext* ctx = nullptr;
  Ui ui;
  void SetUp() override {
    ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override {
    // A compute started by --open runs on a detached worker; the test ends only after every
    // worker has let go of its channel, so none is still running when the process exits. The
    // waits are on the conditions alone: a worker that never finishes is the test runner's
    // timeout, not a verdict taken from the clock.
    for (const ResultsSender& channel : channels) {
      while (channel.use_count() > 1) std::this_thread::yield();
    }
    // The warm-up thread builds shared model data that the process tears down at exit.
    while (warm_up_running()) std::this_thread::yield();
    ImGui::DestroyContext(ctx);
  }
  std::vector<ResultsSender> channels;

  std::unique_ptr<AppState> make(std::optional<std::string> open, std::optional<std::string> theme = {},
                                 std::optional<std::string> ask = {}) {
    auto state =
        create_app(ui, LaunchOptions{.open = std::move(open), .theme = std::move(theme), .ask = std::move(ask)});
    channels.push_back(state->results_tx);
    return state;
  }
};

TEST_F(CreateApp, NoOptionsGiveTheHomePageInTheToolkitsTheme) {
  auto s = make({});
  EXPECT_TRUE(std::holds_alternative<HomePage>(s->page));
  EXPECT_EQ(s->request_id, 0u);
  EXPECT_TRUE(s->search_query.empty());
  EXPECT_TRUE(s->ask_text.empty());
  EXPECT_TRUE(s->dark);  // the toolkit starts with its dark style
  EXPECT_FALSE(s->about_open);
}

TEST_F(CreateApp, ThemeOption) {
  EXPECT_FALSE(make({}, "light")->dark);
  EXPECT_FALSE(current_style_dark());
  // Only the exact words choose; anything else keeps the style the context has.
  EXPECT_FALSE(make({}, "Dark")->dark);
  EXPECT_TRUE(make({}, "dark")->dark);
  EXPECT_TRUE(make({}, "blue")->dark);
}

TEST_F(CreateApp, OpenOption) {
  auto model = make("cell_molecular_biology");
  ASSERT_TRUE(std::holds_alternative<ModelPage>(model->page));
  EXPECT_EQ(std::get<ModelPage>(model->page).model_id, "cell_molecular_biology");
  EXPECT_TRUE(std::holds_alternative<ModelPage>(make("cell_molecular_biology/")->page));
  EXPECT_TRUE(std::holds_alternative<HomePage>(make("other_model/cmb_tm_basic")->page));
  EXPECT_TRUE(std::holds_alternative<HomePage>(make("cell_molecular_biolog")->page));

  auto cap = make("cell_molecular_biology/cmb_tm_basic");
  CapabilityPage* page = capability_page(*cap);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->key, "cmb_tm_basic");
  EXPECT_TRUE(page->busy);  // a compute started at once
  EXPECT_GE(cap->request_id, 1u);
  ASSERT_TRUE(cap->reveal_in_overview);
  EXPECT_EQ(cap->reveal_in_overview->second, "cmb_tm_basic");

  // Only the first slash splits; a key the model does not declare opens nothing.
  auto nested = make("cell_molecular_biology/a/b");
  EXPECT_TRUE(std::holds_alternative<HomePage>(nested->page));
  EXPECT_EQ(nested->request_id, 0u);
}

TEST_F(CreateApp, AskWinsOverOpen) {
  auto s = make("cell_molecular_biology/cmb_gc_content", {}, "  What is the Tm of ACGT?  ");
  EXPECT_EQ(s->ask_text, "  What is the Tm of ACGT?  ");
  // The ask decides the page: the capability it was read into, never the one --open names.
  EXPECT_FALSE(s->ask_miss);
  ASSERT_TRUE(s->ask_reply);
  EXPECT_EQ(s->ask_reply->hit.key, "cmb_tm_basic");
  ASSERT_TRUE(capability_page(*s));
  EXPECT_EQ(capability_page(*s)->key, "cmb_tm_basic");
  // A question that reads into nothing opens no page, the one --open names neither.
  auto miss = make("cell_molecular_biology/cmb_gc_content", {}, "qqqq zzzz");
  EXPECT_TRUE(miss->ask_miss);
  EXPECT_FALSE(miss->ask_reply);
  EXPECT_FALSE(capability_page(*miss));

  auto blank = make("cell_molecular_biology", {}, "   ");
  EXPECT_FALSE(blank->ask_miss);
  EXPECT_FALSE(blank->ask_reply);
  EXPECT_TRUE(std::holds_alternative<HomePage>(blank->page));
}

}  // namespace
}  // namespace desktop
