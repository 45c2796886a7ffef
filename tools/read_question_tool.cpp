// Developer tool: the question reader's reply JSON for a question over the shipped model.
// OV_ASK_DEBUG=1 adds the ranked readings on standard error.
//
//   read_question_tool "What is the melting temperature of ACGTACGT?"
#include <cstdio>
#include <iostream>

#include "engine/reader/index.hpp"
#include "engine/reader/question.hpp"
#include "model/core/model.hpp"
#include "tools/tool_options.hpp"

int main(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: read_question_tool QUESTION\n";
  const tools::ToolArgs args = tools::read_tool_args(argc, argv, kUsage);
  if (args.exit_code) return *args.exit_code;
  if (args.operands.size() != 1) return tools::usage_error(kUsage);
  reader::set_pack_source(&cmb::get_model);
  std::cout << json::to_json(reader::read_question(args.operands[0])) << '\n';
  return 0;
}
