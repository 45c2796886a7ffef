/*
 * Rewrites the numbers in the coordinate attributes of an SVG text so that none is out of a
 * bounded range. limit_svg_coordinates walks each name="value" pair and rewrites only names listed
 * in kNames that follow a space. Path data "d" goes to path_rule, which clips plain paths of
 * absolute M and L commands against a box around the canvas; any other path goes to clamp_numbers.
 * The other listed attributes go straight to clamp_numbers, which caps each number at ±100000.
 * coord_text prints every computed coordinate with at most two decimals.
 */
#include "desktop/svg_coords.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/figures/canvas.hpp"

namespace desktop {
namespace {

constexpr double kNumberLimit = 100000.0;
// A plain path is clipped only when some number's magnitude exceeds 3000.
constexpr double kPathThreshold = 3000.0;
// The clip box reaches this far beyond every side of the canvas.
constexpr double kBoxMargin = 4000.0;
constexpr double kBoxXMin = -kBoxMargin, kBoxXMax = figures::kCanvasWidth + kBoxMargin;
constexpr double kBoxYMin = -kBoxMargin, kBoxYMax = figures::kCanvasHeight + kBoxMargin;

constexpr std::array<std::string_view, 15> kNames = {"d",  "x",  "y",  "r",  "cx", "cy",    "x1",    "y1",
                                                     "x2", "y2", "rx", "ry", "width", "height", "points"};

bool is_name_char(char c) { return ascii::is_letter(c) || ascii::is_digit(c) || c == '-' || c == '_'; }

// A number text as the rasteriser would read it: the whole text or nothing.
std::optional<double> read_number(std::string_view text) {
  // Any character other than a digit, point, sign or exponent letter rejects the text.
  for (char c : text) {
    if (!(ascii::is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
  }
  return num::parse_float_text(text);
}

void push_clamped_number(std::string& out, std::string& pending) {
  if (pending.empty()) return;
  const auto x = read_number(pending);
  // Text that does not read, or is within the limit, is copied unchanged. Other values are
  // clamped, e.g. "250000" becomes "100000"; infinite values become "0".
  if (!x || std::fabs(*x) <= kNumberLimit) {
    out += pending;
  } else if (!std::isfinite(*x)) {
    out += '0';
  } else {
    out += coord_text(std::clamp(*x, -kNumberLimit, kNumberLimit));
  }
  pending.clear();
}

struct Command {
  char letter;
  std::vector<double> numbers;
};

struct Point {
  double x, y;
};

// Points on the box's edges count as inside.
bool inside(Point p) { return p.x >= kBoxXMin && p.x <= kBoxXMax && p.y >= kBoxYMin && p.y <= kBoxYMax; }

// Liang–Barsky: the part of a -> b inside the box, as parameters t0 <= t1, or none.
std::optional<std::pair<double, double>> clip(Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - kBoxXMin, kBoxXMax - a.x, a.y - kBoxYMin, kBoxYMax - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge is rejected only when it lies wholly outside that edge.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    // An entering edge raises t0 and a leaving edge lowers t1; once they cross, no part remains
    // inside.
    if (p[i] < 0.0) {
      if (t > t1) return std::nullopt;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return std::nullopt;
      t1 = std::min(t1, t);
    }
  }
  return std::pair{t0, t1};
}

void write_point(std::string& out, char command, Point p) {
  out += command;
  out += coord_text(p.x);
  out += ',';
  out += coord_text(p.y);
  out += ' ';
}

// Adds a finished number to the last command; false when it does not read or no command has
// started (the path is then not a plain one).
bool finish_number(std::vector<Command>& commands, std::string& pending) {
  // Empty text, as between two separators, is not an error.
  if (pending.empty()) return true;
  const std::optional<double> x = read_number(pending);
  pending.clear();
  if (!x.has_value() || commands.empty()) return false;
  commands.back().numbers.push_back(x.value());
  return true;
}

std::string path_rule(std::string_view value) {
  std::vector<Command> commands;
  bool plain = true;
  std::string pending;
  for (char c : value) {
    // e and E are left out because they belong to exponents inside numbers.
    if (ascii::is_letter(c) && c != 'e' && c != 'E') {
      plain = finish_number(commands, pending) && plain;
      commands.push_back(Command{c, {}});
      // Any command other than absolute M or L, such as relative, curve or close commands, makes
      // the path non-plain.
      if (c != 'M' && c != 'L') plain = false;
    } else if (c == ' ' || c == ',') {
      plain = finish_number(commands, pending) && plain;
    } else if (c == '-') {
      // A minus starts a new number unless it follows an exponent: "10-5" is two numbers, while
      // "1e-5" is one.
      if (!pending.empty() && pending.back() != 'e' && pending.back() != 'E') {
        plain = finish_number(commands, pending) && plain;
      }
      pending.push_back('-');
    } else {
      pending.push_back(c);
    }
  }
  plain = finish_number(commands, pending) && plain;
  bool odd = false;
  bool large = false;
  for (const Command& cmd : commands) {
    // An odd count leaves an unpaired coordinate, so the path is not rewritten point by point.
    odd = odd || cmd.numbers.size() % 2 != 0;
    for (double x : cmd.numbers) large = large || std::fabs(x) > kPathThreshold;
  }
  if (!plain || odd) return clamp_numbers(value);
  if (!large) return std::string(value);

  std::string out;
  bool has_previous = false;
  Point previous{0.0, 0.0};
  bool has_pen = false;
  Point pen{0.0, 0.0};
  for (const Command& cmd : commands) {
    for (std::size_t i = 0; i + 1 < cmd.numbers.size(); i += 2) {
      const Point p{cmd.numbers[i], cmd.numbers[i + 1]};
      // As in SVG, coordinate pairs after the first one in an M are drawn as lines.
      const bool line = has_previous && (cmd.letter == 'L' || (cmd.letter == 'M' && i > 0));
      // A move places the pen only when its point is inside the box. Outside, nothing is written,
      // but the point still becomes the start of the next line.
      if (!line) {
        has_pen = inside(p);
        if (has_pen) {
          write_point(out, 'M', p);
          pen = p;
        }
      } else if (const auto t = clip(previous, p)) {
        const Point a = previous;
        const Point s{a.x + t->first * (p.x - a.x), a.y + t->first * (p.y - a.y)};
        const Point e{a.x + t->second * (p.x - a.x), a.y + t->second * (p.y - a.y)};
        // A move is written only when the clipped start is not where the pen already is, so a run
        // of inside segments stays one polyline.
        if (!has_pen || pen.x != s.x || pen.y != s.y) write_point(out, 'M', s);
        write_point(out, 'L', e);
        pen = e;
        has_pen = true;
      }
      previous = p;
      has_previous = true;
    }
  }
  return out;
}

}  // namespace

std::string coord_text(double x) {
  char buf[400];
  // Trailing zeros and a bare point are stripped: 12.50 becomes "12.5", and -0.001 goes "-0.00" to
  // "-" and so to "0".
  std::snprintf(buf, sizeof buf, "%.2f", x);
  std::string t(buf);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  if (t.empty() || t == "-") return "0";
  return t;
}

std::string clamp_numbers(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  std::string pending;
  for (char c : value) {
    // A sign starts a number only at the start or after an exponent; otherwise it ends the current
    // number, so "3-4" becomes two numbers.
    if (ascii::is_digit(c) || c == '.') {
      pending += c;
    } else if (c == '+' || c == '-') {
      if (pending.empty() || pending.back() == 'e' || pending.back() == 'E') {
        pending += c;
      } else {
        push_clamped_number(out, pending);
        out += c;
      }
    } else if ((c == 'e' || c == 'E') && !pending.empty()) {
      pending += c;
    } else {
      push_clamped_number(out, pending);
      out += c;
    }
  }
  push_clamped_number(out, pending);
  return out;
}

std::string limit_svg_coordinates(std::string_view svg) {
  std::string out;
  out.reserve(svg.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t eq = svg.find("=\"", pos);
    if (eq == std::string_view::npos) break;
    std::size_t name_start = eq;
    while (name_start > 0 && is_name_char(svg[name_start - 1])) --name_start;
    const std::string_view name = svg.substr(name_start, eq - name_start);
    const std::size_t value_start = eq + 2;
    const std::size_t close = svg.find('"', value_start);
    // An unclosed quote ends the walk, and the rest is copied as it stands.
    if (close == std::string_view::npos) break;
    out.append(svg.substr(pos, value_start - pos));
    const std::string_view value = svg.substr(value_start, close - value_start);
    // A name at the text's start, or after anything but a space, is copied unchanged even when it
    // is listed.
    const bool rewritten = name_start > 0 && svg[name_start - 1] == ' ' &&
                           std::find(kNames.begin(), kNames.end(), name) != kNames.end();
    if (!rewritten) {
      out.append(value);
    } else if (name == "d") {
      out += path_rule(value);
    } else {
      out += clamp_numbers(value);
    }
    out += '"';
    pos = close + 1;
  }
  out.append(svg.substr(pos));
  return out;
}

}  // namespace desktop
