// Developer tool: the question reader's reply JSON for a question over the shipped model.
// OV_ASK_DEBUG=1 adds the ranked readings on standard error.
//
//   read_question_tool "What is the melting temperature of ACGTACGT?"
#include <cstdio>
#include <iostream>

#include "engine/reader/index.hpp"
#include "engine/reader/question.hpp"
#include "model/core/model.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s QUESTION\n", argv[0]);
    return 2;
  }
  reader::set_pack_source(&cmb::get_model);
  std::cout << json::to_json(reader::read_question(argv[1])) << '\n';
  return 0;
}
