// What every figure kind reads about one solved answer: its outputs, the plotted outputs,
// the heading, the capability's inputs, and the request inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"
#include "engine/figures/text_rules.hpp"

namespace figures {

struct FigureInput {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<engine::InputSpec> spec;
  std::string symbol;
  std::string meaning;
  std::string type;  // "number" when the input record gives none
  std::string unit;  // the SI unit of the input's kind; empty for plain numbers
  std::vector<std::string> choices;
};

struct FigureContext {
  std::string primary;
  std::vector<OutputEntry> outputs;
  std::vector<OutputRef> series;  // at most 4
  std::string heading;            // at most 64 characters
  std::vector<FigureInput> inputs_info;
  std::optional<std::string> label_output;
  engine::RequestInputs inputs;
};

// The first capability input record of this symbol, or null.
const FigureInput* find_input_info(const FigureContext& ctx, std::string_view symbol);

// The answer's outputs as the figures see them.
std::vector<OutputEntry> answer_outputs(const engine::ModelPack& model, std::string_view key,
                                        const engine::Answer& answer);

// The context of a solved first sample: outputs, plotted outputs, label output, heading and
// the capability's inputs.
FigureContext make_figure_context(const engine::ModelPack& model, std::string_view key, const engine::Answer& first,
                                  engine::RequestInputs inputs);

// " Your inputs: a = 1, b = (list)." for the first eight inputs; empty without inputs.
std::string caption_suffix(const engine::RequestInputs& inputs);

// Digits only, with one optional leading "+", read without overflow.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text);

// A JSON number whose text reads as a finite double.
std::optional<double> finite_number(const json::Value& value);

}  // namespace figures
