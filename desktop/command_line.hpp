// Reading the command line: the three requests that need no window, and the values of the
// options that the application receives at start.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace desktop {

struct LaunchOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

enum class RunMode { Version, Help, Selftest, Window };

struct CommandLine {
  RunMode mode = RunMode::Window;
  LaunchOptions options;  // filled in window mode only
};

// `args` are the arguments after the program name. The version, help and self-test switches are
// looked for over every argument, in that order of precedence; each value-taking option takes the
// argument after its first occurrence, and is absent when that occurrence is the last argument.
CommandLine parse_command_line(std::span<const std::string_view> args);

// "TAVREL Cell and Molecular Biology 1.2.0 (model cell_molecular_biology)\n"
std::string version_line();
// "usage: tavrel-cell-molecular-biology [--open ...] ...\n"
std::string usage_line();

}  // namespace desktop
