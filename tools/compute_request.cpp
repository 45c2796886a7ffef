// Developer tool: compute requests JSON {"key", "inputs", "target"}, one per line on standard
// input, and one compute reply JSON per line on standard output. The model is the embedded one,
// or the model pack JSON file given as the argument (run by the same procedure bodies).
//
//   compute_request [PACK_JSON] < requests.jsonl
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/compute.hpp"
#include "engine/core/pack.hpp"
#include "model/core/dispatch.hpp"
#include "model/core/model.hpp"
#include "tools/tool_options.hpp"

int main(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: compute_request [PACK_JSON] < REQUESTS_JSONL\n";
  const tools::ToolArgs args = tools::read_tool_args(argc, argv, kUsage);
  if (args.exit_code) return *args.exit_code;
  if (args.operands.size() > 1) return tools::usage_error(kUsage);
  std::optional<engine::ModelPack> file_pack;
  if (args.operands.size() == 1) {
    const std::string path(args.operands[0]);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      return 2;
    }
    std::ostringstream pack_text;
    pack_text << file.rdbuf();
    auto pack = engine::load_pack(pack_text.str());
    if (!pack) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), pack.error().c_str());
      return 2;
    }
    pack->native = &cmb::native_dispatch;
    file_pack.emplace(std::move(*pack));
  }
  const engine::ModelPack& model = file_pack ? *file_pack : cmb::get_model();
  // The C library reads a long line in blocks into one growing buffer; a stream reads it a
  // letter at a time. Each reply goes out before the next line is read, for callers that talk.
  char* buffer = nullptr;
  std::size_t capacity = 0;
  for (ssize_t length; (length = getline(&buffer, &capacity, stdin)) >= 0;) {
    std::string_view line(buffer, static_cast<std::size_t>(length));
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::string reply = engine::compute_request_text(model, line);
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  std::free(buffer);
  return 0;
}
