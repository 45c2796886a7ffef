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

// Holds the exit code of one run, which is -1 when the shell did not exit normally, along with
// everything it wrote to stdout and stderr.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Reads a whole file as raw bytes and gives an empty string when nothing can be read.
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
  // The program path is quoted, but args goes in as it stands, so the shell splits it into
  // separate arguments. stdout and stderr are redirected to the two per-process files.
  const std::string cmd = env_prefix + " '" + OV_TAVREL_PATH + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  Outcome r;
  // std::system returns a wait status. WIFEXITED is false when the child ended by a signal, and
  // the code becomes -1 in that case.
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
  // Whenever -V or --version is given, even after --help or --ask, the version line comes out. -h,
  // and --help alongside --selftest, print the usage line, and every case exits 0 with nothing on
  // stderr.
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
  // Besides removing both display variables, XDG_RUNTIME_DIR points at a missing directory, so the
  // run has no display to reach. The test expects exit code 1 and nothing on stdout.
  Outcome r = run("--theme dark", "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/nonexistent");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // rfind starting at position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(r.err.rfind("TAVREL could not open its window: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
}

// The self-test runs without a display: every stage is tested and holds, and the run passes.
TEST(Program, SelftestWithoutADisplay) {
  Outcome r = run("--selftest", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(r.err, "");
  const auto has = [&](std::string_view text) { return r.out.find(text) != std::string::npos; };
  // Also a prefix check: the title, the header row and the model row up to its solved count must
  // match exactly, column spacing included.
  EXPECT_EQ(r.out.rfind("TAVREL Cell and Molecular Biology 1.2.0 self-test: 1 models\n"
                        "model                       caps  solved  figures  explain        ms\n"
                        "cell_molecular_biology        94      94 ",
                        0),
            0u)
      << r.out;
  EXPECT_TRUE(has("\nASK example_questions=94 read_as_own_capability=")) << r.out;
  EXPECT_TRUE(has("\nMATH formulas=94 typeset=94 (100.00%) shown_as_text=0 conditions=")) << r.out;
  EXPECT_TRUE(has(" failed=0\n")) << r.out;
  EXPECT_TRUE(has("\nSUMMARY models=1 capabilities=94 solved=94 not_answered=0 crashed=0 figures=")) << r.out;
  EXPECT_TRUE(has(" figures_not_drawn=0 explained=0 slowest=")) << r.out;
  EXPECT_FALSE(has("  not answered: ") || has("  crashed: ") || has("  figure not drawn: ") ||
               has("  formula not typeset: "))
      << r.out;
  // The earlier ASK check fixes only the count of example questions, while this one pins both
  // rates at 94 of 94.
  EXPECT_TRUE(has("\nASK example_questions=94 read_as_own_capability=94 (100.0%) own_in_top6=94 (100.0%)\n"))
      << r.out;
  EXPECT_FALSE(has("  not tested: ")) << r.out;
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(r.out.ends_with(" => PASS\n")) << r.out;
}

}  // namespace
