// Every capability's display question, asked the way --ask asks it: the capability opens with
// the values read, and its answer arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/display_data.hpp"
#include "desktop/side_panel.hpp"
#include "headless.hpp"

namespace desktop {
namespace {

using testing::HeadlessGui;

TEST(AskQuestions, EveryDisplayQuestionOpensItsCapabilityWithItsAnswer) {
  HeadlessGui gui;
  Ui ui;
  std::vector<std::string> keys;
  for (const auto& [key, cap] : model_data().caps) keys.push_back(key);
  std::ranges::sort(keys);
  ASSERT_EQ(keys.size(), 94u);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const CapData& cap = model_data().caps.at(key);
    ASSERT_FALSE(cap.question.empty());
    AppState state;
    state.ask_text = cap.question;
    ask_from_box(state, ui);
    ASSERT_TRUE(state.ask_reply) << (state.ask_miss ? state.ask_miss->message : "");
    const AskReply& reply = *state.ask_reply;
    EXPECT_EQ(reply.hit.key, key);
    EXPECT_TRUE(reply.answered) << reply.outcome << ": " << reply.message;
    CapabilityPage* page = capability_page(state);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->key, key);
    EXPECT_FALSE(state.ask_miss);
    // Every value read stands in the form (the quantity to find keeps its field).
    for (const ReadValue& v : reply.values) {
      for (const FormField& f : page->form.fields) {
        if (f.symbol != v.name || (page->form.target && *page->form.target == f.symbol)) continue;
        EXPECT_EQ(f.value, v.value) << f.symbol;
        if (!f.unit_hint.empty() && f.unit_hint != "1") {
          EXPECT_EQ(f.unit, v.unit) << f.symbol;
        }
      }
    }
    ASSERT_TRUE(page->busy);  // an answered reply computes at once
    gui.frames_until(state, ui, [&] { return !page->busy; });
    ASSERT_TRUE(page->result);
    EXPECT_TRUE(page->result->solved) << page->result->outcome << ": " << page->result->message;
  }
}

TEST(AskQuestions, AnUnreadQuestionShowsTheClosestCapabilities) {
  HeadlessGui gui;
  Ui ui;
  AppState state;
  state.ask_text = "  What is the price of bread?  ";
  ask_from_box(state, ui);
  EXPECT_EQ(state.ask_text, "  What is the price of bread?  ");
  ASSERT_TRUE(state.ask_miss);
  EXPECT_EQ(state.ask_miss->message, kNotRead);
  const auto closest = search_capabilities("What is the price of bread?", 6);
  ASSERT_FALSE(closest.empty());
  ASSERT_EQ(state.ask_miss->closest.size(), closest.size());
  for (std::size_t i = 0; i < closest.size(); ++i) EXPECT_EQ(state.ask_miss->closest[i].key, closest[i].key);
  EXPECT_TRUE(std::holds_alternative<HomePage>(state.page));

  // A later ask that is read replaces the miss and opens the capability; a blank one changes nothing.
  state.ask_text = model_data().caps.at("cmb_tm_basic").question;
  ask_from_box(state, ui);
  EXPECT_FALSE(state.ask_miss);
  ASSERT_TRUE(state.ask_reply);
  state.ask_text = "   ";
  ask_from_box(state, ui);
  EXPECT_TRUE(state.ask_reply);
  ASSERT_TRUE(capability_page(state));
  EXPECT_EQ(capability_page(state)->key, "cmb_tm_basic");
  gui.frames_until(state, ui, [&] { return !capability_page(state)->busy; });
}

}  // namespace
}  // namespace desktop
