// The developer tools' command line, answered the way the program itself answers "--help":
// "-h" or "--help" anywhere prints the usage on standard output (exit 0), before anything else is
// looked at; an option the tool does not know prints the usage on standard error (exit 2).
// "--" ends the options. An argument that does not start with "-", "-" alone and a negative
// number ("-1") are operands.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ToolArgs {
  std::vector<std::string_view> options;   // the known options given, in order
  std::vector<std::string_view> operands;  // everything else, in order
  std::optional<int> exit_code;            // set when the tool must stop with this code
};

inline bool is_option(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

inline ToolArgs read_tool_args(int argc, char** argv, std::string_view usage,
                               std::initializer_list<std::string_view> known = {}) {
  ToolArgs out;
  bool operands_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!operands_only && (arg == "-h" || arg == "--help")) {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      out.exit_code = 0;
      return out;
    }
    if (!operands_only && arg == "--") {
      operands_only = true;
    } else if (!operands_only && is_option(arg)) {
      bool ok = false;
      for (std::string_view k : known) ok = ok || arg == k;
      if (ok) {
        out.options.push_back(arg);
      } else if (!out.exit_code) {
        out.exit_code = 2;  // a later "--help" still answers with the usage on standard output
      }
    } else {
      out.operands.push_back(arg);
    }
  }
  if (out.exit_code) std::fwrite(usage.data(), 1, usage.size(), stderr);
  return out;
}

// The usage on standard error, for a wrong number of operands: exit code 2.
inline int usage_error(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return 2;
}

}  // namespace tools
