/*
 * Covers turning request JSON into typed inputs, the Answer record and its JSON reply writer, and
 * two request readers: read_compute_request over a parsed document, and read_plain_compute_request
 * straight over text. The plain reader must give exactly what the document reader gives for every
 * text it accepts, and decline the rest. Some texts it declines, such as a repeated input, are
 * still read by the document reader.
 */
#include "engine/core/request.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

json::Value parse(std::string_view text) {
  // A parse failure is reported and a null Value returned, so the test continues and fails on its
  // own checks.
  auto v = json::parse_json_text(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

TEST(JsonToInput, NumbersBecomeIntOnlyWhenTheirTextIsAWholeInt64) {
  // A number becomes Int only when its text is a whole decimal within int64; INT64_MIN's text
  // still qualifies.
  EXPECT_EQ(json_to_input(parse("3")).kind(), InputValue::Kind::Int);
  EXPECT_EQ(json_to_input(parse("3")).as_int(), 3);
  EXPECT_EQ(json_to_input(parse("-9223372036854775808")).as_int(), INT64_MIN);
  // 3.0 and 1e3 are whole in value but not in text, and 2^63 lies past int64, so each stays Float
  // with the double the parser reads.
  for (const char* text : {"3.0", "1e3", "9223372036854775808"}) {
    InputValue v = json_to_input(parse(text));
    ASSERT_EQ(v.kind(), InputValue::Kind::Float) << text;
    EXPECT_EQ(v.as_float(), parse(text).as_double()) << text;
  }
  // 1e400 does not fit a double, and the input becomes a Float holding NaN.
  InputValue huge = json_to_input(parse("1e400"));
  ASSERT_EQ(huge.kind(), InputValue::Kind::Float);
  EXPECT_TRUE(std::isnan(huge.as_float()));
  InputValue text = json_to_input(parse("\"3 mm\""));
  ASSERT_EQ(text.kind(), InputValue::Kind::Text);
  EXPECT_EQ(text.as_text(), "3 mm");
  // null, booleans, arrays and objects pass through as Json and serialise back to the same text.
  for (const char* other : {"null", "true", "[1,2]", "{\"a\":1}"}) {
    InputValue v = json_to_input(parse(other));
    ASSERT_EQ(v.kind(), InputValue::Kind::Json) << other;
    EXPECT_EQ(json::to_json(v.as_json()), other);
  }
}

TEST(ErrorAnswer, CarriesOnlyOutcomeAndMessage) {
  Answer a = error_answer(status::kInvalidInput, "unknown capability 'x'");
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "unknown capability 'x'");
  EXPECT_FALSE(a.value || a.unit || a.solved_for || a.target);
  EXPECT_TRUE(a.si.empty() && a.values.empty() && a.assumptions.empty() && a.given.empty());
  EXPECT_TRUE(a.phrase.empty() && a.name.empty() && a.equation.empty());
  // A clone compares equal to its source.
  EXPECT_TRUE(same_answer(clone_answer(a), a));
  // The reply writes value and unit as null even when they are absent, and leaves out the other
  // empty members.
  EXPECT_EQ(write_compute_reply(a),
            R"({"outcome":"INVALID_INPUT","message":"unknown capability 'x'","value":null,"unit":null})");
}

TEST(AnswerText, BorrowedAndOwnedTextsReadAndCompareAlike) {
  const std::string in_pack = "Recipe for a buffer";
  const std::vector<std::string> pack_list = {"C > 0", "pH within 1 of pKa"};
  Answer a;
  // borrowed refers to a text owned elsewhere, so in_pack and pack_list must outlive the Answer.
  a.name = AnswerText::borrowed(in_pack);
  a.assumptions = AnswerTexts::borrowed(pack_list);
  // Copying the Answer copies the reference, not the text, so b.name still points at in_pack.
  Answer b = a;  // a copy borrows the same texts
  EXPECT_EQ(&b.name.get(), &in_pack);
  // Assigning a std::string makes the field own its text at a new address.
  b.name = std::string("Recipe for a buffer");
  b.assumptions = {"C > 0", "pH within 1 of pKa"};
  EXPECT_NE(&b.name.get(), &in_pack);
  // same_answer and the writer compare by content, so owned and borrowed copies of equal text
  // match. The shorter list that follows then differs.
  EXPECT_TRUE(same_answer(a, b));
  EXPECT_EQ(write_compute_reply(a), write_compute_reply(b));
  b.assumptions = {"C > 0"};
  EXPECT_FALSE(same_answer(a, b));
}

TEST(ComputeReply, WritesMembersInOrderWithShortestNumbers) {
  Answer a;
  a.outcome = "SOLVED";
  a.value = 2.0;
  a.unit = "mol/m^3";
  a.solved_for = "C";
  a.target = "C";
  // A NaN in si is written as null.
  a.si = {{"m", 0.0001}, {"V", 1e-7}, {"bad", std::nan("")}};
  // from_number_text keeps the number's text, so 2.00 is written as given rather than as 2.0.
  a.values.push_back({"C", json::Value::from_number_text("2.00"), "mol/m^3"});
  // Nested JSON is written back as parsed, and 1e400 keeps its text instead of overflowing.
  a.values.push_back({"tags", parse(R"(["a",true,null,{"k":1e400}])"), ""});
  a.phrase = "molar concentration";
  a.assumptions = {"dilute \"ideal\" solution", "tab\there"};
  a.name = "Molarity";
  a.equation = "C = m/(MW V)";
  a.given.push_back({"m", "kg", 0.0001, ""});  // never written
  // Members come out in a fixed order: si pairs as two-element arrays, values as triples, the
  // double 2.0 with its decimal point, and quotes and tabs escaped.
  EXPECT_EQ(write_compute_reply(a),
            R"({"outcome":"SOLVED","message":"","value":2.0,"unit":"mol/m^3","solved_for":"C",)"
            R"("si":[["m",0.0001],["V",1e-7],["bad",null]],)"
            R"("values":[["C",2.00,"mol/m^3"],["tags",["a",true,null,{"k":1e400}],""]],)"
            R"("target":"C","phrase":"molar concentration",)"
            R"x("assumptions":["dilute \"ideal\" solution","tab\there"],"name":"Molarity","equation":"C = m/(MW V)"})x");
  // A non-finite value is written as null, and an empty unit as "" rather than null.
  a.value = std::numeric_limits<double>::infinity();
  a.unit = "";
  std::string reply = write_compute_reply(a);
  EXPECT_NE(reply.find(R"("value":null,"unit":"")"), std::string::npos) << reply;
}

TEST(ComputeReply, ALongReplyWithEscapesIsWrittenWhole) {
  // Past the writer's first room, and every text escaped at its worst: the reply still reads back.
  Answer a = error_answer(status::kInvalidInput, std::string(3000, '\x01') + "\"end");
  // Each backslash is doubled when written.
  a.assumptions = std::vector<std::string>(3, std::string(700, '\\'));
  a.values.push_back({"seq", json::Value(std::string(2000, 'A')), ""});
  a.si = {{"x", 0.1}};
  const std::string reply = write_compute_reply(a);
  auto back = json::parse_json_text(reply);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(back->get("message")->as_string(), a.message);
  EXPECT_EQ(back->get("assumptions")->as_array()[2].as_string(), a.assumptions[2]);
  EXPECT_EQ(json::to_json(*back->get("values")), R"([["seq",")" + std::string(2000, 'A') + R"(",""]])");
  // 38 is the length of the fixed prefix up to the message's opening quote, so the next 12
  // characters are the first two escaped bytes.
  EXPECT_EQ(reply.substr(0, 38), R"({"outcome":"INVALID_INPUT","message":")" );
  EXPECT_EQ(reply.substr(38, 12), "\\u0001\\u0001");
}

TEST(ComputeReply, UnreadableRequest) {
  // The parser's message follows a fixed prefix under outcome UNRECOGNIZED_FORMAT.
  EXPECT_EQ(unreadable_request_reply("expected value at line 1 column 1"),
            R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: expected value at line 1 column 1"})");
}

TEST(ComputeRequest, ReadsObjectOrArrayInputsKeyAndTarget) {
  ComputeRequest r = read_compute_request(
      parse(R"({"key":"cmb_x","inputs":{"m":"2 mg","n":3,"m":"5 mg","v":[1,2]},"target":"C"})"));
  EXPECT_EQ(r.key, "cmb_x");
  ASSERT_EQ(r.target, std::optional<std::string>("C"));
  // The repeated m keeps its first place but holds the last value, "5 mg".
  ASSERT_EQ(r.inputs.size(), 3u);  // a repeated member is replaced in place by the reader
  EXPECT_EQ(r.inputs[0].first, "m");
  EXPECT_EQ(r.inputs[0].second.as_text(), "5 mg");
  EXPECT_EQ(r.inputs[1].second.as_int(), 3);
  EXPECT_EQ(r.inputs[2].second.kind(), InputValue::Kind::Json);

  // In pair form, a one-element pair gets a null value, a non-text name becomes empty, and a loose
  // element becomes an empty name with null. A non-text key reads as empty, and a null target as
  // absent.
  ComputeRequest arr = read_compute_request(parse(R"({"key":7,"inputs":[["a",1.5],["b"],[2,"x"],"loose"],"target":null})"));
  EXPECT_EQ(arr.key, "");
  EXPECT_FALSE(arr.target.has_value());
  ASSERT_EQ(arr.inputs.size(), 4u);
  EXPECT_EQ(arr.inputs[0].first, "a");
  EXPECT_EQ(arr.inputs[0].second.as_float(), 1.5);
  EXPECT_EQ(arr.inputs[1].first, "b");
  EXPECT_TRUE(arr.inputs[1].second.as_json().is_null());
  EXPECT_EQ(arr.inputs[2].first, "");
  EXPECT_EQ(arr.inputs[2].second.as_text(), "x");
  EXPECT_EQ(arr.inputs[3].first, "");
  EXPECT_TRUE(arr.inputs[3].second.as_json().is_null());

  // Inputs given as text are ignored, and a request that is not an object gives an empty key.
  EXPECT_TRUE(read_compute_request(parse(R"({"inputs":"m=2"})")).inputs.empty());
  EXPECT_TRUE(read_compute_request(parse("[1,2]")).key.empty());
}

// The straight reader gives what the document reader gives, or declines.
void expect_same_request(const ComputeRequest& plain, const ComputeRequest& full, std::string_view text) {
  EXPECT_EQ(plain.key, full.key) << text;
  EXPECT_EQ(plain.target, full.target) << text;
  ASSERT_EQ(plain.inputs.size(), full.inputs.size()) << text;
  for (std::size_t i = 0; i < plain.inputs.size(); ++i) {
    const InputValue& a = plain.inputs[i].second;
    const InputValue& b = full.inputs[i].second;
    EXPECT_EQ(plain.inputs[i].first, full.inputs[i].first) << text;
    ASSERT_EQ(a.kind(), b.kind()) << text;
    switch (a.kind()) {
      case InputValue::Kind::Int: EXPECT_EQ(a.as_int(), b.as_int()) << text; break;
      case InputValue::Kind::Float:
        EXPECT_TRUE(std::bit_cast<std::uint64_t>(a.as_float()) == std::bit_cast<std::uint64_t>(b.as_float()) ||
                    (std::isnan(a.as_float()) && std::isnan(b.as_float())))
            << text;
        break;
      case InputValue::Kind::Text: EXPECT_EQ(a.as_text(), b.as_text()) << text; break;
      case InputValue::Kind::Json: EXPECT_EQ(json::to_json(a.as_json()), json::to_json(b.as_json())) << text; break;
    }
  }
}

TEST(PlainComputeRequest, ReadsPlainTextsAsTheDocumentReaderDoes) {
  // The accepted texts cover whitespace around and inside, any member order, -0.0, 1e400, both
  // sides of the int64 limits, non-ASCII text, empty inputs, a null target and the empty object.
  for (std::string_view text : {
           R"({"key": "cmb_michaelis_menten_rate", "inputs": {"Km": 0.05, "S": 0.1, "Vmax": 0.0016666666666666668}})",
           R"( {"inputs":{"m":"2 mg","n":3,"v":[1,2],"w":{"a":[true,null]},"x":false,"y":-0.0,"z":1e400},"key":"k"} )",
           R"({"key":"k","inputs":{"big":9223372036854775808,"low":-9223372036854775808,"e":1E-7,"s":"µM","t":"é"}})",
           R"({"target":"C","key":"cmb_x","inputs":{}})",
           R"({"key":"cmb_tm_basic","inputs":{"seq":"ACGT","Na":"50 mmol/L"},"target":null})",
           R"({"target" : null , "key":"k"})",
           "{\n\t\"key\" :\r\"k\" , \"inputs\" : { } }",
           R"({})",
       }) {
    auto plain = read_plain_compute_request(text);
    ASSERT_TRUE(plain.has_value()) << text;
    // Both readers run on each text, and every field must match.
    expect_same_request(*plain, read_compute_request(parse(text)), text);
  }
}

TEST(PlainComputeRequest, DeclinesRepeatsEscapesOtherShapesAndErrors) {
  for (std::string_view text : {
           R"({"key":"k","inputs":{"m":1,"m":2}})",       // a repeated input: replaced in place
           R"({"key":"k","key":"j"})",                    // a repeated member
           R"({"key":"k","target":null,"target":"C"})",   // a repeated target
           R"({"key":"k","target":nul})",                 // no JSON value
           R"({"key":"k","target":nullx})",               // trailing letters
           R"({"key":"k","target":7})",                   // a target that is no text
           R"({"k\u0065y":"k"})",                        // an escaped name
           R"({"key":"k\"","inputs":{}})",               // an escaped key
           R"({"key":"k","inputs":[["m",1]]})",           // inputs as pairs
           R"({"key":7})",                                // a key that is no text
           R"({"key":"k","extra":1})",                    // a member the request does not have
           R"({"key":"k"} x)",                            // trailing characters
           R"({"key":"k","inputs":{"m":01}})",            // no JSON number
           R"({"key":"k","inputs":{"m":[1,}})",           // a broken value inside
           R"({"key":"k",})",                             // a trailing comma
           R"({"key":"k")",                               // the end of the text
           R"([1,2])",
       }) {
    // Declining means an empty optional, not an error text.
    EXPECT_FALSE(read_plain_compute_request(text).has_value()) << text;
  }
}

TEST(PlainComputeRequest, NestingCountsTheRequestsOwnLevels) {
  // 126 arrays inside the inputs object inside the request: 128 levels, the most allowed.
  const auto nested = [](int n) {
    return R"({"key":"k","inputs":{"v":)" + std::string(static_cast<std::size_t>(n), '[') +
           std::string(static_cast<std::size_t>(n), ']') + "}}";
  };
  // 126 arrays plus the two objects make 128 levels, accepted by both readers; 127 arrays make
  // 129, refused by both.
  EXPECT_TRUE(read_plain_compute_request(nested(126)).has_value());
  EXPECT_TRUE(json::parse_json_text(nested(126)).has_value());
  EXPECT_FALSE(read_plain_compute_request(nested(127)).has_value());
  EXPECT_FALSE(json::parse_json_text(nested(127)).has_value());
}

}  // namespace
}  // namespace engine
