// The figures driver: reads a compute request JSON on standard input, draws its figures with
// the real model and writes each SVG document to <folder>/<slug>.svg, one line per figure
// ("slug<TAB>title") on standard output. --frozen-clock stops the clock at the start, so the
// output depends on the request alone.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/figures/entry.hpp"
#include "model/core/model.hpp"
#include "tools/tool_options.hpp"

int main(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: figures_tool [--frozen-clock] <folder> < request.json\n";
  const tools::ToolArgs args = tools::read_tool_args(argc, argv, kUsage, {"--frozen-clock"});
  if (args.exit_code) return *args.exit_code;
  if (args.operands.size() != 1) return tools::usage_error(kUsage);
  const bool frozen = !args.options.empty();
  const std::string folder(args.operands[0]);
  const std::string request((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  figures::FigureServices services;
  if (frozen) {
    const auto start = std::chrono::steady_clock::now();
    services.now = [start] { return start; };
  }
  const auto figures = figures::request_figures(cmb::get_model(), request, &services);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const figures::Figure& f : figures) {
    std::ofstream out(std::filesystem::path(folder) / (f.slug + ".svg"), std::ios::binary);
    out << f.svg;
    if (!out) {
      std::fprintf(stderr, "could not write %s\n", f.slug.c_str());
      return 1;
    }
    std::printf("%s\t%s\n", f.slug.c_str(), f.title.c_str());
  }
  return 0;
}
