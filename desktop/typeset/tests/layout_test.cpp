// Geometry of the constructs, measured with the fake metrics (every character half an em wide,
// baseline 0.8 em below the run's top).
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/typeset/constructs.hpp"
#include "desktop/typeset/tests/measurers.hpp"
#include "desktop/typeset/tests/trees.hpp"

namespace typeset {
namespace {

using testing::advance;
using testing::FakeMeasurer;

constexpr float kTol = 1e-4f;

using testing::parse_tree;

struct Layout : ::testing::Test {
  FakeMeasurer fonts;
  LayoutContext ctx{fonts, 0xFF0000FFu, 0xFF00FF00u};

  LayoutBox lay(std::string_view tree, float size, bool display, float base = -1.0f) {
    return layout_formula(ctx, parse_tree(tree), {size, base < 0 ? size : base, display});
  }
  // The text runs of a box in paint order.
  static std::vector<const TextShape*> texts(const LayoutBox& box) {
    std::vector<const TextShape*> out;
    for (const FormulaShape& s : box.shapes)
      if (auto* t = std::get_if<TextShape>(&s)) out.push_back(t);
    return out;
  }
  template <class T>
  static std::vector<const T*> all(const LayoutBox& box) {
    std::vector<const T*> out;
    for (const FormulaShape& s : box.shapes)
      if (auto* t = std::get_if<T>(&s)) out.push_back(t);
    return out;
  }
};

TEST_F(Layout, TextRunsTakeTheirExtentFromTheGlyphSets) {
  struct Case {
    const char* text;
    float ascent, descent;  // in ems
  };
  const Case cases[] = {
      {"", 0.54f, 0.02f},  {"x", 0.54f, 0.02f},  {"α", 0.54f, 0.02f},   {"g", 0.54f, 0.22f},
      {"β", 0.54f, 0.22f}, {"A", 0.74f, 0.02f},  {"Δ", 0.74f, 0.02f},   {"7", 0.74f, 0.02f},
      {"d", 0.74f, 0.02f}, {"∑", 0.74f, 0.02f},  {"√", 0.74f, 0.02f},   {"(", 0.74f, 0.22f},
      {",", 0.54f, 0.22f}, {"′", 0.54f, 0.02f},  {"″", 0.54f, 0.02f},   {"‴", 0.54f, 0.02f},
      {"xg", 0.54f, 0.22f}, {"aT", 0.74f, 0.02f}, {"∂y", 0.74f, 0.22f}, {"ε", 0.54f, 0.02f},
  };
  for (const Case& c : cases) {
    LayoutBox box = layout_text(fonts, c.text, "math", 20.0f, 1u);
    EXPECT_NEAR(box.ascent, c.ascent * 20.0f, kTol) << c.text;
    EXPECT_NEAR(box.descent, c.descent * 20.0f, kTol) << c.text;
    EXPECT_FALSE(box.slanted);
    ASSERT_EQ(texts(box).size(), 1u);
  }
  // The run's baseline sits on the box's; an empty run uses 0.93 em.
  LayoutBox x = layout_text(fonts, "x", "math", 20.0f, 1u);
  EXPECT_NEAR(texts(x)[0]->at.y, -16.0f, kTol);
  EXPECT_NEAR(x.width, 10.0f, kTol);
  LayoutBox empty = layout_text(fonts, "", "math", 20.0f, 1u);
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_NEAR(texts(empty)[0]->at.y, -18.6f, kTol);
  EXPECT_EQ(texts(empty)[0]->at.x, 0.0f);
}

TEST_F(Layout, TextNodesChooseFamilySizeAndColour) {
  struct Case {
    const char* tree;
    const char* family;
    bool slanted;
  };
  const Case cases[] = {
      {R"j(["i", "x"])j", "math-it", true},   {R"j(["i", "μ"])j", "math-it", true},
      {R"j(["i", "xy"])j", "math-it", false}, {R"j(["k", "x"])j", "math-bf", false},
      {R"j(["n", "1"])j", "math", false},     {R"j(["o", "="])j", "math", false},
      {R"j(["p", ","])j", "math", false},     {R"j(["r", "ln"])j", "math", false},
  };
  for (const Case& c : cases) {
    LayoutBox box = lay(c.tree, 20.0f, true);
    EXPECT_EQ(box.slanted, c.slanted) << c.tree;
    EXPECT_EQ(texts(box)[0]->run->family, c.family) << c.tree;
    EXPECT_EQ(texts(box)[0]->run->colour, ctx.colour);
  }
  LayoutBox prose = lay(R"j(["t", "if"])j", 15.5f, false);
  EXPECT_EQ(texts(prose)[0]->run->family, "prose");
  EXPECT_FLOAT_EQ(texts(prose)[0]->run->size, 0.94f * 15.5f);
  EXPECT_NEAR(texts(prose)[0]->run->size, 14.57f, 1e-5f);
  EXPECT_EQ(texts(prose)[0]->run->colour, ctx.prose_colour);
  // Not a node: the empty box.
  LayoutBox none = lay("5", 20.0f, true);
  EXPECT_TRUE(none.shapes.empty());
  EXPECT_EQ(none.width, 0.0f);
}

TEST_F(Layout, AppendingMovesShapesAndWidensTheExtent) {
  LayoutBox part;
  part.ascent = 5.0f;
  part.descent = 2.0f;
  part.width = 7.0f;
  part.shapes.push_back(DotShape{{1.0f, 1.0f}, 3.0f});
  LayoutBox up;
  append_box(up, part, 4.0f, -3.0f);
  EXPECT_EQ(up.ascent, 8.0f);
  EXPECT_EQ(up.descent, 0.0f);
  EXPECT_EQ(up.width, 0.0f);  // the receiver's width is its own business
  const DotShape& dot = std::get<DotShape>(up.shapes[0]);
  EXPECT_EQ(dot.centre.x, 5.0f);
  EXPECT_EQ(dot.centre.y, -2.0f);
  EXPECT_EQ(dot.radius, 3.0f);
  LayoutBox down;
  append_box(down, part, 0.0f, 10.0f);
  EXPECT_EQ(down.ascent, 0.0f);
  EXPECT_EQ(down.descent, 12.0f);
  // A candidate that is not a number leaves the receiver's value.
  LayoutBox odd;
  odd.ascent = NAN;
  LayoutBox kept;
  kept.ascent = 4.0f;
  append_box(kept, odd, 0.0f, 0.0f);
  EXPECT_EQ(kept.ascent, 4.0f);
  // Every kind of shape moves as a whole.
  LayoutBox shapes;
  shapes.shapes = {RuleShape{{0, 0}, {1, 1}}, PolylineShape{{{0, 0}, {2, 2}}, 1.0f}, RingShape{{0, 0}, 1.0f, 0.5f}};
  LayoutBox moved;
  append_box(moved, shapes, 10.0f, 20.0f);
  EXPECT_EQ(std::get<RuleShape>(moved.shapes[0]).to.x, 11.0f);
  EXPECT_EQ(std::get<PolylineShape>(moved.shapes[1]).points[1].y, 22.0f);
  EXPECT_EQ(std::get<RingShape>(moved.shapes[2]).centre.x, 10.0f);
  EXPECT_EQ(std::get<RingShape>(moved.shapes[2]).stroke, 0.5f);
}

// The x of every run of a laid-out row.
std::vector<float> run_xs(const LayoutBox& box) {
  std::vector<float> xs;
  for (const FormulaShape& s : box.shapes)
    if (auto* t = std::get_if<TextShape>(&s)) xs.push_back(t->at.x);
  return xs;
}

TEST_F(Layout, RowSpacing) {
  const float S = 20.0f;
  const float w = advance("a", S);  // every one-character run
  struct Case {
    const char* tree;
    float size, base;
    bool display;
    std::vector<float> xs;  // each run's x, in ems of S past the runs before it
    float width_extra;      // width beyond the runs, in ems
  };
  const Case cases[] = {
      // Binary operator: 0.22 em each side in display style, 0.6 of that at a script level.
      {R"j(["g", [["i", "a"], ["o", "+"], ["i", "b"]]])j", S, S, true, {0, 0.22f, 0.44f}, 0.44f},
      {R"j(["g", [["i", "a"], ["o", "+"], ["i", "b"]]])j", S, 40.0f, false, {0, 0.132f, 0.264f}, 0.264f},
      // Still display style when the size is that of the formula's top level.
      {R"j(["g", [["i", "a"], ["o", "+"], ["i", "b"]]])j", S, S, false, {0, 0.22f, 0.44f}, 0.44f},
      // Unary minus: at the start and after an opening bracket.
      {R"j(["g", [["o", "−"], ["i", "x"]]])j", S, S, true, {0, 0}, 0},
      {R"j(["g", [["r", "("], ["o", "−"], ["i", "x"], ["r", ")"]]])j", S, S, true, {0, 0, 0, 0}, 0},
      {R"j(["g", [["i", "a"], ["o", "="], ["o", "−"], ["i", "x"]]])j", S, S, true, {0, 0.28f, 0.56f, 0.56f}, 0.56f},
      // Relations are not in the operator set: 0.28 em, even where unary.
      {R"j(["g", [["i", "a"], ["o", "="], ["i", "b"]]])j", S, S, true, {0, 0.28f, 0.56f}, 0.56f},
      {R"j(["g", [["o", "="], ["i", "b"]]])j", S, S, true, {0.28f, 0.56f}, 0.56f},
      // Words: 0.2 em after an atom and before one.
      {R"j(["g", [["i", "k"], ["r", "ln"], ["i", "x"]]])j", S, S, true, {0, 0.2f, 0.4f}, 0.4f},
      {R"j(["g", [["o", "="], ["r", "ln"], ["i", "x"]]])j", S, S, true, {0.28f, 0.56f, 0.76f}, 0.76f},
      {R"j(["g", [["r", "H^+"]]])j", S, S, true, {0}, 0},
      {R"j(["g", [["r", "ln"], ["r", "("]]])j", S, S, true, {0, 0}, 0},
      // Punctuation: 0.17 em after, at every size.
      {R"j(["g", [["i", "a"], ["p", ","], ["i", "b"]]])j", S, 40.0f, false, {0, 0, 0.17f}, 0.17f},
      // Items that are not nodes are skipped.
      {R"j(["g", [["i", "a"], 5, ["o", "+"], ["i", "b"]]])j", S, S, true, {0, 0.22f, 0.44f}, 0.44f},
  };
  for (const Case& c : cases) {
    LayoutBox box = lay(c.tree, c.size, c.display, c.base);
    const std::vector<float> xs = run_xs(box);
    ASSERT_EQ(xs.size(), c.xs.size()) << c.tree;
    float runs = 0.0f;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(xs[i], runs + c.xs[i] * S, kTol) << c.tree << " run " << i;
      runs += texts(box)[i]->run->width;
    }
    EXPECT_NEAR(box.width, runs + c.width_extra * S, kTol) << c.tree;
    EXPECT_FALSE(box.slanted);
  }
  (void)w;
  LayoutBox empty = lay(R"j(["g", []])j", S, true);
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_EQ(empty.ascent, 0.0f);
  EXPECT_EQ(empty.descent, 0.0f);
  // A space is em times the size.
  EXPECT_NEAR(lay(R"j(["s", 0.5])j", S, true).width, 10.0f, kTol);
}

TEST_F(Layout, Fractions) {
  const float S = 20.0f;
  for (const char* flag : {"", ", 0", ", -0"}) {
    LayoutBox f = lay(std::string(R"j(["f", ["n", "1"], ["n", "22"])j") + flag + "]", S, true);
    EXPECT_EQ(all<RuleShape>(f).size(), std::string_view(flag).empty() ? 1u : 0u) << flag;
  }
  for (const char* flag : {", 0.0", ", \"0\"", ", 1"})
    EXPECT_EQ(all<RuleShape>(lay(std::string(R"j(["f", ["n", "1"], ["n", "22"])j") + flag + "]", S, true)).size(), 1u)
        << flag;

  // Display style: parts at full size, centred; rule 1.1 thick on the axis 6 above the baseline.
  LayoutBox f = lay(R"j(["f", ["n", "1"], ["n", "22"]])j", S, true);
  const float W = advance("22", S) + 2 * 0.12f * S;
  EXPECT_NEAR(f.width, W, kTol);
  auto t = texts(f);
  EXPECT_FLOAT_EQ(t[0]->run->size, S);
  const float h = 0.055f * S / 2;
  EXPECT_NEAR(t[0]->at.x, (W - advance("1", S)) / 2, kTol);
  EXPECT_NEAR(t[0]->at.y + 0.8f * S, -(6.0f + h + 0.16f * S + 0.02f * S), kTol);  // numerator baseline
  EXPECT_NEAR(t[1]->at.y + 0.8f * S, -6.0f + h + 0.16f * S + 0.74f * S, kTol);   // denominator baseline
  EXPECT_NEAR(t[1]->at.x, 0.12f * S, kTol);
  // The narrower part is centred, whichever it is.
  LayoutBox wide_top = lay(R"j(["f", ["n", "333"], ["n", "1"]])j", S, true);
  const float W3 = advance("333", S) + 2 * 0.12f * S;
  auto t3 = texts(wide_top);
  EXPECT_NEAR(t3[0]->at.x, 0.12f * S, kTol);
  EXPECT_NEAR(t3[1]->at.x, (W3 - advance("1", S)) / 2, kTol);
  const RuleShape& rule = *all<RuleShape>(f)[0];
  EXPECT_NEAR(rule.from.x, 0.06f * S, kTol);
  EXPECT_NEAR(rule.to.x, W - 0.06f * S, kTol);
  EXPECT_NEAR(rule.from.y, -6.0f - h, kTol);
  EXPECT_NEAR(rule.to.y, -6.0f + h, kTol);

  // Outside display style the parts shrink, to no less than half the base; the rule stays 1 pixel.
  LayoutBox small = lay(R"j(["f", ["n", "1"], ["n", "2"]])j", 10.0f, false, 30.0f);
  EXPECT_FLOAT_EQ(texts(small)[0]->run->size, 15.0f);
  EXPECT_NEAR(std::get<RuleShape>(small.shapes[2]).to.y - std::get<RuleShape>(small.shapes[2]).from.y, 1.0f, kTol);
  LayoutBox inner = lay(R"j(["f", ["n", "1"], ["n", "2"]])j", S, false);
  EXPECT_FLOAT_EQ(texts(inner)[0]->run->size, 0.71f * S);
  // Parts are never laid out in display style: a nested fraction shrinks.
  LayoutBox nested = lay(R"j(["f", ["f", ["n", "1"], ["n", "2"]], ["n", "3"]])j", S, true);
  EXPECT_FLOAT_EQ(texts(nested)[0]->run->size, 0.71f * S);
  EXPECT_FLOAT_EQ(texts(nested)[2]->run->size, S);
}

TEST_F(Layout, ScriptsAndPrimes) {
  const float S = 20.0f;
  const float sc = 0.71f * S;
  // Superscript: 0.06 em after a slanted base, 0.02 em after an upright one.
  LayoutBox xs = lay(R"j(["^", ["i", "x"], ["n", "2"]])j", S, true);
  EXPECT_NEAR(texts(xs)[1]->at.x, advance("x", S) + 0.06f * S, kTol);
  EXPECT_FLOAT_EQ(texts(xs)[1]->run->size, sc);
  // Raised by max(0.42 em, base ascent - 0.3 em, script descent + 0.25 em).
  EXPECT_NEAR(texts(xs)[1]->at.y + 0.8f * sc, -0.42f * S, kTol);
  EXPECT_NEAR(xs.width, advance("x", S) + 0.06f * S + advance("2", sc) + 0.04f * S, kTol);
  EXPECT_FALSE(xs.slanted);
  LayoutBox ns = lay(R"j(["^", ["n", "2"], ["n", "2"]])j", S, true);
  EXPECT_NEAR(texts(ns)[1]->at.x, advance("2", S) + 0.02f * S, kTol);
  EXPECT_NEAR(texts(ns)[1]->at.y + 0.8f * sc, -(0.74f - 0.3f) * S, kTol);

  // Subscript: dropped by max(0.18 em, base descent + 0.06 em, script ascent - 0.55 em).
  LayoutBox sub = lay(R"j(["_", ["i", "K"], ["i", "m"]])j", S, true);
  EXPECT_NEAR(texts(sub)[1]->at.x, advance("K", S) + 0.02f * S, kTol);
  EXPECT_NEAR(texts(sub)[1]->at.y + 0.8f * sc, 0.18f * S, kTol);

  // Both scripts: the drop is at least 0.25 em, and the two keep 0.12 em apart.
  LayoutBox both = lay(R"j(["^_", ["i", "x"], ["n", "1"], ["n", "2"]])j", S, true);
  const float u = 0.42f * S;
  float v = 0.25f * S;
  const float clearance = (u - 0.02f * sc) - (0.74f * sc - v);
  if (clearance < 0.12f * S) v += 0.12f * S - clearance;
  EXPECT_NEAR(texts(both)[1]->at.y + 0.8f * sc, -u, kTol);  // superscript first
  EXPECT_NEAR(texts(both)[2]->at.y + 0.8f * sc, v, kTol);

  // A prime: 0.92 of the size, 0.17 em after a slanted base and 0.06 em up, no closing space.
  LayoutBox fp = lay(R"j(["^", ["i", "f"], ["r", "′"]])j", S, true);
  ASSERT_EQ(texts(fp).size(), 2u);
  EXPECT_FLOAT_EQ(texts(fp)[1]->run->size, 0.92f * S);
  EXPECT_NEAR(texts(fp)[1]->at.x, advance("f", S) + 0.17f * S, kTol);
  EXPECT_NEAR(texts(fp)[1]->at.y + 0.8f * 0.92f * S, -0.06f * S, kTol);
  EXPECT_NEAR(fp.width, advance("f", S) + 0.17f * S + advance("′", 0.92f * S), kTol);
  // A prime and then an exponent: the exponent after the prime, kerned as after an upright base.
  LayoutBox fp2 = lay(R"j(["^", ["i", "f"], ["g", [["r", "′"], ["n", "2"]]]])j", S, true);
  ASSERT_EQ(texts(fp2).size(), 3u);
  const float after_prime = advance("f", S) + 0.17f * S + advance("′", 0.92f * S);
  EXPECT_NEAR(texts(fp2)[2]->at.x, after_prime + 0.02f * S, kTol);
  EXPECT_FLOAT_EQ(texts(fp2)[2]->run->size, sc);
  EXPECT_NEAR(fp2.width, after_prime + 0.02f * S + advance("2", sc) + 0.04f * S, kTol);
  // A prime with a subscript keeps the subscript.
  EXPECT_EQ(texts(lay(R"j(["^_", ["i", "f"], ["n", "0"], ["r", "″"]])j", S, true)).size(), 3u);

  // Scripts on a big operator become its limits; the operator's own limits are dropped.
  LayoutBox sum = lay(R"j(["^_", ["L", "∑", ["i", "i"], null], ["n", "1"], ["i", "n"]])j", S, true);
  auto st = texts(sum);
  ASSERT_EQ(st.size(), 3u);
  EXPECT_EQ(st[0]->run->text, "∑");
  EXPECT_EQ(st[1]->run->text, "n");
  EXPECT_EQ(st[2]->run->text, "1");
}

TEST_F(Layout, Radicals) {
  const float S = 20.0f;
  LayoutBox r = lay(R"j(["q", ["n", "2"]])j", S, true);
  EXPECT_NEAR(r.width, 0.62f * S + advance("2", S) + 0.16f * S, kTol);
  const auto& sign = *all<PolylineShape>(r)[0];
  ASSERT_EQ(sign.points.size(), 5u);
  const float top = 0.74f * S + 0.16f * S;
  EXPECT_NEAR(sign.points[0].x, 0.0f, kTol);
  EXPECT_NEAR(sign.points[3].y, -top, kTol);
  EXPECT_NEAR(sign.points[4].x, 0.62f * S + advance("2", S) + 0.1f * S, kTol);
  EXPECT_NEAR(sign.stroke, 1.2f, kTol);
  EXPECT_NEAR(r.ascent, top + 1.2f, kTol);
  EXPECT_NEAR(r.descent, 0.06f * S, kTol);
  EXPECT_NEAR(texts(r)[0]->at.x, 0.62f * S + 0.05f * S, kTol);

  // A degree is set at the script size taken twice and moves the sign only when wider than
  // 0.217 em.
  const float d = std::max(0.71f * 0.71f * S, 0.5f * S);
  LayoutBox narrow = lay(R"j(["q", ["n", "2"], ["n", "3"]])j", S, true);
  EXPECT_FLOAT_EQ(texts(narrow)[0]->run->size, d);
  EXPECT_NEAR(all<PolylineShape>(narrow)[0]->points[0].x, std::max(advance("3", d) - 0.35f * 0.62f * S, 0.0f), kTol);
  LayoutBox wide = lay(R"j(["q", ["n", "2"], ["n", "333"]])j", S, true);
  EXPECT_NEAR(all<PolylineShape>(wide)[0]->points[0].x, advance("333", d) - 0.217f * S, 1e-3f);
  // Paint order: degree, sign, radicand.
  EXPECT_TRUE(std::holds_alternative<TextShape>(wide.shapes[0]));
  EXPECT_TRUE(std::holds_alternative<PolylineShape>(wide.shapes[1]));
  EXPECT_TRUE(std::holds_alternative<TextShape>(wide.shapes[2]));
}

TEST_F(Layout, BigOperators) {
  const float S = 21.0f;
  // Display style: the sum 1.45 times larger, limits centred above and below.
  LayoutBox sum = lay(R"j(["L", "∑", ["g", [["i", "i"], ["o", "="], ["n", "1"]]], ["i", "n"]])j", S, true);
  auto t = texts(sum);
  ASSERT_EQ(t.size(), 5u);  // the sign, the upper limit, the lower limit's three runs
  EXPECT_NEAR(t[0]->run->size, 30.45f, 1e-4f);
  const float k = 1.45f * S;
  const float dd = 0.77f * k, e = 0.25f * k, f = (dd - e) / 2 - 0.3f * S;
  const float sc = 0.71f * S;
  const float lower_w = advance("i", sc) + advance("=", sc) + advance("1", sc) + 2 * 0.28f * sc * 0.6f;
  const float w = std::max({advance("∑", k), lower_w, advance("n", sc)});
  EXPECT_NEAR(sum.width, w + 0.1f * S, 1e-3f);
  EXPECT_NEAR(t[1]->at.x, (w - advance("n", sc)) / 2, 1e-3f);  // upper limit first
  EXPECT_NEAR(t[1]->at.y + 0.8f * sc, -((dd - f) + 0.12f * S + 0.02f * sc), 1e-3f);
  EXPECT_NEAR(t[2]->at.y + 0.8f * sc, (e + f) + 0.12f * S + 0.74f * sc, 1e-3f);
  EXPECT_NEAR(t[0]->at.y + 0.8f * k, f, 1e-3f);  // the glyph moved down by f

  // Inside a fraction part: 1.1 times, limits at the right.
  LayoutBox side = lay(R"j(["L", "∑", ["i", "i"], ["i", "n"]])j", S, false);
  auto st = texts(side);
  EXPECT_NEAR(st[0]->run->size, 1.1f * S, 1e-4f);
  EXPECT_NEAR(st[1]->at.x, advance("∑", 1.1f * S) + 0.04f * S, 1e-3f);
  EXPECT_NEAR(st[2]->at.x, advance("∑", 1.1f * S), 1e-3f);

  // Integrals: side limits in every style; the lower limit tucked 0.18 em under the sign.
  for (bool display : {true, false}) {
    LayoutBox in = lay(R"j(["L", "∫", ["n", "0"], ["n", "1"]])j", S, display);
    auto it = texts(in);
    const float g = advance("∫", (display ? 1.75f : 1.25f) * S);
    EXPECT_NEAR(it[1]->at.x, g, 1e-3f);
    EXPECT_NEAR(it[2]->at.x, g - 0.18f * S, 1e-3f);
    EXPECT_NEAR(in.width, g + advance("0", sc) + 0.12f * S, 1e-3f);
  }

  // A word operator: its own size, limits stacked.
  LayoutBox min = lay(R"j(["L", "min", ["i", "x"], null])j", S, true);
  EXPECT_FLOAT_EQ(texts(min)[0]->run->size, S);
  EXPECT_NEAR(min.width, std::max(advance("min", S), advance("x", sc)) + 0.1f * S, kTol);
  EXPECT_NEAR(texts(min)[1]->at.x, (advance("min", S) - advance("x", sc)) / 2, kTol);
}

TEST_F(Layout, Accents) {
  const float S = 20.0f;
  LayoutBox bar = lay(R"j(["a", "bar", ["i", "x"]])j", S, true);
  const RuleShape& rule = *all<RuleShape>(bar)[0];
  const float c = advance("x", S) / 2 + 0.08f * S;
  const float h = 0.45f * advance("x", S);
  EXPECT_NEAR((rule.from.x + rule.to.x) / 2, c, kTol);
  EXPECT_NEAR(rule.to.x - rule.from.x, 2 * h, kTol);
  EXPECT_NEAR(rule.to.y - rule.from.y, 1.0f, kTol);  // 0.05 em = 1 pixel here
  EXPECT_NEAR(rule.to.y, -(0.54f * S + 0.1f * S), kTol);
  EXPECT_NEAR(bar.ascent, 0.54f * S + 0.1f * S + 0.22f * S, kTol);
  EXPECT_FLOAT_EQ(bar.width, advance("x", S));
  EXPECT_FALSE(bar.slanted);
  LayoutBox thick = lay(R"j(["a", "bar", ["i", "x"]])j", 40.0f, true);
  EXPECT_NEAR(all<RuleShape>(thick)[0]->to.y - all<RuleShape>(thick)[0]->from.y, 2.0f, kTol);
  LayoutBox upright = lay(R"j(["a", "bar", ["n", "10"]])j", S, true);
  EXPECT_NEAR(all<RuleShape>(upright)[0]->from.x + all<RuleShape>(upright)[0]->to.x, advance("10", S), kTol);
  // An empty body still gets 0.18 em each side.
  LayoutBox narrow = lay(R"j(["a", "bar", ["i", ""]])j", S, true);
  EXPECT_NEAR(all<RuleShape>(narrow)[0]->to.x - all<RuleShape>(narrow)[0]->from.x, 2 * 0.18f * S, kTol);
  // A wide body: the half-width stops at 2 em.
  LayoutBox wide = lay(R"j(["a", "hat", ["r", "abcdefghijklmnop"]])j", S, true);
  const auto& hat = *all<PolylineShape>(wide)[0];
  EXPECT_NEAR(hat.points[2].x - hat.points[0].x, 4 * S, kTol);
  // Names outside the table draw the wave.
  for (const char* name : {"tilde", ""}) {
    LayoutBox wave = lay(std::string(R"j(["a", ")j") + name + R"j(", ["i", "x"]])j", S, true);
    ASSERT_EQ(all<PolylineShape>(wave).size(), 1u) << name;
    EXPECT_EQ(all<PolylineShape>(wave)[0]->points.size(), 13u) << name;
  }
  EXPECT_EQ(all<DotShape>(lay(R"j(["a", "ddot", ["i", "x"]])j", S, true)).size(), 2u);
  EXPECT_EQ(all<DotShape>(lay(R"j(["a", "dot", ["i", "x"]])j", S, true)).size(), 1u);
  EXPECT_EQ(all<RingShape>(lay(R"j(["a", "ring", ["i", "x"]])j", S, true)).size(), 1u);
  EXPECT_EQ(all<PolylineShape>(lay(R"j(["a", "vec", ["i", "x"]])j", S, true)).size(), 2u);
}

TEST_F(Layout, Fences) {
  const float S = 20.0f;
  // A short body: plain runs with 0.04 em gaps.
  LayoutBox small = lay(R"j(["d", "(", ")", ["n", "1"]])j", S, true);
  auto t = texts(small);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->run->text, "(");
  EXPECT_NEAR(t[1]->at.x, advance("(", S) + 0.04f * S, kTol);
  EXPECT_NEAR(small.width, 3 * advance("(", S) + 0.08f * S, kTol);
  // A display fraction inside: stretched parentheses 0.45 em wide with 0.1 em gaps.
  LayoutBox tall = lay(R"j(["d", "(", ")", ["f", ["n", "1"], ["n", "2"]]])j", S, true);
  auto curves = all<PolylineShape>(tall);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->points.size(), 17u);
  const float frac = advance("1", S) + 0.24f * S;
  EXPECT_NEAR(tall.width, 2 * 0.45f * S + 2 * 0.1f * S + frac, kTol);
  EXPECT_NEAR(curves[1]->points[0].x, 0.45f * S + 0.1f * S + frac + 0.1f * S + 0.3f * 0.45f * S, kTol);
  // Empty delimiter: a 0.05 em blank.
  LayoutBox bar = lay(R"j(["d", "", "|", ["i", "x"]])j", S, true);
  EXPECT_NEAR(texts(bar)[0]->at.x, 0.05f * S + 0.04f * S, kTol);
  EXPECT_EQ(texts(bar).size(), 2u);
  // A tall fence with delimiters it cannot stretch draws them as runs.
  LayoutBox white = lay(R"j(["d", "⟦", "⟧", ["f", ["n", "1"], ["n", "2"]]])j", S, true);
  EXPECT_EQ(texts(white).front()->run->text, "⟦");
  EXPECT_EQ(texts(white).back()->run->text, "⟧");
}

TEST_F(Layout, StretchedDelimiters) {
  const float S = 20.0f;
  const float W = 0.45f * S;
  for (const char* d : {"(", ")", "[", "]", "⌈", "⌊", "⌉", "⌋", "{", "}", "|", "‖", "⟨", "⟩"}) {
    LayoutBox box = tall_delimiter(fonts, 1u, d, 30.0f, 12.0f, S);
    EXPECT_FLOAT_EQ(box.width, W) << d;
    EXPECT_FLOAT_EQ(box.ascent, 30.0f) << d;
    EXPECT_FLOAT_EQ(box.descent, 12.0f) << d;
    for (const auto* line : all<PolylineShape>(box)) {
      EXPECT_NEAR(line->stroke, 1.5f, kTol);
      for (Point p : line->points) {
        EXPECT_GE(p.y, -30.0f - kTol) << d;
        EXPECT_LE(p.y, 12.0f + kTol) << d;
        EXPECT_GE(p.x, -kTol) << d;
        EXPECT_LE(p.x, W + kTol) << d;
      }
    }
  }
  EXPECT_EQ(all<PolylineShape>(tall_delimiter(fonts, 1u, "{", 30.0f, 12.0f, S))[0]->points.size(), 49u);
  EXPECT_EQ(all<PolylineShape>(tall_delimiter(fonts, 1u, "‖", 30.0f, 12.0f, S)).size(), 2u);
  // The brace's tips are at the right, its point at the left; the closing one mirrors it.
  auto brace = all<PolylineShape>(tall_delimiter(fonts, 1u, "{", 30.0f, 12.0f, S))[0]->points;
  EXPECT_NEAR(brace.front().x, 0.82f * W, kTol);
  EXPECT_NEAR(brace[24].x, 0.08f * W, kTol);
  auto closing = all<PolylineShape>(tall_delimiter(fonts, 1u, "}", 30.0f, 12.0f, S))[0]->points;
  EXPECT_NEAR(closing[24].x, 0.92f * W, kTol);
  auto paren = curve_points(-30.0f, 12.0f, W, false);
  EXPECT_NEAR(paren[0].x, 0.7f * W, kTol);
  EXPECT_NEAR(paren[8].x, 0.25f * W, kTol);
  EXPECT_NEAR(paren[8].y, -9.0f, kTol);
  EXPECT_NEAR(curve_points(-30.0f, 12.0f, W, true)[8].x, 0.75f * W, kTol);
  // The stroke is never thinner than 1.3 pixels.
  EXPECT_FLOAT_EQ(all<PolylineShape>(tall_delimiter(fonts, 1u, "|", 5.0f, 5.0f, 10.0f))[0]->stroke, 1.3f);
  // Outside the table: a plain run.
  EXPECT_EQ(texts(tall_delimiter(fonts, 1u, "⟦", 30.0f, 12.0f, S)).size(), 1u);
}

TEST_F(Layout, Matrices) {
  const float S = 20.0f;
  // A short second row; column 1 is as wide as b.
  LayoutBox m = lay(R"j(["m", [[["n", "1"], ["n", "222"]], [["n", "33"]]], "(", ")"])j", S, true);
  auto t = texts(m);
  ASSERT_EQ(t.size(), 3u);
  const float open = 0.45f * S + 0.18f * S;
  const float col0 = advance("33", S);
  const float col1 = advance("222", S);
  EXPECT_NEAR(t[0]->at.x, open + (col0 - advance("1", S)) / 2, kTol);
  EXPECT_NEAR(t[1]->at.x, open + col0 + 0.8f * S, kTol);
  EXPECT_NEAR(t[2]->at.x, open, kTol);
  EXPECT_NEAR(m.width, 2 * open + col0 + 0.8f * S + col1, kTol);
  // Rows: ascent at least 0.7 em, descent at least 0.2 em; centred on the axis.
  const float a = 0.74f * S, b = 0.2f * S;
  const float T = 2 * (a + b) + 0.28f * S;
  EXPECT_NEAR(t[0]->at.y + 0.8f * S, -(0.3f * S + T / 2) + a, kTol);
  EXPECT_NEAR(t[2]->at.y + 0.8f * S, -(0.3f * S + T / 2) + a + b + 0.28f * S + a, kTol);
  auto curves = all<PolylineShape>(m);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_NEAR(curves[0]->points.front().y, -(0.3f * S + T / 2 + 0.06f * S), kTol);

  // "rl": right, 1 em, left, no gap, right, 1 em, left.
  LayoutBox rl = lay(R"j(["m", [[["n", "1"], ["n", "2"], ["n", "3"], ["n", "4"]],
                                 [["n", "11"], ["n", "22"], ["n", "33"], ["n", "44"]]], "", "", "rl"])j",
                     S, true);
  auto r = texts(rl);
  const float c = advance("11", S);
  const float one = advance("1", S);
  EXPECT_NEAR(r[0]->at.x, c - one, kTol);
  EXPECT_NEAR(r[1]->at.x, c + S, kTol);
  EXPECT_NEAR(r[2]->at.x, 2 * c + S + c - one, kTol);
  EXPECT_NEAR(r[3]->at.x, 3 * c + 2 * S, kTol);
  EXPECT_NEAR(rl.width, 4 * c + 2 * S, kTol);
  EXPECT_TRUE(all<PolylineShape>(rl).empty());
  // "l": left-aligned, 1 em gaps.
  LayoutBox l = lay(R"j(["m", [[["n", "1"], ["n", "2"]], [["n", "11"], ["n", "2"]]], "", "", "l"])j", S, true);
  EXPECT_NEAR(texts(l)[1]->at.x, c + S, kTol);
  EXPECT_NEAR(texts(l)[0]->at.x, 0.0f, kTol);

  // No rows: width 0, ascent 0.3 em, descent 0, with stretched brackets.
  LayoutBox none = layout_matrix(ctx, parse_tree("[]"), "", "", "c", {S, S, false});
  EXPECT_EQ(none.width, 0.0f);
  EXPECT_NEAR(none.ascent, 0.3f * S, kTol);
  EXPECT_EQ(none.descent, 0.0f);
  LayoutBox brackets = lay(R"j(["m", [], "[", "]"])j", S, true);
  EXPECT_EQ(all<PolylineShape>(brackets).size(), 2u);
  EXPECT_NEAR(brackets.width, 2 * 0.45f * S + 2 * 0.18f * S, kTol);
  // A row that is not a list has no cells.
  LayoutBox odd = lay(R"j(["m", [[["n", "1"]], 5], "", ""])j", S, true);
  EXPECT_EQ(texts(odd).size(), 1u);
}

TEST(MeasureFormula, SizesAndRefusals) {
  FakeMeasurer fonts;
  auto one = measure_formula(fonts, json::Value(json::Array{"n", "1"}), 21.0f);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->width, advance("1", 21.0f), kTol);
  EXPECT_FLOAT_EQ(one->ascent, 0.74f * 21.0f);
  EXPECT_NEAR(one->ascent, 15.54f, 1e-5f);
  EXPECT_NEAR(one->descent, 0.42f, 1e-6f);
  auto empty = measure_formula(fonts, json::Value(json::Array{"g", json::Array{}}), 21.0f);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "empty or not finite: 0 x 0+0");
  auto space = measure_formula(fonts, json::Value(json::Array{"s", json::Value::from_number_text("0.5")}), 21.0f);
  ASSERT_TRUE(space);
  EXPECT_FLOAT_EQ(space->width, 10.5f);
  auto back = measure_formula(fonts, json::Value(json::Array{"s", json::Value::from_number_text("-1")}), 21.0f);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), "empty or not finite: -21 x 0+0");
  auto bad = measure_formula(fonts, json::Value(json::Array{"i"}), 21.0f);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "i: text");
  // A negative size lays out without fault and is refused for its width.
  auto negative = measure_formula(fonts, parse_tree(R"j(["a", "hat", ["i", "x"]])j"), -20.0f);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error(), "empty or not finite: -10 x -10.8+-0.39999998");
  // A space too wide for a float: refused, printed as infinite.
  auto huge = measure_formula(fonts, json::Value(json::Array{"s", json::Value::from_number_text("1e300")}), 21.0f);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "empty or not finite: inf x 0+0");
}

}  // namespace
}  // namespace typeset
