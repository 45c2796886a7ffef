// The figure kinds for answers this model does not give, on fixture answers.
#include <gtest/gtest.h>

#include "engine/figures/kinds.hpp"
#include "engine/figures/tests/fake_capability.hpp"
#include "engine/figures/tests/svg_check.hpp"

namespace figures {
namespace {

using test::FakeCapability;
using test::num;
using test::row;

// Builds a JSON array with one inner array of numbers per inner list, so rows({{1, 2}, {3}}) gives
// a ragged table and rows({{}}) gives a single empty row, the shapes the rejection cases need.
json::Value rows(std::initializer_list<std::initializer_list<double>> table) {
  json::Array out;
  for (const auto& r : table) {
    json::Array items;
    for (double x : r) items.push_back(num(x));
    out.push_back(json::Value(std::move(items)));
  }
  return out;
}

json::Value numbers(std::initializer_list<double> xs) {
  json::Array a;
  for (double x : xs) a.push_back(num(x));
  return a;
}

// The answers in these tests give each complex value as an object with "re" and "im" number
// members, which is the form complex_roots_figure is fed here.
json::Value complex(double re, double im) {
  json::Object o;
  o.insert("re", num(re));
  o.insert("im", num(im));
  return o;
}

// Counts overlapping matches, because the next search starts one past the last hit rather than
// past its end: "aaa" searched for "aa" gives 2.
int count(const std::string& body, std::string_view what) {
  int n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

// The draft wrapped as a document and checked.
void expect_valid(const std::optional<FigureDraft>& draft) {
  // A failed ASSERT returns from this helper only, so the calling test goes on to its next checks.
  ASSERT_TRUE(draft);
  std::vector<Figure> list;
  // The check then reads list.front(), so it relies on push_figure having added a figure for this
  // draft; each problem check_svg reports becomes its own failure.
  push_figure("", "cmb-fake", list, draft);
  for (const std::string& problem : test::check_svg(list.front().svg)) ADD_FAILURE() << problem;
}

// Equal-length numeric rows are accepted; a ragged table, an empty row, 41 rows and a row holding
// a string are each rejected.
TEST(PointsFromRows, Shapes) {
  EXPECT_TRUE(points_from_rows(rows({{1, 2}, {3, 4}})));
  EXPECT_FALSE(points_from_rows(rows({{1, 2}, {3}})));
  EXPECT_FALSE(points_from_rows(rows({{}})));
  json::Array many;
  // Takes the single row [1] out of a one-row table and appends it 41 times.
  for (int i = 0; i < 41; ++i) many.push_back(rows({{1}}).as_array().front());
  EXPECT_FALSE(points_from_rows(json::Value(many)));
  EXPECT_FALSE(points_from_rows(json::Value(json::Array{json::Array{num(1), "x"}})));
}

TEST(MatrixHeatMap, FirstTableOfTwoCellsOrMore) {
  FakeCapability f;
  f.output("m", "");
  // Only m should be drawn: the expected title shows that "edges" (two cells) and "one" (a single
  // cell) are passed over and that the later "q" is never reached.
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("edges", rows({{1, 2}})), row("one", rows({{5}})), row("m", rows({{1, 2, 3}})),
                                          row("q", rows({{1, 2}, {3, 4}}))};
  };
  const auto d = matrix_heat_map_figure(f.context({}));
  expect_valid(d);
  EXPECT_EQ(d->title, "The computed m (1 x 3)");
  EXPECT_EQ(d->caption, "Each cell is one entry of m for your inputs (row by row; shade by size and sign).");
  // Three matches, the same count as the cells of the 1 x 3 table m.
  EXPECT_EQ(count(d->body, "class=\"ovp-hp\""), 3);
}

TEST(ComplexRoots, PointsTracesAndUnitCircle) {
  FakeCapability f;
  f.input("a", "number");
  f.output("r", "radius of the circle");
  f.body = [](const engine::RequestInputs& in) {
    const double a = test::number_input(in, "a");
    // With a = 2 the roots are the conjugate pair 2 + 1i and 2 - 1i, and r is a plain real that
    // must not be drawn as a root.
    return std::vector<engine::OutputRow>{row("z1", complex(a, 1)), row("z2", complex(a, -1)), row("r", num(1))};
  };
  const engine::RequestInputs inputs = {{"a", engine::InputValue::real(2)}};
  const FigureContext ctx = f.context(inputs);
  SampleBudget budget = f.budget();
  // Sweeping a around its entered value 2; the caption below shows the traced range of 0.5 to 3.5
  // for this value.
  SweepCandidate c;
  c.symbol = "a";
  c.value = 2;
  const auto d = complex_roots_figure(budget, ctx, &c);
  expect_valid(d);
  EXPECT_EQ(d->title, "The roots in the complex plane as a varies");
  EXPECT_EQ(d->caption,
            "Your inputs give z1 = 2 + 1i, z2 = 2 - 1i. The lines trace each root as a runs from 0.5 to 3.5 (the other "
            "inputs as entered). Dashed: the unit circle.");
  // One traced path per root, each with its own class, plus one dashed circle.
  EXPECT_EQ(count(d->body, "<path class=\"ovp-c\""), 1);
  EXPECT_EQ(count(d->body, "<path class=\"ovp-c2\""), 1);
  EXPECT_EQ(count(d->body, "stroke-dasharray=\"5 4\""), 1);
  // Without a sweep candidate there is no trace and the title drops "as a varies".
  const auto still = complex_roots_figure(budget, ctx, nullptr);
  expect_valid(still);
  EXPECT_EQ(still->title, "The roots in the complex plane");
  // All roots at the origin stay drawable.
  f.body = [](const engine::RequestInputs&) { return std::vector<engine::OutputRow>{row("z", complex(0, 0))}; };
  expect_valid(complex_roots_figure(budget, f.context({}), nullptr));
}

TEST(TruthTable, AssignmentMode) {
  FakeCapability f;
  f.input("expr", "text");
  f.output("out", "Whether both hold");
  std::vector<std::string> texts;
  f.body = [&texts](const engine::RequestInputs& in) {
    const std::string t = test::text_input(in, "expr");
    texts.push_back(t);
    // The answer is true for exactly two of the four assignments, including the user's own a = 1,
    // b = 0.
    return std::vector<engine::OutputRow>{row("out", t == "a = 1, b = 1" || t == "a = 1, b = 0")};
  };
  const FigureContext ctx = f.context({{"expr", engine::InputValue::text("a = 1, b = 0")}});
  // Clears any run made while the context was built, so texts then holds only the runs made by the
  // figure.
  texts.clear();
  SampleBudget budget = f.budget();
  const auto d = truth_table_figure(ctx, budget);
  expect_valid(d);
  // Assignments come in binary order with a as the high bit, and the user's own a = 1, b = 0 is
  // not run again because its answer is already known, so three runs fill the four rows.
  EXPECT_EQ(texts, (std::vector<std::string>{"a = 0, b = 0", "a = 0, b = 1", "a = 1, b = 1"}));
  EXPECT_EQ(d->title, "Truth table: out for every value of a, b");
  EXPECT_EQ(d->caption,
            "Whether both hold for each of the 4 assignments of 0 and 1 to a, b, each computed with that assignment as "
            "expr and your other inputs as entered; 2 of 4 give a nonzero value. Ringed row: your expr (a = 1, b = 0) "
            "gives out = 1.");
  // 2 variables and one column: h 24, w 72, top 124, left 152; the ring around row 2.
  EXPECT_NE(d->body.find("<text class=\"ovp-bt\" x=\"188.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">a</text>"),
            std::string::npos);
  // The ring sits on the third data row, 00, 01, 10, 11 counted from 0, which holds the user's a =
  // 1, b = 0: y = 124 + 24 × (1 header row + 2) = 196, and x is 2 left of the table's left edge at
  // 152. The "a" header above is centred at 152 + 72 / 2 = 188.
  EXPECT_NE(d->body.find("<rect class=\"ovp-k\" x=\"150.0\" y=\"196.0\" width=\"220.0\" height=\"24.0\"/>"),
            std::string::npos);
  // Three names need 7 samples besides the user's row.
  const FigureContext three = f.context({{"expr", engine::InputValue::text("a=1 b=0 c=1")}});
  SampleBudget six = f.budget(6);
  // Three variables give 2^3 = 8 rows, and one of them is the user's, so 7 runs are needed; a
  // budget of 6 gives no figure.
  EXPECT_FALSE(truth_table_figure(three, six));
}

TEST(TruthTable, KarnaughMapAndGeometry) {
  // Five variables give 2^5 = 32 cells, here all set.
  std::vector<RowValue> values(32, RowValue{true, 1});
  const std::string map = draw_karnaugh_map({"a", "b", "c", "d", "e"}, values, 5, "");
  // The labels are the Gray-code orders for two and three bits, so the five variables are split
  // over the two axes as 2 and 3.
  for (const char* label : {">00<", ">01<", ">11<", ">10<", ">000<", ">001<", ">011<", ">010<", ">110<", ">111<", ">101<", ">100<"}) {
    EXPECT_NE(map.find(label), std::string::npos) << label;
  }
  // Six variables give 64 cells, here left at the default RowValue and with no ringed cell; the
  // test pins one cell at 28 x 28.
  const std::string six = draw_karnaugh_map({"a", "b", "c", "d", "e", "f"}, std::vector<RowValue>(64), std::nullopt, "");
  EXPECT_NE(six.find("<rect class=\"ovp-f\" x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\"/>"),
            std::string::npos);
  const std::string four = draw_truth_table({"a", "b", "c", "d"}, {TruthColumn{"q", std::vector<RowValue>(16)}}, std::nullopt, "");
  // The exact shrunk font size and grid position are pinned for a 16-row table, so any change to
  // the table layout shows here.
  EXPECT_NE(four.find("font-size=\"12.705882352941178\""), std::string::npos);
  EXPECT_NE(four.find("<line class=\"ovp-g\" x1=\"368.0\" y1=\"34.0\" x2=\"368.0\""), std::string::npos) << four.substr(0, 400);
}

TEST(TruthTable, FormulaMode) {
  FakeCapability f;
  f.input("p", "text");
  f.input("q", "text");
  f.output("sat", "Satisfiable");
  // The answer: p and q both true, with formulas written as 1/0 texts after substitution.
  f.body = [](const engine::RequestInputs& in) {
    // The runs receive each formula with its variables replaced by 1 or 0, so a text with no '0'
    // in it counts as true.
    auto truth = [](const std::string& t) { return t.find('0') == std::string::npos; };
    return std::vector<engine::OutputRow>{row("sat", truth(test::text_input(in, "p")) && truth(test::text_input(in, "q"))),
                                          [] {
                                            json::Object o;
                                            o.insert("a", true);
                                            o.insert("c", num(1));
                                            return row("model", json::Value(std::move(o)));
                                          }()};
  };
  const FigureContext ctx = f.context({{"p", engine::InputValue::text("a and b")}, {"q", engine::InputValue::text("b or c")}});
  SampleBudget budget = f.budget();
  const auto d = truth_table_figure(ctx, budget);
  expect_valid(d);
  EXPECT_EQ(d->title, "Truth table of p and q over a, b, c");
  // Three variables give 8 rows, and each formula p and q gets its own column beside the answer
  // column sat.
  EXPECT_NE(d->caption.find("Every assignment of true (1) and false (0) to a, b, c (8 rows), each computed with the "
                            "variables of p and q replaced by those values. Columns p, q: each formula's value in that "
                            "row; column sat (satisfiable): the answer for that row's values alone;"),
            std::string::npos)
      << d->caption;
  EXPECT_NE(d->caption.find(" Ringed: model (a = 1, b = 0, c = 1)."), std::string::npos) << d->caption;
}

TEST(Genotype, BarsAndGrid) {
  FakeCapability f;
  f.input("p1", "text");
  f.input("p2", "text");
  f.output("f", "Fraction of recessive offspring");
  // Makes f the primary output, the one whose description heads the titles and captions below.
  f.spec().primary = "f";
  std::vector<std::string> second;
  f.body = [&second](const engine::RequestInputs& in) {
    const std::string a = test::text_input(in, "p1");
    const std::string b = test::text_input(in, "p2");
    second.push_back(b);
    double x = 0;
    // Counts lowercase letters, which stand for recessive alleles here; the spaces around " aaBB "
    // are below 'a' and do not count. The user's inputs give 2 + 2 = 4, and 4 / 8 = 0.5, the f in
    // the captions.
    for (char c : a + b) x += (c >= 'a') ? 1 : 0;
    return std::vector<engine::OutputRow>{row("f", num(x / 8))};
  };
  const FigureContext ctx = f.context({{"p1", engine::InputValue::text("AaBb")}, {"p2", engine::InputValue::text(" aaBB ")}});
  second.clear();
  SampleBudget budget = f.budget();
  const auto drafts = genotype_figures(budget, ctx);
  ASSERT_EQ(drafts.size(), 2u);
  // The bar runs vary one gene of p2 at a time and skip the genotype the user already has: gene A
  // gives AA and Aa in place of aa, then gene B gives Bb and bb in place of BB. The caption also
  // shows the entered text trimmed to aaBB.
  EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 4),
            (std::vector<std::string>{"AABB", "AaBB", "aaBb", "aabb"}));
  EXPECT_EQ(drafts[0].title, "Fraction of recessive offspring for each genotype of each gene of p2");
  EXPECT_EQ(drafts[0].caption,
            "Each bar: fraction of recessive offspring with one gene of p2 changed to the genotype under it, every other "
            "gene and input as you entered them. Highlighted: your p2 = aaBB, which gives f = 0.5.");
  EXPECT_EQ(count(drafts[0].body, "class=\"ovp-b\""), 2);
  EXPECT_EQ(drafts[1].title, "Fraction of recessive offspring for every genotype of the first gene of p1 and p2");
  EXPECT_EQ(drafts[1].caption,
            "Each cell: fraction of recessive offspring with the first gene of p1 (row) and of p2 (column) as labelled, "
            "every other gene and input as you entered them (your p1 = AaBb, p2 = aaBB; f = 0.5).");
  for (const FigureDraft& d : drafts) expect_valid(d);
  // The heterozygote keeps the spelling it was given, "aA", between the two homozygotes.
  EXPECT_EQ(gene_genotypes("aA"), (std::vector<std::string>{"AA", "aA", "aa"}));
  // Replaces the gene at index 1 and joins the genes back into one string.
  EXPECT_EQ(genotype_with_gene({"Aa", "Bb"}, 1, "bb"), "Aabb");
  // Other gene letters: nothing.
  const FigureContext other = f.context({{"p1", engine::InputValue::text("AaBb")}, {"p2", engine::InputValue::text("AaCc")}});
  SampleBudget again = f.budget();
  EXPECT_TRUE(genotype_figures(again, other).empty());
}

// Which genotype figures come for which inputs and budgets: titles in order.
TEST(Genotype, InputsAndBudgetGates) {
  // Each case lists the inputs, the samples in the budget and the titles expected in order. Bars
  // and grid need their own runs; with 9 samples the 8 grid runs fit but the 10 bar runs do not,
  // and 4 samples pay for the 4 bar runs of two genes.
  const struct {
    std::vector<std::pair<std::string, std::string>> inputs;
    std::uint64_t samples;
    std::vector<std::string> titles;
  } cases[] = {
      {{{"X", "AaBb"}, {"Y", "aabb"}, {"Z", "AABb"}},
       400,
       {"F for each genotype of each gene of Z", "F for every genotype of the first gene of X and Y"}},
      // Five genes want 10 bar runs; 9 samples still pay for the grid's 8.
      {{{"X", "AaBbCcDdEe"}, {"Y", "aabbccddee"}}, 9, {"F for every genotype of the first gene of X and Y"}},
      {{{"X", "AaBb"}, {"Y", "aabb"}}, 4, {"F for each genotype of each gene of Y"}},
      {{{"X", "AaBb"}}, 400, {}},
  };
  for (const auto& c : cases) {
    FakeCapability f;
    engine::RequestInputs inputs;
    for (const auto& [name, text] : c.inputs) {
      f.input(name, "text");
      inputs.emplace_back(name, engine::InputValue::text(text));
    }
    // The answer counts lowercase letters across every input, so it changes whenever any genotype
    // does.
    f.body = [](const engine::RequestInputs& in) {
      double x = 0;
      for (const auto& [name, value] : in) {
        for (char ch : test::text_input(in, name)) x += ch >= 'a' ? 1 : 0;
      }
      return std::vector<engine::OutputRow>{row("f", num(x))};
    };
    SampleBudget budget = f.budget(c.samples);
    std::vector<std::string> titles;
    for (const FigureDraft& d : genotype_figures(budget, f.context(inputs))) titles.push_back(d.title);
    // On failure, prints the first input's text and the sample count to tell the cases apart.
    EXPECT_EQ(titles, c.titles) << c.inputs.front().second << " " << c.samples;
  }
}

TEST(Network, EdgesFromAnInput) {
  FakeCapability f;
  f.input("g", "edges");
  f.input("start", "text");
  f.input("pts", "matrix");
  f.body = [](const engine::RequestInputs&) {
    // path and best_node both name C, and the caption lists it twice, once per answer, as "C, C";
    // the three scores are written under the three nodes.
    return std::vector<engine::OutputRow>{row("path", json::Array{"C"}), row("best_node", "C"),
                                          row("score", numbers({0.5, 1.25, 2}))};
  };
  // start names A, which the figure rings as a node named in the inputs; edge weights come from
  // the numbers after each pair.
  const auto d = network_figure(f.context({{"g", engine::InputValue::text("A-B 4, B-C 2, C-A 1")},
                                           {"start", engine::InputValue::text("A")}}));
  expect_valid(d);
  EXPECT_EQ(d->title, "The network of g (3 nodes, 3 edges)");
  EXPECT_EQ(d->caption,
            "The 3 edges as given (weights written on them), drawn with the nodes on a circle. Filled: nodes named by "
            "the answer (C, C). Ringed: nodes named in the inputs (A). Under each node: its score.");
  EXPECT_NE(d->body.find("<circle class=\"ovp-d4\" cx=\"300.0\" cy=\"56.0\" r=\"13\"/>"), std::string::npos);
  EXPECT_NE(d->body.find(">1.25</text>"), std::string::npos);
  // Coordinates for nodes named 0, 1, 2.
  const auto c = network_figure(f.context({{"g", engine::InputValue::text("0-1, 1-2")},
                                           {"pts", engine::InputValue::text("0, 0; 1, 0; 0, 1")}}));
  ASSERT_TRUE(c);
  EXPECT_NE(c->caption.find("drawn at the given coordinates."), std::string::npos) << c->caption;
}

TEST(Network, EdgesFromTheAnswer) {
  FakeCapability f;
  f.body = [](const engine::RequestInputs&) {
    return std::vector<engine::OutputRow>{row("edges", json::Array{json::Array{"a", "b"}, json::Array{"b", "c"}})};
  };
  const auto d = network_figure(f.context({}));
  expect_valid(d);
  EXPECT_EQ(d->title, "The computed edges as a graph");
  EXPECT_EQ(d->caption, "The 2 edges as given, drawn with the nodes on a circle.");
  f.body = [](const engine::RequestInputs&) {
    // One malformed edge, a lone number, makes the whole figure fail rather than be drawn without
    // it.
    return std::vector<engine::OutputRow>{row("edges", json::Array{json::Array{"a", "b"}, json::Array{num(1)}})};
  };
  EXPECT_FALSE(network_figure(f.context({})));
  // 35 weighted edges: no weights drawn, and the caption does not claim them.
  FakeCapability w;
  w.input("g", "edges");
  w.body = [](const engine::RequestInputs&) { return std::vector<engine::OutputRow>{row("n", num(1))}; };
  std::string text;
  // Edges from n0..n19 to m0..m34 give 20 + 35 = 55 distinct nodes, which is rejected.
  for (int i = 0; i < 35; ++i) text += (i ? ", n" : "n") + std::to_string(i % 20) + "-m" + std::to_string(i) + " 1";
  const auto many = network_figure(w.context({{"g", engine::InputValue::text(text)}}));
  ASSERT_FALSE(many);  // 55 nodes
  text.clear();
  // Only n0..n7 are used, so 35 edges join 8 nodes; the figure is drawn, but at this many edges it
  // leaves the weights out.
  for (int i = 0; i < 35; ++i) text += (i ? ", n" : "n") + std::to_string(i % 8) + "-n" + std::to_string((i * 3 + 1) % 8) + " 1";
  const auto dense = network_figure(w.context({{"g", engine::InputValue::text(text)}}));
  ASSERT_TRUE(dense);
  EXPECT_EQ(dense->caption.find("weights"), std::string::npos);
  EXPECT_EQ(dense->body.find("ovp-vt"), std::string::npos);
}

TEST(Plane, PointsClassesSquaresStarsAndLine) {
  FakeCapability f;
  f.input("X", "matrix");
  f.input("w", "vector");
  f.input("b", "number");
  f.input("q", "vector");
  f.input("C", "matrix");
  f.body = [](const engine::RequestInputs&) {
    // One class label per row of X, two classes, which gives the two legend swatches checked
    // below.
    return std::vector<engine::OutputRow>{row("cls", json::Array{"a", "b", "a", "b", "a", "b"})};
  };
  // With w = (1, -1) and b = 0, the line w.x + b = 0 is the diagonal x = y. C gives the two
  // squares and q gives the star.
  const engine::RequestInputs inputs = {{"X", engine::InputValue::text("-1,-1; 1,1; -1,1; 1,-1; 0,0.5; 0.5,0")},
                                        {"w", engine::InputValue::text("1, -1")},
                                        {"b", engine::InputValue::text("0")},
                                        {"q", engine::InputValue::text("0.5, 0.5")},
                                        {"C", engine::InputValue::text("0,0; 1,1")}};
  const auto d = plane_figure(f.context(inputs));
  expect_valid(d);
  EXPECT_EQ(d->title, "The points of X in the plane");
  EXPECT_EQ(d->caption,
            "The 6 rows of X as points (first column across, second up), coloured by cls. Squares: C (2 points). Star: "
            "q = (0.5, 0.5). Line: where w.x + b = 0.");
  EXPECT_EQ(count(d->body, "stroke-dasharray=\"6 4\""), 1);
  EXPECT_EQ(count(d->body, "<rect class=\"ovp-d"), 2);  // the legend's two swatches
  // A w of zeros draws no line, and the caption does not claim one.
  engine::RequestInputs zero = inputs;
  // Index 1 is w in the input list above; a zero w gives no line.
  zero[1].second = engine::InputValue::text("0, 0");
  const auto z = plane_figure(f.context(zero));
  ASSERT_TRUE(z);
  EXPECT_EQ(z->caption.find("Line:"), std::string::npos);
}

TEST(Plane, VectorsFromTheOrigin) {
  FakeCapability f;
  f.input("v", "vector");
  f.body = [](const engine::RequestInputs&) {
    // Z is the zero vector, which has no direction to draw, so the caption names it as not drawn.
    return std::vector<engine::OutputRow>{row("F", numbers({3, 4})), row("Z", numbers({0, 0}))};
  };
  const auto d = plane_figure(f.context({{"v", engine::InputValue::text("1, 2")}}));
  expect_valid(d);
  EXPECT_EQ(d->title, "The vectors in the plane");
  EXPECT_EQ(d->caption, "Each vector drawn from the origin: v = (1, 2), F = (3, 4) (answers drawn bold). Zero (not drawn): Z.");
}

// Extreme values in answers never put a non-finite number into a document.
TEST(ShapeKinds, ExtremeValuesStayDrawable) {
  // Includes the largest finite double, a value near zero and zero itself, so scaling and tick
  // layout meet overflow, underflow and empty ranges.
  for (double x : {1e300, -1e300, 1e-300, 0.0, 1.7976931348623157e308}) {
    FakeCapability f;
    f.input("v", "vector");
    f.input("pts", "matrix");
    f.body = [x](const engine::RequestInputs&) {
      return std::vector<engine::OutputRow>{
          row("z", complex(x, -x)),     row("m", rows({{x, -x}, {0, x}})), row("F", numbers({x, 1})),
          row("s", numbers({x, -x, 0})), row("edges", json::Array{json::Array{"0", "1"}, json::Array{"1", "2"}}),
          row("best_node", "1"), row("k", num(x))};
    };
    const FigureContext ctx = f.context({{"v", engine::InputValue::text("1, 2")},
                                         {"pts", engine::InputValue::text(test::extreme_rows(x))}});
    SampleBudget budget = f.budget();
    int made = 0;
    // Each of the five builders must give a draft for every x, and every draft must pass the
    // document check.
    for (auto draft : {complex_roots_figure(budget, ctx, nullptr), matrix_heat_map_figure(ctx), network_figure(ctx),
                       plotted_values_figure(ctx), side_by_side_figure(ctx, 1)}) {
      if (!draft) continue;
      ++made;
      expect_valid(draft);
    }
    EXPECT_EQ(made, 5) << x;
    FakeCapability g;
    g.input("X", "matrix");
    g.body = [](const engine::RequestInputs&) { return std::vector<engine::OutputRow>{row("n", num(1))}; };
    // The plane figure is run apart from the others, on a matrix input with a plain answer.
    expect_valid(plane_figure(g.context({{"X", engine::InputValue::text(test::extreme_rows(x))}})));
  }
}

TEST(Map2d, LabelsOverTwoInputs) {
  FakeCapability f;
  f.input("x", "number", "temperature");
  f.input("y", "number", "pressure");
  f.output("phase", "Phase of the sample");
  f.body = [](const engine::RequestInputs& in) {
    const double s = test::number_input(in, "x") + test::number_input(in, "y");
    // The phase is gas only when x + y > 4; the user's 2 + 2 = 4 gives liquid, as the caption
    // says.
    return std::vector<engine::OutputRow>{row("phase", s > 4 ? "gas" : "liquid")};
  };
  const FigureContext ctx = f.context({{"x", engine::InputValue::real(2)}, {"y", engine::InputValue::real(2)}});
  SweepCandidate c1;
  c1.symbol = "x";
  c1.label = "temperature";
  c1.value = 2;
  c1.label_output = "phase";
  SweepCandidate c2 = c1;
  c2.symbol = "y";
  c2.label = "pressure";
  // An 11 x 11 grid takes 121 runs, which fit in the 400 samples.
  SampleBudget budget = f.budget();  // 400 left: an 11 x 11 grid
  const auto d = map2d_figure(budget, ctx, c1, c2);
  expect_valid(d);
  EXPECT_EQ(f.runs, 121);
  EXPECT_EQ(d->title, "Phase of the sample over x and y");
  EXPECT_EQ(d->caption,
            "Phase of the sample for 121 11 x 11 combinations of x and y around your inputs (the other inputs as "
            "entered); the ring marks your inputs, which give liquid. Blank cells admit no answer.");
  EXPECT_EQ(count(d->body, "class=\"ovp-k\""), 1);
  // With 24 samples even a 5 x 5 grid (25 runs) does not fit, so no map comes; with 30 samples it
  // does.
  SampleBudget low = f.budget(24);
  EXPECT_FALSE(map2d_figure(low, ctx, c1, c2));
  // 30 samples left: a 5 x 5 grid.
  f.runs = 0;
  SampleBudget thirty = f.budget(30);
  const auto five = map2d_figure(thirty, ctx, c1, c2);
  ASSERT_TRUE(five);
  EXPECT_EQ(f.runs, 25);
  EXPECT_NE(five->caption.find(" 5 x 5 combinations"), std::string::npos) << five->caption;
  // A fifth distinct label ends the map at once.
  int calls = 0;
  f.body = [&calls](const engine::RequestInputs&) {
    ++calls;
    // Each run gives a new label until the sixth, so the first five runs give five distinct
    // labels.
    return std::vector<engine::OutputRow>{row("phase", "kind" + std::to_string(std::min(calls, 6)))};
  };
  const FigureContext labelled = f.context({{"x", engine::InputValue::real(2)}, {"y", engine::InputValue::real(2)}});
  // Reset after the context is built, so calls counts only the map's own runs.
  calls = 0;
  SampleBudget many = f.budget();
  EXPECT_FALSE(map2d_figure(many, labelled, c1, c2));
  EXPECT_EQ(calls, 5);  // runs give kind1 to kind5; no run after the fifth
  // One label everywhere: nothing.
  f.body = [](const engine::RequestInputs&) { return std::vector<engine::OutputRow>{row("phase", "solid")}; };
  SampleBudget again = f.budget();
  EXPECT_FALSE(map2d_figure(again, ctx, c1, c2));
}

}  // namespace
}  // namespace figures
