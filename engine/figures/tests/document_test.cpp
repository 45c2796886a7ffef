/*
 * Calls the figure document functions with literal inputs and compares whole strings. It checks
 * the fixed style sheet, push_figure turning a FigureDraft into a Figure with ids, slug and
 * caption suffix, the limit on figures in one list, and the svg.hpp helpers for XML escaping and
 * number text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/figures/document.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// The expected sheet is each selector followed by its braced declarations, with nothing between
// rules, so both order and exact text matter. The length check fails if this table changes without
// the 1230 total changing with it.
TEST(FigureDocument, StyleSheetIsTheThirtyRulesInOrder) {
  constexpr const char* kMono = "font-family:ui-monospace,Menlo,Consolas,monospace";
  const std::pair<std::string, std::string> rules[] = {
      {".ovp-g", "stroke:#8a879455;stroke-width:1"},
      {".ovp-f", "fill:none;stroke:#8a8794"},
      {".ovp-t", std::string("fill:#85828f;") + kMono + ";font-size:14px"},
      {".ovp-l", "fill:#7f7c8a;font-size:15px;font-weight:600"},
      {".ovp-c", "fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round"},
      {".ovp-c2,.ovp-c3,.ovp-c4", "fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round"},
      {".ovp-c2", "stroke:#18a874"},
      {".ovp-c3", "stroke:#7a5cf0"},
      {".ovp-c4", "stroke:#8a8794;stroke-width:1.8"},
      {".ovp-m", "fill:#18a874;stroke:#8a8794;stroke-width:1"},
      {".ovp-mt", std::string("fill:#18a874;") + kMono + ";font-size:15px;font-weight:600"},
      {".ovp-d", "fill:#e0306f"},
      {".ovp-d2", "fill:#18a874"},
      {".ovp-d3", "fill:#7a5cf0"},
      {".ovp-d4", "fill:#8a8794"},
      {".ovp-b", "fill:#e0306f99"},
      {".ovp-b2", "fill:#18a87499"},
      {".ovp-b3", "fill:#7a5cf099"},
      {".ovp-b4", "fill:#8a879473"},
      {".ovp-s", "fill:#e0306f40"},
      {".ovp-s2", "fill:#18a87440"},
      {".ovp-s3", "fill:#7a5cf040"},
      {".ovp-s4", "fill:#8a879440"},
      {".ovp-bt", "fill:#7f7c8a;font-size:13px;font-weight:600"},
      {".ovp-lt", "fill:#7f7c8a;font-size:13px"},
      {".ovp-k", "fill:none;stroke:#8a8794;stroke-width:2"},
      {".ovp-vt", std::string("fill:#18a874;") + kMono + ";font-size:13px"},
      {".ovp-hp", "fill:#e0306f"},
      {".ovp-hn", "fill:#7a5cf0"},
      {".ovp-ht", std::string("fill:#7f7c8a;") + kMono},
  };
  std::string expected;
  for (const auto& [selector, declarations] : rules) expected += selector + "{" + declarations + "}";
  EXPECT_EQ(style_sheet(), expected);
  EXPECT_EQ(expected.size(), 1230u);
}

TEST(FigureDocument, WrapsADraftWithIdsAndSuffix) {
  std::vector<Figure> list;
  // The title and caption hold characters XML must escape, and the body names CLIPID twice. Both
  // uses must become the same clip id, ovr-cmb-tm-basic-1-k, built from the slug and the number 1
  // of this first figure.
  push_figure(" Your inputs: a = 1.", "cmb-tm-basic", list,
              FigureDraft{"T <1> \"q\" 'a'", "<g clip-path=\"url(#CLIPID)\"/><use href=\"#CLIPID\"/>", "Cap &lt;"});
  ASSERT_EQ(list.size(), 1u);
  const Figure& f = list[0];
  EXPECT_EQ(f.slug, "cmb-tm-basic-live-1");
  EXPECT_EQ(f.title, "T <1> \"q\" 'a'");
  EXPECT_EQ(f.caption, "Cap &lt; Your inputs: a = 1.");
  const std::string head =
      "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"ovr-cmb-tm-basic-1-t\" "
      "aria-describedby=\"ovr-cmb-tm-basic-1-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, "
      "sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>";
  EXPECT_TRUE(f.svg.starts_with(head));
  const std::string tail =
      "</style><title id=\"ovr-cmb-tm-basic-1-t\">T &lt;1&gt; &quot;q&quot; 'a'</title>"
      "<desc id=\"ovr-cmb-tm-basic-1-d\">Cap &amp;lt; Your inputs: a = 1.</desc>"
      "<g clip-path=\"url(#ovr-cmb-tm-basic-1-k)\"/><use href=\"#ovr-cmb-tm-basic-1-k\"/></svg>";
  // Escaping happens only inside the document. The characters <, > and " become entities, the
  // single quote stays, and the caption's existing &lt; is escaped again to &amp;lt;.
  EXPECT_TRUE(f.svg.ends_with(tail)) << f.svg;
}

TEST(FigureDocument, AbsentDraftsAndAFifthAreDropped) {
  std::vector<Figure> list;
  push_figure("", "s", list, std::nullopt);
  EXPECT_TRUE(list.empty());
  for (int i = 0; i < 5; ++i) push_figure("", "s", list, FigureDraft{"t", "", "c"});
  // The fifth push is dropped, so one list holds at most four figures. An empty suffix leaves the
  // caption as the draft gives it.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].slug, "s-live-4");
  EXPECT_EQ(list[3].caption, "c");
}

TEST(SvgText, EscapesAndReplacesIllegalControls) {
  EXPECT_EQ(xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  // Bytes below 0x20 other than tab become U+FFFD, written as its three UTF-8 bytes. Valid
  // multibyte UTF-8, such as é and the minus sign, passes through unchanged.
  EXPECT_EQ(xml_escape(std::string("x\x01y\tz\x1f", 6)), "x\xEF\xBF\xBDy\tz\xEF\xBF\xBD");
  EXPECT_EQ(xml_escape("\xC3\xA9\xE2\x88\x92"), "\xC3\xA9\xE2\x88\x92");
}

// one_decimal always writes one digit after the point and rounds 123.45 up to 123.5. plain drops a
// zero fraction and writes 1e-7 without an exponent. append_two_decimals appends to the string it
// is given.
TEST(SvgText, NumberFormats) {
  EXPECT_EQ(one_decimal(96), "96.0");
  EXPECT_EQ(one_decimal(123.45), "123.5");
  EXPECT_EQ(one_decimal(161), "161.0");
  EXPECT_EQ(plain(44), "44");
  EXPECT_EQ(plain(12.8), "12.8");
  EXPECT_EQ(plain(1e-7), "0.0000001");
  std::string two;
  append_two_decimals(two, 0.12);
  EXPECT_EQ(two, "0.12");
}

}  // namespace
}  // namespace figures
