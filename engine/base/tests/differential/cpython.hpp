// Running CPython beside a test, for the tests that compare this system with Python itself.
// OV_PYTHON is the interpreter CMake found (empty or "...NOTFOUND" when there is none).
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace ov_testing {

inline std::string python_path() { return OV_PYTHON; }

inline bool python_available() {
  const std::string python = python_path();
  return !python.empty() && python.find("NOTFOUND") == std::string::npos && ::access(python.c_str(), X_OK) == 0;
}

// Standard output of a shell command (empty when it cannot be started).
inline std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[65536];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  ::pclose(pipe);
  return out;
}

inline std::vector<std::string> run_command_lines(const std::string& command) {
  std::vector<std::string> lines;
  std::istringstream text(run_command(command));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// `python script input`: what the script prints for the cases in the input file.
inline std::string run_python(const std::filesystem::path& script, const std::filesystem::path& input) {
  return run_command("\"" + python_path() + "\" \"" + script.string() + "\" \"" + input.string() + "\"");
}

// A file in the temporary folder, one per test process (CTest runs tests side by side).
inline std::filesystem::path temp_file(const std::string& stem, const std::string& ext = ".txt") {
  return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ext);
}

inline std::filesystem::path write_lines(const std::string& stem, const std::vector<std::string>& lines) {
  const std::filesystem::path path = temp_file(stem, ".jsonl");
  std::ofstream f(path);
  for (const std::string& l : lines) f << l << '\n';
  return path;
}

// Pieces of the runtime probe's line format: a JSON string literal, and a double as C99
// hexadecimal text ("inf", "-inf", "nan" for the others), which loses no bit.
inline std::string json_string(std::string_view text) {
  std::string out;
  json::write_json_string(out, text);
  return out;
}

inline std::string hex_float_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", x);
  return buf;
}

}  // namespace ov_testing
