// The figure kinds on fixture answers: their gates, titles and captions.
#include <gtest/gtest.h>

#include "engine/figures/candidates.hpp"
#include "engine/figures/kinds.hpp"
#include "engine/figures/tests/fake_capability.hpp"

namespace figures {
namespace {

using test::FakeCapability;
using test::num;
using test::row;

// Turns a list of doubles into a JSON array, the form a list-valued output row takes.
json::Value numbers(std::initializer_list<double> xs) {
  json::Array a;
  for (double x : xs) a.push_back(num(x));
  return a;
}

// Answers with the given rows whatever the inputs, and with an empty input list, so only the
// outputs can shape the figure. f.context goes through answer(), which takes back its own run, so
// no run is counted here.
FigureContext outputs_only(std::vector<engine::OutputRow> rows) {
  FakeCapability f;
  f.body = [rows](const engine::RequestInputs&) { return rows; };
  return f.context({});
}

TEST(PlottedValues, AgainstX) {
  const FigureContext ctx = outputs_only({row("t", numbers({0, 1, 2, 3, 4})), row("c", numbers({1.0, 0.8, 0.65, 0.5, 0.4}))});
  const auto d = plotted_values_figure(ctx);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->caption, "The computed c plotted against t (5 points, from your inputs).");
  EXPECT_EQ(d->title, "C against T");  // a one-letter name stays as it is
  // Counts the ovp-g lines whose x1 is not the frame's left edge at 96, so lines along that edge
  // are left out; five points should give at least five.
  int stems = 0;
  for (std::size_t p = d->body.find("<line class=\"ovp-g\" x1"); p != std::string::npos;
       p = d->body.find("<line class=\"ovp-g\" x1", p + 1)) {
    if (d->body.compare(p, 30, "<line class=\"ovp-g\" x1=\"96\" y") != 0) ++stems;
  }
  EXPECT_GE(stems, 5);
}

// A unit on time turns the figure into the entry-numbered form with the title "The computed time",
// and a label reading 5 is expected in the body.
TEST(PlottedValues, EntryNumberMode) {
  const auto d = plotted_values_figure(outputs_only(
      {row("time", numbers({0, 1, 2, 3, 4}), "s"), row("count", numbers({2, 4, 6, 8, 10}), "1")}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "The computed time");
  EXPECT_NE(d->body.find(">5</text>"), std::string::npos);
  // Two unitless arrays of equal length are both listed, and the caption names rate_a first.
  const auto two = plotted_values_figure(outputs_only({row("rate_a", numbers({1.5, 2.5})), row("rate_b", numbers({3.5, 4.5}))}));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->caption, "Every entry of rate_a, rate_b as computed for your inputs (2 entries, rate_a first: 1.5, 2.5).");
  EXPECT_EQ(two->title, "The computed rate_a, rate_b");
  // With nine entries, the caption lists the first eight and then "...".
  const auto nine = plotted_values_figure(outputs_only({row("v", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9.5}))}));
  ASSERT_TRUE(nine);
  EXPECT_NE(nine->caption.find(": 1, 2, 3, 4, 5, 6, 7, 8, ...)."), std::string::npos) << nine->caption;
  // A one-entry array next to a text output gives no figure.
  EXPECT_FALSE(plotted_values_figure(outputs_only({row("v", numbers({1})), row("w", "text")})));
}

TEST(AnswerBars, CandidatesAndMinimum) {
  json::Object complex;
  complex.insert("re", num(1));
  complex.insert("im", num(2));
  json::Object mixed;
  mixed.insert("a", num(3));
  mixed.insert("b", "text");
  json::Object good;
  good.insert("re", num(1));
  good.insert("a_very_long_key", num(2));
  // z has the re/im pair, m mixes a number with a text, and g has two numeric parts, one under a
  // long key. With a minimum of 2 the figure picks g. The long key is cut to "a_very_..." in the
  // body but kept whole in the caption.
  const FigureContext ctx = outputs_only({row("z", complex), row("m", mixed), row("g", good)});
  const auto two = answer_bars_figure(ctx, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->caption, "G for your inputs: re 1, a_very_long_key 2.");
  EXPECT_NE(two->body.find(">a_very_...</text>"), std::string::npos);
  // With a minimum of 1, m's single numeric part is enough, and m is picked.
  const auto one = answer_bars_figure(ctx, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->caption, "M for your inputs: a 3.");
}

TEST(SideBySide, GroupsByUnit) {
  // Three numbers in m and three in s, plus a boolean. The figure charts the m group (a, c, e) and
  // writes the unit on the value axis. With no meanings given, each answer is named by its symbol
  // twice, as in "a (a)".
  const FigureContext ctx = outputs_only({row("a", num(1), "m"), row("b", num(2), "s"), row("c", num(3), "m"),
                                          row("d", num(4), "s"), row("e", num(5), "m"), row("f", num(6), "s"),
                                          row("flag", true)});
  const auto d = side_by_side_figure(ctx, 2);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "The computed values side by side");
  EXPECT_EQ(d->caption, "Every answer of one unit for your inputs: a (a) = 1; c (c) = 3; e (e) = 5.");
  EXPECT_NE(d->body.find(">Value (m)</text>"), std::string::npos);
  // A single numeric answer fails a minimum of 2. With a minimum of 1 it is drawn, and its unit
  // "1" leaves the axis title as plain "Value".
  const FigureContext single = outputs_only({row("k", num(0.5), "1"), row("t", "x")});
  EXPECT_FALSE(side_by_side_figure(single, 2));
  const auto one = side_by_side_figure(single, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->caption, "The answer for your inputs: k (k) = 0.5.");
  EXPECT_EQ(one->title, "The computed K");
  EXPECT_NE(one->body.find(">Value</text>"), std::string::npos);
}

TEST(LetterShift, Pairs) {
  FakeCapability f;
  f.input("s", "text");
  // Only the exact input "Az-b" gets the answer "Ba y", which gives the pairs A to B, z to a
  // (wrapping round) and b to y. The last pair moves 23 places, since b is letter 1 and y is
  // letter 24 counting from 0.
  f.body = [](const engine::RequestInputs& in) {
    const std::string s = test::text_input(in, "s");
    return std::vector<engine::OutputRow>{row("other", "abcd"), row("shifted", s == "Az-b" ? "Ba y" : "DEFGH")};
  };
  const auto d = letter_shift_figure(f.context({{"s", engine::InputValue::text("Az-b")}}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "How far each letter of s moves");
  EXPECT_NE(d->body.find(">AB</text>"), std::string::npos);
  EXPECT_NE(d->body.find(">za</text>"), std::string::npos);
  EXPECT_NE(d->body.find(">23</text>"), std::string::npos);  // b to y
  EXPECT_EQ(d->caption,
            "For each letter of s and the same position of shifted: how many places along the alphabet (A to Z, "
            "wrapping round) it moved.");
  // An s that is a JSON array rather than a text gives no figure.
  EXPECT_FALSE(letter_shift_figure(f.context({{"s", engine::InputValue::json(json::Array{})}})));
}

TEST(ChoiceBars, HighlightsTheUsersChoice) {
  FakeCapability f;
  f.input("mode", "choice", "Mode of action", {"Fast", "Slow", "Off"});
  f.input("flag", "boolean", "Use flag");
  f.spec().primary = "r";
  f.body = [](const engine::RequestInputs& in) {
    const std::string mode = test::text_input(in, "mode");
    // " fast " with its blanks is treated like "Fast", so the user's entry matches that choice.
    const double r = mode == "Fast" || mode == " fast " ? 3 : mode == "Slow" ? 1 : 0;
    return std::vector<engine::OutputRow>{row("r", num(r), "1/s")};
  };
  // The entered mode is " fast ", the padded form of a listed choice.
  const engine::RequestInputs inputs = {{"flag", engine::InputValue::json(true)}, {"mode", engine::InputValue::text(" fast ")}};
  FigureContext ctx = f.context(inputs);
  SampleBudget budget = f.budget();
  const auto d = choice_bars_figure(budget, ctx);
  ASSERT_TRUE(d);
  // runs counts only the figure's own runs, because answer() takes back its increment. Fast is not
  // run again, since its value 3 comes from the context's answer.
  EXPECT_EQ(f.runs, 3);  // one for "false" (flat: no figure), two for the other modes
  EXPECT_EQ(d->title, "R for each choice of mode of action");
  EXPECT_EQ(d->caption,
            "R for every choice of mode, every other input as you entered it (highlighted: your choice). Fast: 3; "
            "Slow: 1; Off: 0.");
  EXPECT_NE(d->body.find("class=\"ovp-b\""), std::string::npos);
}

TEST(Sweep, PlotsAndMarksTheUsersPoint) {
  FakeCapability f;
  f.input("x", "number", "substrate");
  f.output("v", "reaction rate");
  f.spec().primary = "v";
  // v = x/(1+x), so the user's x = 2 gives 2/3, shown in the caption as 0.6667.
  f.body = [](const engine::RequestInputs& in) {
    const double x = test::number_input(in, "x");
    return std::vector<engine::OutputRow>{row("v", num(x / (1 + x)), "mol/s")};
  };
  const engine::RequestInputs inputs = {{"x", engine::InputValue::real(2)}};
  const FigureContext ctx = f.context(inputs);
  SampleBudget budget = f.budget();
  const auto candidates = choose_sweep_candidates(ctx, budget);
  ASSERT_EQ(candidates.size(), 1u);
  ASSERT_EQ(candidates[0].series.size(), 1u);
  // Sampled at 21 points; the title is built from the output's and the input's meanings.
  const auto d = sweep_figure(budget, ctx, candidates[0], 21);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "Reaction rate as substrate varies");
  EXPECT_NE(d->caption.find(" Marked: your x = 2 gives v = 0.6667."), std::string::npos) << d->caption;
  EXPECT_NE(d->body.find("<circle class=\"ovp-m\""), std::string::npos);
}

TEST(Sweep, ShadesByAYesNoOutput) {
  FakeCapability f;
  f.input("x", "number", "temperature");
  f.output("ok", "Whether it melts");
  // ok switches from false to true above x = 2, so the sweep meets both values, listed in the
  // caption as no, yes.
  f.body = [](const engine::RequestInputs& in) {
    return std::vector<engine::OutputRow>{row("ok", test::number_input(in, "x") > 2)};
  };
  const FigureContext ctx = f.context({{"x", engine::InputValue::real(2)}});
  SampleBudget budget = f.budget();
  const auto candidates = choose_sweep_candidates(ctx, budget);
  ASSERT_EQ(candidates.size(), 1u);
  const auto d = sweep_figure(budget, ctx, candidates[0], 21);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "Whether it melts as temperature varies");
  EXPECT_NE(d->caption.find(" Shaded by whether it melts: no, yes."), std::string::npos) << d->caption;
}

TEST(Sweep, FlatAnswerGivesNothing) {
  FakeCapability f;
  f.input("x", "number");
  f.input("y", "number");
  // v depends on y alone, so changing x leaves the answer unchanged.
  f.body = [](const engine::RequestInputs& in) {
    return std::vector<engine::OutputRow>{row("v", num(test::number_input(in, "y")))};
  };
  const FigureContext ctx = f.context({{"x", engine::InputValue::real(2)}, {"y", engine::InputValue::real(5)}});
  SampleBudget budget = f.budget();
  const auto candidates = choose_sweep_candidates(ctx, budget);
  ASSERT_EQ(candidates.size(), 1u);  // x moves nothing and is dropped
  EXPECT_EQ(candidates[0].symbol, "y");
  // A copy of the y candidate relabelled as x; its nine samples all give v = 5, and a flat answer
  // gives no figure.
  SweepCandidate x = candidates[0];
  x.symbol = "x";
  EXPECT_FALSE(sweep_figure(budget, ctx, x, 9));
}

TEST(SweepCandidates, BuiltFromInputs) {
  FakeCapability f;
  f.input("n", "integer");
  f.input("c", "number", "concentration");
  f.input("t", "text");
  f.input("b", "boolean");
  f.body = [](const engine::RequestInputs&) { return std::vector<engine::OutputRow>{row("v", num(1))}; };
  // The integer n holds a real 2.5 and does not become a candidate, and neither does the boolean
  // b. c's text "5 mM" gives both units as mM. The first number in t, 3, starts at offset 4, after
  // "use ", and the label quotes t's start cut with "...".
  const FigureContext ctx = f.context({{"n", engine::InputValue::real(2.5)},
                                       {"c", engine::InputValue::text("5 mM")},
                                       {"t", engine::InputValue::text("use 3 primers, 2.5 mM and 1234567 cells")},
                                       {"b", engine::InputValue::json(true)}});
  const auto list = build_sweep_candidates(ctx);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].symbol, "c");
  EXPECT_EQ(list[0].written_unit, "mM");
  EXPECT_EQ(list[0].unit, "mM");
  EXPECT_EQ(list[1].label, "the number 3 in t (use 3 primers, 2.5 mM...)");
  EXPECT_EQ(list[1].number_in_text->start, 4u);
  // Only the integer 7 becomes a candidate; the text "pH 7.4" gives none.
  const FigureContext ph = f.context({{"t", engine::InputValue::text("pH 7.4")}, {"n", engine::InputValue::integer(7)}});
  const auto one = build_sweep_candidates(ph);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].integer);
}

TEST(Prefix, PlotOverGrowingPrefixes) {
  FakeCapability f;
  f.input("seq", "text");
  f.input("code", "text");
  f.spec().primary = "len";
  // len is the length of seq, so each prefix's answer equals its letter count, and the full input
  // gives 12.
  f.body = [](const engine::RequestInputs& in) {
    return std::vector<engine::OutputRow>{row("len", num(static_cast<double>(test::text_input(in, "seq").size())))};
  };
  const engine::RequestInputs inputs = {{"code", engine::InputValue::text("AB1")},
                                        {"seq", engine::InputValue::text("ACGTACGTACGT")}};
  const FigureContext ctx = f.context(inputs);
  SampleBudget budget = f.budget();
  const auto d = prefix_figure(budget, ctx);
  ASSERT_TRUE(d);
  // Eleven runs are the prefixes of 1 to 11 letters; the twelfth point, the full input, comes from
  // the context's answer.
  EXPECT_EQ(f.runs, 11);
  EXPECT_EQ(d->title, "Len for growing prefixes of seq");
  EXPECT_EQ(d->caption, "Len for the first 1, 2, ... letters of seq; the last point is your full input (len = 12).");
  EXPECT_NE(d->body.find(">your full input</text>"), std::string::npos);
}

TEST(Prefix, MapOverTwoTexts) {
  FakeCapability f;
  f.input("a", "text");
  f.input("b", "text");
  f.output("n", "Number of pairs (ordered)");
  f.body = [](const engine::RequestInputs& in) {
    return std::vector<engine::OutputRow>{
        row("n", num(static_cast<double>(test::text_input(in, "a").size() * test::text_input(in, "b").size())))};
  };
  const FigureContext ctx = f.context({{"a", engine::InputValue::text("abcdefghij")}, {"b", engine::InputValue::text("xyz w")}});
  // With a budget of 8, each text gets at most floor(sqrt(8)) = 2 prefixes, which is too few for a
  // map.
  SampleBudget small = f.budget(8);
  EXPECT_FALSE(prefix_figure(small, ctx));  // floor(sqrt(8)) = 2
  SampleBudget budget = f.budget();
  const auto d = prefix_figure(budget, ctx);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "Number of pairs for the prefixes of a and b");
  // The parenthesis in the output's meaning is dropped from both title and caption.
  EXPECT_EQ(d->caption,
            "Each cell: number of pairs for the first letters of a (row, its last letters shown) and of b (column); the "
            "bottom-right cell is your full input.");
  // a's ten letters are shown as their last ones, as in "..ghij".
  EXPECT_NE(d->body.find(">..ghij</text>"), std::string::npos);
}

}  // namespace
}  // namespace figures
