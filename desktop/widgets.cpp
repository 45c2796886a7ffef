/*
 * Provides card frames, wrapped and styled text, links and a record of named item rectangles for
 * the Dear ImGui interface. begin_card and end_card are paired and nest as a stack. begin_card
 * splits the window's draw list so content goes into the front channel. end_card, once the
 * content's height is known, paints the fill and border into the back channel and merges them.
 * Text and links break lines through wrap_stop, and draw_text pre-breaks its text into explicit
 * lines with wrapped_lines.
 */
#include "desktop/widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/theme.hpp"

namespace desktop {
namespace {

// Holds one card's state between begin_card and end_card; `start` is the card's top-left screen
// corner and `width` its outer width.
struct OpenCard {
  ImDrawListSplitter splitter;
  ImDrawList* list = nullptr;
  ImVec2 start;
  float width = 0.0f;
  Rgba fill, border;
};

// Boxed: a splitter in use must not move.
std::vector<std::unique_ptr<OpenCard>>& open_cards() {
  static std::vector<std::unique_ptr<OpenCard>> cards;  // user-interface thread only
  return cards;
}

void draw_text(std::string_view text, ImFont* f, const ImVec4* color) {
  ImGui::PushFont(f);
  if (color) ImGui::PushStyleColor(ImGuiCol_Text, *color);
  // Wrap at the enclosing card's edge when there is one, else at the region's edge.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float wrap = window->DC.TextWrapPos;
  ImGui::PushTextWrapPos(wrap > 0.0f ? wrap : 0.0f);
  // This is the same width the toolkit would wrap at, so the pre-broken lines agree with its own
  // wrapping.
  const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap > 0.0f ? wrap : 0.0f);
  const std::string lines = wrapped_lines(text, f, ImGui::GetFontSize(), width);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
  ImGui::PopTextWrapPos();
  if (color) ImGui::PopStyleColor();
  ImGui::PopFont();
}

}  // namespace

const char* wrap_stop(const ImFont* f, float size, const char* line, const char* end, float width) {
  const char* stop = f->CalcWordWrapPositionA(size / f->FontSize, line, end, width);
  // This applies only when the break falls inside a word: not on a blank or a newline, and not
  // right after a blank.
  if (stop > line && stop < end && *stop != ' ' && *stop != '\n' && stop[-1] != ' ') {
    // The toolkit may break after a "." or ",", which splits "8.826" into "8." and "826": break at
    // the last blank instead, when the line has one.
    const char* blank = stop;
    while (blank > line && blank[-1] != ' ') --blank;
    // `stop` becomes the blank itself. In "x 8.826", a break at index 4 after "8." moves back to
    // the blank at index 1.
    if (blank > line) stop = blank - 1;
  }
  // When not even one character fits, one whole UTF-8 character is taken, including its
  // continuation bytes, so callers always advance.
  if (stop == line && line < end) {
    stop = line + 1;
    while (stop < end && (static_cast<unsigned char>(*stop) & 0xC0) == 0x80) ++stop;
  }
  return stop;
}

std::string wrapped_lines(std::string_view text, const ImFont* f, float size, float width) {
  std::string out;
  out.reserve(text.size() + 8);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* para_end = p;
    while (para_end < end && *para_end != '\n') ++para_end;
    const char* line = p;
    while (true) {
      const char* stop = line < para_end ? wrap_stop(f, size, line, para_end, width) : para_end;
      if (stop >= para_end) {
        out.append(line, para_end);
        break;
      }
      const char* last = stop;
      while (last > line && last[-1] == ' ') --last;
      out.append(line, last);
      out.push_back('\n');
      line = stop;
      while (line < para_end && *line == ' ') ++line;
    }
    // A newline in the text is kept as one newline, and `p` then moves past it.
    if (para_end < end) out.push_back('\n');
    p = para_end + 1;
  }
  return out;
}

void begin_card(const Palette& palette, float width) {
  auto& cards = open_cards();
  cards.push_back(std::make_unique<OpenCard>());
  OpenCard& card = *cards.back();
  card.list = ImGui::GetWindowDrawList();
  card.start = ImGui::GetCursorScreenPos();
  card.width = width;
  card.fill = palette.card;
  card.border = palette.border;
  // Channel 1 takes the content, and channel 0 is kept for the background, which end_card draws
  // later but which must render beneath the content.
  card.splitter.Split(card.list, 2);
  card.splitter.SetCurrentChannel(card.list, 1);
  ImGui::SetCursorScreenPos(ImVec2(card.start.x + kCardMargin, card.start.y + kCardMargin));
  ImGui::BeginGroup();
  const float inner = std::max(width - 2.0f * kCardMargin, 1.0f);
  // The wrap position is window-local, so the inner width is added to the cursor's local x and not
  // to its screen x.
  ImGui::PushTextWrapPos(ImGui::GetCursorPos().x + inner);
  ImGui::PushItemWidth(inner);
  // Keep the group at least as wide as the card's inside, so that content can align right.
  ImGui::Dummy(ImVec2(inner, 0.0f));
}

float end_card() {
  auto& cards = open_cards();
  OpenCard& card = *cards.back();
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // The group's rectangle spans the content, so the card's bottom is the content's lowest edge
  // plus the margin.
  const float bottom = ImGui::GetItemRectMax().y + kCardMargin;
  const float height = bottom - card.start.y;
  const ImVec2 end(card.start.x + card.width, bottom);
  card.splitter.SetCurrentChannel(card.list, 0);
  card.list->AddRectFilled(card.start, end, to_imu32(card.fill), kCardRadius);
  card.list->AddRect(card.start, end, to_imu32(card.border), kCardRadius, 0, 1.0f);
  card.splitter.Merge(card.list);
  // Rewinds to the card's corner and reserves the whole card as one item, so layout continues
  // below it and the item rectangle is the card's.
  ImGui::SetCursorScreenPos(card.start);
  ImGui::Dummy(ImVec2(card.width, height));
  cards.pop_back();
  return height;
}

void styled_text(std::string_view text, Family family, float size) {
  draw_text(text, font(family, size), nullptr);
}

void styled_text(std::string_view text, Family family, float size, Rgba color) {
  ImVec4 c = to_imvec4(color);
  draw_text(text, font(family, size), &c);
}

void styled_text(std::string_view text, TextStyle style) {
  TextStyleSpec s = text_style_spec(style);
  styled_text(text, s.family, s.size);
}

void styled_text(std::string_view text, TextStyle style, Rgba color) {
  TextStyleSpec s = text_style_spec(style);
  styled_text(text, s.family, s.size, color);
}

bool link(std::string_view text, const void* id, Rgba color) {
  ImFont* f = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Wrap where the region's text wraps (a card's inner edge), else at the region's edge.
  const float wrap_pos = ImGui::GetCurrentWindow()->DC.TextWrapPos;
  // TextWrapPos is window-local, so the wrap width is its distance from the cursor, never less
  // than 1 pixel.
  const float wrap = std::max(wrap_pos > 0.0f ? wrap_pos - ImGui::GetCursorPosX() : ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 extent = f->CalcTextSizeA(size, FLT_MAX, wrap, begin, end);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::PushID(id);
  // The button covers the wrapped text's extent and is at least one line high, so the whole link
  // can be clicked.
  const bool clicked = ImGui::InvisibleButton("##link", ImVec2(std::max(extent.x, 1.0f), std::max(extent.y, size)));
  ImGui::PopID();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 col = to_imu32(color);
  // Line by line, so that a hovered link can be underlined under each line.
  const char* line = begin;
  float y = pos.y;
  while (line < end) {
    const char* stop = wrap_stop(f, size, line, end, wrap);
    const char* draw_end = stop;
    while (draw_end > line && (draw_end[-1] == ' ' || draw_end[-1] == '\n')) --draw_end;
    dl->AddText(f, size, ImVec2(pos.x, y), col, line, draw_end);
    if (hovered) {
      const float w = f->CalcTextSizeA(size, FLT_MAX, 0.0f, line, draw_end).x;
      dl->AddLine(ImVec2(pos.x, y + size), ImVec2(pos.x + w, y + size), col, 1.0f);
    }
    y += size;
    line = stop;
    while (line < end && (*line == ' ' || *line == '\n')) ++line;
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return clicked;
}

namespace {
std::map<std::string, ItemRect, std::less<>>& item_rects() {
  static std::map<std::string, ItemRect, std::less<>> rects;  // user-interface thread only
  return rects;
}
}  // namespace

void remember_item(std::string_view name) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 size = ImGui::GetItemRectSize();
  item_rects().insert_or_assign(std::string(name), ItemRect{min.x, min.y, size.x, size.y});
}

std::optional<ItemRect> item_rect(std::string_view name) {
  auto it = item_rects().find(name);
  if (it == item_rects().end()) return std::nullopt;
  return it->second;
}

// CalcItemWidth follows PushItemWidth, so inside a card this is the card's inner width.
float region_width() { return std::max(ImGui::CalcItemWidth(), 1.0f); }

// ItemSpacing is added after the Dummy anyway, so only the remainder is reserved: 12 points with a
// spacing of 4 reserves 8.
void space(float points) { ImGui::Dummy(ImVec2(0.0f, std::max(points - ImGui::GetStyle().ItemSpacing.y, 0.0f))); }

}  // namespace desktop
