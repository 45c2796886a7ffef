// The compute front: the request written from a form, the reply read back, and every worked
// example computed through the page's own path.
#include <gtest/gtest.h>

#include <chrono>

#include "desktop/capability_page.hpp"
#include "desktop/compute.hpp"
#include "desktop/tests/waits.hpp"
#include "desktop/display_data.hpp"
#include "desktop/frame.hpp"
#include "engine/core/compute.hpp"

namespace desktop {
namespace {

// Dereferences the parse result directly, so every text passed in here must be valid JSON.
json::Value parse(std::string_view text) { return *json::parse_json_text(text); }

// Each case gives the typed text, the field's type and the JSON that typed_value must make of it.
// Text that does not read as its type is kept as a JSON string rather than dropped. For example,
// "1.5e", "inf", "1e999" (too large for a double) and "TRUE" typed as a number all come out
// quoted. "-000" keeps its sign as -0, and the 30-digit integer stays exact.
TEST(Compute, TypedValues) {
  struct Case {
    const char* value;
    const char* type;
    const char* json;
  };
  const Case cases[] = {
      {"007", "number", "7"},
      {"+5", "number", "5"},
      {"-0", "number", "-0"},
      {"-000", "number", "-0"},
      {"123456789012345678901234567890", "integer", "123456789012345678901234567890"},
      {"5.", "number", "5.0"},
      {".5", "number", "0.5"},
      {"1e5", "number", "100000.0"},
      {"-2.5e-7", "number", "-2.5e-7"},
      {"1.5e", "number", "\"1.5e\""},
      {"inf", "number", "\"inf\""},
      {"NaN", "number", "\"NaN\""},
      {"1e999", "number", "\"1e999\""},
      {"1_000", "number", "\"1_000\""},
      {"TRUE", "boolean", "true"},
      {"False", "boolean", "false"},
      {"yes", "boolean", "\"yes\""},
      {"TRUE", "number", "\"TRUE\""},
      {"ACGT", "text", "\"ACGT\""},
  };
  // Streaming c.value names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(json::to_json(typed_value(c.value, c.type)), c.json) << c.value;
}

TEST(Compute, RequestFromTheForm) {
  CapabilityForm form;
  form.key = "cmb_tm_salt_adjusted";
  // A form with only a key and a model id and no fields gives empty inputs and a null target.
  form.model_id = cmb::kModelId;
  EXPECT_EQ(compute(cmb::model_entry(), form).second,
            R"({"key":"cmb_tm_salt_adjusted","inputs":{},"target":null})");

  // build_form fills in the worked example. A text value is trimmed of surrounding white space. A
  // number field sends its value and its trimmed unit joined by one space, so "50" with " mmol/L "
  // becomes "50 mmol/L".
  form = *build_form("cmb_tm_salt_adjusted");
  form.fields[0].value = "  AGCGGATAACAATTTCACACAGGA \t";
  form.fields[0].unit = "kg";  // no unit box: the unit is never sent
  form.fields[1].unit = " mmol/L ";
  auto [result, request] = compute(cmb::model_entry(), form);
  EXPECT_EQ(request, R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"AGCGGATAACAATTTCACACAGGA","Na":"50 mmol/L"},"target":null})");
  // The worked example, with its unit changed to mmol/L, still solves.
  EXPECT_TRUE(result.solved) << result.message;

  // A no-break space counts as white space, so the whole field leaves inputs rather than being
  // sent as an empty string.
  form.fields[1].value = " \u00a0 ";  // only white space: not sent
  EXPECT_EQ(compute(cmb::model_entry(), form).second,
            R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"AGCGGATAACAATTTCACACAGGA"},"target":null})");

  // The quantity to find is never sent, even with a value.
  form.fields[1].value = "50";
  // The target is sent as its symbol, and its field is left out of inputs.
  form.target = "Na";
  EXPECT_EQ(compute(cmb::model_entry(), form).second,
            R"({"key":"cmb_tm_salt_adjusted","inputs":{"seq":"AGCGGATAACAATTTCACACAGGA"},"target":"Na"})");
}

// What a user may type gives the engine's refusal, never a crash, and the form keeps the text.
TEST(Compute, BadInputIsRefusedOnTheResult) {
  // Each refusal must be a real engine outcome other than INTERNAL_ERROR, with a message and no
  // rows. The request is cut to 200 characters in the failure output because one case sends 2 MiB.
  const auto refused = [](CapabilityForm form) {
    auto [result, request] = compute(cmb::model_entry(), form);
    EXPECT_FALSE(result.solved) << request.substr(0, 200);
    EXPECT_NE(result.outcome, "INTERNAL_ERROR") << result.message;
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(result.rows.empty());
    return result;
  };
  CapabilityForm form = *build_form("cmb_tm_salt_adjusted");
  // The cases in turn: a word instead of a number, a mass unit for a concentration, an empty
  // sequence, and a 2 MiB sequence with one bad character in the middle.
  form.fields[1].value = "fifty";
  refused(form);
  form.fields[1].value = "50";
  form.fields[1].unit = "kg";
  refused(form);
  form.fields[1].unit = "mol/m^3";
  form.fields[0].value = "";
  refused(form);
  form.fields[0].value = std::string(2 * 1024 * 1024, 'A');
  form.fields[0].value[12345] = '!';
  refused(form);
  // The oversized text is still whole after the refusal.
  EXPECT_EQ(form.fields[0].value.size(), 2u * 1024 * 1024);
}

TEST(Compute, ReplyRead) {
  CapabilityForm form = *build_form("cmb_gc_content");
  // A null explanation value, so no result may carry an explanation.
  const json::Value none;
  struct Case {
    const char* reply;
    std::vector<std::string> rows;  // symbol|shown|exact|unit|meaning
    const char* equation;
  };
  // With a single value, the row's symbol is the reply's "target" or else "value", and unit "1"
  // shows as no unit. In a values list, shown rounds 0.1234567 to 0.123457 while exact keeps the
  // reply's digits, and null shows as "none". The meaning comes from the form's fields. The
  // equation reads "name: equation" unless the equation is empty or equal to the name, in which
  // case only the name is used.
  const Case cases[] = {
      {R"({"outcome":"SOLVED","message":"","value":2.5,"unit":"1","target":"x"})", {"x|2.5|2.5||"}, ""},
      {R"({"outcome":"SOLVED","message":"","value":2.5,"unit":"s"})", {"value|2.5|2.5|s|"}, ""},
      {R"({"outcome":"SOLVED","message":"","value":null})", {}, ""},
      {R"({"outcome":"SOLVED","values":[["seq",0.1234567,"1"],["gc_fraction",true,""],["q",null,"m"],)"
       R"(["w",[1,"a"],""],["big",123456789012345678901,""]],"name":"N","equation":"E"})",
       {"seq|0.123457|0.1234567||DNA or RNA sequence (A, C, G, T or U)", "gc_fraction|true|true||fraction of G + C", "q|none|null|m|",
        "w|[1, a]|[1,\"a\"]||", "big|123456789012345678901|123456789012345678901||"},
       "N: E"},
      {R"({"outcome":"SOLVED","name":"N","equation":"N"})", {}, "N"},
      {R"({"outcome":"SOLVED","name":"N","equation":""})", {}, "N"},
      {R"({"outcome":"SOLVED","name":"","equation":"E"})", {}, ": E"},
  };
  for (const Case& c : cases) {
    const ComputeResult r = read_reply(parse(c.reply), form, cmb::kModelId, none);
    ASSERT_TRUE(r.solved) << c.reply;
    std::vector<std::string> rows;
    for (const OutputRow& row : r.rows) {
      rows.push_back(row.symbol + "|" + row.shown + "|" + row.exact + "|" + row.unit + "|" + row.meaning);
    }
    EXPECT_EQ(rows, c.rows) << c.reply;
    EXPECT_EQ(r.equation, c.equation) << c.reply;
    EXPECT_FALSE(r.explanation);
  }
  // A reply that is not SOLVED keeps its message but discards values, equation and assumptions.
  const ComputeResult refused = read_reply(
      parse(R"({"outcome":"INVALID_INPUT","message":"m","values":[["a",1,""]],"name":"N","assumptions":["x"]})"), form,
      cmb::kModelId, none);
  EXPECT_FALSE(refused.solved);
  EXPECT_EQ(refused.message, "m");
  EXPECT_TRUE(refused.rows.empty());
  EXPECT_TRUE(refused.equation.empty());
  EXPECT_TRUE(refused.assumptions.empty());
  // Without an outcome the result is INTERNAL_ERROR, and a message that is not a string reads as
  // empty.
  const ComputeResult bare = read_reply(parse(R"({"message":3})"), form, cmb::kModelId, none);
  EXPECT_EQ(bare.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(bare.message, "");
  // Assumption entries that are not strings are skipped.
  const ComputeResult assumes =
      read_reply(parse(R"({"outcome":"SOLVED","assumptions":["a",1,"b"]})"), form, cmb::kModelId, none);
  EXPECT_EQ(assumes.assumptions, (std::vector<std::string>{"a", "b"}));
}

// Every worked example, computed as the Compute button computes it: the page's request, a
// worker thread, the message on the channel, applied by the frame's drain.
TEST(Compute, EveryWorkedExampleThroughThePage) {
  AppState state;
  Ui ui;
  std::size_t count = 0;
  for (const auto& [key, cap] : model_data().caps) {
    open_capability(state, ui, cmb::kModelId, key, false);
    CapabilityPage* page = capability_page(state);
    ASSERT_NE(page, nullptr) << key;
    // The count is taken before the request, so the wait below is for this capability's message
    // and not an earlier one.
    const std::uint64_t sent = state.results_tx->sent();
    apply_page_requests(state, ui, PageRequests{.compute = true, .reset = false, .open = {}});
    testing::wait_for_sent(*state.results_tx, sent + 1);
    // The drain applies the message to the page, which clears busy and sets the result.
    drain_results(state);
    ASSERT_FALSE(page->busy) << key;
    ASSERT_TRUE(page->result) << key;
    const ComputeResult& r = *page->result;
    ASSERT_TRUE(r.solved) << key << ": " << r.outcome << " " << r.message;

    // The rows hold the engine's own answer, digit for digit.
    const std::string request = compute(cmb::model_entry(), page->form).second;
    const json::Value reply = parse(engine::compute_request_text(cmb::get_model(), request));
    const json::Array& values = reply.get("values")->as_array();
    ASSERT_EQ(r.rows.size(), values.size()) << key;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const json::Array& v = values[i].as_array();
      EXPECT_EQ(r.rows[i].symbol, v[0].as_string()) << key;
      // The reference exact text: a number as its own number text, a string as it is, anything
      // else as JSON.
      const std::string exact = v[1].is_number() ? v[1].number_text()
                                : v[1].is_string() ? v[1].as_string()
                                                   : json::to_json(v[1]);
      EXPECT_EQ(r.rows[i].exact, exact) << key << " " << r.rows[i].symbol;
      EXPECT_FALSE(r.rows[i].shown.empty()) << key;
    }
    EXPECT_FALSE(r.equation.empty()) << key;
    ++count;
  }
  // 94 is the count of shipped capabilities that the DisplayData test also checks.
  EXPECT_EQ(count, 94u);
}

}  // namespace
}  // namespace desktop
