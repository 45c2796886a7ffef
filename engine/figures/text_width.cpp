/*
 * Measures figure text in pixels and shortens it to fit a given width. Each face has a table of
 * code point runs that share one advance width in 2048ths of an em. text_width sums these advances
 * code point by code point, trying the face first, then a fallback face, then one whole em.
 * fit_text builds shortened candidates with ellipsize and cut_at_paren from the text rules,
 * measures each one, and returns the first that fits.
 */
#include "engine/figures/text_width.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/base/unicode.hpp"
#include "engine/figures/text_rules.hpp"

namespace figures {
namespace {

struct WidthRun {
  char32_t first;
  char32_t last;
  std::uint16_t advance;  // 1/2048 em
};

#include "engine/figures/font_widths_table.inc"

constexpr double kUnitsPerEm = 2048;

std::span<const WidthRun> runs_of(Face face) {
  switch (face) {
    case Face::kSansBold: return kSansBold;
    case Face::kMono: return kMono;
    case Face::kSans: break;
  }
  return kSans;
}

int advance_in(std::span<const WidthRun> runs, char32_t c) {
  // lower_bound finds the first run whose last code point is at least c, which needs the runs
  // sorted by code point and not overlapping; -1 marks a code point that falls in a gap between
  // runs or past the last run.
  const auto it = std::lower_bound(runs.begin(), runs.end(), c, [](const WidthRun& r, char32_t v) { return r.last < v; });
  if (it == runs.end() || it->first > c) return -1;
  return it->advance;
}

// The least characters the rest of a text keeps beside its parenthesis (with the "...").
constexpr std::size_t kKeptBeforeParen = 8;
constexpr double kFitPadding = 4;

}  // namespace

double text_width(std::string_view text, TextFont font) {
  const std::span<const WidthRun> runs = runs_of(font.face);
  // Bold falls back to itself; mono and sans fall back to sans.
  const std::span<const WidthRun> fallback = runs_of(font.face == Face::kSansBold ? Face::kSansBold : Face::kSans);
  double units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    int a = advance_in(runs, c);
    if (a < 0) a = advance_in(fallback, c);
    units += a < 0 ? kUnitsPerEm : a;
  }
  // Units become pixels by the em: 1024 units at size 14 come to 7 pixels.
  return units / kUnitsPerEm * font.size;
}

std::string fit_text(std::string_view text, std::size_t limit, TextFont font, double max_width) {
  const std::string cut = ellipsize(text, limit);
  const std::string base = cut_at_paren(text);
  const bool has_paren = base.size() < text.size() && !base.empty();
  // Any cut by ellipsize removes the end of the text first, so every cut counts as losing the
  // parenthesis.
  const bool paren_lost = has_paren && cut.size() < text.size();
  if (!paren_lost && text_width(cut, font) <= max_width) return cut;
  // A text that is cut keeps a little air to the edge.
  max_width -= kFitPadding;
  const std::size_t length = uni::code_point_count(text);
  if (has_paren) {
    const std::string_view paren = text.substr(base.size());
    const std::size_t paren_length = uni::code_point_count(paren);
    // Tries lengths from the whole text down to the parenthesis plus kKeptBeforeParen characters,
    // cutting only the part before it; for "Concentration (mol/m^3)", the try at 20 keeps
    // "Concent..." before " (mol/m^3)".
    for (std::size_t n = length; n >= paren_length + kKeptBeforeParen; --n) {
      std::string candidate = ellipsize(base, n - paren_length);
      candidate += paren;
      if (text_width(candidate, font) <= max_width) return candidate;
    }
  }
  // When no form with the parenthesis fits, the plain cut shrinks one code point at a time down to
  // 4 characters, and "..." alone is the last resort.
  for (std::size_t n = std::min(limit, length); n > 3; --n) {
    std::string candidate = ellipsize(text, n);
    if (text_width(candidate, font) <= max_width) return candidate;
  }
  return "...";
}

}  // namespace figures
