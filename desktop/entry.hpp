// The process entry: version, help and self-test without a window, else the window.
#pragma once

namespace desktop {

// Runs the program for the process arguments and returns its exit code.
int desktop_main(int argc, char** argv);

// Flushes standard output and standard error and ends the process at once, so that detached
// workers never run into process-wide objects being torn down.
[[noreturn]] void end_process(int code);

}  // namespace desktop
