#include "engine/figures/document.hpp"

#include "engine/base/num_text.hpp"
#include "engine/figures/svg.hpp"

namespace figures {
namespace {

constexpr std::string_view kMono = "font-family:ui-monospace,Menlo,Consolas,monospace";

std::string make_style_sheet() {
  struct Rule {
    std::string_view selector;
    std::string declarations;
  };
  const std::string mono(kMono);
  const Rule rules[] = {
      {".ovp-g", "stroke:#8a879455;stroke-width:1"},
      {".ovp-f", "fill:none;stroke:#8a8794"},
      {".ovp-t", "fill:#85828f;" + mono + ";font-size:14px"},
      {".ovp-l", "fill:#7f7c8a;font-size:15px;font-weight:600"},
      {".ovp-c", "fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round"},
      {".ovp-c2,.ovp-c3,.ovp-c4", "fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round"},
      {".ovp-c2", "stroke:#18a874"},
      {".ovp-c3", "stroke:#7a5cf0"},
      {".ovp-c4", "stroke:#8a8794;stroke-width:1.8"},
      {".ovp-m", "fill:#18a874;stroke:#8a8794;stroke-width:1"},
      {".ovp-mt", "fill:#18a874;" + mono + ";font-size:15px;font-weight:600"},
      {".ovp-d", "fill:#e0306f"},
      {".ovp-d2", "fill:#18a874"},
      {".ovp-d3", "fill:#7a5cf0"},
      {".ovp-d4", "fill:#8a8794"},
      {".ovp-b", "fill:#e0306f99"},
      {".ovp-b2", "fill:#18a87499"},
      {".ovp-b3", "fill:#7a5cf099"},
      {".ovp-b4", "fill:#8a879473"},
      {".ovp-s", "fill:#e0306f40"},
      {".ovp-s2", "fill:#18a87440"},
      {".ovp-s3", "fill:#7a5cf040"},
      {".ovp-s4", "fill:#8a879440"},
      {".ovp-bt", "fill:#7f7c8a;font-size:13px;font-weight:600"},
      {".ovp-lt", "fill:#7f7c8a;font-size:13px"},
      {".ovp-k", "fill:none;stroke:#8a8794;stroke-width:2"},
      {".ovp-vt", "fill:#18a874;" + mono + ";font-size:13px"},
      {".ovp-hp", "fill:#e0306f"},
      {".ovp-hn", "fill:#7a5cf0"},
      {".ovp-ht", "fill:#7f7c8a;" + mono},
  };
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
    pos += replacement.size();
  }
}

}  // namespace

std::string_view style_sheet() {
  static const std::string sheet = make_style_sheet();
  return sheet;
}

void push_figure(std::string_view caption_suffix, std::string_view slug, std::vector<Figure>& figures,
                 std::optional<FigureDraft> draft) {
  if (!draft) return;
  std::string caption = std::move(draft->caption);
  caption += caption_suffix;
  if (figures.size() >= kMaxFigures) return;
  const std::string n = num::int_to_text(static_cast<std::int64_t>(figures.size() + 1));
  const std::string id = "ovr-" + std::string(slug) + "-" + n;
  std::string body = std::move(draft->body);
  replace_all(body, "CLIPID", id + "-k");

  std::string svg;
  svg.reserve(body.size() + style_sheet().size() + 512);
  svg += "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"";
  svg += id;
  svg += "-t\" aria-describedby=\"";
  svg += id;
  svg += "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\""
         " width=\"520\" height=\"340\"><style>";
  svg += style_sheet();
  svg += "</style><title id=\"";
  svg += id;
  svg += "-t\">";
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
