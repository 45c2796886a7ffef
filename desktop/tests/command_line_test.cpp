#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/command_line.hpp"

namespace desktop {
namespace {

struct Case {
  std::vector<std::string_view> args;
  RunMode mode;
  std::optional<std::string> open, theme, ask;
};

TEST(CommandLine, ModesAndOptionValues) {
  const std::vector<Case> cases = {
      {{}, RunMode::Window, {}, {}, {}},
      {{"-V"}, RunMode::Version, {}, {}, {}},
      {{"--version"}, RunMode::Version, {}, {}, {}},
      {{"-h"}, RunMode::Help, {}, {}, {}},
      {{"--help"}, RunMode::Help, {}, {}, {}},
      {{"--selftest"}, RunMode::Selftest, {}, {}, {}},
      // Version wins over help, help over the self-test, wherever they stand.
      {{"-V", "--help"}, RunMode::Version, {}, {}, {}},
      {{"--help", "--selftest"}, RunMode::Help, {}, {}, {}},
      {{"--selftest", "-V"}, RunMode::Version, {}, {}, {}},
      // Switches are looked for among option values too.
      {{"--ask", "--version"}, RunMode::Version, {}, {}, {}},
      // No other spellings.
      {{"-v", "--Version", "-help", "--version=1"}, RunMode::Window, {}, {}, {}},
      {{"--open", "cell_molecular_biology/cmb_tm_basic"}, RunMode::Window, "cell_molecular_biology/cmb_tm_basic", {}, {}},
      // An option given last is absent.
      {{"--open"}, RunMode::Window, {}, {}, {}},
      {{"--theme", "dark", "--open"}, RunMode::Window, {}, "dark", {}},
      // Only the first occurrence counts.
      {{"--open", "a", "--open", "b"}, RunMode::Window, "a", {}, {}},
      // Each option is looked up by itself: a value may look like an option.
      {{"--open", "--theme", "dark"}, RunMode::Window, "--theme", "dark", {}},
      {{"--theme", "Dark"}, RunMode::Window, {}, "Dark", {}},
      {{"stray", "--ask", "What is 2 + 2?", "--open", "x"}, RunMode::Window, "x", {}, "What is 2 + 2?"},
      {{"--theme=dark", "--open=x"}, RunMode::Window, {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (auto a : c.args) label += std::string(a) + " ";
    SCOPED_TRACE(label);
    const CommandLine cl = parse_command_line(c.args);
    EXPECT_EQ(cl.mode, c.mode);
    EXPECT_EQ(cl.options.open, c.open);
    EXPECT_EQ(cl.options.theme, c.theme);
    EXPECT_EQ(cl.options.ask, c.ask);
  }
}

TEST(CommandLine, VersionAndUsageLines) {
  EXPECT_EQ(version_line(), "TAVREL Cell and Molecular Biology 1.2.0 (model cell_molecular_biology)\n");
  EXPECT_EQ(usage_line(),
            "usage: tavrel-cell-molecular-biology [--open <model>/<capability>] [--theme dark|light] "
            "[--ask \"question\"] | --selftest | --version\n");
}

}  // namespace
}  // namespace desktop
