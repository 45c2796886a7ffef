// Data for the fits' benchmarks. A memo can serve a repeated fit (the nonlinear fit keeps its
// trial grid's powers by the span of S, and the rounding keeps the last outputs), so each fit is
// timed on data that change from one iteration to the next as well as on repeats: a
// Michaelis-Menten curve sampled at n points in a few variants whose spans of S differ, and six
// realistic assays (fit_data_sets.json, read by the CPython side too).
#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace fit_bench {

struct RateData {
  std::vector<double> S;
  std::vector<double> v;
};

// Variant 0 is Vmax 100, Km 5 at S = 0.5, 1, 1.5, ...; the others shift S and change the curve.
inline constexpr std::size_t kCurveVariants = 5;

// The curve at n points, with a small alternating deviation.
inline RateData curve(std::size_t n, std::size_t variant) {
  struct Shape {
    double offset, Km, Vmax;
  };
  static constexpr std::array<Shape, kCurveVariants> kShapes = {
      {{0.0, 5.0, 100.0}, {0.15, 3.0, 80.0}, {0.4, 8.0, 120.0}, {0.05, 12.0, 60.0}, {0.3, 2.0, 40.0}}};
  const Shape& shape = kShapes[variant % kCurveVariants];
  RateData d;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = 0.5 * static_cast<double>(i + 1) + shape.offset;
    d.S.push_back(s);
    d.v.push_back(shape.Vmax * s / (shape.Km + s) * (i % 2 == 0 ? 1.01 : 0.99));
  }
  return d;
}

inline std::vector<double> numbers_of(const json::Value* list) {
  std::vector<double> out;
  if (list != nullptr && list->is_array()) {
    for (const json::Value& x : list->as_array()) out.push_back(x.as_double());
  }
  return out;
}

// The six assays, the worked example first; none when the file is missing.
inline const std::vector<RateData>& assays() {
  static const std::vector<RateData> table = [] {
    std::vector<RateData> out;
    std::ifstream in(OV_SOURCE_DIR "/model/core/bench/fit_data_sets.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = json::parse_json_text(text.str());
    const json::Value* sets = doc ? doc->get("michaelis_menten") : nullptr;
    if (sets == nullptr || !sets->is_array()) return out;
    for (const json::Value& set : sets->as_array()) out.push_back({numbers_of(set.get("S")), numbers_of(set.get("v"))});
    return out;
  }();
  return table;
}

}  // namespace fit_bench
