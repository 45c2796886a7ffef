/*
 * Fits formulas to a given width before painting. equation_lines lays the whole tree out at
 * kEquationSize and keeps it as one line when it fits. Otherwise chunks_of cuts a root "g" row at
 * spaces of at least 0.99 em, and the chunks are packed greedily with a one-em space between
 * neighbours. Each packed line is then laid out again and shrunk when still too wide.
 * condition_box shrinks a condition the same way with its own floor, and condition_tree picks out
 * a condition that is present and validates.
 */
#include "desktop/typeset/fit.hpp"

#include <algorithm>

#include "desktop/typeset/constructs.hpp"

namespace typeset {
namespace {

// Both em and base get the same size, so script floors scale with a shrunk line.
LayoutSize equation_size(float size) { return {size, size, true}; }

// A space wide enough to break an equation at.
bool is_break(const json::Value& item) {
  const std::string* tag = node_tag(item);
  if (!tag || *tag != "s") return false;
  const json::Value* em = node_arg(item, 1);
  // Only a numeric em of at least 0.99 breaks, so ["s", 0.5] stays inside its chunk.
  return em && em->is_number() && em->as_double() >= 0.99;
}

json::Value row_of(json::Array items) { return json::Array{json::Value("g"), json::Value(std::move(items))}; }

// The root row's items in chunks cut at the breaking spaces (a space at the start of a chunk
// stays in it); any other root is one chunk.
std::vector<json::Value> chunks_of(const json::Value& math) {
  const std::string* tag = node_tag(math);
  const json::Value* items = tag && *tag == "g" ? node_arg(math, 1) : nullptr;
  if (!items || !items->is_array()) return {math};
  std::vector<json::Value> chunks;
  json::Array current;
  for (const json::Value& item : items->as_array()) {
    // A break met while the chunk is still empty is kept as an item, so [s, n4, s, n7] gives the
    // chunks [s, n4] and [n7].
    if (is_break(item) && !current.empty()) {
      chunks.push_back(row_of(std::move(current)));
      current.clear();
      continue;
    }
    current.push_back(item);
  }
  if (!current.empty()) chunks.push_back(row_of(std::move(current)));
  return chunks;
}

}  // namespace

std::vector<LayoutBox> equation_lines(const LayoutContext& ctx, const json::Value& math, float available) {
  const float A = std::max(available, kMinimumWidth);
  const float S = kEquationSize;
  std::vector<LayoutBox> lines;
  LayoutBox whole = layout_formula(ctx, math, equation_size(S));
  if (whole.width <= A) {
    lines.push_back(std::move(whole));
    return lines;
  }
  // Greedy packing of the chunks, one em between neighbours on a line.
  std::vector<json::Array> packed;
  float running = 0.0f;
  for (json::Value& chunk : chunks_of(math)) {
    const float w = layout_formula(ctx, chunk, equation_size(S)).width;
    // A new line opens only when the current one holds something and the space plus chunk would
    // overflow, so a chunk wider than A still gets a line of its own.
    if (!packed.empty() && !packed.back().empty() && S + running + w > A) packed.emplace_back();
    if (packed.empty()) packed.emplace_back();
    json::Array& line = packed.back();
    if (line.empty()) {
      running = 0.0f;
    } else {
      line.push_back(json::Array{json::Value("s"), json::Value::from_int(1)});
      running += S;
    }
    line.push_back(std::move(chunk));
    running += w;
  }
  for (json::Array& items : packed) {
    const json::Value row = row_of(std::move(items));
    LayoutBox box = layout_formula(ctx, row, equation_size(S));
    if (box.width > A) {
      // A 126-wide line in 100 gives f = 0.794, size 16.67; a 420-wide one would give 0.238, held
      // at 0.7, size 14.7, and stays too wide.
      const float f = std::max(A / box.width, 0.7f);
      box = layout_formula(ctx, row, equation_size(f * S));
    }
    lines.push_back(std::move(box));
  }
  return lines;
}

LayoutBox condition_box(const LayoutContext& ctx, const json::Value& tree, float available) {
  const float A = std::max(available, kMinimumWidth);
  const float S = kConditionSize;
  LayoutBox box = layout_formula(ctx, tree, {S, S, false});
  if (box.width > A) {
    // 11.625 is 0.75 of 15.5: a 300-wide condition in 150 would scale to 7.75 and is held at
    // 11.625.
    const float c = std::max(S * A / box.width, 11.625f);
    box = layout_formula(ctx, tree, {c, c, false});
  }
  return box;
}

const json::Value* condition_tree(std::span<const std::optional<json::Value>> cond_math, std::size_t index) {
  if (index >= cond_math.size() || !cond_math[index]) return nullptr;
  const json::Value& tree = *cond_math[index];
  // Null comes back for an index past the end, an empty slot, a JSON null or a tree that fails
  // validation.
  if (tree.is_null() || !validate_formula(tree)) return nullptr;
  return &tree;
}

}  // namespace typeset
