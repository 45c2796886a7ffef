// Letter shift: for a text answer written letter for letter from a text input, how far along
// the alphabet each letter moved.
#include "engine/base/num_text.hpp"
#include "engine/figures/bars.hpp"
#include "engine/figures/kinds.hpp"

namespace figures {
namespace {

// At most this many letters become bars; longer pairs are cut to their first 40, and the caption
// says so.
constexpr std::size_t kMaxBars = 40;

// Keeps only the ASCII letters A to Z and a to z, in order, so spaces, digits and punctuation play
// no part in the letter-for-letter match.
std::string letters_of(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  }
  return out;
}

// Position of a letter in the alphabet from 0, ignoring case: 'a' and 'A' both give 0, and 'z'
// gives 25.
int upper(char c) { return c >= 'a' ? c - 'a' : c - 'A'; }

}  // namespace

std::optional<FigureDraft> letter_shift_figure(const FigureContext& ctx) {
  if (ctx.inputs.empty() || ctx.inputs_info.empty()) return std::nullopt;
  for (const auto& [name, value] : ctx.inputs) {
    const FigureInput* info = find_input_info(ctx, name);
    if (info == nullptr || info->type != "text") continue;
    const std::optional<std::string> text = scalar_text(value);
    // A text input whose value gives no scalar text ends the whole figure rather than moving on to
    // the next input.
    if (!text) return std::nullopt;
    const std::string in = letters_of(*text);
    const std::size_t n = in.size();
    // Inputs with fewer than 2 or more than 400 letters are skipped.
    if (n < 2 || n > 400) continue;
    for (const OutputEntry& e : ctx.outputs) {
      if (!e.value.is_string()) continue;
      const std::string out = letters_of(e.value.as_string());
      // Only an output with exactly as many letters as the input pairs up with it; the first such
      // output is charted.
      if (out.size() != n) continue;
      std::vector<std::string> labels;
      std::vector<std::optional<double>> shifts;
      for (std::size_t i = 0; i < n && i < kMaxBars; ++i) {
        labels.push_back(std::string{in[i], out[i]});
        // The shift wraps round modulo 26 and is never negative: input Y (24) to output B (1)
        // gives -23, -23 % 26 stays -23 in C++, and adding 26 gives 3.
        shifts.push_back(static_cast<double>(((upper(out[i]) - upper(in[i])) % 26 + 26) % 26));
      }
      FigureDraft draft;
      draft.body = bar_chart(labels, {BarSeries{"", shifts}}, {}, "Letter (in, out)", "Shift in the alphabet", ctx.heading);
      draft.title = "How far each letter of " + name + " moves";
      draft.caption = "For each letter of " + name + " and the same position of " + e.symbol +
                      ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                      (n > kMaxBars ? " (first 40 letters)" : "") + ".";
      return draft;
    }
  }
  return std::nullopt;
}

}  // namespace figures
