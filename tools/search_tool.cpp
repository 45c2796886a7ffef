// Developer tool: the capability search's JSON answer for a query over the shipped model.
//
//   search_tool "melting temperature" [LIMIT]      (LIMIT defaults to 20)
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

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
    char* end = nullptr;
    const unsigned long long n = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0') {
      std::fprintf(stderr, "not a limit: %s\n", argv[2]);
      return 2;
    }
    limit = static_cast<std::size_t>(n);
  }
  reader::set_pack_source(&cmb::get_model);
  std::cout << reader::search_json(argv[1], limit) << '\n';
  return 0;
}
