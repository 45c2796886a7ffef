// Formula tree validation: the first error of a depth-first walk, arguments in element order.
#include <cmath>
#include <string>

#include "desktop/typeset/constructs.hpp"

namespace typeset {
namespace {

// The message is also used for known tags with the wrong element count, and `count` includes the
// tag itself: for example ["^", a] gives "unknown node ^ with 1 arguments".
std::string arity_error(const std::string& tag, std::size_t count) {
  return "unknown node " + tag + " with " + std::to_string(count - 1) + " arguments";
}

std::string text_error(const std::string& tag) { return tag + ": text"; }

// Walks a tree recursively and stops at the first error. Each child is checked at one more than
// its parent's depth, and a valid tree returns an empty Validation.
class Validator {
 public:
  Validation node(const json::Value& value, std::size_t depth) {
    // Shape is checked before depth, so a malformed value at the limit reports its own JSON rather
    // than the nesting message.
    if (!value.is_array() || value.as_array().empty() || !value.as_array()[0].is_string())
      return std::unexpected("not a node: " + json::to_json(value));
    // A chain deeper than kMaxFormulaDepth is refused before its inner levels are visited, so the
    // recursion never goes deeper than the limit.
    if (depth >= kMaxFormulaDepth) return std::unexpected(nesting_error());
    const json::Array& e = value.as_array();
    const std::string& tag = e[0].as_string();
    const std::size_t n = e.size();
    const std::size_t next = depth + 1;
    if (tag == "^_") {
      if (n != 4) return std::unexpected(arity_error(tag, n));
      return all({&e[1], &e[2], &e[3]}, next);
    }
    // Apart from "^_", only single-character tags are known.
    if (tag.size() != 1) return std::unexpected(arity_error(tag, n));
    if (is_text_tag(tag)) {
      if (n == 1 || !e[1].is_string()) return std::unexpected(text_error(tag));
      return {};
    }
    switch (tag[0]) {
      case 's':
        // A space node needs a finite number as its first argument; NaN or infinity fails in the
        // same way as a missing one.
        if (n < 2 || !e[1].is_number() || !std::isfinite(e[1].as_double()))
          return std::unexpected(space_node_error());
        return {};
      case 'g':
        if (n == 1 || !e[1].is_array()) return std::unexpected(std::string("g: row"));
        for (const json::Value& item : e[1].as_array())
          if (auto r = node(item, next); !r) return r;
        return {};
      case 'f':
        if (n < 3) return std::unexpected(arity_error(tag, n));
        return all({&e[1], &e[2]}, next);
      case '^':
      case '_':
        if (n != 3) return std::unexpected(arity_error(tag, n));
        return all({&e[1], &e[2]}, next);
      case 'q':
        if (n == 1) return std::unexpected(arity_error(tag, n));
        // With one argument the radical is plain; with two or more, both e[1] and e[2] are
        // validated as nodes.
        if (n == 2) return node(e[1], next);
        return all({&e[1], &e[2]}, next);
      case 'L':
        if (n != 4) return std::unexpected(arity_error(tag, n));
        if (!e[1].is_string()) return std::unexpected(text_error(tag));
        // Null limits are allowed and skipped, but a limit that is present must itself be a node.
        for (const json::Value* limit : {&e[2], &e[3]})
          if (!limit->is_null())
            if (auto r = node(*limit, next); !r) return r;
        return {};
      case 'a':
        if (n != 3) return std::unexpected(arity_error(tag, n));
        if (!e[1].is_string()) return std::unexpected(text_error(tag));
        return node(e[2], next);
      case 'd':
        if (n != 4) return std::unexpected(arity_error(tag, n));
        if (!e[1].is_string() || !e[2].is_string()) return std::unexpected(text_error(tag));
        return node(e[3], next);
      case 'm':
        return matrix(e, next);
      default:
        return std::unexpected(arity_error(tag, n));
    }
  }

 private:
  Validation all(std::initializer_list<const json::Value*> args, std::size_t depth) {
    for (const json::Value* a : args)
      if (auto r = node(*a, depth); !r) return r;
    return {};
  }

  // Cells are checked at `depth`, which the caller has already raised by one for the matrix.
  Validation matrix(const json::Array& e, std::size_t depth) {
    const std::string& tag = e[0].as_string();
    if (e.size() < 4) return std::unexpected(arity_error(tag, e.size()));
    if (!e[1].is_array()) return std::unexpected(std::string("m: rows"));
    for (const json::Value& row : e[1].as_array()) {
      if (!row.is_array()) return std::unexpected(std::string("m: row"));
      for (const json::Value& cell : row.as_array())
        if (auto r = node(cell, depth); !r) return r;
    }
    // The delimiters are checked only after every cell.
    if (!e[2].is_string() || !e[3].is_string()) return std::unexpected(text_error(tag));
    return {};
  }
};

}  // namespace

Validation validate_formula(const json::Value& node) { return Validator().node(node, 0); }

std::string space_node_error() { return "s: em"; }

std::string nesting_error() { return "nested deeper than " + std::to_string(kMaxFormulaDepth) + " levels"; }

}  // namespace typeset
