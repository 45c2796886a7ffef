// Rows: items side by side on one baseline, with the spacing of operators, words and
// punctuation.
#include <algorithm>
#include <array>

#include "desktop/typeset/constructs.hpp"
#include "engine/base/unicode.hpp"

namespace typeset {
namespace {

// Binary operators: no gap where they stand unary, a narrower one otherwise.
constexpr std::string_view kBinaryOperators = "+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";

// The kind an item leaves behind for the spacing of the next one ("" before the first).
std::string_view item_kind(const std::string& tag, std::string_view text) {
  if (tag.size() > 1) return tag;
  if (tag == "r" && text.size() == 1) {
    if (text == "(" || text == "[" || text == "{") return "open";
    if (text == ")" || text == "]" || text == "}") return "close";
  }
  return tag;
}

bool is_atom_kind(std::string_view kind) {
  static constexpr std::array<std::string_view, 12> kAtoms = {"close", "^_", "^", "_", "a", "d",
                                                             "f",     "g",  "i", "k", "n", "q"};
  return std::find(kAtoms.begin(), kAtoms.end(), kind) != kAtoms.end();
}

// Function names such as "ln": two or more letters.
bool is_word(std::string_view text) {
  if (uni::code_point_count(text) < 2) return false;
  std::size_t pos = 0;
  while (pos < text.size())
    if (!uni::is_alphabetic(uni::next_code_point(text, pos))) return false;
  return true;
}

}  // namespace

LayoutBox layout_row(const LayoutContext& ctx, std::span<const json::Value> items, const LayoutSize& size) {
  const float S = size.size;
  const bool display = S >= 0.99f * size.base || size.display_style;
  LayoutBox row;
  float x = 0.0f;
  std::string_view previous;  // none
  for (std::size_t i = 0; i < items.size(); ++i) {
    const json::Value& item = items[i];
    const std::string* tag = node_tag(item);
    if (!tag) continue;
    const std::string_view text = text_arg(item, 1);
    if (*tag == "o") {
      const bool unary = previous.empty() || previous == "open" || previous == "o" || previous == "p" ||
                         previous == "s";
      float gap = 0.28f;
      if (is_one_of(text, kBinaryOperators)) gap = unary ? 0.0f : 0.22f;
      gap *= S;
      if (!display) gap *= 0.6f;
      x += gap;
      LayoutBox run = layout_text(ctx.fonts, text, "math", S, ctx.colour);
      const float w = run.width;
      append_box(row, std::move(run), x, 0.0f);
      x += w;
      x += gap;
      previous = "o";
      continue;
    }
    const bool word = *tag == "r" && is_word(text);
    if (word && is_atom_kind(previous)) x += 0.2f * S;
    LayoutBox box = layout_formula(ctx, item, size);
    const float w = box.width;
    append_box(row, std::move(box), x, 0.0f);
    x += w;
    if (*tag == "p") x += 0.17f * S;
    if (word && i + 1 < items.size()) {
      const std::string* next = node_tag(items[i + 1]);
      if (next && is_atom_kind(*next)) x += 0.2f * S;
    }
    previous = item_kind(*tag, text);
  }
  row.width = x;
  return row;
}

}  // namespace typeset
