/*
 * Looks through the arguments for the switches that need no window and otherwise reads the three
 * window options; the version and usage lines are built from the catalogue's names.
 */
#include "desktop/text.hpp"
#include "desktop/command_line.hpp"

#include <algorithm>

#include "desktop/catalogue.hpp"

namespace desktop {
namespace {

// The default empty `b` is never matched, so an empty argument cannot be taken for a one-spelling
// switch.
bool has(std::span<const std::string_view> args, std::string_view a, std::string_view b = {}) {
  return std::ranges::any_of(args, [&](std::string_view x) { return x == a || (!b.empty() && x == b); });
}

// Takes the argument after the first occurrence, whatever it is: {"--open","a","--open","b"} gives
// "a", {"--open","--theme"} gives "--theme", and {"--theme"} gives none.
std::optional<std::string> value_of(std::span<const std::string_view> args, std::string_view option) {
  auto it = std::ranges::find(args, option);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return std::string(*(it + 1));
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
  CommandLine cl;
  // The checks run as an else-if chain, so "--help --version" runs in Version mode and the window
  // options stay unread.
  if (has(args, "-V", "--version")) {
    cl.mode = RunMode::Version;
  } else if (has(args, "-h", "--help")) {
    cl.mode = RunMode::Help;
  } else if (has(args, "--selftest")) {
    cl.mode = RunMode::Selftest;
  } else {
    cl.options.open = value_of(args, "--open");
    cl.options.theme = value_of(args, "--theme");
    cl.options.ask = value_of(args, "--ask");
  }
  return cl;
}

std::string version_line() { return cat(window_title(), " ", kAppVersion, " (model ", kModelId, ")\n"); }

std::string usage_line() {
  return cat("usage: ", app_id(),
             " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version\n");
}

}  // namespace desktop
