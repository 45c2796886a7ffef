#pragma once
// The grammar of a JSON number, shared by the JSON reader and the plain request reader.
#include <cstddef>
#include <string_view>

namespace json {

// A JSON number at the start of text: ok and its length, or not ok and the offset where it
// stops being one. A whole number has neither fraction nor exponent.
struct NumberScan {
  bool ok;
  std::size_t length;
  bool whole;
};
NumberScan scan_json_number(std::string_view text);

}  // namespace json
