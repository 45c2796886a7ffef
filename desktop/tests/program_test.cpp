// Runs the built program for the requests that need no window, and without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// `env_prefix` is put before the program (for example "env -u DISPLAY").
Outcome run(const std::string& args, const std::string& env_prefix = "") {
  // CTest runs each test in its own process at the same time: the files are per process.
  const std::string base = ::testing::TempDir() + "/tavrel_" + std::to_string(::getpid());
  const std::string out = base + "_out.txt";
  const std::string err = base + "_err.txt";
  const std::string cmd = env_prefix + " '" + OV_TAVREL_PATH + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  Outcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

const char* kVersion = "TAVREL Cell and Molecular Biology 1.2.0 (model cell_molecular_biology)\n";
const char* kUsage =
    "usage: tavrel-cell-molecular-biology [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | "
    "--selftest | --version\n";

TEST(Program, VersionAndHelpNeedNoDisplay) {
  struct Case {
    const char* args;
    const char* out;
  };
  for (const Case& c : {Case{"--version", kVersion}, Case{"-V", kVersion}, Case{"-V --help", kVersion},
                        Case{"--ask --version", kVersion}, Case{"-h", kUsage}, Case{"--help --selftest", kUsage}}) {
    SCOPED_TRACE(c.args);
    Outcome r = run(c.args, "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Program, WithoutADisplayTheWindowFailsLoudly) {
  Outcome r = run("--theme dark", "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/nonexistent");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("TAVREL could not open its window: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
}

// With nothing that can answer, the self-test must fail rather than pass.
TEST(Program, SelftestThatAnswersNothingFails) {
  Outcome r = run("--selftest", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.rfind("TAVREL Cell and Molecular Biology 1.2.0 self-test: 1 models\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("SUMMARY models=1 capabilities=94 solved=0 not_answered=94"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("=> FAIL\n"), std::string::npos);
}

}  // namespace
