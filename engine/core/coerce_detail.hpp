// Shared pieces of the coercion readings (not part of the engine's surface).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/coerce.hpp"

namespace engine::coerce_detail {

// Items of one list row, still unread.
using Row = std::vector<InputValue>;

std::string message(std::string_view symbol, std::string_view text);
std::string trimmed(std::string_view text);
// Each code point of text as its own Text item.
Row text_character_items(std::string_view text);
// The min_length / max_length checks on a count of items; the message when one fails.
std::optional<std::string> length_refusal(const InputSpec& spec, std::uint64_t count);
// The count of split_list_text(text), without making the pieces.
std::size_t list_text_entries(std::string_view text);
// The numbers of a typed list whose every piece is a finite number in the plain decimal syntax,
// as the forgiving reading would give them; nothing for any other list.
std::optional<std::vector<double>> plain_list_numbers(std::string_view text);
// The regex-based reading of an edge list typed as text: the rows of its edges, or a refusal.
std::expected<std::vector<Row>, CoerceRefusal> edge_text_rows(const InputSpec& spec, std::string_view text);

}  // namespace engine::coerce_detail
