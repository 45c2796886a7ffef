// Line breaks of wrapped text: at blanks, never inside a number after its point or comma.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/widgets.hpp"
#include "headless.hpp"

namespace desktop {
namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

struct TextWrap : ::testing::Test {
  testing::HeadlessGui gui;
  ImFont* f = font(TextStyle::Small);
  float size = text_style_spec(TextStyle::Small).size;
  float width_of(const std::string& s) const { return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x; }
};

TEST_F(TextWrap, NumbersAreNotSplitAtTheirPoint) {
  const std::string text = "Marked: your Tc = 8.64e+04 s gives G1_h = 8.826. Your inputs: fractions = 0.45, 0.35, 0.15.";
  const std::string head = "Marked: your Tc = 8.64e+04 s gives G1_h = 8.8";
  const float width = width_of(head);
  // The toolkit alone breaks after "8.", in the middle of the number.
  const char* own = f->CalcWordWrapPositionA(size / f->FontSize, text.data(), text.data() + text.size(), width);
  ASSERT_EQ(std::string(text.data(), own), "Marked: your Tc = 8.64e+04 s gives G1_h = 8.");
  const std::vector<std::string> lines = split_lines(wrapped_lines(text, f, size, width));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Marked: your Tc = 8.64e+04 s gives G1_h =");
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(width_of(l), width) << l;
    EXPECT_FALSE(l.empty());
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, text);
  // A list of decimals wraps between its entries.
  for (const std::string& l : split_lines(wrapped_lines("0.45, 0.35, 0.15, 0.05", f, size, width_of("0.45, 0.3")))) {
    EXPECT_TRUE(l == "0.45," || l == "0.35," || l == "0.15," || l == "0.05" || l == "0.45, 0.35," || l == "0.15, 0.05") << l;
  }
}

TEST_F(TextWrap, LongWordsAreCutAndBreaksKept) {
  const std::string seq(300, 'A');
  const std::string text = "seq = " + seq + "\nnext line";
  const float width = width_of(std::string(40, 'A'));
  const std::vector<std::string> lines = split_lines(wrapped_lines(text, f, size, width));
  std::string letters;
  for (const std::string& l : lines) {
    EXPECT_LE(width_of(l), width) << l;
    EXPECT_FALSE(l.empty());
    if (l.find_first_not_of('A') == std::string::npos) letters += l;
  }
  EXPECT_EQ(lines.front(), "seq =");
  EXPECT_EQ(lines.back(), "next line");
  EXPECT_EQ(letters, seq);
  EXPECT_EQ(wrapped_lines("", f, size, width), "");
  EXPECT_EQ(wrapped_lines("a\n\nb", f, size, width), "a\n\nb");
  // A line narrower than one letter still moves on, one character at a time.
  EXPECT_EQ(wrapped_lines("\u00e9\u00e9", f, size, 0.5f), "\u00e9\n\u00e9");
}

}  // namespace
}  // namespace desktop
