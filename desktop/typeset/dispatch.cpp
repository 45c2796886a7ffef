// The layout dispatcher: one node to its construct, by tag.
#include "desktop/typeset/constructs.hpp"
#include "engine/base/unicode.hpp"

namespace typeset {
namespace {

// Layout is given validated trees, whose depth the validator bounds; this guard keeps a tree
// that skipped validation from exhausting the stack all the same.
thread_local std::size_t t_depth = 0;

// Counts nested `layout_formula` calls on this thread. The destructor also undoes the count when
// layout leaves by an exception.
struct DepthGuard {
  DepthGuard() { ++t_depth; }
  ~DepthGuard() { --t_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// A node's argument, or null for a node too short to have it.
const json::Value& arg_or_null(const json::Value& node, std::size_t i) {
  // A missing argument becomes this null, which is not a node, so laying it out gives an empty
  // box.
  static const json::Value null;
  const json::Value* v = node_arg(node, i);
  return v ? *v : null;
}

// 'i' is italic and marks a single code point as slanted for accents. 'k' is bold, and 't' is
// prose at 0.94 size in the prose colour. The other text tags use plain math.
LayoutBox text_node(const LayoutContext& ctx, char tag, std::string_view text, const LayoutSize& s) {
  switch (tag) {
    case 'i': {
      LayoutBox box = layout_text(ctx.fonts, text, "math-it", s.size, ctx.colour);
      box.slanted = uni::code_point_count(text) == 1;
      return box;
    }
    case 'k': return layout_text(ctx.fonts, text, "math-bf", s.size, ctx.colour);
    case 't': return layout_text(ctx.fonts, text, "prose", 0.94f * s.size, ctx.prose_colour);
    default: return layout_text(ctx.fonts, text, "math", s.size, ctx.colour);
  }
}

}  // namespace

LayoutBox layout_formula(const LayoutContext& ctx, const json::Value& node, const LayoutSize& size) {
  const std::string* tag = node_tag(node);
  // A value that is not a node, or nesting at twice the validator's limit, yields a default box.
  if (!tag || t_depth >= 2 * kMaxFormulaDepth) return {};
  const DepthGuard guard;
  const std::string& t = *tag;
  // The two-character tag is tested before the length check below, which would reject it. Its
  // arguments are the base, subscript and superscript.
  if (t == "^_") return layout_scripts(ctx, arg_or_null(node, 1), node_arg(node, 2), node_arg(node, 3), size);
  if (t.size() != 1) return {};
  if (is_text_tag(t)) return text_node(ctx, t[0], text_arg(node, 1), size);
  switch (t[0]) {
    case 's': {
      const json::Value* em = node_arg(node, 1);
      LayoutBox space;
      // Width is the argument in ems times the size; a missing or non-numeric argument gives zero.
      space.width = static_cast<float>((em && em->is_number() ? em->as_double() : 0.0) * size.size);
      return space;
    }
    case 'g': {
      const json::Value* items = node_arg(node, 1);
      if (!items || !items->is_array()) return layout_row(ctx, {}, size);
      return layout_row(ctx, items->as_array(), size);
    }
    case 'f': {
      const json::Value* flag = node_arg(node, 3);
      // The rule is left out only when argument 3 is the number 0; a missing flag keeps it.
      const bool no_rule = flag && flag->is_number() && flag->as_int64() == 0;
      return layout_fraction(ctx, arg_or_null(node, 1), arg_or_null(node, 2), !no_rule, size);
    }
    case '^': return layout_scripts(ctx, arg_or_null(node, 1), nullptr, node_arg(node, 2), size);
    case '_': return layout_scripts(ctx, arg_or_null(node, 1), node_arg(node, 2), nullptr, size);
    case 'q': return layout_radical(ctx, arg_or_null(node, 1), node_arg(node, 2), size);
    case 'L':
      return layout_big_operator(ctx, text_arg(node, 1), optional_arg(node, 2), optional_arg(node, 3), size);
    case 'a': return layout_accent(ctx, text_arg(node, 1), arg_or_null(node, 2), size);
    case 'd': {
      // The body is laid out first, because the delimiters are sized to its extents.
      LayoutBox body = layout_formula(ctx, arg_or_null(node, 3), size);
      return layout_fence(ctx.fonts, ctx.colour, text_arg(node, 1), text_arg(node, 2), std::move(body), size.size);
    }
    case 'm': {
      const json::Value* align = node_arg(node, 4);
      // A missing or non-text alignment defaults to "c".
      return layout_matrix(ctx, arg_or_null(node, 1), text_arg(node, 2), text_arg(node, 3),
                           align && align->is_string() ? std::string_view(align->as_string()) : "c", size);
    }
    default: return {};
  }
}

}  // namespace typeset
