#include "desktop/selftest.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/catalogue.hpp"
#include "desktop/text.hpp"

namespace desktop {

// Until the model and the compute path are linked in, no capability can be answered: each one
// the catalogue lists is reported as not in the model's data, and the run fails. A run that
// tests nothing must never pass.
int selftest() {
  const auto start = std::chrono::steady_clock::now();
  auto out = [](const std::string& line) { std::fputs(line.c_str(), stdout); };
  out(cat(window_title(), " ", kAppVersion, " self-test: ", 1, " models\n"));
  out(cat(pad_right("model", 26), " ", pad_left("caps", 5), " ", pad_left("solved", 7), " ", pad_left("figures", 8), " ",
          pad_left("explain", 8), " ", pad_left("ms", 9), "\n"));
  std::vector<std::string> not_answered;
  std::size_t caps = 0;
  double elapsed_ms = 0.0;
  if (const IndexModel* model = find_entry(kModelId)) {
    for (const auto& topic : model->topics) {
      for (const auto& cap : topic.caps) {
        caps += 1;
        not_answered.push_back(cat(model->id, "/", cap.key, ": not in the model's data"));
      }
    }
    elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  out(cat(pad_right(kModelId, 26), " ", pad_left(cat(caps), 5), " ", pad_left("0", 7), " ", pad_left("0", 8), " ",
          pad_left("0", 8), " ", pad_left(fixed(elapsed_ms, 0), 9), "\n"));
  for (std::size_t i = 0; i < not_answered.size() && i < 40; ++i) out(cat("  not answered: ", not_answered[i], "\n"));
  out("ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n");
  out("MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 conditions=0 conditions_with_typeset_math=0 failed=0\n");
  // Nothing answered is never a pass, not even when the catalogue lists nothing.
  const bool pass = caps > 0 && not_answered.empty();
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out(cat("SUMMARY models=1 capabilities=", caps, " solved=0 not_answered=", not_answered.size(),
          " crashed=0 figures=0 (capabilities with figures 0) figures_not_drawn=0 explained=0 slowest=0ms () total=",
          fixed(total, 1), "s threads=1 => ", pass ? "PASS" : "FAIL", "\n"));
  return pass ? 0 : 1;
}

}  // namespace desktop
