/*
 * Tests read_with_capability, which reads one capability's input values, asked target, needs and
 * doubts out of a tokenized question. Most cases use a fixture whose first capability has an input
 * of each kind the reader places. These are a quantity with a unit, a pure number, a fraction, an
 * integer, a percentage, a choice, a text and a vector. A second capability's symbol k is foreign
 * to the first. read always reads against the first capability. value_of renders a placed value as
 * JSON and marks Int values with "i", so integer reads are told from real ones.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/reader/reading.hpp"
#include "engine/reader/tests/reader_support.hpp"

namespace reader {
namespace {

engine::InputSpec input(std::string symbol, std::string kind, std::string type, std::string meaning, bool required = true) {
  engine::InputSpec in;
  in.symbol = std::move(symbol);
  in.kind = std::move(kind);
  in.type = std::move(type);
  in.meaning = std::move(meaning);
  in.required = required;
  return in;
}

engine::OutputSpec output(std::string symbol, std::string meaning) {
  engine::OutputSpec out;
  out.symbol = std::move(symbol);
  out.meaning = std::move(meaning);
  return out;
}

// Each exponent is stored as the pair {e, 1}. The concentration kind below, for example, is Amount
// to the 1 times Length to the -3.
engine::QuantityKind kind(std::string name, engine::Base a, std::int64_t ea, engine::Base b, std::int64_t eb) {
  engine::QuantityKind k;
  k.name = std::move(name);
  k.dim[a] = {ea, 1};
  k.dim[b] = {eb, 1};
  return k;
}

// One capability with an input of every family, and a second one whose symbols are foreign.
const engine::ModelPack& reading_fixture() {
  static const engine::ModelPack pack = [] {
    engine::ModelPack p;
    p.model = "reading_fixture";
    p.kinds.emplace("concentration", kind("concentration", engine::Base::Amount, 1, engine::Base::Length, -3));
    engine::ProcedureSpec a;
    a.key = "demo_all";
    a.name = "Enzyme assay rate";
    a.topic = "enzymes";
    a.primary = "v";
    a.inputs = {input("Km", "concentration", "number", "Michaelis constant"),
                input("n", "number", "number", "Hill coefficient"),
                input("p", "number", "number", "fraction bound"),
                input("cycles", "number", "integer", "number of cycles"),
                input("share", "number", "number", "percentage of cells", false),
                input("strand", "", "choice", "strand", false),
                input("label", "", "text", "sample label", false),
                input("x", "number", "number", "offset", false),
                input("w", "number", "vector", "weights", false)};
    // Index 5 is strand in the list above. The choices must follow that position if the inputs are
    // reordered.
    a.inputs[5].choices = {"sense", "antisense"};
    a.outputs = {output("v", "initial rate")};
    engine::ProcedureSpec b;
    b.key = "demo_other";
    b.name = "Other thing";
    b.inputs = {input("k", "number", "number", "a constant")};
    b.outputs = {output("y", "result")};
    p.procedures = {a, b};
    return p;
  }();
  return pack;
}

Reading read(std::string_view question) {
  const engine::ModelPack& pack = reading_fixture();
  return read_with_capability(*shared_question_index(pack), pack, pack.procedures[0], tokenize_question(question));
}

// Gives "none" when the symbol was not placed, so tests tell an unread input from any value.
std::string value_of(const Reading& r, std::string_view symbol) {
  for (const auto& [name, value] : r.values) {
    if (name == symbol) {
      return json::to_json(input_value_json(value)) + (value.kind() == engine::InputValue::Kind::Int ? "i" : "");
    }
  }
  return "none";
}

// Counts doubts that equal the text exactly. A test expecting 0 therefore passes on any change of
// wording.
std::size_t doubts(const Reading& r, std::string_view text) {
  return static_cast<std::size_t>(std::count(r.doubt.begin(), r.doubt.end(), text));
}

TEST(CapabilityReading, ExplicitAssignments) {
  // A quantity is kept as its written text with its unit. Without a unit it is not placed, and a
  // doubt is recorded instead.
  EXPECT_EQ(value_of(read("Km = 2 mmol/L"), "Km"), "\"2 mmol/L\"");
  EXPECT_EQ(doubts(read("Km = 2"), "Km needs a unit of its kind"), 1u);
  EXPECT_EQ(value_of(read("Km = 2"), "Km"), "none");
  EXPECT_EQ(value_of(read("n = 3"), "n"), "3.0");
  EXPECT_EQ(doubts(read("n = 3 mmol/L"), "n is a pure number, but a unit is written after it"), 1u);
  // The fraction p turns 25 % into 0.25. The percentage input "share" further down keeps 40 % as
  // 40.0.
  EXPECT_EQ(value_of(read("p = 25 %"), "p"), "0.25");
  EXPECT_EQ(value_of(read("cycles = 3"), "cycles"), "3.0");  // assignments make no Int
  EXPECT_EQ(value_of(read("strand: sense."), "strand"), "\"sense\"");
  EXPECT_EQ(value_of(read("strand: sense and n = 2"), "strand"), "\"sense\"");
  EXPECT_EQ(doubts(read("strand: sense strand"), "strand is written as an expression this reader does not read"), 1u);
  // When an input is given twice, the last value wins and one doubt is recorded.
  const Reading twice = read("x = 1, x = 2");
  EXPECT_EQ(value_of(twice, "x"), "2.0");
  EXPECT_EQ(doubts(twice, "x is given twice"), 1u);
  // An assignment to a foreign symbol counts as one unread value, and no doubt quotes its number.
  const Reading foreign = read("k = 5");
  EXPECT_EQ(foreign.unread, 1u);
  EXPECT_EQ(std::count_if(foreign.doubt.begin(), foreign.doubt.end(), [](const std::string& d) { return d.find('5') != std::string::npos; }), 0);
  EXPECT_EQ(value_of(read("w = [1, 2]"), "w"), "[1,2]");
  EXPECT_EQ(value_of(read("label = (1, 2)"), "label"), "[1,2]");
}

TEST(CapabilityReading, ListsAndRuns) {
  // Each of the two pairs adds its own copy of the doubt.
  EXPECT_EQ(doubts(read("(1, 2) and (3, 4)"), "points written as pairs are read only by a documented form"), 2u);
  EXPECT_EQ(doubts(read("weights [1, 2, a]"), "a list that is not a list of numbers"), 1u);
  // A run of numbers reaches the vector w through its meaning word "weights". Three
  // comma-separated numbers are read, with or without "and". Two numbers, numbers separated only
  // by spaces, and two grouped runs are not read.
  EXPECT_EQ(value_of(read("weights 1, 2, 3"), "w"), "[1.0,2.0,3.0]");
  EXPECT_EQ(value_of(read("weights 1, 2, and 3"), "w"), "[1.0,2.0,3.0]");
  EXPECT_EQ(value_of(read("weights 1, 2"), "w"), "none");
  EXPECT_EQ(value_of(read("weights 1 2 3"), "w"), "none");
  EXPECT_EQ(value_of(read("weights 5, 10 and 15, 20"), "w"), "none");
  EXPECT_EQ(read("weights [[1, 2], [3, 4]]").unread, 1u);  // a matrix fits no vector input
}

TEST(CapabilityReading, Numbers) {
  EXPECT_EQ(value_of(read("Michaelis constant 2 mmol/L"), "Km"), "\"2 mmol/L\"");
  // Only the 10 before ^ is taken, giving 10.0.
  EXPECT_EQ(value_of(read("Hill coefficient 10^5"), "n"), "10.0");
  EXPECT_EQ(value_of(read("fraction bound 40 %"), "p"), "0.4");
  EXPECT_EQ(value_of(read("percentage of cells 40 %"), "share"), "40.0");
  // The integer input reads 3 as Int, refuses 2.5, and caps 1e300 at the largest 64-bit value.
  EXPECT_EQ(value_of(read("cycles 3"), "cycles"), "3i");
  EXPECT_EQ(value_of(read("cycles 2.5"), "cycles"), "none");
  EXPECT_EQ(value_of(read("cycles 1e300"), "cycles"), "9223372036854775807i");
  // The first number is placed in n, and the two numbers after it count as unread.
  const Reading stray = read("Hill coefficient 2 and 7 and 9");
  EXPECT_EQ(value_of(stray, "n"), "2.0");
  EXPECT_EQ(stray.unread, 2u);
  EXPECT_EQ(doubts(read("initial rate 5"), "the words before 5 describe a result, not x"), 0u);
}

TEST(CapabilityReading, AssemblyTargetAndScore) {
  // All required inputs are given, so needs is empty even though the optional inputs are absent.
  const Reading r = read("What is the initial rate for Km = 2 mmol/L, n = 1, p = 0.5, cycles = 3?");
  EXPECT_EQ(r.target, std::optional<std::string>("v"));
  EXPECT_TRUE(r.needs.empty());
  EXPECT_EQ(r.reader_score, 2.5f + 1.0f);  // initial and rate, plus the primary output
  const Reading open = read("What is the initial rate?");
  // Needs lists the required inputs in their declared order and leaves the optional ones out.
  EXPECT_EQ(open.needs, (std::vector<std::string>{"Km", "n", "p", "cycles"}));
  // With no result named, the reader records two separate doubts.
  const Reading none = read("What is the value?");
  EXPECT_EQ(doubts(none, "the question does not say which quantity it asks for"), 1u);
  EXPECT_EQ(doubts(none, "the question does not name a result this capability gives"), 1u);
  const Reading qualifier = read("What is the rate?");
  EXPECT_EQ(doubts(qualifier, "the result is the 'initial' one, which the question does not say"), 1u);
  EXPECT_EQ(doubts(read("What is the initial rate of the mixture?"),
                   "the question asks about a result of 'mixture', which this capability does not name"),
            1u);
  EXPECT_EQ(doubts(read("What is Km?"), "the asked quantity is written as the symbol 'km'"), 1u);
  EXPECT_EQ(doubts(read("What is the Hill coefficient rate?"), "the asked quantity is the input n"), 1u);
  // This doubt is raised only when a result is also named, here "rate". Without one, no target is
  // read and no doubt is recorded.
  EXPECT_EQ(doubts(read("What is the Hill coefficient?"), "the asked quantity is the input n"), 0u);  // no target
  EXPECT_EQ(doubts(read("What is the initial rate ratio?"), "the question asks about 'ratio', which this capability does not mention"), 1u);
  EXPECT_EQ(doubts(read("What is the initial rate / 2?"), "the question asks about '/', which this capability does not mention"), 1u);
}

TEST(CapabilityReading, RivalsNameTheirTellingWord) {
  // The inhibition capabilities of the shipped pack are used so that real rivals exist.
  const engine::ModelPack& pack = testing::shipped_pack();
  const engine::ProcedureSpec* competitive = engine::find_procedure(pack.procedures, "cmb_competitive_inhibition");
  ASSERT_NE(competitive, nullptr);
  const Reading r = read_with_capability(*shared_question_index(pack), pack, *competitive,
                                         tokenize_question("What is the inhibition rate?"));
  // Each rival whose name differs by the telling word gets its own doubt. Once the question says
  // the word, none remain.
  EXPECT_EQ(doubts(r, "the question does not say 'competitive', which tells this capability from Uncompetitive inhibition rate"), 1u);
  EXPECT_EQ(doubts(r, "the question does not say 'competitive', which tells this capability from Noncompetitive inhibition rate"), 1u);
  const Reading said = read_with_capability(*shared_question_index(pack), pack, *competitive,
                                            tokenize_question("What is the competitive inhibition rate?"));
  EXPECT_EQ(std::count_if(said.doubt.begin(), said.doubt.end(), [](const std::string& d) { return d.find("tells this") != std::string::npos; }), 0);
}

}  // namespace
}  // namespace reader
