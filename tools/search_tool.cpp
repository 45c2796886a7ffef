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
#include "tools/tool_options.hpp"

int main(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: search_tool QUERY [LIMIT]\n";
  const tools::ToolArgs args = tools::read_tool_args(argc, argv, kUsage);
  if (args.exit_code) return *args.exit_code;
  if (args.operands.empty() || args.operands.size() > 2) return tools::usage_error(kUsage);
  std::size_t limit = 20;
  if (args.operands.size() == 2) {
    // Digits only: strtoull would take "-1" as the largest count and an overflow as its limit.
    const std::string_view text = args.operands[1];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      std::fprintf(stderr, "not a limit: %s\n", std::string(text).c_str());
      return 2;
    }
  }
  reader::set_pack_source(&cmb::get_model);
  std::cout << reader::search_json(args.operands[0], limit) << '\n';
  return 0;
}
