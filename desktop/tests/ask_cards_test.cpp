// The cards of an ask on the page: the values line, and another reading chosen from the reply.
#include <gtest/gtest.h>

#include "desktop/ask_cards.hpp"
#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "headless.hpp"

namespace desktop {
namespace {

// Each value is written as "name = value unit", dropping the unit when it is empty. Values are
// joined with ", " after the fixed prefix and end with a period.
TEST(AskCards, ValuesLine) {
  EXPECT_EQ(read_values_line({{"Na", "50", "mM"}, {"seq", "ACGT", ""}, {"n", "3", ""}}),
            "Read from the question: Na = 50 mM, seq = ACGT, n = 3.");
  EXPECT_EQ(read_values_line({{"seq", "ACGT", ""}}), "Read from the question: seq = ACGT.");
}

// The first page must finish computing before another reading is opened through page requests.
TEST(AskCards, AnotherReadingOpensWithTheValuesRead) {
  testing::HeadlessGui gui;
  Ui ui;
  AppState state;
  AskReply reply;
  reply.hit = make_hit(kModelId, "cmb_tm_basic", "", 0.5f, "");
  reply.alternatives = {make_hit(kModelId, "cmb_tm_salt_adjusted", "", 0.0f, "")};
  reply.values = {{"seq", "AGCGGATAACAATTTCACACAGGA", ""}};
  reply.outcome = "SOLVED";
  reply.answered = true;
  state.ask_text = "a question";
  state.ask_reply = reply;
  open_with_reply(state, ui, kModelId, "cmb_tm_basic");
  gui.frames_until(state, ui, [&] { return !capability_page(state)->busy; });

  PageRequests requests;
  requests.open = CapabilityRef{kModelId, "cmb_tm_salt_adjusted"};
  apply_page_requests(state, ui, requests);
  CapabilityPage* page = capability_page(state);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->key, "cmb_tm_salt_adjusted");
  ASSERT_TRUE(state.ask_capability);
  EXPECT_EQ(state.ask_capability->second, "cmb_tm_salt_adjusted");  // the card stays on the new page
  // The sequence read from the question fills the new capability's first field.
  EXPECT_EQ(page->form.fields[0].value, "AGCGGATAACAATTTCACACAGGA");
  EXPECT_TRUE(state.ask_reply);
  // Waits until the new page is no longer busy before the test ends.
  gui.frames_until(state, ui, [&] { return !capability_page(state)->busy; });
}

}  // namespace
}  // namespace desktop
