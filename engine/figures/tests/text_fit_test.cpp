// The advance widths the figures fit their texts by, the fitting of titles and headings, the
// places of axis labels and of a marker's label, and capitals left to symbols.
#include <gtest/gtest.h>

#include "engine/figures/plot.hpp"
#include "engine/figures/series_plot.hpp"
#include "engine/figures/svg.hpp"
#include "engine/figures/tests/text_geometry.hpp"
#include "engine/figures/text_rules.hpp"
#include "engine/figures/text_width.hpp"

namespace figures {
namespace {

std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(TextWidth, EveryCharacterAsTheFontFileHasIt) {
  ASSERT_TRUE(test::dejavu().ok());
  const struct {
    Face face;
    const test::FontFile& file;
  } faces[] = {{Face::kSans, test::dejavu().sans}, {Face::kSansBold, test::dejavu().bold}, {Face::kMono, test::dejavu().mono}};
  for (const auto& f : faces) {
    std::size_t compared = 0;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
      if (c >= 0xD800 && c < 0xE000) continue;
      const auto advance = f.file.advance(c);
      if (!advance) continue;
      ++compared;
      // At 2048 px a pixel is a font unit.
      ASSERT_EQ(text_width(utf8(c), {f.face, 2048}), *advance) << static_cast<int>(f.face) << " U+" << std::hex << static_cast<std::uint32_t>(c);
    }
    EXPECT_GT(compared, 3000u);
  }
  // A character DejaVu Sans Mono lacks is measured in DejaVu Sans; one no face holds, as an em.
  char32_t lacking = 0x20;
  while (test::dejavu().mono.advance(lacking) || !test::dejavu().sans.advance(lacking)) ++lacking;
  ASSERT_LT(lacking, 0x10000u);
  EXPECT_EQ(text_width(utf8(lacking), {Face::kMono, 2048}), *test::dejavu().sans.advance(lacking));
  EXPECT_EQ(text_width("\u4e00", {Face::kMono, 10}), 10);
  EXPECT_DOUBLE_EQ(text_width("0.00035", kTickFont), 7 * 1233.0 / 2048 * 14);
}

TEST(FitText, TitlesKeepTheirUnitAndFit) {
  struct Case {
    const char* text;
    std::size_t limit;
    double room;
    const char* expected;  // empty: only checked to fit
  };
  const Case cases[] = {
      // Texts that fit stay as the old cut made them.
      {"Cells per mL", 34, 322, "Cells per mL"},
      {"Concentration after each step in the series", 34, 322, "Concentration after each step i..."},
      // The cut at 34 characters lost the unit: the width decides, and the unit is kept whole.
      {"Concentration of the stock (kg/m^3)", 34, 322, "Concentration of the stock (kg/m^3)"},
      {"Concentration of the stock solution as it was prepared (kg/m^3)", 34, 322,
       "Concentration of the stoc... (kg/m^3)"},
      // Too wide for the room: cut at the width, the unit kept.
      {"Molar absorptivity of the measured product or substrate (m^2/mol)", 62, 440, ""},
      {"Concentration of the more concentrated strand (mol/m^3)", 62, 440, ""},
  };
  for (const Case& c : cases) {
    const std::string got = fit_text(c.text, c.limit, kAxisTitleFont, c.room);
    if (*c.expected != 0) {
      EXPECT_EQ(got, c.expected) << c.text;
    }
    EXPECT_LE(text_width(got, kAxisTitleFont), c.room) << got;
    const std::string text = c.text;
    if (text.ends_with(")")) {
      EXPECT_TRUE(got.ends_with(text.substr(text.rfind(" (")))) << got;
    }
  }
  // A parenthesis too long to keep beside the rest: the whole text is cut at the width.
  const std::string note = "Rate (measured at the start of the reaction, before any product builds up)";
  const std::string cut = fit_text(note, 80, kAxisTitleFont, 200);
  EXPECT_TRUE(cut.ends_with("...")) << cut;
  EXPECT_LE(text_width(cut, kAxisTitleFont), 200);
  EXPECT_GT(text_width(cut, kAxisTitleFont), 180);
}

TEST(FitText, HeadingsFitAndKeepTheirBlanks) {
  const auto heading = [](std::string_view text) {
    std::string body;
    figure_heading(body, text);
    return body;
  };
  // Fits, no run of blanks: the element as it always was.
  EXPECT_EQ(heading("v = 2 mol/s"), "<text class=\"ovp-mt\" x=\"96\" y=\"20\">v = 2 mol/s</text>");
  // A run of blanks is kept.
  EXPECT_EQ(heading("v = 2 mol/s;  K = 1"), "<text class=\"ovp-mt\" x=\"96\" y=\"20\" xml:space=\"preserve\">v = 2 mol/s;  K = 1</text>");
  // 46 characters fit in 424 pixels, 47 do not: with its run of blanks this one is 47, so it
  // is drawn as before, its blanks collapsing.
  const std::string tight = "cfu_per_mL = 1.5e+09;  log10_cfu_per_mL = 9.176";
  EXPECT_EQ(heading(tight), "<text class=\"ovp-mt\" x=\"96\" y=\"20\">" + tight + "</text>");
  // Too long either way: cut at the width, blanks kept.
  const std::string body = heading("v = 2.857e-05 mol/(m^3*s);  Km_app = 0.01667 mol/m^3");
  for (const test::PlacedText& t : test::placed_texts(body)) {
    EXPECT_LE(t.right, 520) << t.content;
    EXPECT_TRUE(t.content.ends_with("...")) << t.content;
  }
  EXPECT_NE(body.find("xml:space=\"preserve\">v = 2.857e-05 mol/(m^3*s);  Km_app"), std::string::npos) << body;
}

TEST(AxisLabels, TouchingLabelsDropEveryOtherAndTheLastStaysOnTheCanvas) {
  const auto shown = [](const std::vector<AxisLabelPlace>& places) {
    std::string out;
    for (const AxisLabelPlace& p : places) out += p.shown ? 'x' : '.';
    return out;
  };
  // Short labels apart: all centred where they are.
  const std::vector<std::pair<double, std::string>> apart = {{96, "0"}, {200, "1"}, {300, "2"}};
  const auto a = place_x_labels(apart);
  EXPECT_EQ(shown(a), "xxx");
  EXPECT_EQ(a[1].x, 200);
  EXPECT_EQ(a[1].anchor, "middle");
  // Seven characters 51 pixels apart touch: every other one goes, the grid stays with the caller.
  std::vector<std::pair<double, std::string>> close;
  for (int i = 0; i < 8; ++i) close.emplace_back(96 + 51 * i, "0.00012");
  EXPECT_EQ(shown(place_x_labels(close)), "x.x.x.x.");
  // Twenty-five pixels apart, twice over.
  std::vector<std::pair<double, std::string>> closer;
  for (int i = 0; i < 9; ++i) closer.emplace_back(100 + 25.5 * i, "0.00012");
  EXPECT_EQ(shown(place_x_labels(closer)), "x...x...x");
  // A label centred at 504 would end past 520: it ends just inside the canvas.
  const auto last = place_x_labels({{300, "1"}, {504, "0.00035"}});
  EXPECT_EQ(last[1].anchor, "end");
  EXPECT_EQ(last[1].x, 518);

  // Through the frame: every tick keeps its grid line; the labels on the page never touch.
  std::string body;
  const Axis axis = horizontal_axis(0.00003, 0.000175);
  plot_frame(body, axis, std::nullopt, "", "", "");
  EXPECT_EQ(count_of(body, "<line"), axis_ticks(axis).size());
  EXPECT_EQ(count_of(body, "<text"), (axis_ticks(axis).size() + 1) / 2);
  EXPECT_TRUE(test::text_problems(body).empty());
}

TEST(MarkerLabel, MovesOffTheCurveItMarks) {
  const auto plot = [](std::vector<DataPoint> points, std::pair<double, double> marker, std::string label) {
    XyPlot p;
    p.series.push_back({"", std::move(points)});
    p.x_min = 0;
    p.x_max = 10;
    p.marker = marker;
    p.marker_label = std::move(label);
    return xy_plot(p);
  };
  std::vector<DataPoint> rising, falling;
  for (int i = 0; i <= 40; ++i) {
    const double x = i / 4.0;
    rising.push_back(std::pair{x, x * x});
    falling.push_back(std::pair{x, 100 - x * x});
  }
  // Above and to the right of the marker a rising curve runs through the label: it moves.
  const std::string up = plot(rising, {5, 25}, "y = 25 at x = 5");
  EXPECT_TRUE(test::marker_problems(up).empty()) << up;
  // A falling curve leaves that place free: the label stays where it always was.
  const std::string down = plot(falling, {5, 75}, "y = 75 at x = 5");
  EXPECT_TRUE(test::marker_problems(down).empty());
  const std::size_t circle = down.find("<circle class=\"ovp-m\" cx=\"");
  ASSERT_NE(circle, std::string::npos);
  const double cx = std::stod(down.substr(circle + 26));
  const double cy = std::stod(down.substr(down.find("cy=\"", circle) + 4));
  EXPECT_NE(down.find("<text class=\"ovp-mt\" x=\"" + one_decimal(cx + 10) + "\" y=\"" + one_decimal(cy - 10) +
                      "\" text-anchor=\"start\">"),
            std::string::npos)
      << down;
  // A label as wide as most of the plot finds the corner the curve leaves free.
  const std::string wide = plot(rising, {5, 25}, "y = 25.0000000 at x = 5.00000000000000");
  EXPECT_TRUE(test::marker_problems(wide).empty()) << wide;
}

TEST(CapitalizeFirst, SymbolsKeepTheirFirstLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"dsDNA, ssDNA or RNA", "dsDNA, ssDNA or RNA"},
      {"pH of the buffer", "pH of the buffer"},
      {"mRNA half-life", "mRNA half-life"},
      {"pKa", "pKa"},
      {"rate of growth", "Rate of growth"},
      {"ds length", "Ds length"},
      {"km per h", "Km per h"},
      {"\u00dfx", "SSx"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(capitalize_first(in), out) << in;
}

}  // namespace
}  // namespace figures
