// Superscripts and subscripts, primes, and the scripts of a big operator becoming its limits.
#include <algorithm>

#include "desktop/typeset/constructs.hpp"

namespace typeset {
namespace {

constexpr std::string_view kPrimes[] = {"′", "″", "‴"};

// A prime is an "r" node whose text is one of the three prime characters.
bool is_prime_node(const json::Value& v) {
  const std::string* tag = node_tag(v);
  if (!tag || *tag != "r") return false;
  const std::string_view text = text_arg(v, 1);
  return std::find(std::begin(kPrimes), std::end(kPrimes), text) != std::end(kPrimes);
}

// A superscript split into its leading prime and what follows it.
struct SplitSuperscript {
  std::string_view prime;                 // empty without a prime
  const json::Value* rest = nullptr;      // the superscript itself when there is no prime
  std::span<const json::Value> rest_row;  // the row's items after the prime
};

// Three cases: a bare prime node, a "g" row that begins with a prime (the rest of the row kept as
// a span), or no prime, where the whole superscript is the rest.
SplitSuperscript split_prime(const json::Value* sup) {
  if (!sup) return {};
  if (is_prime_node(*sup)) return {text_arg(*sup, 1), nullptr, {}};
  const std::string* tag = node_tag(*sup);
  const json::Value* items = tag && *tag == "g" ? node_arg(*sup, 1) : nullptr;
  if (items && items->is_array() && !items->as_array().empty() && is_prime_node(items->as_array().front())) {
    std::span<const json::Value> all = items->as_array();
    return {text_arg(all.front(), 1), nullptr, all.subspan(1)};
  }
  return {{}, sup, {}};
}

}  // namespace

LayoutBox layout_scripts(const LayoutContext& ctx, const json::Value& base, const json::Value* subscript,
                         const json::Value* superscript, const LayoutSize& size) {
  // A base tagged "L" takes its scripts as a big operator's limits instead.
  if (const std::string* tag = node_tag(base); tag && *tag == "L")
    return layout_big_operator(ctx, text_arg(base, 1), subscript, superscript, size);
  const float S = size.size;
  LayoutBox B = layout_formula(ctx, base, size);
  bool slanted = B.slanted;
  // The slant is read for the script kerns and cleared on the box, which no longer ends in a
  // single letter.
  B.slanted = false;

  const SplitSuperscript split = split_prime(superscript);
  const bool has_rest_row = !split.prime.empty() && !split.rest_row.empty();
  const bool has_sup = split.rest != nullptr || has_rest_row;
  // A prime is set at 0.92 em, raised 0.06 em, with a wider kern after an italic letter; with
  // nothing else to attach the base and prime are returned at once.
  if (!split.prime.empty()) {
    LayoutBox prime = layout_text(ctx.fonts, split.prime, "math", 0.92f * S, ctx.colour);
    const float kern = (slanted ? 0.17f : 0.04f) * S;
    const float w = prime.width;
    append_box(B, std::move(prime), B.width + kern, -0.06f * S);
    B.width += kern + w;
    slanted = false;
    if (!has_sup && !subscript) return B;
  }

  const LayoutSize script = script_record(size);
  LayoutBox P;
  if (split.rest) P = layout_formula(ctx, *split.rest, script);
  if (has_rest_row) P = layout_row(ctx, split.rest_row, script);
  LayoutBox Q;
  if (subscript) Q = layout_formula(ctx, *subscript, script);

  // The superscript rises at least 0.42 em, follows a tall base and keeps its bottom 0.25 em above
  // the baseline: at S = 20 with base ascent 14 and no descent, u = max(8.4, 8, 5) = 8.4.
  const float u = std::max({0.42f * S, B.ascent - 0.3f * S, P.descent + 0.25f * S});
  float v = std::max({0.18f * S, B.descent + 0.06f * S, Q.ascent - 0.55f * S});
  if (has_sup && subscript) {
    v = std::max(v, 0.25f * S);
    const float clearance = (u - P.descent) - (Q.ascent - v);
    // When both scripts are present the subscript is pushed down until 0.12 em separates the
    // superscript's bottom from the subscript's top.
    if (clearance < 0.12f * S) v += 0.12f * S - clearance;
  }
  const float j = (slanted ? 0.06f : 0.02f) * S;
  float extra = 0.0f;
  // Width after the base is the wider of the two scripts with their offsets.
  if (has_sup) extra = std::max(extra, j + P.width);
  if (subscript) extra = std::max(extra, 0.02f * S + Q.width);
  const float base_width = B.width;
  LayoutBox box = std::move(B);
  if (has_sup) append_box(box, std::move(P), base_width + j, -u);
  if (subscript) append_box(box, std::move(Q), base_width + 0.02f * S, v);
  // A further 0.04 em follows the scripts, and the result is never slanted.
  box.width = base_width + extra + 0.04f * S;
  box.slanted = false;
  return box;
}

}  // namespace typeset
