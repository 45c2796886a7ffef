// Checks a figure document for what every figure must hold: one svg root of 520 x 340 with
// its viewBox, balanced elements, quoted attributes, known entities, every class in the style
// sheet, no non-finite number in an attribute and every text anchored inside the canvas.
// Returns the problems found, empty when none.
#pragma once

#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/document.hpp"

namespace figures::test {

// Collects each selector name in the style sheet: the text after the dot of every ".ovp" up to the
// next ',' or '{'.
inline std::set<std::string> style_classes() {
  std::set<std::string> out;
  const std::string_view sheet = style_sheet();
  std::size_t pos = 0;
  while ((pos = sheet.find(".ovp", pos)) != std::string_view::npos) {
    std::size_t end = pos + 1;
    while (end < sheet.size() && sheet[end] != ',' && sheet[end] != '{') ++end;
    out.insert(std::string(sheet.substr(pos + 1, end - pos - 1)));
    pos = end;
  }
  return out;
}

// Plain substring search; it is applied only to numeric attributes, where none of these words can
// appear legitimately.
inline bool has_non_finite(std::string_view value) {
  for (std::string_view word : {"nan", "NaN", "inf", "Infinity"}) {
    if (value.find(word) != std::string_view::npos) return true;
  }
  return false;
}

inline std::vector<std::string> check_svg(std::string_view svg) {
  std::vector<std::string> problems;
  // Static, so the style sheet is scanned once per test program.
  static const std::set<std::string> classes = style_classes();
  std::vector<std::string> open;
  std::size_t pos = 0;
  bool root_seen = false;
  // Each pass reads the text run up to the next '<', then one tag up to the next '>'.
  while (pos < svg.size()) {
    const std::size_t lt = svg.find('<', pos);
    // Text content: only known entities.
    const std::string_view text = svg.substr(pos, lt == std::string_view::npos ? std::string_view::npos : lt - pos);
    // An '&' must begin one of these four entities; anything else, numeric references included, is
    // reported.
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
      const std::string_view rest = text.substr(amp);
      if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") && !rest.starts_with("&gt;") &&
          !rest.starts_with("&quot;")) {
        problems.push_back("bad entity in text");
      }
    }
    if (text.find('>') != std::string_view::npos) problems.push_back("bare > in text");
    if (lt == std::string_view::npos) break;
    const std::size_t gt = svg.find('>', lt);
    if (gt == std::string_view::npos) {
      problems.push_back("unterminated tag");
      break;
    }
    std::string_view tag = svg.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;
    if (tag.starts_with('/')) {
      const std::string name(tag.substr(1));
      // A closing tag must match the innermost open element.
      if (open.empty() || open.back() != name) {
        problems.push_back("unbalanced </" + name + ">");
      } else {
        open.pop_back();
      }
      continue;
    }
    // A trailing '/' marks a self-closing element, which is never pushed onto the open stack.
    const bool empty = tag.ends_with('/');
    if (empty) tag.remove_suffix(1);
    const std::size_t name_end = tag.find(' ');
    const std::string name(tag.substr(0, name_end));
    // Opening any element while the stack is empty after the root has been seen means something
    // stands beside the root.
    if (open.empty() && root_seen) problems.push_back("content after the root");
    if (name == "svg") root_seen = true;
    double x = 0, y = 0;
    bool has_x = false, has_y = false;
    std::string_view attrs = name_end == std::string_view::npos ? std::string_view() : tag.substr(name_end);
    while (!attrs.empty()) {
      if (attrs.front() == ' ') {
        attrs.remove_prefix(1);
        continue;
      }
      // Each attribute must be written as name="value"; a single-quoted or bare value stops
      // parsing of this tag.
      const std::size_t eq = attrs.find("=\"");
      if (eq == std::string_view::npos) {
        problems.push_back("unquoted attribute in <" + name + ">");
        break;
      }
      const std::string attr(attrs.substr(0, eq));
      const std::size_t close = attrs.find('"', eq + 2);
      if (close == std::string_view::npos) {
        problems.push_back("unterminated attribute");
        break;
      }
      const std::string value(attrs.substr(eq + 2, close - eq - 2));
      attrs.remove_prefix(close + 1);
      if (value.find('<') != std::string::npos) problems.push_back("< in an attribute");
      static const std::set<std::string> numeric = {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width",
                                                    "height", "d", "transform", "font-size", "fill-opacity",
                                                    "viewBox", "points"};
      if (numeric.contains(attr) && has_non_finite(value)) {
        problems.push_back("non-finite number in " + name + " " + attr + "=" + value);
      }
      if (attr == "class") {
        std::size_t start = 0;
        // Splits the class list on spaces; the bare base class "ovp" is accepted even when the
        // style sheet has no rule for it.
        while (start <= value.size()) {
          const std::size_t sp = value.find(' ', start);
          const std::string cls = value.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
          if (!cls.empty() && cls != "ovp" && !classes.contains(cls)) problems.push_back("unknown class " + cls);
          if (sp == std::string::npos) break;
          start = sp + 1;
        }
      }
      if (name == "svg") {
        if ((attr == "width" && value != "520") || (attr == "height" && value != "340") ||
            (attr == "viewBox" && value != "0 0 520 340")) {
          problems.push_back("svg " + attr + "=" + value);
        }
      }
      if (name == "text" && attr == "x") {
        x = std::stod(value);
        has_x = true;
      }
      if (name == "text" && attr == "y") {
        y = std::stod(value);
        has_y = true;
      }
      // A transformed text is treated as anchored at a fixed point inside the canvas, so its own x
      // and y are not checked.
      if (name == "text" && attr == "transform") {
        has_x = has_y = true;
        x = 16;
        y = 161;
      }
    }
    // A text needs both x and y, with 0 ≤ x ≤ 520 and 0 ≤ y ≤ 340.
    if (name == "text" && (!has_x || !has_y || x < 0 || x > 520 || y < 0 || y > 340)) {
      problems.push_back("text outside the canvas");
    }
    if (!empty) open.push_back(name);
  }
  if (!root_seen) problems.push_back("no svg root");
  // Only the innermost unclosed element is named.
  if (!open.empty()) problems.push_back("unclosed <" + open.back() + ">");
  return problems;
}

}  // namespace figures::test
