// The figures entry: a solved answer's figures, built on the thread that computed it. The
// compute front end keeps the last solved answer per thread so that the figures reuse it as
// their first sample; the figure kinds are tried in a fixed order within one sampling budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"
#include "engine/figures/budget.hpp"
#include "engine/figures/document.hpp"

namespace figures {

inline constexpr std::size_t kMaxRequestInputs = 64;

// The key of the solved-answer slot: [key, inputs, target] as compact JSON.
std::string request_json_text(const json::Value& request);

// Called after every compute on this thread: keeps a solved answer, forgets anything else.
void keep_solved_answer(const json::Value& request, const engine::Answer& answer, std::uint64_t steps);

struct CachedAnswer {
  engine::Answer answer;
  std::uint64_t steps = 0;
};

// A request text in, at most four figures out; an unreadable request or an unsolved first
// sample gives none. Services default to the real clock and compute entry.
std::vector<Figure> request_figures(const engine::ModelPack& model, std::string_view request_text,
                                    const FigureServices* services = nullptr);

struct FigureRequest {
  std::string key;
  engine::RequestInputs inputs;
  std::optional<double> time_factor;
  std::optional<std::string> target;
  std::optional<std::uint64_t> samples_wanted;
  std::optional<CachedAnswer> cached;
};

std::vector<Figure> build_figures(const engine::ModelPack& model, FigureRequest request,
                                  const FigureServices* services = nullptr);

}  // namespace figures
