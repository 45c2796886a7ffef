// Where the texts of a figure document land on the 520 x 340 canvas, measured with the advance
// widths read from the DejaVu font files the desktop embeds and draws the figures with (the
// monospace classes in DejaVu Sans Mono, the others in DejaVu Sans, bold from weight 600; a
// glyph a face lacks is measured in DejaVu Sans, and one no face holds as a whole em).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/unicode.hpp"
#include "engine/figures/document.hpp"

namespace figures::test {

inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// The metrics of one TrueType file: advance per code point, the em, ascender and descender.
class FontFile {
 public:
  explicit FontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    data_ = s.str();
    if (data_.size() < 12) return;
    const std::size_t count = u16(4);
    std::map<std::string, std::size_t> tables;
    for (std::size_t i = 0; i < count; ++i) tables[data_.substr(12 + 16 * i, 4)] = u32(12 + 16 * i + 8);
    if (!tables.contains("head") || !tables.contains("hhea") || !tables.contains("hmtx") || !tables.contains("cmap")) {
      return;
    }
    units_ = u16(tables["head"] + 18);
    ascender_ = static_cast<std::int16_t>(u16(tables["hhea"] + 4));
    descender_ = static_cast<std::int16_t>(u16(tables["hhea"] + 6));
    metrics_ = u16(tables["hhea"] + 34);
    if (tables.contains("OS/2")) {
      typo_ascender_ = static_cast<std::int16_t>(u16(tables["OS/2"] + 68));
      typo_descender_ = static_cast<std::int16_t>(u16(tables["OS/2"] + 70));
    }
    hmtx_ = tables["hmtx"];
    read_cmap(tables["cmap"]);
    ok_ = units_ > 0 && metrics_ > 0 && !glyphs_.empty();
  }

  bool ok() const { return ok_; }
  double units() const { return units_; }
  double ascender() const { return ascender_; }
  double descender() const { return -descender_; }
  // The reach of the letters (typographic ascender and descender).
  double typo_ascender() const { return typo_ascender_; }
  double typo_descender() const { return -typo_descender_; }
  // Advance in font units, absent when the face has no glyph for c.
  std::optional<double> advance(char32_t c) const {
    const auto it = glyphs_.find(c);
    if (it == glyphs_.end()) return std::nullopt;
    const std::size_t g = it->second < metrics_ ? it->second : metrics_ - 1;
    return u16(hmtx_ + 4 * g);
  }

 private:
  std::uint32_t u16(std::size_t at) const {
    return (static_cast<unsigned char>(data_[at]) << 8) | static_cast<unsigned char>(data_[at + 1]);
  }
  std::uint32_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }

  void read_cmap(std::size_t at) {
    const std::size_t count = u16(at + 2);
    std::optional<std::size_t> format12, format4;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t platform = u16(at + 4 + 8 * i), encoding = u16(at + 6 + 8 * i);
      const std::size_t sub = at + u32(at + 8 + 8 * i);
      if (platform == 3 && encoding == 10 && u16(sub) == 12) format12 = sub;
      if (platform == 3 && encoding == 1 && u16(sub) == 4) format4 = sub;
    }
    if (format12) {
      const std::size_t groups = u32(*format12 + 12);
      for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t e = *format12 + 16 + 12 * g;
        const std::uint32_t first = u32(e), last = u32(e + 4), glyph = u32(e + 8);
        for (std::uint32_t c = first; c <= last && c < 0x110000; ++c) glyphs_[c] = glyph + (c - first);
      }
      return;
    }
    if (!format4) return;
    const std::size_t segs = u16(*format4 + 6) / 2;
    const std::size_t ends = *format4 + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                      ranges = deltas + 2 * segs;
    for (std::size_t s = 0; s < segs; ++s) {
      const std::uint32_t end = u16(ends + 2 * s), start = u16(starts + 2 * s), delta = u16(deltas + 2 * s),
                          offset = u16(ranges + 2 * s);
      for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
        std::uint32_t glyph;
        if (offset == 0) {
          glyph = (c + delta) & 0xFFFF;
        } else {
          glyph = u16(ranges + 2 * s + offset + 2 * (c - start));
          if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
        }
        if (glyph != 0) glyphs_[c] = glyph;
      }
    }
  }

  std::string data_;
  bool ok_ = false;
  std::uint32_t units_ = 0;
  double ascender_ = 0, descender_ = 0, typo_ascender_ = 0, typo_descender_ = 0;
  std::size_t metrics_ = 0, hmtx_ = 0;
  std::map<char32_t, std::uint32_t> glyphs_;
};

struct DejaVu {
  FontFile sans{std::string(kFontDir) + "DejaVuSans.ttf"};
  FontFile bold{std::string(kFontDir) + "DejaVuSans-Bold.ttf"};
  FontFile mono{std::string(kFontDir) + "DejaVuSansMono.ttf"};
  bool ok() const { return sans.ok() && bold.ok() && mono.ok(); }
};

inline const DejaVu& dejavu() {
  static const DejaVu fonts;
  return fonts;
}

struct TextFont {
  bool mono = false;
  bool bold = false;
  std::optional<double> size;  // from the style sheet, which outranks the font-size attribute
};

// The font each class of the style sheet asks for.
inline std::map<std::string, TextFont> class_fonts() {
  std::map<std::string, TextFont> out;
  const std::string_view sheet = style_sheet();
  std::size_t pos = 0;
  while (pos < sheet.size()) {
    const std::size_t open = sheet.find('{', pos);
    const std::size_t close = sheet.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    const std::string_view selectors = sheet.substr(pos, open - pos);
    const std::string_view decls = sheet.substr(open + 1, close - open - 1);
    TextFont f;
    f.mono = decls.find("monospace") != std::string_view::npos;
    f.bold = decls.find("font-weight:600") != std::string_view::npos || decls.find("font-weight:700") != std::string_view::npos;
    const std::size_t size = decls.find("font-size:");
    if (size != std::string_view::npos) f.size = std::stod(std::string(decls.substr(size + 10)));
    std::size_t s = 0;
    while (s <= selectors.size()) {
      const std::size_t comma = selectors.find(',', s);
      std::string_view one = selectors.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s);
      if (one.starts_with('.')) out[std::string(one.substr(1))] = f;
      if (comma == std::string_view::npos) break;
      s = comma + 1;
    }
    pos = close + 1;
  }
  return out;
}

// One text element as drawn: its box on the canvas and what it says.
struct PlacedText {
  std::string css_class;
  std::string content;  // as rendered (white space handled)
  std::string x_attr, y_attr, anchor, transform;
  double left = 0, right = 0, top = 0, bottom = 0;
  // The corners of the text's own box as drawn (turned with it), in order round the box.
  std::array<std::array<double, 2>, 4> corners{};
};

inline std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t semi = text.find(';', i);
      const std::string_view entity = text.substr(i, semi - i + 1);
      out += entity == "&amp;" ? "&" : entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&quot;" ? "\"" : "?";
      i = semi;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The text a renderer draws: without xml:space="preserve", runs of blanks collapse to one and
// blanks at both ends go.
inline std::string rendered_text(std::string_view content, bool preserve) {
  std::string out;
  for (char c : content) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (preserve) {
      out += blank ? ' ' : c;
    } else if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!preserve && !out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline double advance_width(std::string_view text, const TextFont& font, double size) {
  const DejaVu& d = dejavu();
  const FontFile& face = font.mono ? d.mono : font.bold ? d.bold : d.sans;
  const FontFile& fallback = font.bold ? d.bold : d.sans;
  double units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    if (auto a = face.advance(c)) {
      units += *a / face.units();
    } else if (auto b = fallback.advance(c)) {
      units += *b / fallback.units();
    } else {
      units += 1;
    }
  }
  return units * size;
}

inline std::map<std::string, std::string> attributes(std::string_view tag) {
  std::map<std::string, std::string> out;
  std::size_t pos = tag.find(' ');
  while (pos != std::string_view::npos && pos < tag.size()) {
    while (pos < tag.size() && tag[pos] == ' ') ++pos;
    const std::size_t eq = tag.find("=\"", pos);
    if (eq == std::string_view::npos) break;
    const std::size_t close = tag.find('"', eq + 2);
    out[std::string(tag.substr(pos, eq - pos))] = std::string(tag.substr(eq + 2, close - eq - 2));
    pos = close + 1;
  }
  return out;
}

// Every text element of the document with its box on the canvas.
inline std::vector<PlacedText> placed_texts(std::string_view svg) {
  static const std::map<std::string, TextFont> fonts = class_fonts();
  std::vector<PlacedText> out;
  std::size_t pos = 0;
  while ((pos = svg.find("<text", pos)) != std::string_view::npos) {
    const std::size_t gt = svg.find('>', pos);
    const std::size_t end = svg.find("</text>", gt);
    const auto attrs = attributes(svg.substr(pos, gt - pos));
    PlacedText t;
    const auto get = [&](const char* name) {
      const auto it = attrs.find(name);
      return it == attrs.end() ? std::string() : it->second;
    };
    t.css_class = get("class");
    t.x_attr = get("x");
    t.y_attr = get("y");
    t.anchor = get("text-anchor");
    t.content = rendered_text(unescape(svg.substr(gt + 1, end - gt - 1)), get("xml:space") == "preserve");
    TextFont font;
    if (const auto it = fonts.find(t.css_class); it != fonts.end()) font = it->second;
    double size = 12;
    // An inline style outranks the style sheet, which outranks the attribute.
    if (const std::string style = get("style"); style.starts_with("font-size:")) {
      size = std::stod(style.substr(10));
    } else if (font.size) {
      size = *font.size;
    } else if (!get("font-size").empty()) {
      size = std::stod(get("font-size"));
    }
    const FontFile& face = font.mono ? dejavu().mono : font.bold ? dejavu().bold : dejavu().sans;
    const double w = advance_width(t.content, font, size);
    const double x = t.x_attr.empty() ? 0 : std::stod(t.x_attr);
    const double y = t.y_attr.empty() ? 0 : std::stod(t.y_attr);
    const double left = t.anchor == "middle" ? x - w / 2 : t.anchor == "end" ? x - w : x;
    const double top = y - face.ascender() / face.units() * size;
    const double bottom = y + face.descender() / face.units() * size;
    // transform="translate(a,b) rotate(r)": the box's corners turned, then moved.
    double tx = 0, ty = 0, angle = 0;
    const std::string transform = get("transform");
    if (const std::size_t tr = transform.find("translate("); tr != std::string::npos) {
      tx = std::stod(transform.substr(tr + 10));
      ty = std::stod(transform.substr(transform.find(',', tr) + 1));
    }
    if (const std::size_t ro = transform.find("rotate("); ro != std::string::npos) {
      angle = std::stod(transform.substr(ro + 7)) * std::acos(-1.0) / 180;
    }
    const double c = std::cos(angle), s = std::sin(angle);
    t.transform = transform;
    t.left = t.top = INFINITY;
    t.right = t.bottom = -INFINITY;
    const std::array<std::array<double, 2>, 4> box = {{{left, top}, {left + w, top}, {left + w, bottom}, {left, bottom}}};
    for (std::size_t i = 0; i < 4; ++i) {
      const double u = box[i][0], v = box[i][1];
      const double cx = tx + u * c - v * s, cy = ty + u * s + v * c;
      t.corners[i] = {cx, cy};
      t.left = std::min(t.left, cx);
      t.right = std::max(t.right, cx);
      t.top = std::min(t.top, cy);
      t.bottom = std::max(t.bottom, cy);
    }
    out.push_back(std::move(t));
    pos = end;
  }
  return out;
}

// The segments of the plotted lines (paths of the ovp-c family), in canvas pixels.
inline std::vector<std::array<double, 4>> line_segments(std::string_view svg) {
  std::vector<std::array<double, 4>> out;
  std::size_t pos = 0;
  while ((pos = svg.find("<path class=\"ovp-c", pos)) != std::string_view::npos) {
    const std::size_t d = svg.find(" d=\"", pos) + 4;
    const std::size_t end = svg.find('"', d);
    std::istringstream in(std::string(svg.substr(d, end - d)));
    std::string step;
    std::optional<std::pair<double, double>> last;
    while (in >> step) {
      const std::size_t comma = step.find(',');
      const std::pair<double, double> here{std::stod(step.substr(1, comma - 1)), std::stod(step.substr(comma + 1))};
      if (step[0] == 'L' && last) out.push_back({last->first, last->second, here.first, here.second});
      last = here;
    }
    pos = end;
  }
  return out;
}

// Whether the segment passes through the box, tried at fine steps along it.
inline bool segment_in_box(const std::array<double, 4>& s, double left, double top, double right, double bottom) {
  constexpr int kSteps = 400;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double x = s[0] + t * (s[2] - s[0]), y = s[1] + t * (s[3] - s[1]);
    if (x >= left && x <= right && y >= top && y <= bottom) return true;
  }
  return false;
}

// A marker's label (the text right after a marker circle) that a plotted line runs through.
inline std::vector<std::string> marker_problems(std::string_view svg) {
  std::vector<std::string> problems;
  const std::size_t circle = svg.find("<circle class=\"ovp-m\"");
  if (circle == std::string_view::npos) return problems;
  const std::size_t text = svg.find("/>", circle) + 2;
  if (!svg.substr(text).starts_with("<text class=\"ovp-mt\"")) return problems;
  const std::vector<PlacedText> placed = placed_texts(svg.substr(text, svg.find("</text>", text) + 7 - text));
  if (placed.empty()) return problems;
  const PlacedText& t = placed.front();
  const FontFile& mono = dejavu().mono;
  const double size = 15;
  const double y = std::stod(t.y_attr);
  const double top = y - mono.typo_ascender() / mono.units() * size;
  const double bottom = y + mono.typo_descender() / mono.units() * size;
  for (const auto& s : line_segments(svg)) {
    if (segment_in_box(s, t.left, top, t.right, bottom)) {
      problems.push_back("the plotted line runs through the marker's label '" + t.content + "'");
      break;
    }
  }
  return problems;
}

// Titles cut inside a parenthesis or right after one, which may have lost a unit.
inline std::vector<std::string> cut_parentheses(std::string_view svg) {
  std::vector<std::string> problems;
  for (const PlacedText& t : placed_texts(svg)) {
    const std::size_t paren = t.content.rfind(" (");
    const bool inside = paren != std::string::npos && t.content.find(')', paren) == std::string::npos;
    if (t.css_class == "ovp-l" && t.content.ends_with("...") && (inside || t.content.ends_with(")..."))) {
      problems.push_back("title '" + t.content + "' is cut inside its parentheses");
    }
  }
  return problems;
}

// Texts whose first word begins with a capital and holds another after it ("DNA", but also
// "PH" made from "pH"): which of them a capitalisation made cannot be told from the text.
inline bool has_capitalised_word(std::string_view svg) {
  for (const PlacedText& t : placed_texts(svg)) {
    const std::string_view c = t.content;
    if (c.empty() || !(c[0] >= 'A' && c[0] <= 'Z')) continue;
    for (std::size_t i = 1; i < c.size() && c[i] != ' '; ++i) {
      if (c[i] >= 'A' && c[i] <= 'Z') return true;
    }
  }
  return false;
}

// Two labels of one axis collide when their boxes come closer than this along the axis.
inline constexpr double kTickGap = 2;

// Whether two boxes (turned or not) come closer than kTickGap: no side of either has the other
// that far beyond it.
inline bool boxes_touch(const PlacedText& a, const PlacedText& b) {
  for (const PlacedText* box : {&a, &b}) {
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& p = box->corners[i];
      const auto& q = box->corners[(i + 1) % 4];
      const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (len == 0) continue;
      const double nx = (q[1] - p[1]) / len, ny = (p[0] - q[0]) / len;
      double a_lo = INFINITY, a_hi = -INFINITY, b_lo = INFINITY, b_hi = -INFINITY;
      for (const auto& r : a.corners) {
        a_lo = std::min(a_lo, r[0] * nx + r[1] * ny);
        a_hi = std::max(a_hi, r[0] * nx + r[1] * ny);
      }
      for (const auto& r : b.corners) {
        b_lo = std::min(b_lo, r[0] * nx + r[1] * ny);
        b_hi = std::max(b_hi, r[0] * nx + r[1] * ny);
      }
      if (b_lo - a_hi >= kTickGap || a_lo - b_hi >= kTickGap) return false;
    }
  }
  return true;
}

// A tick label of the value axis, level at the plot's left.
inline bool value_tick(const PlacedText& t) {
  return t.css_class == "ovp-t" && t.x_attr == "90" && t.anchor == "end" && t.transform.empty();
}

// The names under the bars of a bar chart: its tick texts that are not the value axis's.
inline std::vector<const PlacedText*> category_labels(const std::vector<PlacedText>& texts) {
  std::vector<const PlacedText*> out;
  for (const PlacedText& t : texts) {
    if (t.css_class == "ovp-t" && !value_tick(t)) out.push_back(&t);
  }
  return out;
}

// The bars of a bar chart (not its legend's swatches) as their left and right ends, grouped by
// category: the bars of one category stand side by side, a pixel apart (a tenth more where their
// places are rounded), and further from the next.
inline std::vector<std::pair<double, double>> bar_groups(std::string_view svg) {
  std::vector<std::pair<double, double>> bars;
  for (std::size_t pos = 0; (pos = svg.find("<rect class=\"ovp-b", pos)) != std::string_view::npos; ++pos) {
    const auto attrs = attributes(svg.substr(pos, svg.find('>', pos) - pos));
    if (attrs.at("y") == "28") continue;  // a legend swatch
    const double x = std::stod(attrs.at("x"));
    bars.emplace_back(x, x + std::stod(attrs.at("width")));
  }
  std::sort(bars.begin(), bars.end());
  std::vector<std::pair<double, double>> groups;
  for (const auto& bar : bars) {
    if (!groups.empty() && bar.first - groups.back().second <= 1.5) {
      groups.back().second = bar.second;
    } else {
      groups.push_back(bar);
    }
  }
  return groups;
}

inline bool entry_number(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A bar chart names every category: a label under each group of bars, none touching another.
// Entry numbers 1, 2, 3 ... may leave every other one out.
inline std::vector<std::string> category_problems(const std::vector<PlacedText>& texts, std::string_view svg) {
  std::vector<std::string> problems;
  // A bar chart has a value axis and no grid lines across its categories (cells of other
  // figures are drawn in the bars' colours too).
  const std::vector<const PlacedText*> labels = category_labels(texts);
  const bool value_axis = std::any_of(texts.begin(), texts.end(), value_tick);
  if (!value_axis || svg.find("\" y1=\"44\" x2=") != std::string_view::npos) return problems;
  const std::vector<std::pair<double, double>> groups = bar_groups(svg);
  if (groups.empty()) return problems;
  for (std::size_t i = 1; i < labels.size(); ++i) {
    if (boxes_touch(*labels[i - 1], *labels[i])) {
      problems.push_back("category labels '" + labels[i - 1]->content + "' and '" + labels[i]->content + "' touch");
    }
  }
  if (std::all_of(labels.begin(), labels.end(), [](const PlacedText* t) { return entry_number(t->content); })) {
    return problems;
  }
  std::size_t named = 0;
  for (const auto& [from, to] : groups) {
    named += std::any_of(labels.begin(), labels.end(), [&](const PlacedText* t) { return t->left <= to && t->right >= from; });
  }
  if (named < groups.size() || labels.size() < groups.size()) {
    problems.push_back(std::to_string(labels.size()) + " category labels under " + std::to_string(groups.size()) +
                       " groups of bars, " + std::to_string(groups.size() - named) + " of them without one");
  }
  return problems;
}

// The problems of one document: texts that leave the canvas, a symbol capitalised, tick labels
// of one axis that touch, a bar chart's category without its label.
inline std::vector<std::string> text_problems(std::string_view svg) {
  std::vector<std::string> problems;
  const std::vector<PlacedText> texts = placed_texts(svg);
  constexpr double slack = 0.01;
  for (const PlacedText& t : texts) {
    if (t.left < -slack || t.right > 520 + slack || t.top < -slack || t.bottom > 340 + slack) {
      std::ostringstream m;
      m << "text '" << t.content << "' (" << t.css_class << ") leaves the canvas: x " << t.left << " to " << t.right
        << ", y " << t.top << " to " << t.bottom;
      problems.push_back(m.str());
    }
  }
  // A first word with a capital after its lower-case second letter was a symbol ("dsDNA")
  // capitalised as if it began a sentence.
  for (const PlacedText& t : texts) {
    const std::string_view c = t.content;
    if (c.size() < 3 || !(c[0] >= 'A' && c[0] <= 'Z') || !(c[1] >= 'a' && c[1] <= 'z')) continue;
    for (std::size_t i = 2; i < c.size() && c[i] != ' '; ++i) {
      if (c[i] >= 'A' && c[i] <= 'Z') {
        problems.push_back("text '" + t.content + "' capitalises a symbol");
        break;
      }
    }
  }
  // Tick labels: those under the plot area (y 298, centred) and left of it (x 90, ending there).
  const PlacedText* last_x = nullptr;
  const PlacedText* last_y = nullptr;
  for (const PlacedText& t : texts) {
    if (t.css_class != "ovp-t") continue;
    const bool x_tick = t.y_attr == "298" && t.anchor == "middle";
    const bool y_tick = t.x_attr == "90" && t.anchor == "end";
    const PlacedText*& last = x_tick ? last_x : last_y;
    if (!x_tick && !y_tick) continue;
    if (last != nullptr) {
      const bool touch = x_tick ? std::min(t.right, last->right) - std::max(t.left, last->left) > -kTickGap
                                : std::min(t.bottom, last->bottom) - std::max(t.top, last->top) > -kTickGap;
      if (touch) problems.push_back("tick labels '" + last->content + "' and '" + t.content + "' touch");
    }
    last = &t;
  }
  for (std::string& problem : category_problems(texts, svg)) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace figures::test
