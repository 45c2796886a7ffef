// Developer tool: one compute request JSON {"key", "inputs", "target"} on standard input, the
// compute reply JSON on standard output. The argument is the model pack JSON file to load.
//
//   compute_request pack.json < request.json
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/core/compute.hpp"
#include "engine/core/pack.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PACK_JSON < REQUEST_JSON\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  std::ostringstream pack_text;
  pack_text << file.rdbuf();
  auto pack = engine::load_pack(pack_text.str());
  if (!pack) {
    std::fprintf(stderr, "%s: %s\n", argv[1], pack.error().c_str());
    return 2;
  }
  const std::string request((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::cout << engine::compute_request_text(*pack, request) << '\n';
  return 0;
}
