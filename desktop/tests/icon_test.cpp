/*
 * Checks three things: the embedded window icon decodes to a 256 by 256 RGBA image with a
 * transparent corner and an opaque centre, bytes that are not a PNG come back as an error, and
 * TestHook splits a step string into actions, frames and arguments.
 */
#include <gtest/gtest.h>

#include "desktop/icon.hpp"
#include "desktop/test_hook.hpp"

namespace desktop {
namespace {

TEST(Icon, EmbeddedIconDecodesToRgba) {
  auto icon = window_icon();
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  // Byte offset of pixel (x, y) in rows of 256 pixels at four bytes each, with +3 picking alpha:
  // (128, 128) reads byte (128*256+128)*4+3 = 131587.
  auto alpha = [&](int x, int y) { return icon->rgba[(static_cast<std::size_t>(y) * 256 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);      // rounded corner
  EXPECT_EQ(alpha(128, 128), 255);  // the tile
}

TEST(Icon, UndecodableBytesAreAnError) {
  EXPECT_FALSE(decode_png("not a png"));
  EXPECT_FALSE(decode_png(""));
}

TEST(TestHook, ParsesSteps) {
  // Of the five pieces, "bad" and "quit=x" are dropped, which leaves three steps, and the space in
  // "/tmp/a b.png" stays in the argument.
  auto hook = TestHook::parse("facts=3;shot=8:/tmp/a b.png;bad;quit=x;quit=20");
  ASSERT_EQ(hook.steps().size(), 3u);
  EXPECT_EQ(hook.steps()[1].action, "shot");
  EXPECT_EQ(hook.steps()[1].frame, 8u);
  EXPECT_EQ(hook.steps()[1].argument, "/tmp/a b.png");
  EXPECT_EQ(hook.steps()[2].frame, 20u);
  EXPECT_FALSE(TestHook::parse("").active());
}

}  // namespace
}  // namespace desktop
