/*
 * Turns the process arguments into a run mode. Version and help print one line and return 0, and
 * the self-test returns its own code; only the window mode builds window options and hands
 * create_app to run_window. end_process flushes both streams before _Exit, which runs no
 * destructors or atexit handlers.
 */
#include "desktop/entry.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "desktop/capability_page.hpp"
#include "desktop/catalogue.hpp"
#include "desktop/command_line.hpp"
#include "desktop/icon.hpp"
#include "desktop/selftest.hpp"
#include "desktop/window.hpp"

namespace desktop {

int desktop_main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine cl = parse_command_line(args);
  switch (cl.mode) {
    case RunMode::Version: std::fputs(version_line().c_str(), stdout); return 0;
    case RunMode::Help: std::fputs(usage_line().c_str(), stdout); return 0;
    case RunMode::Selftest: return selftest();
    case RunMode::Window: break;
  }

  WindowOptions options;
  options.title = window_title();
  options.app_id = app_id();
  if (auto icon = window_icon()) options.icon = std::move(*icon);

  LaunchOptions launch = std::move(cl.options);
  // The launch options move into a mutable lambda, so create_app can take them by move once
  // run_window supplies the Ui.
  auto result = run_window(options, [launch = std::move(launch)](Ui& ui) mutable {
    return create_app(ui, std::move(launch));
  });
  // A window that fails to open reports run_window's reason on standard error and makes the
  // process exit with 1.
  if (!result) {
    std::fprintf(stderr, "%s could not open its window: %s\n", std::string(kBrand).c_str(), result.error().c_str());
    return 1;
  }
  return 0;
}

void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace desktop
