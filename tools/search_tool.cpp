// Developer tool: the capability search's JSON answer for a query over the shipped model.
//
//   search_tool "melting temperature" [LIMIT]      (LIMIT defaults to 20)
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/reader/index.hpp"
#include "engine/reader/search.hpp"
#include "model/core/model.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s QUERY [LIMIT]\n", argv[0]);
    return 2;
  }
  std::size_t limit = 20;
  if (argc == 3) {
    // Digits only: strtoull would take "-1" as the largest count and an overflow as its limit.
    const std::string_view text = argv[2];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      std::fprintf(stderr, "not a limit: %s\n", argv[2]);
      return 2;
    }
  }
  reader::set_pack_source(&cmb::get_model);
  std::cout << reader::search_json(argv[1], limit) << '\n';
  return 0;
}
