/*
 * Pins the exact RGB values of every palette field in both themes, and checks that scaling a
 * colour multiplies each channel, alpha included, then rounds and clamps.
 */
#include <gtest/gtest.h>

#include "desktop/palette.hpp"
#include "desktop/theme.hpp"

namespace desktop {
namespace {

TEST(Palette, ValuesOfBothThemes) {
  const Palette d = palette_for(true);
  const Palette l = palette_for(false);
  // Both arrays list the fields in the same order, so index i compares one field across themes,
  // and the loop's count of 10 must match the number listed.
  const Rgba dark[] = {d.background, d.panel, d.card, d.border, d.text, d.muted, d.accent, d.good, d.bad, d.inset};
  const Rgba light[] = {l.background, l.panel, l.card, l.border, l.text, l.muted, l.accent, l.good, l.bad, l.inset};
  const Rgba want_dark[] = {{18, 17, 23},    {23, 22, 29},  {29, 28, 37},   {48, 46, 59},    {232, 230, 239},
                            {160, 157, 172}, {255, 92, 147}, {61, 214, 155}, {255, 138, 122}, {20, 19, 26}};
  const Rgba want_light[] = {{245, 244, 248}, {238, 236, 243}, {255, 255, 255}, {224, 222, 232}, {29, 27, 38},
                             {107, 104, 120}, {224, 48, 111},  {18, 138, 94},   {180, 58, 42},   {250, 249, 252}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(dark[i], want_dark[i]) << "dark field " << i;
    EXPECT_EQ(light[i], want_light[i]) << "light field " << i;
  }
}

TEST(Palette, ScaledColoursRoundPerChannel) {
  // The selection fill: accent at 45 % (dark) and 25 % (light), alpha included.
  EXPECT_EQ(selection_fill(true), (Rgba{115, 41, 66, 115}));
  // Light accent 224, 48, 111 at 25 %: 224*0.25 = 56, 48*0.25 = 12, 111*0.25 = 27.75 rounds to 28,
  // and alpha 255*0.25 = 63.75 rounds to 64.
  EXPECT_EQ(selection_fill(false), (Rgba{56, 12, 28, 64}));
  // The highlighted search hit: accent times 0.22 (dark) and 0.10 (light).
  EXPECT_EQ(scaled(palette_for(true).accent, 0.22), (Rgba{56, 20, 32, 56}));
  EXPECT_EQ(scaled(palette_for(false).accent, 0.10), (Rgba{22, 5, 11, 26}));
  // Products above 255 clamp, so 200 * 2 = 400 becomes 255 in every channel.
  EXPECT_EQ(scaled(Rgba{200, 200, 200, 200}, 2.0), (Rgba{255, 255, 255, 255}));
}

}  // namespace
}  // namespace desktop
