/*
 * Pins the pure layout and text helpers: the central column's width and side gap, how many
 * home-page columns a width gets, the ask box's width, thousands separators, and the catalogue and
 * home count lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "desktop/catalogue.hpp"
#include "desktop/frame.hpp"
#include "desktop/home_page.hpp"
#include "desktop/top_bar.hpp"

namespace desktop {
namespace {

TEST(Layout, CentralColumnIsCentredAndAtMost1180Wide) {
  struct Case {
    float available, width, gap;
  };
  // Up to 1194 the width is the available space minus 14 and the gap stays 7. Past that the width
  // stops at 1180 and the gap takes half the rest, so 1400 gives (1400-1180)/2 = 110. At 10 the
  // width goes to -4 and is not clamped.
  for (const Case& c : std::vector<Case>{{800, 786, 7}, {1194, 1180, 7}, {1400, 1180, 110}, {10, -4, 7}}) {
    const ColumnLayout l = central_column(c.available);
    EXPECT_FLOAT_EQ(l.width, c.width) << c.available;
    EXPECT_FLOAT_EQ(l.gap, c.gap) << c.available;
  }
}

TEST(Layout, HomePageColumns) {
  // The thresholds sit at 720 and 1080, and zero, negative and NaN widths all fall back to one
  // column.
  EXPECT_EQ(home_columns(719.0f), 1);
  EXPECT_EQ(home_columns(720.0f), 2);
  EXPECT_EQ(home_columns(1079.9f), 2);
  EXPECT_EQ(home_columns(1080.0f), 3);
  EXPECT_EQ(home_columns(5000.0f), 3);
  EXPECT_EQ(home_columns(0.0f), 1);
  EXPECT_EQ(home_columns(-40.0f), 1);
  EXPECT_EQ(home_columns(std::numeric_limits<float>::quiet_NaN()), 1);
}

TEST(Layout, AskBoxWidth) {
  // Both 350 and 20 land on the floor of 90.
  EXPECT_FLOAT_EQ(ask_box_width(700.0f), 440.0f);
  EXPECT_FLOAT_EQ(ask_box_width(350.0f), 90.0f);
  EXPECT_FLOAT_EQ(ask_box_width(20.0f), 90.0f);
}

TEST(Texts, ThousandsSeparators) {
  struct Case {
    std::uint64_t n;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{0, "0"},
                                         {7, "7"},
                                         {940, "940"},
                                         {999, "999"},
                                         {1000, "1,000"},
                                         {3438, "3,438"},
                                         {1234567, "1,234,567"},
                                         {18446744073709551615ull, "18,446,744,073,709,551,615"}}) {
    EXPECT_EQ(thousands_text(c.n), c.text);
  }
}

TEST(Texts, CatalogueAndHomeCounts) {
  EXPECT_EQ(catalogue_line(catalogue()), "94 capabilities in 7 topics (model version 1.0.0).");
  std::vector<IndexModel> several(3, catalogue().front());
  // Keeping one topic leaves 14 capabilities, so the three models give 94 + 14 + 94 = 202.
  several[1].topics.resize(1);  // 14 capabilities
  EXPECT_EQ(catalogue_line(several), "3 models, 202 capabilities.");
  EXPECT_EQ(catalogue_line({}), "0 models, 0 capabilities.");
  EXPECT_EQ(home_counts_line(catalogue().front()), "94 capabilities in 7 topics \u00B7 version 1.0.0");
}

}  // namespace
}  // namespace desktop
