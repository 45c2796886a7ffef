// Every text of every figure stays on the 520 x 340 canvas, the tick labels of an axis never
// touch, no symbol is capitalised and no plotted line runs through a marker's label, measured
// from the documents' geometry and the fonts' advance widths; and a figure that already met all
// of these (and had no title cut at a parenthesis, nor a text beginning with a word in capitals
// that might have been a symbol capitalised) is the same document, byte for byte,
// as the one recorded in data/figure_digests.txt (but for the attribute that keeps a heading's
// run of blanks).
//
// That record is written from a tree whose figures are taken as the reference:
//   OV_FIGURE_DIGESTS_OUT=engine/figures/tests/data/figure_digests.txt
//     build/engine/ov_figures_tests --gtest_filter='FigureDigests.*'
// (one command line, run from the source tree). OV_FIGURE_SVG_DIR=DIR also writes every
// document there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/figures/entry.hpp"
#include "engine/figures/tests/edge_inputs.hpp"
#include "engine/figures/tests/text_geometry.hpp"
#include "engine/figures/tests/worked_examples_support.hpp"
#include "model/core/model.hpp"

namespace figures {
namespace {

struct Drawn {
  std::string label;  // worked example key, or "key/input/variant" for an edge input
  std::vector<Figure> figures;
};

std::vector<Drawn> worked_figures() {
  std::vector<Drawn> out;
  for (const auto& example : test::worked_examples()) {
    out.push_back({example.key, request_figures(cmb::get_model(), example.request, &test::frozen_clock())});
  }
  return out;
}

std::vector<Drawn> edge_figures() {
  std::vector<Drawn> out;
  for (const auto& edge : test::edge_requests()) {
    out.push_back({edge.label, request_figures(cmb::get_model(), edge.request, &test::frozen_clock())});
  }
  return out;
}

// A marker's label is checked on the worked examples only: an edge input can draw a curve so
// jagged that no place in the plot area is free of it.
std::size_t expect_fit(const std::vector<Drawn>& drawn, bool markers) {
  std::size_t count = 0;
  for (const Drawn& d : drawn) {
    for (const Figure& f : d.figures) {
      ++count;
      for (const std::string& problem : test::text_problems(f.svg)) ADD_FAILURE() << d.label << " " << f.slug << ": " << problem;
      if (!markers) continue;
      for (const std::string& problem : test::marker_problems(f.svg)) ADD_FAILURE() << d.label << " " << f.slug << ": " << problem;
    }
  }
  return count;
}

TEST(FigureTexts, TheFontFilesRead) {
  ASSERT_TRUE(test::dejavu().ok());
  // DejaVu Sans Mono: 1233 units of 2048 for every letter.
  EXPECT_EQ(test::dejavu().mono.advance(U'W'), 1233);
  EXPECT_EQ(test::dejavu().mono.advance(U'.'), 1233);
  EXPECT_GT(*test::dejavu().bold.advance(U'm'), *test::dejavu().sans.advance(U'm'));
}

TEST(FigureTexts, WorkedExamplesKeepTheirTextsOnTheCanvas) {
  ASSERT_TRUE(test::dejavu().ok());
  EXPECT_EQ(expect_fit(worked_figures(), true), 191u);
}

TEST(FigureTexts, EdgeInputsKeepTheirTextsOnTheCanvas) {
  ASSERT_TRUE(test::dejavu().ok());
  EXPECT_GT(expect_fit(edge_figures(), false), 800u);
}

// FNV-1a, 64 bits: enough to tell two documents apart in a record of a thousand. The one
// attribute that keeps a heading's run of blanks (which renderers collapsed before) is left
// out, so that the record stands for the documents written before it was added.
std::string digest(std::string_view svg) {
  std::string text(svg);
  constexpr std::string_view preserve = " xml:space=\"preserve\"";
  for (std::size_t at; (at = text.find(preserve)) != std::string::npos;) text.erase(at, preserve.size());
  std::uint64_t h = 14695981039346656037ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

TEST(FigureDigests, FiguresThatFitAreUnchanged) {
  ASSERT_TRUE(test::dejavu().ok());
  std::vector<Drawn> all = worked_figures();
  for (Drawn& d : edge_figures()) all.push_back(std::move(d));
  std::map<std::string, std::string> now;  // "label index" -> digest
  for (const Drawn& d : all) {
    for (std::size_t i = 0; i < d.figures.size(); ++i) now[d.label + " " + std::to_string(i + 1)] = digest(d.figures[i].svg);
  }

  // With OV_FIGURE_SVG_DIR set, the documents are written there too, to be looked at.
  if (const char* dir = std::getenv("OV_FIGURE_SVG_DIR")) {
    for (const Drawn& d : all) {
      for (const Figure& f : d.figures) {
        std::string name = d.label + "-" + f.slug.substr(f.slug.rfind('-') + 1) + ".svg";
        for (char& c : name) c = c == '/' ? '_' : c;
        std::ofstream(std::string(dir) + "/" + name) << f.svg;
      }
    }
  }

  if (const char* out_path = std::getenv("OV_FIGURE_DIGESTS_OUT")) {
    std::ofstream out(out_path);
    out << "# label figure digest: the figures without a fault of their texts, see figure_texts_test.cpp\n";
    std::size_t written = 0;
    for (const Drawn& d : all) {
      for (std::size_t i = 0; i < d.figures.size(); ++i) {
        const std::string& svg = d.figures[i].svg;
        if (!test::text_problems(svg).empty() || !test::marker_problems(svg).empty() || !test::cut_parentheses(svg).empty() ||
            test::has_capitalised_word(svg)) {
          continue;
        }
        out << d.label << ' ' << i + 1 << ' ' << digest(d.figures[i].svg) << '\n';
        ++written;
      }
    }
    std::printf("wrote %zu digests to %s\n", written, out_path);
    return;
  }

  std::ifstream in(OV_SOURCE_DIR "/engine/figures/tests/data/figure_digests.txt");
  ASSERT_TRUE(in) << "no digest record";
  std::string line;
  std::size_t checked = 0;
  std::size_t differ = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    std::string label, index, expected;
    fields >> label >> index >> expected;
    ++checked;
    const auto it = now.find(label + " " + index);
    const std::string got = it == now.end() ? "(no figure)" : it->second;
    if (got != expected && differ++ == 0) ADD_FAILURE() << "first difference: " << label << " figure " << index << " was " << expected << ", now " << got;
  }
  EXPECT_EQ(differ, 0u) << "of " << checked;
  EXPECT_GT(checked, 90u);
  std::printf("%zu recorded figures compared\n", checked);
}

}  // namespace
}  // namespace figures
