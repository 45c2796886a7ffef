// One input the figures may vary (a whole input, an entry of a vector or matrix, or a whole
// number written inside a text) and the value rules every varying figure shares: its range,
// the values to try, the order of runs, reading a plotted number, its names, and the request
// inputs of one sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/figures/text_rules.hpp"

namespace figures {

struct NumberInText {
  std::string text;
  std::size_t start = 0;  // bytes of the digits
  std::size_t end = 0;
};

struct SweepCandidate {
  enum class Kind { Whole, Entry };
  Kind kind = Kind::Whole;
  std::size_t entry = 0;
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<double> step;
  bool matrix = false;
  std::size_t columns = 0;
  std::string symbol;
  std::string written_unit;
  std::string label;
  std::string unit;
  std::vector<double> stored_values;
  std::vector<OutputRef> series;
  std::optional<NumberInText> number_in_text;
  std::optional<std::string> label_output;
  std::optional<std::vector<double>> preset_values;
  double value = 0;
  bool integer = false;
  bool span = false;
  bool log = false;
  bool unit_step = false;
};

std::optional<double> output_number(const std::vector<OutputEntry>& outputs, const OutputRef& ref);
std::pair<double, double> sweep_range(const SweepCandidate& c);
std::vector<double> input_sample_values(const SweepCandidate& c, std::size_t n);
std::vector<double> even_subsample(const std::vector<double>& values, std::size_t n);
std::vector<std::size_t> bisection_order(std::size_t n);
std::string input_label(const SweepCandidate& c);
std::string entry_ref_name(const SweepCandidate& c);
engine::RequestInputs inputs_with_sample(const engine::RequestInputs& inputs, const SweepCandidate& c, double x);

// The nearest whole number, halves away from zero, saturated to 64 bits (NaN gives 0).
std::int64_t nearest_integer(double x);
// Whether a set of values is flat: max - min at most 1e-12 of the larger magnitude.
bool is_flat(double min, double max);

}  // namespace figures
