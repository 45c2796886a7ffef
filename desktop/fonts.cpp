#include "desktop/fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <string_view>
#include <vector>

#include "engine/base/embed.hpp"

namespace desktop {

enum class Face { Sans, Bold, Mono, Serif, SerifIt, SerifBf };

// Outside the unnamed namespace: the embedded symbols it declares must keep external linkage.
static std::string_view face_bytes(Face f) {
  switch (f) {
    case Face::Sans: return OV_EMBEDDED(font_sans);
    case Face::Bold: return OV_EMBEDDED(font_bold);
    case Face::Mono: return OV_EMBEDDED(font_mono);
    case Face::Serif: return OV_EMBEDDED(font_serif);
    case Face::SerifIt: return OV_EMBEDDED(font_serif_it);
    case Face::SerifBf: return OV_EMBEDDED(font_serif_bf);
  }
  return {};
}

namespace {

// Fallback order of each family: a glyph comes from the first face that has it.
std::vector<Face> faces_of(Family family) {
  switch (family) {
    case Family::Proportional: return {Face::Sans};
    case Family::Monospace: return {Face::Mono, Face::Sans};
    case Family::Bold: return {Face::Bold, Face::Sans};
    case Family::Math: return {Face::Serif, Face::Sans};
    case Family::MathIt: return {Face::SerifIt, Face::Serif, Face::Sans};
    case Family::MathBf: return {Face::SerifBf, Face::Serif, Face::Sans};
  }
  return {Face::Sans};
}

constexpr std::array<float, 4> kProportionalSizes = {12.0f, 13.5f, 14.0f, 14.5f};
constexpr std::array<float, 1> kMonoSizes = {14.0f};
constexpr std::array<float, 6> kBoldSizes = {11.5f, 15.0f, 19.0f, 22.0f, 24.0f, 26.0f};
constexpr std::array<float, 2> kMathSizes = {15.5f, 21.0f};

// Glyph ranges kept small so that every baked size fits one 2048 x 2048 atlas: Latin, Greek,
// punctuation, scripts, letter-like signs, arrows, mathematical operators and a few symbols.
constexpr ImWchar kTextRanges[] = {
    0x0020, 0x017F,  // Basic Latin, Latin-1, Latin Extended-A
    0x0391, 0x03C9,  // Greek letters
    0x03D1, 0x03D6,  // Greek symbol forms
    0x2010, 0x2044,  // dashes, quotes, bullets, primes, fraction slash
    0x2070, 0x209C,  // super- and subscripts
    0x2102, 0x2135,  // letter-like symbols
    0x2190, 0x21D5,  // arrows
    0x2200, 0x22C5,  // mathematical operators
    0x2300, 0x2312,  // technical
    0x25A0, 0x25CF,  // geometric shapes
    0x2600, 0x2600,  // sun
    0x263E, 0x263E,  // moon
    0x27E8, 0x27E9,  // angle brackets
    0,
};
// Headings and titles at large sizes.
constexpr ImWchar kTitleRanges[] = {
    0x0020, 0x017F, 0x0391, 0x03C9, 0x2010, 0x2044, 0x2190, 0x2193, 0,
};

struct FontTable {
  std::map<Family, std::vector<std::pair<float, ImFont*>>> fonts;
};

// One table per GUI context, dropped when the context shuts down.
std::mutex g_tables_mutex;
std::map<const ImGuiContext*, FontTable> g_tables;

void forget_context(ImGuiContext* ctx, ImGuiContextHook*) {
  std::lock_guard lock(g_tables_mutex);
  g_tables.erase(ctx);
}

ImFont* add_family(ImFontAtlas* atlas, Family family, float size) {
  const ImWchar* ranges = (size > 16.0f && family != Family::Math && family != Family::MathIt &&
                           family != Family::MathBf)
                              ? kTitleRanges
                              : kTextRanges;
  ImFont* result = nullptr;
  bool first = true;
  for (Face face : faces_of(family)) {
    ImFontConfig cfg;
    // The bytes live in the executable. Told they are not its own, the atlas would copy the
    // whole face for every size (some 20 MB, most of the start on a cold heap); told they are,
    // it takes the pointer, and the flag is put right at once so that it never frees them.
    cfg.FontDataOwnedByAtlas = true;
    cfg.MergeMode = !first;
    cfg.OversampleH = size > 16.0f ? 1 : 2;
    cfg.OversampleV = 1;
    std::string_view bytes = face_bytes(face);
    ImFont* f = atlas->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), size,
                                            &cfg, ranges);
    atlas->ConfigData.back().FontDataOwnedByAtlas = false;
    if (first) result = f;
    first = false;
  }
  return result;
}

const FontTable* table_for(const ImGuiContext* ctx) {
  std::lock_guard lock(g_tables_mutex);
  auto it = g_tables.find(ctx);
  return it == g_tables.end() ? nullptr : &it->second;
}

}  // namespace

std::span<const float> baked_sizes(Family family) {
  switch (family) {
    case Family::Proportional: return kProportionalSizes;
    case Family::Monospace: return kMonoSizes;
    case Family::Bold: return kBoldSizes;
    case Family::Math:
    case Family::MathIt:
    case Family::MathBf: return kMathSizes;
  }
  return kProportionalSizes;
}

TextStyleSpec text_style_spec(TextStyle style) {
  switch (style) {
    case TextStyle::Heading: return {Family::Bold, 22.0f};
    case TextStyle::Body: return {Family::Proportional, 14.5f};
    case TextStyle::Button: return {Family::Proportional, 14.0f};
    case TextStyle::Small: return {Family::Proportional, 12.0f};
    case TextStyle::Monospace: return {Family::Monospace, 14.0f};
  }
  return {Family::Proportional, 14.5f};
}

namespace {

struct InstalledFonts {
  FontTable table;
  ImFont* body = nullptr;
};

// Every family at every baked size, added to an empty atlas. Touches the atlas only, so it may
// run on any thread while nothing else uses that atlas.
InstalledFonts add_fonts(ImFontAtlas* atlas) {
  atlas->Clear();
  atlas->TexDesiredWidth = 2048;
  // As tall as the glyphs need, not the next power of two: nearly half less texture to widen and
  // upload before the first frame.
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  InstalledFonts out;
  // The body font first: the atlas's first font is the default one.
  const TextStyleSpec body = text_style_spec(TextStyle::Body);
  out.body = add_family(atlas, body.family, body.size);
  out.table.fonts[body.family].emplace_back(body.size, out.body);
  for (Family family : {Family::Proportional, Family::Monospace, Family::Bold, Family::Math, Family::MathIt,
                        Family::MathBf}) {
    for (float size : baked_sizes(family)) {
      if (family == body.family && size == body.size) continue;
      out.table.fonts[family].emplace_back(size, add_family(atlas, family, size));
    }
  }
  return out;
}

void register_fonts(ImGuiContext* ctx, InstalledFonts installed) {
  ImGui::GetIO().FontDefault = installed.body;
  bool first;
  {
    std::lock_guard lock(g_tables_mutex);
    first = g_tables.find(ctx) == g_tables.end();
    g_tables[ctx] = std::move(installed.table);
  }
  if (first) {
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_context;
    ImGui::AddContextHook(ctx, &hook);
  }
}

// The background install: user-interface thread only.
struct Background {
  std::thread thread;
  ImGuiContext* ctx = nullptr;
  InstalledFonts fonts;
};
Background g_background;

}  // namespace

void install_fonts_in_background() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (g_background.ctx == ctx || table_for(ctx)) return;
  wait_for_fonts();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  g_background.ctx = ctx;
  // Adding the faces, rasterising every size and widening the atlas to the RGBA pixels the
  // renderer uploads are most of the start; they run while the window and its OpenGL context
  // come up. Nothing reads the atlas until wait_for_fonts.
  g_background.thread = std::thread([atlas] {
    g_background.fonts = add_fonts(atlas);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
  });
}

void wait_for_fonts() {
  if (!g_background.thread.joinable()) return;
  g_background.thread.join();
  ImGuiContext* current = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(g_background.ctx);
  register_fonts(g_background.ctx, std::move(g_background.fonts));
  ImGui::SetCurrentContext(current);
  g_background = Background{};
}

void install_fonts() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  // Installed already for this context, or being installed on another thread.
  if (g_background.ctx == ctx || table_for(ctx)) return;
  register_fonts(ctx, add_fonts(ImGui::GetIO().Fonts));
}

ImFont* font(Family family, float size) {
  const FontTable* table = table_for(ImGui::GetCurrentContext());
  if (!table) return ImGui::GetFont();
  auto it = table->fonts.find(family);
  if (it == table->fonts.end() || it->second.empty()) return ImGui::GetFont();
  ImFont* best = nullptr;
  float best_gap = 0.0f;
  for (const auto& [s, f] : it->second) {
    float gap = std::fabs(s - size);
    if (!best || gap < best_gap) {
      best = f;
      best_gap = gap;
    }
  }
  return best;
}

ImFont* font(TextStyle style) {
  TextStyleSpec spec = text_style_spec(style);
  return font(spec.family, spec.size);
}

}  // namespace desktop
