/*
 * Drives request_figures and FigureContext against a FakeCapability, whose inputs, primary output
 * and body lambda each test sets. Every test sends request text and reads back figure titles,
 * slugs, captions or the fake's run count. Together the tests pin down how the budget and inputs
 * members are read, how a kept solved answer is reused, and how the context picks series, label
 * output and heading. They also fix which figure kinds appear, and in what order, for different
 * output shapes and input types.
 */
#include <gtest/gtest.h>

#include "engine/figures/entry.hpp"
#include "engine/figures/tests/fake_capability.hpp"

namespace figures {
namespace {

using test::FakeCapability;
using test::num;
using test::row;

// y = 2x, with a unit.
FakeCapability linear() {
  // One number input x and a body giving y = 2x in mol, with y as primary output; the tests below
  // start from this and replace the body where they need to.
  FakeCapability f;
  f.input("x", "number", "amount");
  f.output("y", "the doubled amount");
  f.spec().primary = "y";
  f.body = [](const engine::RequestInputs& in) {
    return std::vector<engine::OutputRow>{row("y", num(2 * test::number_input(in, "x")), "mol")};
  };
  return f;
}

// A budget of 0 or 1 gives one run and 3 gives three. A quoted string, a negative, a fraction
// written 2.0, an exponent form or 1000 are each taken as no budget.
TEST(FiguresEntry, BudgetMemberCountsRuns) {
  const std::pair<std::string, int> cases[] = {
      {"0", 1}, {"1", 1}, {"3", 3}, {"\"5\"", -1}, {"-2", -1}, {"2.0", -1}, {"1e1", -1}, {"1000", -1},
  };
  for (const auto& [budget, runs] : cases) {
    FakeCapability f = linear();
    const std::string request =
        "{\"key\":\"cmb_fake_thing\",\"inputs\":{\"x\":3},\"budget\":" + budget + "}";
    const auto figures = request_figures(f.model, request, &f.services);
    if (runs > 0) {
      EXPECT_EQ(f.runs, runs) << budget;
    } else {
      EXPECT_GT(f.runs, 5) << budget;  // absent or past 400: the full budget
      EXPECT_LE(f.runs, 400) << budget;
    }
    // Every case still yields a figure, so a budget of one run is enough to draw.
    EXPECT_FALSE(figures.empty()) << budget;
  }
}

TEST(FiguresEntry, InputsAsObjectOrPairsAndAtMost64) {
  FakeCapability f = linear();
  std::vector<std::string> seen;
  f.body = [&seen](const engine::RequestInputs& in) {
    seen.clear();
    for (const auto& [name, value] : in) seen.push_back(name + "=" + (value.kind() == engine::InputValue::Kind::Json ? "json" : "v"));
    return std::vector<engine::OutputRow>{row("y", num(1))};
  };
  // An array of inputs is read element by element. The pair ["x",3] gives a plain value, the bare
  // 5 gives an empty name with a Json value, and the one-element ["z"] gives the name z with a
  // Json value.
  request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":[[\"x\",3],5,[\"z\"]],\"budget\":1}", &f.services);
  EXPECT_EQ(seen, (std::vector<std::string>{"x=v", "=json", "z=json"}));
  std::string many = "{\"key\":\"cmb_fake_thing\",\"budget\":1,\"inputs\":{";
  // Builds an object of 65 members, i0 to i64, with a comma before each one but the first.
  for (int i = 0; i < 65; ++i) many += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":1";
  request_figures(f.model, many + "}}", &f.services);
  // Only the first 64 members reach the body, so the last one seen is i63.
  ASSERT_EQ(seen.size(), 64u);
  EXPECT_EQ(seen.back(), "i63=v");
}

TEST(FiguresEntry, UnreadableOrUnsolvedRequestsGiveNothing) {
  FakeCapability f = linear();
  // Text that does not parse gives nothing.
  EXPECT_TRUE(request_figures(f.model, "{not json", &f.services).empty());
  f.body = nullptr;
  // With no body the single compute does not solve, so no figure is drawn and no further run
  // follows the first.
  EXPECT_TRUE(request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":{}}", &f.services).empty());
  EXPECT_EQ(f.runs, 1);
}

TEST(FiguresEntry, SolvedAnswerSlot) {
  FakeCapability f = linear();
  const auto request = json::parse_json_text("{\"key\":\"cmb_fake_thing\",\"inputs\":{\"x\":3},\"budget\":1}");
  ASSERT_TRUE(request);
  // The slot key is the key, the inputs and the target, with null for an absent target; the budget
  // is not part of it.
  EXPECT_EQ(request_json_text(*request), "[\"cmb_fake_thing\",{\"x\":3},null]");
  engine::Answer kept;
  kept.outcome = "SOLVED";
  kept.values = {row("y", num(999), "mol")};
  // The stored y of 999 differs from the 6 the body would compute, so its presence in the svg
  // shows the kept answer was used.
  keep_solved_answer(*request, kept, 150);
  // Same key, inputs and target, other budget: the kept answer is the first sample.
  auto figures =
      request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":{\"x\":3},\"budget\":2,\"ms\":5}", &f.services);
  ASSERT_FALSE(figures.empty());
  EXPECT_NE(figures.front().svg.find("y = 999 mol"), std::string::npos);
  // Another target misses.
  figures = request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":{\"x\":3},\"target\":\"y\",\"budget\":1}",
                            &f.services);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures.front().svg.find("999"), std::string::npos);
  // An unsolved compute empties the slot.
  keep_solved_answer(*request, engine::error_answer("INVALID_INPUT", "no"), 10);
  figures = request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":{\"x\":3},\"budget\":1}", &f.services);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures.front().svg.find("999"), std::string::npos);
}

// Three numbers of one unit give two series, the second of them y. Two outputs of unit 1 give one
// series.
TEST(FigureContext, PlottedOutputs) {
  FakeCapability f;
  f.input("x", "number");
  f.spec().primary = "x";
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("x", num(2), "mol/L"), row("y", num(50), "mol/L"),
                                          row("z", num(70), "mol/L")};
  };
  FigureContext ctx = f.context({});
  ASSERT_EQ(ctx.series.size(), 2u);
  EXPECT_EQ(ctx.series[1].symbol, "y");
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("x", num(2), "1"), row("y", num(3), "1")};
  };
  EXPECT_EQ(f.context({}).series.size(), 1u);
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("t", "text"), row("v", json::Array{num(1), num(2), num(3)})};
  };
  // A text output and a three-number array give three series, and the third is entry 2 of the
  // array. An array of seven numbers gives no series at all.
  ctx = f.context({});
  ASSERT_EQ(ctx.series.size(), 3u);
  EXPECT_EQ(ctx.series[2].entry, 2u);
  f.body = [](const engine::RequestInputs&) {
    json::Array seven;
    for (int i = 0; i < 7; ++i) seven.push_back(num(i));
    return std::vector<engine::OutputRow>{row("v", seven)};
  };
  EXPECT_TRUE(f.context({}).series.empty());
}

TEST(FigureContext, LabelOutputHeadingAndSuffix) {
  FakeCapability f;
  f.input("x", "number");
  f.spec().primary = "Tm";
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("transformation_ok", true), row("seq_exact", "ACGT"),
                                          row("ok", false), row("Tm", num(53.97), "degC"), row("gc", num(41.666), "1")};
  };
  const FigureContext ctx = f.context({});
  // Of the two yes/no outputs, ok is taken as the label output.
  EXPECT_EQ(ctx.label_output, "ok");
  // The heading is the primary output, then the first yes/no output shown as yes, joined by a
  // semicolon and two spaces.
  EXPECT_EQ(ctx.heading, "Tm = 53.97 degC;  transformation_ok = yes");
  // A primary output that is no number is followed by the first number.
  f.spec().primary = "seq";
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("seq", "AUG"), row("n", "x"), row("len", num(3), "1")};
  };
  EXPECT_EQ(f.context({}).heading, "seq = AUG;  len = 3");

  engine::RequestInputs nine;
  // Nine inputs with the second made a Json list. The caption suffix shows that list as (list) and
  // stops after eight inputs; with no inputs the suffix is empty.
  for (int i = 1; i <= 9; ++i) nine.emplace_back("i" + std::to_string(i), engine::InputValue::integer(i));
  nine[1].second = engine::InputValue::json(json::Array{num(1)});
  EXPECT_EQ(caption_suffix(nine), " Your inputs: i1 = 1, i2 = (list), i3 = 3, i4 = 4, i5 = 5, i6 = 6, i7 = 7, i8 = 8.");
  EXPECT_EQ(caption_suffix({}), "");
}

// Which kinds the entry keeps for answers without inputs to vary: titles in order.
TEST(FiguresEntry, KindsChosenForFixtureAnswers) {
  auto object = [](std::vector<std::pair<std::string, json::Value>> members) {
    json::Object o;
    for (auto& [k, v] : members) o.insert(k, std::move(v));
    return json::Value(std::move(o));
  };
  auto list = [](std::initializer_list<double> xs) {
    json::Array a;
    for (double x : xs) a.push_back(num(x));
    return json::Value(std::move(a));
  };
  struct Case {
    std::string name;
    std::vector<engine::OutputRow> outputs;
    std::vector<std::string> titles;
  };
  // Each case lists the outputs and the titles expected in order. Titles start with the symbol
  // capitalised, and a matrix title adds its size, as in (2 x 2). The map of two numbers gets a
  // figure when alone but not beside the vector and matrix.
  const Case cases[] = {
      {"three shapes, two kept",
       {row("v", list({1.5, 2.5, 3.5})), row("m", json::Array{list({1, 2}), list({3, 4})}),
        row("counts", object({{"a", num(1)}, {"b", num(2)}}))},
       {"The computed V", "The computed m (2 x 2)"}},
      {"a map of two numbers",
       {row("counts", object({{"a", num(1)}, {"b", num(2)}}))},
       {"The computed counts"}},
      {"numbers of one unit", {row("a", num(1), "m"), row("b", num(2), "m")}, {"The computed values side by side"}},
      {"complex roots then the side-by-side fallback",
       {row("z", object({{"re", num(1)}, {"im", num(2)}})), row("k", num(3)), row("j", num(4))},
       {"The roots in the complex plane", "The computed values side by side"}},
      {"edges of the answer",
       {row("edges", json::Array{json::Array{"a", "b"}, json::Array{"b", "c"}})},
       {"The computed edges as a graph"}},
  };
  // The fake has no inputs and every request sends an empty inputs object, so only the answer's
  // shape decides the kinds.
  for (const Case& c : cases) {
    FakeCapability f;
    f.body = [&c](const engine::RequestInputs&) { return c.outputs; };
    std::vector<std::string> titles;
    for (const Figure& fig : request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":{}}", &f.services)) {
      titles.push_back(fig.title);
    }
    EXPECT_EQ(titles, c.titles) << c.name;
  }
}

// Which kinds the entry keeps when inputs can be varied: the gates of the kinds that read
// texts (truth tables, genotypes) and of the two-input map.
TEST(FiguresEntry, KindsChosenForFixtureInputs) {
  using Body = std::function<std::vector<engine::OutputRow>(const engine::RequestInputs&)>;
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> inputs;  // symbol, type
    std::string request_inputs;
    Body body;
    std::vector<std::string> titles;
  };
  // Each case names its inputs, the request's input object, a body and the titles expected in
  // order.
  const Case cases[] = {
      {"an assignment list with a yes/no answer",
       {{"expr", "text"}},
       R"({"expr":"a = 1, b = 0"})",
       [](const engine::RequestInputs& in) {
         const std::string t = test::text_input(in, "expr");
         // The yes/no answer depends on the text, so varying the assignments changes it.
         return std::vector<engine::OutputRow>{row("ok", t.find("a = 1") != std::string::npos)};
       },
       {"Truth table: ok for every value of a, b"}},
      {"a formula without a yes/no answer",
       {{"expr", "text"}},
       R"({"expr":"a and b"})",
       [](const engine::RequestInputs& in) {
         return std::vector<engine::OutputRow>{row("n", num(static_cast<double>(test::text_input(in, "expr").size())))};
       },
       {"N for growing prefixes of expr"}},
      {"two genotypes",
       {{"p1", "text"}, {"p2", "text"}},
       R"({"p1":"AaBb","p2":"aabb"})",
       [](const engine::RequestInputs& in) {
         double x = 0;
         // Counts bytes at or above 'a', so f changes as genotype letters change case.
         for (char c : test::text_input(in, "p1") + test::text_input(in, "p2")) x += c >= 'a' ? 1 : 0;
         return std::vector<engine::OutputRow>{row("f", num(x / 8))};
       },
       {"F for each genotype of each gene of p2", "F for every genotype of the first gene of p1 and p2"}},
      {"two numbers and a label that changes",
       {{"x", "number"}, {"y", "number"}},
       R"({"x":2,"y":3})",
       [](const engine::RequestInputs& in) {
         const double x = test::number_input(in, "x");
         const double y = test::number_input(in, "y");
         // kind flips between wide and tall as x and y cross, which gives a label output for the
         // two-input map drawn between the two sweeps.
         return std::vector<engine::OutputRow>{row("s", num(x * y)), row("kind", x > y ? "wide" : "tall")};
       },
       {"S as y varies", "Kind over y and x", "S as x varies"}},
      // No label output: no two-input map, a second sweep instead.
      {"two numbers without a label",
       {{"x", "number"}, {"y", "number"}},
       R"({"x":2,"y":3})",
       [](const engine::RequestInputs& in) {
         return std::vector<engine::OutputRow>{row("s", num(test::number_input(in, "x") * test::number_input(in, "y")))};
       },
       {"S as x varies", "S as y varies"}},
      // Roots alone are not watched by the probes: the trace needs a number that moves too.
      {"a complex root that moves with a number",
       {{"a", "number"}},
       R"({"a":2})",
       [](const engine::RequestInputs& in) {
         json::Object z;
         z.insert("re", num(test::number_input(in, "a")));
         z.insert("im", num(1));
         // m moves with a beside the root, as the comment above the case requires for the trace.
         return std::vector<engine::OutputRow>{row("z", json::Value(std::move(z))), row("m", num(test::number_input(in, "a") + 3))};
       },
       {"M as a varies", "The roots in the complex plane as a varies"}},
  };
  // Inputs are registered in the order listed, and each case compares the full title list, so both
  // the set of kinds and their order are checked.
  for (const Case& c : cases) {
    FakeCapability f;
    for (const auto& [symbol, type] : c.inputs) f.input(symbol, type);
    f.body = c.body;
    std::vector<std::string> titles;
    const std::string request = R"({"key":"cmb_fake_thing","inputs":)" + c.request_inputs + "}";
    for (const Figure& fig : request_figures(f.model, request, &f.services)) titles.push_back(fig.title);
    EXPECT_EQ(titles, c.titles) << c.name;
  }
}

TEST(FiguresEntry, SlugAndFallbacks) {
  // A single map output of one number still gets a figure (answer bars with minimum 1).
  FakeCapability f;
  f.body = [](const engine::RequestInputs&) {
    json::Object map;
    map.insert("only", num(4));
    return std::vector<engine::OutputRow>{row("m", json::Value(std::move(map)))};
  };
  const auto figures = request_figures(f.model, "{\"key\":\"cmb_fake_thing\",\"inputs\":{}}", &f.services);
  ASSERT_EQ(figures.size(), 1u);
  // The slug turns the key's underscores into hyphens and adds -live-1. The caption has no input
  // suffix because the request has no inputs.
  EXPECT_EQ(figures[0].slug, "cmb-fake-thing-live-1");
  EXPECT_EQ(figures[0].caption, "M for your inputs: only 4.");
}

}  // namespace
}  // namespace figures
