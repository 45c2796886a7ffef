// The shipped pack read through the whole reader: every documented question reaches the
// outcome it records, and every capability's display question is answered as that capability.
#include <gtest/gtest.h>

#include "engine/reader/question.hpp"
#include "engine/reader/tests/reader_support.hpp"
#include "engine/reader/values.hpp"

namespace reader {
namespace {

// Gives the string held under a key, or "(none)" when the value is absent or not a string. A
// missing field and a non-string field therefore compare equal to each other, and both fail
// against any real text.
std::string text_of(const json::Value* v) { return v != nullptr && v->is_string() ? v->as_string() : "(none)"; }

// Each documented form's question must come back through the form path ("reading" = "form") with
// the outcome the form records.
TEST(ReaderLint, EveryDocumentedQuestionReachesItsOutcome) {
  const engine::ModelPack& pack = testing::shipped_pack();
  std::size_t solved = 0;
  for (const json::Value& form : pack.forms) {
    const std::string& q = form.get("q")->as_string();
    const ReaderReply reply = read_question(pack, q);
    const std::string outcome = text_of(reply.get("outcome"));
    EXPECT_EQ(outcome, text_of(form.get("outcome"))) << q << "\n" << json::to_json(reply);
    EXPECT_EQ(text_of(reply.get("reading")), "form") << q;
    // Only SOLVED forms are checked for a capability key and inputs; every other form is checked
    // for its outcome alone.
    if (text_of(form.get("outcome")) != "SOLVED") continue;
    ++solved;
    EXPECT_EQ(text_of(reply.get("capability")), text_of(form.get("key"))) << q;
    const json::Value* inputs = reply.get("inputs");
    ASSERT_TRUE(inputs != nullptr && inputs->is_object()) << q;
    // Each input the form records must be in the reply and agree with it by values_agree. Inputs
    // the reply holds beyond these are not checked.
    for (const auto& [name, value] : form.get("inputs")->as_object().members()) {
      const json::Value* read = inputs->get(name);
      ASSERT_NE(read, nullptr) << q << ": " << name;
      EXPECT_TRUE(values_agree(*read, value, false)) << q << ": " << name << " = " << json::to_json(*read);
    }
  }
  // This floor fails the test if the pack's solved forms shrink, so the loop cannot pass with
  // nothing to check.
  EXPECT_GT(solved, 94u);
}

TEST(ReaderLint, EveryDisplayQuestionIsSolvedAsItsCapability) {
  const engine::ModelPack& pack = testing::shipped_pack();
  const auto display = json::parse_json_text(cmb::model_display_text());
  ASSERT_TRUE(display.has_value());
  const json::Value* records = display->get("caps");
  ASSERT_TRUE(records != nullptr && records->is_object());
  std::size_t count = 0;
  // Records without a string "question" are skipped and not counted.
  for (const auto& [key, record] : records->as_object().members()) {
    const json::Value* question = record.get("question");
    if (question == nullptr || !question->is_string()) continue;
    ++count;
    const ReaderReply reply = read_question(pack, question->as_string());
    EXPECT_EQ(text_of(reply.get("outcome")), "SOLVED") << key << ": " << question->as_string() << "\n" << json::to_json(reply);
    EXPECT_EQ(text_of(reply.get("capability")), key) << question->as_string();
  }
  // The number of display questions must equal the number of procedures in the pack.
  EXPECT_EQ(count, pack.procedures.size());
}

}  // namespace
}  // namespace reader
