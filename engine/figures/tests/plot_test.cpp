#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/figures/bars.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/series_plot.hpp"
#include "engine/figures/tests/text_geometry.hpp"

namespace figures {
namespace {

int count(const std::string& body, std::string_view what) {
  int n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

TEST(AxisTicks, LinearAndLogarithmic) {
  const std::pair<Axis, std::vector<double>> cases[] = {
      {horizontal_axis(0, 10), {0, 2, 4, 6, 8, 10}},
      {horizontal_axis(0, 1), {0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}},
      // The step is 1, 2, 5 or 10 times a power of ten, whichever is nearest a fifth of the span.
      {horizontal_axis(0, 5), {0, 1, 2, 3, 4, 5}},
      {horizontal_axis(0, 30), {0, 5, 10, 15, 20, 25, 30}},
      {horizontal_axis(0, 15), {0, 5, 10, 15}},
      {horizontal_axis(0, 40), {0, 10, 20, 30, 40}},
      {horizontal_axis(5, 5), {5}},
      {horizontal_axis(-INFINITY, 5), {-INFINITY}},
      {horizontal_axis(1, 1000, true), {1, 10, 100, 1000}},
      {horizontal_axis(1e-6, 1e6, true), {1e-6, 1e-3, 1, 1e3, 1e6}},
      {horizontal_axis(2, 8, true), {4}},
  };
  for (const auto& [axis, expected] : cases) {
    const std::vector<double> ticks = axis_ticks(axis);
    ASSERT_EQ(ticks.size(), expected.size()) << axis.min << " " << axis.max;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(ticks[i], expected[i]);
  }
  const std::vector<double> around_zero = axis_ticks(horizontal_axis(-0.3, 0.3));
  EXPECT_NE(std::find(around_zero.begin(), around_zero.end(), 0.0), around_zero.end());
  for (double t : around_zero) EXPECT_FALSE(t == 0 && std::signbit(t));
}

TEST(PlotFrame, PiecesInOrder) {
  std::string body;
  plot_frame(body, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(body, "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
  body.clear();
  plot_frame(body, horizontal_axis(0, 10), std::nullopt, "Time (s)", std::string(40, 'y'), "H <1>");
  EXPECT_TRUE(body.starts_with("<line class=\"ovp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
                               "<text class=\"ovp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"));
  EXPECT_NE(body.find("<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Time (s)</text>"),
            std::string::npos);
  EXPECT_NE(body.find("transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">" + std::string(31, 'y') +
                      "...</text>"),
            std::string::npos);
  EXPECT_TRUE(body.ends_with("<text class=\"ovp-mt\" x=\"96\" y=\"20\">H &lt;1&gt;</text>"));
}

TEST(Legend, LastFourFromTheRight) {
  std::string body;
  legend(body, {{"a", "ovp-b"}, {"b", "ovp-b2"}, {"", "ovp-b3"}, {"c", "ovp-b4"}, {"d", "ovp-b"}, {"e", "ovp-b2"},
                {"f", "ovp-b3"}});
  EXPECT_EQ(count(body, "<rect"), 4);
  EXPECT_EQ(body.find(">a<"), std::string::npos);
  EXPECT_EQ(body.find(">b<"), std::string::npos);
  // The last entry ends at 504: x = 504 - (7 + 22).
  EXPECT_TRUE(body.starts_with("<rect class=\"ovp-b3\" x=\"475.0\" y=\"28\" width=\"12\" height=\"10\"/>"
                               "<text class=\"ovp-lt\" x=\"491.0\" y=\"37\">f</text>"));
}

TEST(PathData, GapsAndPoles) {
  const Axis x = horizontal_axis(0, 2);
  const Axis y = vertical_axis(0, 1);
  EXPECT_EQ(path_data({{{0, 0}}, {{1, 0.5}}, {{2, 1}}}, x, y), "M96.0,278.0 L300.0,161.0 L504.0,44.0");
  EXPECT_EQ(path_data({std::nullopt, std::nullopt}, x, y), "");
  EXPECT_EQ(path_data({{{0, 0}}, std::nullopt, {{2, 1}}}, x, y), "M96.0,278.0 M504.0,44.0");
  const Axis wide = vertical_axis(-10, 10);
  const Axis near = horizontal_axis(0, 2.04);  // neighbouring points 200 pixels apart
  EXPECT_EQ(path_data({{{0, 10}}, {{1, -10}}}, near, wide), "M96.0,44.0 M296.0,278.0");
  EXPECT_EQ(path_data({{{0, 10}}, {{1, 5}}}, near, wide), "M96.0,44.0 L296.0,102.5");
  EXPECT_EQ(path_data({{{0, 1}}, {{1, -1}}, {{2, 4}}}, x, vertical_axis(1, 10, true)), "M96.0,278.0 M504.0,137.1");
}

TEST(XyPlot, Axes) {
  // No points and no marker: the frame with x ticks only, no clip group.
  XyPlot empty;
  empty.x_min = 0;
  empty.x_max = 10;
  const std::string e = xy_plot(empty);
  EXPECT_EQ(e.find("clipPath"), std::string::npos);
  EXPECT_EQ(e.find("x=\"90\""), std::string::npos);
  // 1, 2, 3, 5000 make a logarithmic y axis from 1/1.3 to 6500.
  XyPlot log;
  log.x_max = 3;
  log.series.push_back({"s", {{{0, 1}}, {{1, 2}}, {{2, 3}}, {{3, 5000}}}});
  const std::string l = xy_plot(log);
  EXPECT_NE(l.find(">1000</text>"), std::string::npos);
  EXPECT_NE(l.find("<circle class=\"ovp-d\""), std::string::npos);
  EXPECT_NE(l.find("<g clip-path=\"url(#CLIPID)\">"), std::string::npos);
}

TEST(XyPlot, DotsMarkerAndShading) {
  XyPlot p;
  p.x_max = 100;
  PlotSeries s{"s", {}};
  for (int i = 0; i < 100; ++i) s.points.emplace_back(std::pair{double(i), double(i % 7)});
  p.series.push_back(s);
  EXPECT_EQ(count(xy_plot(p), "<circle"), 0);  // 100 points, no flag
  p.points = true;
  EXPECT_EQ(count(xy_plot(p), "<circle class=\"ovp-d\""), 64);
  // Marker placement.
  XyPlot m;
  m.x_min = 96;
  m.x_max = 504;
  m.marker = std::pair{480.0, 50.0};
  m.marker_label = std::string(40, 'a');
  const std::string right = xy_plot(m);
  EXPECT_NE(right.find("x=\"470.0\" y=\"151.0\" text-anchor=\"end\""), std::string::npos) << right;
  m.marker = std::pair{300.0, 50.0};
  EXPECT_NE(xy_plot(m).find("x=\"300.0\" y=\"151.0\" text-anchor=\"middle\""), std::string::npos);
  m.marker = std::pair{100.0, 50.0};
  m.marker_label = "me";
  EXPECT_NE(xy_plot(m).find("x=\"110.0\" y=\"151.0\" text-anchor=\"start\""), std::string::npos);
  // Shading A, A, none, A, B: three bands, legend A then B.
  XyPlot sh;
  sh.x_max = 4;
  sh.shading = {{0, "A"}, {1, "A"}, {2, std::nullopt}, {3, "A"}, {4, "B"}};
  const std::string b = xy_plot(sh);
  EXPECT_EQ(count(b, "class=\"ovp-s\" x="), 3);  // two A bands and A's legend swatch
  EXPECT_EQ(count(b, "class=\"ovp-s2\" x="), 2);
  EXPECT_LT(b.find(">A</text>"), b.find(">B</text>"));
}

TEST(BarChart, AxesAndLabels) {
  EXPECT_EQ(bar_chart({}, {{"", {1.0}}}, {}, "", "", "H"), "");
  EXPECT_EQ(bar_chart({"a"}, {{"", {std::nullopt}}}, {}, "", "", "H"), "");
  // 2, 5, 8: linear axis from -0.48 to 8.48, bars from 0.
  const std::string lin = bar_chart({"a", "b", "c"}, {{"", {2.0, 5.0, 8.0}}}, {}, "", "", "");
  EXPECT_NE(lin.find(">8</text>"), std::string::npos);
  // -3 hangs below 0 with its label 13 below its lower end.
  const std::string neg = bar_chart({"a", "b"}, {{"", {-3.0, 4.0}}}, {}, "", "", "");
  EXPECT_NE(neg.find(">-3</text>"), std::string::npos);
  // All zeros: minimum height 0.5.
  EXPECT_EQ(count(bar_chart({"a", "b"}, {{"", {0.0, 0.0}}}, {}, "", "", ""), "height=\"0.5\""), 2);
  // 18 bars: no value labels; 16 bars: value labels.
  std::vector<BarSeries> six(6, BarSeries{"s", {1.0, 2.0, 3.0}});
  EXPECT_EQ(count(bar_chart({"a", "b", "c"}, six, {}, "", "", ""), "ovp-bt"), 0);
  std::vector<BarSeries> four(4, BarSeries{"s", {1.0, 2.0, 3.0, 4.0}});
  EXPECT_EQ(count(bar_chart({"a", "b", "c", "d"}, four, {}, "", "", ""), "ovp-bt"), 16);
  // 30 entries numbered 1, 2, ...: a numeric axis, labels under every third, and of those
  // every other one dropped where they would touch.
  std::vector<std::string> numbers;
  std::vector<std::optional<double>> vals;
  for (int i = 0; i < 30; ++i) {
    numbers.push_back(std::to_string(i + 1));
    vals.push_back(i + 1.0);
  }
  const std::string numbered = bar_chart(numbers, {{"", vals}}, {}, "Entry", "", "");
  EXPECT_EQ(count(numbered, "class=\"ovp-t\" x="), 10 + count(numbered, "class=\"ovp-t\" x=\"90\""));
}

// Whether shown is the name cut: the pieces between its ".." or "..." marks stand in the name in
// order, the first at its start unless a mark leads, the last at its end unless a mark ends it.
// At least one piece is left.
bool cut_of(std::string_view shown, std::string_view name) {
  std::vector<std::string_view> pieces;
  for (std::size_t pos = 0; pos < shown.size();) {
    const std::size_t mark = std::min(shown.find("..", pos), shown.size());
    if (mark > pos) pieces.push_back(shown.substr(pos, mark - pos));
    pos = std::min(shown.find_first_not_of('.', mark), shown.size());
  }
  if (pieces.empty()) return false;
  if (!shown.starts_with("..") && !name.starts_with(pieces.front())) return false;
  if (!shown.ends_with("..") && !name.ends_with(pieces.back())) return false;
  std::size_t at = 0;
  for (std::string_view piece : pieces) {
    at = name.find(piece, at);
    if (at == std::string_view::npos) return false;
    at += piece.size();
  }
  return true;
}

// Every category is named under its bars, none touching another or leaving the canvas: level
// in the tick font where they fit, else smaller, turned, and at last cut to the room. Names
// that differ never read alike.
TEST(BarChart, EveryCategoryNamed) {
  struct Case {
    std::string pattern;  // "#" stands for the index, counted from first
    std::size_t count;
    std::size_t series;
    std::string x_title;
    std::string layout;  // what the first name's element holds
    std::size_t first = 0;
  };
  const std::vector<Case> cases = {
      {"c#", 7, 1, "", "x=\"125.1\" y=\"298\" text-anchor=\"middle\">c0<"},  // as ever
      {"gc_fraction#", 7, 1, "", "rotate(-45)\" text-anchor=\"end\" style=\"font-size:9px\">gc_fraction0<"},
      // Cut to the room, the ends tell them apart.
      {"gc_fraction#", 7, 1, "Output", "rotate(-90)\" text-anchor=\"end\" style=\"font-size:7px\">..on0<"},
      {"Sample A#", 7, 1, "Entry", "rotate(-90)\" text-anchor=\"end\" style=\"font-size:7px\">..A1<", 1},
      // Neither start nor end tells them apart in 7px, "..10 min" does in 5px.
      {"treated #0 min", 8, 1, "Condition", "rotate(-90)\" text-anchor=\"end\" style=\"font-size:5px\">..10 min<", 1},
      {"treated #0 min", 8, 1, "", "rotate(-45)\" text-anchor=\"end\" style=\"font-size:9px\">treated 1...<", 1},
      // Six letters leave them alike from either end: they are given more.
      {"treated #0 min", 10, 1, "", "rotate(-45)\" text-anchor=\"end\" style=\"font-size:13px\">..10 min<", 1},
      {"ab#", 12, 1, "Letter (in, out)", "style=\"font-size:13px\">ab0<"},
      {"category#", 30, 1, "", "rotate(-90)"},
      {"AG#", 40, 1, "Letter (in, out)", "rotate(-90)"},
      {"a very long name of a choice#", 40, 1, "Choice", "rotate(-90)"},
      {"name#", 16, 3, "Entry", "rotate(-"},
      {"x#", 2, 4, "", ">x0<"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> names;
    std::vector<BarSeries> series(k.series);
    for (std::size_t i = 0; i < k.count; ++i) {
      std::string name = k.pattern;
      name.replace(name.find('#'), 1, std::to_string(k.first + i));
      names.push_back(name);
      for (BarSeries& s : series) s.values.push_back(static_cast<double>(i % 5) + 0.5);
    }
    const std::string body = bar_chart(names, series, {}, k.x_title, "Value", "");
    SCOPED_TRACE(names.front() + " x " + std::to_string(k.count) + " [" + k.x_title + "]");
    EXPECT_EQ(test::text_problems(body), std::vector<std::string>{});
    const std::vector<test::PlacedText> texts = test::placed_texts(body);
    const std::vector<const test::PlacedText*> labels = test::category_labels(texts);
    ASSERT_EQ(labels.size(), k.count);
    // In order, each its name or cut from it, and no two alike.
    std::set<std::string> shown;
    std::string all;
    for (std::size_t i = 0; i < k.count; ++i) {
      EXPECT_TRUE(cut_of(labels[i]->content, names[i])) << labels[i]->content << " for " << names[i];
      shown.insert(labels[i]->content);
      all += " |" + labels[i]->content + "|";
    }
    EXPECT_EQ(shown.size(), k.count) << all;
    const std::size_t first = body.find("<text class=\"ovp-t\"", body.find("<rect class=\"ovp-b"));
    const std::string element = body.substr(first, body.find("</text>", first) + 7 - first);
    EXPECT_NE(element.find(k.layout), std::string::npos) << element;
  }
}

// Names that differ only deep in a long middle cannot be told apart in the room: the search for
// a size ends at a pixel, with both named.
TEST(BarChart, NamesAlikeButInALongMiddleEndTheSearch) {
  const std::string start(120, 'a'), end(120, 'z');
  const std::string body = bar_chart({start + "1" + end, start + "2" + end}, {{"", {1.0, 2.0}}}, {}, "Entry", "", "");
  EXPECT_EQ(test::category_labels(test::placed_texts(body)).size(), 2u);
  EXPECT_NE(body.find("style=\"font-size:1px\">aaa"), std::string::npos);
}

TEST(BarChart, HighlightAndLogAxis) {
  const std::string one = bar_chart_with_highlight({"a", "b", "c"}, {{"", {1.0, 2.0, 3.0}}}, 2, "", "", "");
  EXPECT_EQ(count(one, "class=\"ovp-b4\""), 2);
  EXPECT_EQ(count(one, "class=\"ovp-b\""), 1);
  const std::string two =
      bar_chart_with_highlight({"a", "b", "c"}, {{"p", {1.0, 2.0, 3.0}}, {"q", {1.0, 2.0, 3.0}}}, 2, "", "", "");
  EXPECT_EQ(count(two, "class=\"ovp-b4\""), 0);
  const std::string log = bar_chart({"a", "b"}, {{"", {1.0, 20000.0}}}, {}, "", "", "");
  EXPECT_NE(log.find(">1e+04</text>"), std::string::npos);
}

TEST(HeatMap, CellsAndLabels) {
  const std::string small = heat_map_cells({{1, -2, 3}, {4, 5, NAN}}, {"r1", "r2"}, {"c1", "c2", "c3"}, "");
  EXPECT_EQ(count(small, "class=\"ovp-ht\""), 5);
  EXPECT_NE(small.find("font-size=\"14\""), std::string::npos);
  EXPECT_NE(small.find("<rect class=\"ovp-hn\""), std::string::npos);
  EXPECT_NE(small.find("<rect class=\"ovp-f\" x=\"342.0\" y=\"122.0\" width=\"70.0\" height=\"70.0\"/>"),
            std::string::npos) << small;
  std::vector<std::vector<double>> big(13, std::vector<double>(13, 1.0));
  EXPECT_EQ(count(heat_map_cells(big, {}, {}, ""), "ovp-ht"), 0);
  std::vector<std::vector<double>> tall(20, std::vector<double>(2, 1.0));
  std::vector<std::string> rows(20, "r");
  EXPECT_EQ(count(heat_map_cells(tall, rows, {}, ""), "text-anchor=\"end\""), 10);
}

}  // namespace
}  // namespace figures
