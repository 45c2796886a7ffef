// Truth tables and Karnaugh maps written out in full, byte for byte, and the captions of the
// formula mode's three column layouts.
#include <gtest/gtest.h>

#include "engine/figures/kinds.hpp"
#include "engine/figures/tests/fake_capability.hpp"

namespace figures {
namespace {

using test::FakeCapability;
using test::num;
using test::row;

// Two variables, one column: h 24, w 72, top 124, left 152, font size 14. Row 2 has no value
// and is ringed; zero and nonzero cells take their two classes.
TEST(TruthTableFragments, WholeTwoVariableTable) {
  // Rows count with the first variable as the high bit, so row 2 is a = 1, b = 0, as the bit texts
  // below show.
  const std::vector<RowValue> values = {{true, 0}, {true, 1}, {false, 0}, {true, 2.5}};
  // The third argument is the row number to ring and the last is the title; both the title and the
  // column header x<y come out escaped (&amp;, &lt;).
  const std::string body = draw_truth_table({"a", "b"}, {TruthColumn{"x<y", values}}, 2, "H & co");
  // Input bits use class ovp-t and get no background rectangle; %X, %Y and %V mark where position
  // and text go.
  const std::string bit = R"(<text class="ovp-t" x="%X" y="%Y" text-anchor="middle" font-size="14">%V</text>)";
  // Each find and replace hits only the first marker, which is enough since the template holds
  // each marker once.
  auto fill = [](std::string s, const char* x, const char* y, const char* v) {
    s.replace(s.find("%X"), 2, x);
    s.replace(s.find("%Y"), 2, y);
    s.replace(s.find("%V"), 2, v);
    return s;
  };
  // Column centres are left plus half a width (152 + 36 = 188, then 260 and 332). Baselines sit
  // 17.3 below each row top (141.3 for the header, 165.3 for row 0). The rule at 296 = 152 + 2 ×
  // 72 parts inputs from output, and the rule at 148 = 124 + 24 closes the header. Value cells are
  // inset 3 across and 1 down (x 299, width 66, height 22): ovp-b4 for zero, ovp-b otherwise. The
  // missing value prints - with no cell. The ring, 2 wider each side (x 150, width 220), follows
  // its row at y 196 = 124 + 3 × 24.
  const std::string expected =
      R"(<text class="ovp-mt" x="96" y="20">H &amp; co</text>)"
      R"(<text class="ovp-bt" x="188.0" y="141.3" text-anchor="middle" font-size="14">a</text>)"
      R"(<text class="ovp-bt" x="260.0" y="141.3" text-anchor="middle" font-size="14">b</text>)"
      R"(<text class="ovp-bt" x="332.0" y="141.3" text-anchor="middle" font-size="14">x&lt;y</text>)"
      R"(<line class="ovp-g" x1="296.0" y1="124.0" x2="296.0" y2="244.0"/>)"
      R"(<line class="ovp-g" x1="152.0" y1="148.0" x2="368.0" y2="148.0"/>)" +
      fill(bit, "188.0", "165.3", "0") + fill(bit, "260.0", "165.3", "0") +
      R"(<rect class="ovp-b4" x="299.0" y="149.0" width="66.0" height="22.0"/>)"
      R"(<text class="ovp-bt" x="332.0" y="165.3" text-anchor="middle" font-size="14">0</text>)" +
      fill(bit, "188.0", "189.3", "0") + fill(bit, "260.0", "189.3", "1") +
      R"(<rect class="ovp-b" x="299.0" y="173.0" width="66.0" height="22.0"/>)"
      R"(<text class="ovp-bt" x="332.0" y="189.3" text-anchor="middle" font-size="14">1</text>)" +
      fill(bit, "188.0", "213.3", "1") + fill(bit, "260.0", "213.3", "0") + fill(bit, "332.0", "213.3", "-") +
      R"(<rect class="ovp-k" x="150.0" y="196.0" width="220.0" height="24.0"/>)" +
      fill(bit, "188.0", "237.3", "1") + fill(bit, "260.0", "237.3", "1") +
      R"(<rect class="ovp-b" x="299.0" y="221.0" width="66.0" height="22.0"/>)"
      R"(<text class="ovp-bt" x="332.0" y="237.3" text-anchor="middle" font-size="14">2.5</text>)";
  // The whole body is compared, so any change of order, rounding, escaping or class name fails
  // here.
  EXPECT_EQ(body, expected);
}

// Fragments of the larger layouts, each looked up whole.
TEST(TruthTableFragments, LargerLayouts) {
  // Row r holds r % 2, the value of its last variable e, and only row 31 has none; the map is then
  // ringed at row 5.
  std::vector<RowValue> five(32);
  for (std::size_t r = 0; r < five.size(); ++r) five[r] = RowValue{r != 31, static_cast<double>(r % 2)};
  // Grid rows run in Gray order 00 01 11 10 for a b, columns 000 001 011 010 110 111 101 100 for c
  // d e. A cell sits at 120 + column × 47.5 and 74 + row × 47.5 and is drawn 45.5 wide. Column 6
  // thus starts at 405, and its ring, 2 larger each side, at 403 with size 49.5. Row 2 lies at 74
  // + 95 = 169 and column 5 at 357.5.
  const std::string map5 = draw_karnaugh_map({"a", "b", "c", "d", "e"}, five, 5, "");
  // Default-constructed rows carry no value, which is why the six-variable map shows ovp-f cells
  // and the four-variable table shows - marks.
  const std::string map6 = draw_karnaugh_map({"a", "b", "c", "d", "e", "f"}, std::vector<RowValue>(64), std::nullopt, "");
  // Sixteen rows plus the header share a height of 300, so each row is 300/17 high and the font
  // falls below 14. The rule at 368 = 80 + 4 × 72 runs from 34 to 334, and the header rule sits at
  // 34 + 300/17 ≈ 51.6.
  const std::string four = draw_truth_table({"a", "b", "c", "d"}, {TruthColumn{"q", std::vector<RowValue>(16)}}, std::nullopt, "");
  const struct {
    const std::string* body;
    std::string fragment;
  } cases[] = {
      // 5 variables: cells of 47.5 from left 120; rows a b, columns c d e.
      {&map5, R"(<text class="ovp-l" x="310.0" y="48" text-anchor="middle">c d e</text>)"
              R"(<text class="ovp-l" x="80.0" y="68.0" text-anchor="end">a b</text>)"
              R"(<text class="ovp-lt" x="143.8" y="68.0" text-anchor="middle">000</text>)"
              R"(<text class="ovp-lt" x="191.2" y="68.0" text-anchor="middle">001</text>)"},
      {&map5, R"(<text class="ovp-lt" x="114.0" y="101.8" text-anchor="end">00</text>)"
              R"(<rect class="ovp-b4" x="120.0" y="74.0" width="45.5" height="45.5"/>)"
              R"(<text class="ovp-bt" x="142.8" y="102.7" text-anchor="middle" font-size="14">0</text>)"},
      // Grid row 0, column 6 is Gray 101: row number 5, ringed right after its cell.
      {&map5, R"(<rect class="ovp-b" x="405.0" y="74.0" width="45.5" height="45.5"/>)"
              R"(<text class="ovp-bt" x="427.8" y="102.7" text-anchor="middle" font-size="14">1</text>)"
              R"(<rect class="ovp-k" x="403.0" y="72.0" width="49.5" height="49.5"/>)"},
      // Row number 31 (grid row 2 = Gray 11, column 5 = Gray 111) has no value: an empty cell.
      {&map5, R"(<rect class="ovp-f" x="357.5" y="169.0" width="45.5" height="45.5"/>)"},
      {&map6, R"(<rect class="ovp-f" x="190.0" y="74.0" width="28.0" height="28.0"/>)"},
      {&map6, R"(<text class="ovp-l" x="310.0" y="48" text-anchor="middle">d e f</text>)"
              R"(<text class="ovp-l" x="150.0" y="68.0" text-anchor="end">a b c</text>)"},
      // 4 variables: h 300/17, w 72, top 34, left 80.
      {&four, R"(<text class="ovp-bt" x="116.0" y="46.7" text-anchor="middle" font-size="12.705882352941178">a</text>)"},
      {&four, R"(<line class="ovp-g" x1="368.0" y1="34.0" x2="368.0" y2="334.0"/>)"
              R"(<line class="ovp-g" x1="80.0" y1="51.6" x2="440.0" y2="51.6"/>)"},
      {&four, R"(<text class="ovp-t" x="404.0" y="329.1" text-anchor="middle" font-size="12.705882352941178">-</text>)"},
  };
  // Each fragment must appear whole, so its elements must also be adjacent and in this order
  // within the body.
  for (const auto& c : cases) EXPECT_NE(c.body->find(c.fragment), std::string::npos) << c.fragment;
}

// The answer: whether every formula text, once its variables are replaced, holds no "0".
struct FormulaFixture {
  FakeCapability f;
  // The answer is true when every counted input text has neither 0 nor false in it; with p_matters
  // false, input p is skipped, so the answer stops depending on p.
  explicit FormulaFixture(std::vector<std::string> symbols, bool p_matters = true) {
    for (const std::string& s : symbols) f.input(s, "text");
    f.output("sat", "Satisfiable");
    // symbols is captured by copy because the constructor argument is gone by the time the figure
    // code calls body.
    f.body = [symbols, p_matters](const engine::RequestInputs& in) {
      bool all = true;
      for (const std::string& s : symbols) {
        if (s == "p" && !p_matters) continue;
        const std::string t = test::text_input(in, s);
        // Both 0 and false count, so either spelling of a substituted false value makes the row
        // false.
        all = all && t.find('0') == std::string::npos && t.find("false") == std::string::npos;
      }
      return std::vector<engine::OutputRow>{row("sat", all)};
    };
  }
};

// The title joins the formula inputs with and and lists their variables in order of first
// appearance. In case one, a and b is true in 1 of 4 rows and only column p is described. With p
// ignored, sat follows c and c alone, 4 of 8, and only q gets a column. With p alone and ignored,
// sat is always true, 4 of 4, and no formula column is described.
TEST(TruthTableFragments, FormulaCaptions) {
  const struct {
    std::vector<std::pair<std::string, std::string>> texts;
    bool p_matters;
    std::string title;
    std::string caption;  // empty: no figure
  } cases[] = {
      {{{"p", "a and b"}},
       true,
       "Truth table of p over a, b",
       "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of p replaced by "
       "those values. Column p: the formula's value in that row; 1 of 4 rows make it true."},
      {{{"p", "a and b"}, {"q", "c and c"}},
       false,
       "Truth table of p and q over a, b, c",
       "Every assignment of true (1) and false (0) to a, b, c (8 rows), each computed with the variables of p and q "
       "replaced by those values. Columns q: each formula's value in that row; column sat (satisfiable): the answer for "
       "that row's values alone; 4 of 8 rows give true."},
      {{{"p", "a or b"}},
       false,
       "Truth table of p over a, b",
       "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of p replaced by "
       "those values. column sat (satisfiable): the answer for that row's values alone; 4 of 4 rows give true."},
      {{{"p", "a and b"}, {"q", "c or d"}, {"r", "e and e"}},
       true,
       "Truth table of p and q and r over a, b, c, d, e",
       "Every assignment of true (1) and false (0) to a, b, c, d, e (32 cells, ordered as a Karnaugh map), each computed "
       "with the variables of p and q and r replaced by those values. column sat (satisfiable): the answer for that "
       "row's values alone; 1 of 32 rows give true."},
      // The fourth formula input is never read, so its variable does not count.
      {{{"p", "a and a"}, {"q", "b and b"}, {"r", "c and c"}, {"s", "d and e and f and g"}},
       true,
       "Truth table of p and q and r over a, b, c",
       "Every assignment of true (1) and false (0) to a, b, c (8 rows), each computed with the variables of p and q and r "
       "replaced by those values. Columns p, q, r: each formula's value in that row; column sat (satisfiable): the answer "
       "for that row's values alone; 1 of 8 rows give true."},
      {{{"p", "a and b and c and d"}, {"q", "e or f or g"}}, true, "", ""},
  };
  // Five variables switch to a 32-cell Karnaugh map without formula columns; c or d becomes text
  // holding a 0 unless both are 1, so only the all-ones row gives true. Seven variables, a to g,
  // give no figure.
  for (const auto& c : cases) {
    std::vector<std::string> symbols;
    engine::RequestInputs inputs;
    for (const auto& [s, t] : c.texts) {
      symbols.push_back(s);
      inputs.emplace_back(s, engine::InputValue::text(t));
    }
    // Each case gets its own fixture, context and budget, so no case shares state with another.
    FormulaFixture fx(symbols, c.p_matters);
    const FigureContext ctx = fx.f.context(inputs);
    SampleBudget budget = fx.f.budget();
    // An empty result means no figure, which the last case expects.
    const auto d = truth_table_figure(ctx, budget);
    // Failures are labelled with the expected title, empty for the no-figure case.
    SCOPED_TRACE(c.title);
    if (c.caption.empty()) {
      EXPECT_FALSE(d);
      continue;
    }
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, c.title);
    EXPECT_EQ(d->caption, c.caption);
  }
}

// An assignment list anywhere wins over formulas; a ring comes only from an object whose keys
// are all variables and whose values are all yes/no or numbers.
TEST(TruthTableFragments, ModeAndRingChoices) {
  // Builds a JSON object from key and value pairs, moving each value in.
  auto object = [](std::vector<std::pair<std::string, json::Value>> members) {
    json::Object o;
    for (auto& [k, v] : members) o.insert(k, std::move(v));
    return json::Value(std::move(o));
  };
  FakeCapability f;
  f.input("p", "text");
  f.input("q", "text");
  // Besides ok, the body returns three objects as ring candidates: stray has a key z that is no
  // variable, worded holds the string yes, and model holds a boolean and a number, so only model
  // qualifies.
  f.body = [&object](const engine::RequestInputs& in) {
    const std::string p = test::text_input(in, "p");
    return std::vector<engine::OutputRow>{row("ok", p.find('0') == std::string::npos),
                                          row("stray", object({{"a", true}, {"z", true}})),
                                          row("worded", object({{"a", "yes"}})),
                                          row("model", object({{"a", true}, {"c", num(1)}}))};
  };
  SampleBudget budget = f.budget();
  // q holds an assignment list, so the figure is drawn over x and y from that list even though p
  // holds a formula.
  const auto assignment = truth_table_figure(
      f.context({{"p", engine::InputValue::text("a and b")}, {"q", engine::InputValue::text("x = 1, y = 0")}}), budget);
  ASSERT_TRUE(assignment);
  EXPECT_EQ(assignment->title, "Truth table: ok for every value of x, y");
  // A fresh budget for the second figure.
  SampleBudget again = f.budget();
  const auto formula = truth_table_figure(
      f.context({{"p", engine::InputValue::text("a and b or c")}, {"q", engine::InputValue::text("plain")}}), again);
  ASSERT_TRUE(formula);
  // Row a = 1, b = 0, c = 1 is binary 101, row 5. Counting the header, its top is 76 + 6 × 24 =
  // 220, and the ring is 4 × 72 + 4 = 292 wide from 116 − 2 = 114.
  EXPECT_TRUE(formula->caption.ends_with(" Ringed: model (a = 1, b = 0, c = 1).")) << formula->caption;
  // Row 5 (a and c true) is ringed; 3 variables and one column: h 24, w 72, top 76, left 116.
  EXPECT_NE(formula->body.find(R"(<rect class="ovp-k" x="114.0" y="220.0" width="292.0" height="24.0"/>)"),
            std::string::npos);
}

// Assignment lists of five names: a Karnaugh map and its caption words.
TEST(TruthTableFragments, FiveNameAssignmentCaption) {
  FakeCapability f;
  f.input("bits", "text");
  f.output("n", "Number of ones (counted)");
  // n counts the 1 characters in the bits text, so of the 32 assignments only the all-zero one
  // gives 0, hence 31 of 32 nonzero.
  f.body = [](const engine::RequestInputs& in) {
    const std::string t = test::text_input(in, "bits");
    return std::vector<engine::OutputRow>{row("n", num(static_cast<double>(std::count(t.begin(), t.end(), '1'))))};
  };
  // Five names in the assignment list switch the figure to a Karnaugh map over them.
  const FigureContext ctx = f.context({{"bits", engine::InputValue::text("a=1, b=0, c=0, d=1, e=1")}});
  SampleBudget budget = f.budget();
  const auto d = truth_table_figure(ctx, budget);
  // With the five-variable geometry, grid row 3 and column 2 put the ring at 120 + 2 × 47.5 − 2 =
  // 213 and 74 + 3 × 47.5 − 2 = 214.5.
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "Truth table: n for every value of a, b, c, d, e");
  // The caption uses the meaning without its bracketed ending, and your bits 1, 0, 0, 1, 1 hold
  // three ones, hence n = 3.
  EXPECT_EQ(d->caption,
            "Number of ones for each of the 32 assignments of 0 and 1 to a, b, c, d, e (cells ordered as a Karnaugh "
            "map), each computed with that assignment as bits and your other inputs as entered; 31 of 32 give a nonzero "
            "value. Ringed cell: your bits (a=1, b=0, c=0, d=1, e=1) gives n = 3.");
  // The user's row 10011 = 19 sits in grid row Gray 10 (fourth row), column Gray 011 (third column).
  EXPECT_NE(d->body.find(R"(<rect class="ovp-k" x="213.0" y="214.5" width="49.5" height="49.5"/>)"), std::string::npos);
}

}  // namespace
}  // namespace figures
