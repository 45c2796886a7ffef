// The user's own texts as refusal messages quote them: cut to a readable length and with the
// characters that would disturb a terminal or a page escaped, so a reply stays a few lines long
// whatever was sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Code points of a user's text kept in a message; a longer text ends in "…".
inline constexpr std::size_t kShownChars = 200;

// The text cut and escaped: C0 and C1 controls and DEL as \xNN, invisible and direction-changing
// marks (U+200B-U+200F, U+202A-U+202E, U+2060-U+2069, U+FEFF) as \uNNNN, bytes that are no UTF-8
// as \xNN.
std::string shown_text(std::string_view text, std::size_t limit = kShownChars);
// shown_text in single quotes, as messages write a name or a unit: 'xyz'.
std::string quoted_text(std::string_view text);

}  // namespace engine
