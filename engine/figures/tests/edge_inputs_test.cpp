// Inputs at the edges of their ranges give figures or none, never a crash, a hang or a
// document with a non-finite number: every worked example with each of its number inputs
// set to 1e-300, 1e300, 0 and -1 in turn (its unit kept), and each letter input grown to 400
// letters. Run under the sanitizers too.
#include <gtest/gtest.h>

#include "engine/core/compute.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/tests/edge_inputs.hpp"
#include "engine/figures/tests/svg_check.hpp"
#include "engine/figures/tests/worked_examples_support.hpp"
#include "engine/figures/text_rules.hpp"
#include "model/core/model.hpp"

namespace figures {
namespace {

TEST(EdgeInputFigures, NeverBreakADocument) {
  const engine::ModelPack& model = cmb::get_model();
  std::size_t requests = 0;
  std::size_t figures = 0;
  for (const auto& example : test::worked_examples()) {
    const auto request = json::parse_json_text(example.request);
    ASSERT_TRUE(request);
    const bool example_draws = !request_figures(model, example.request, &test::frozen_clock()).empty();
    for (const auto& [name, value] : request->get("inputs")->as_object().members()) {
      for (json::Value edge : test::edge_values(value)) {
        const std::string text = test::with_input(*request, name, std::move(edge));
        const auto list = request_figures(model, text, &test::frozen_clock());
        ++requests;
        figures += list.size();
        // Figures come exactly with a solved answer of a capability that draws them.
        const auto answer = json::parse_json_text(engine::compute_request_text(model, text));
        ASSERT_TRUE(answer);
        const bool solved = answer->get("outcome")->as_string() == "SOLVED";
        EXPECT_EQ(!list.empty(), solved && example_draws) << text;
        for (const Figure& f : list) {
          for (const std::string& problem : test::check_svg(f.svg)) ADD_FAILURE() << text << ": " << problem;
        }
      }
    }
  }
  EXPECT_GT(requests, 300u);
  std::printf("edge inputs: %zu requests, %zu figures\n", requests, figures);
}

}  // namespace
}  // namespace figures
