/*
 * Builds the style sheet all figures share from the canvas inks, and wraps each figure kind's
 * draft in a standalone SVG document sized to the canvas. push_figure derives its ids from the
 * answer slug and the figure's 1-based position in the list. That keeps clip, title and
 * description ids distinct within one answer's figures. The sheet and the size text are each built
 * once and reused.
 */
#include "engine/figures/document.hpp"

#include "engine/base/num_text.hpp"
#include "engine/figures/canvas.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

// The canvas size as the SVG's attributes spell it.
struct CanvasSizeText {
  // Built once, on the first call of canvas_size.
  std::string width = num::int_to_text(kCanvasWidthUnits);
  std::string height = num::int_to_text(kCanvasHeightUnits);
};
const CanvasSizeText& canvas_size() {
  static const CanvasSizeText text;
  return text;
}

constexpr std::string_view kMono = "font-family:ui-monospace,Menlo,Consolas,monospace";

std::string make_style_sheet() {
  struct Rule {
    std::string_view selector;
    std::string declarations;
  };
  const std::string mono(kMono);
  const std::string tick(kTickInk), label(kLabelInk), frame(kFrameInk);
  const std::string first(kFirstAccent), second(kSecondAccent), third(kThirdAccent);
  // Two hex digits appended to a six-digit ink make an eight-digit #rrggbbaa colour, that is, the
  // same ink made translucent for grid lines, bars and shading.
  const Rule rules[] = {
      {".ovp-g", "stroke:" + frame + "55;stroke-width:1"},
      {".ovp-f", "fill:none;stroke:" + frame},
      {".ovp-t", "fill:" + tick + ";" + mono + ";font-size:14px"},
      {".ovp-l", "fill:" + label + ";font-size:15px;font-weight:600"},
      {".ovp-c", "fill:none;stroke:" + first + ";stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round"},
      {".ovp-c2,.ovp-c3,.ovp-c4", "fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round"},
      {".ovp-c2", "stroke:" + second},
      {".ovp-c3", "stroke:" + third},
      {".ovp-c4", "stroke:" + frame + ";stroke-width:1.8"},
      {".ovp-m", "fill:" + second + ";stroke:" + frame + ";stroke-width:1"},
      {".ovp-mt", "fill:" + second + ";" + mono + ";font-size:15px;font-weight:600"},
      {".ovp-d", "fill:" + first},
      {".ovp-d2", "fill:" + second},
      {".ovp-d3", "fill:" + third},
      {".ovp-d4", "fill:" + frame},
      {".ovp-b", "fill:" + first + "99"},
      {".ovp-b2", "fill:" + second + "99"},
      {".ovp-b3", "fill:" + third + "99"},
      {".ovp-b4", "fill:" + frame + "73"},
      {".ovp-s", "fill:" + first + "40"},
      {".ovp-s2", "fill:" + second + "40"},
      {".ovp-s3", "fill:" + third + "40"},
      {".ovp-s4", "fill:" + frame + "40"},
      {".ovp-bt", "fill:" + label + ";font-size:13px;font-weight:600"},
      {".ovp-lt", "fill:" + label + ";font-size:13px"},
      {".ovp-k", "fill:none;stroke:" + frame + ";stroke-width:2"},
      {".ovp-vt", "fill:" + second + ";" + mono + ";font-size:13px"},
      {".ovp-hp", "fill:" + first},
      {".ovp-hn", "fill:" + third},
      {".ovp-ht", "fill:" + label + ";" + mono},
  };
  // Rules are joined as selector{declarations} with no whitespace.
  std::string out;
  for (const Rule& r : rules) {
    out += r.selector;
    out += '{';
    out += r.declarations;
    out += '}';
  }
  return out;
}

void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
  std::size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::string::npos) {
    text.replace(pos, pattern.size(), replacement);
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    pos += replacement.size();
  }
}

}  // namespace

std::string_view style_sheet() {
  // Built on first use. The returned view stays valid because the string is a function-local
  // static.
  static const std::string sheet = make_style_sheet();
  return sheet;
}

void push_figure(std::string_view caption_suffix, std::string_view slug, std::vector<Figure>& figures,
                 std::optional<FigureDraft> draft) {
  if (!draft) return;
  std::string caption = std::move(draft->caption);
  caption += caption_suffix;
  // The suffix is added before the cap check, so a draft past the fourth figure is dropped along
  // with its caption.
  if (figures.size() >= kMaxFigures) return;
  // This is the new figure's 1-based position. The third kept figure of slug beam gets id
  // ovr-beam-3, clip id ovr-beam-3-k, title id ovr-beam-3-t, description id ovr-beam-3-d and slug
  // beam-live-3.
  const std::string n = num::int_to_text(static_cast<std::int64_t>(figures.size() + 1));
  const std::string id = "ovr-" + std::string(slug) + "-" + n;
  std::string body = std::move(draft->body);
  // Every CLIPID in the body becomes this figure's own clip id, so figures within one answer never
  // share a clip path.
  replace_all(body, "CLIPID", id + "-k");

  std::string svg;
  svg.reserve(body.size() + style_sheet().size() + 512);
  svg += "<svg class=\"ovp\" viewBox=\"0 0 ";
  svg += canvas_size().width;
  svg += ' ';
  svg += canvas_size().height;
  svg += "\" role=\"img\" aria-labelledby=\"";
  svg += id;
  svg += "-t\" aria-describedby=\"";
  svg += id;
  svg += "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\""
         " width=\"";
  svg += canvas_size().width;
  svg += "\" height=\"";
  svg += canvas_size().height;
  svg += "\"><style>";
  svg += style_sheet();
  svg += "</style><title id=\"";
  svg += id;
  svg += "-t\">";
  // The title and caption are XML-escaped inside the document while the body goes in as given. The
  // Figure itself keeps the title and caption unescaped.
  append_xml_escaped(svg, draft->title);
  svg += "</title><desc id=\"";
  svg += id;
  svg += "-d\">";
  append_xml_escaped(svg, caption);
  svg += "</desc>";
  svg += body;
  svg += "</svg>";

  figures.push_back(Figure{std::string(slug) + "-live-" + n, std::move(draft->title), std::move(svg),
                           std::move(caption)});
}

}  // namespace figures
