/*
 * Turns one variable input into sample values and writes each sample back into the request inputs.
 * sweep_range picks the interval around the current value, and input_sample_values fills it and
 * makes sure the current value is among the samples. even_subsample and bisection_order thin the
 * samples and order the runs. inputs_with_sample writes one sample back in the input's own written
 * form, and output_number reads one finite number, or one array entry, from a run's outputs.
 */
#include "engine/figures/sweep_values.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/base/num_text.hpp"

namespace figures {

std::int64_t nearest_integer(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // The double 9223372036854775807.0 equals 2^63 exactly, so these tests catch every rounded value
  // the cast could not hold.
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

// A relative test: min 1 and max 1+1e-13 count as flat, and min = max = 0 counts as flat since 0
// <= 0.
bool is_flat(double min, double max) { return max - min <= 1e-12 * std::max(std::fabs(max), std::fabs(min)); }

std::optional<double> output_number(const std::vector<OutputEntry>& outputs, const OutputRef& ref) {
  // Only the first output with the symbol is read. An entry index needs an array long enough, and
  // a non-number or non-finite value gives no number.
  const auto it = std::find_if(outputs.begin(), outputs.end(), [&](const OutputEntry& e) { return e.symbol == ref.symbol; });
  if (it == outputs.end()) return std::nullopt;
  const json::Value* v = &it->value;
  if (ref.entry) {
    if (!v->is_array() || v->as_array().size() <= *ref.entry) return std::nullopt;
    v = &v->as_array()[*ref.entry];
  }
  if (!v->is_number()) return std::nullopt;
  const double x = v->as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// The first matching case decides. A step gives ±8 steps, e.g. value 5 with step 0.5 gives 1..9. A
// positive log input spans a factor of 10 each way. A span input gives ±2|v|, or ±3 at zero.
// Integers of 10 or more get ±20; smaller integers get ±max(ceil(0.75|v|), 4), not below 0 when v
// ≥ 0, e.g. 3 gives 0..7. Other non-zero values give 0.25v..1.75v in order, and zero gives -1..1.
std::pair<double, double> sweep_range(const SweepCandidate& c) {
  const double v = c.value;
  double lo;
  double hi;
  if (c.step) {
    lo = v - 8 * *c.step;
    hi = v + 8 * *c.step;
  } else if (c.log && v > 0) {
    lo = v / 10;
    hi = 10 * v;
  } else if (c.span) {
    const double d = v == 0 ? 3.0 : 2 * std::fabs(v);
    lo = v - d;
    hi = v + d;
  } else if (c.integer && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (c.integer) {
    const double d = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    lo = v >= 0 ? std::max(v - d, 0.0) : v - d;
    hi = v + d;
  } else if (v != 0) {
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1;
    hi = 1;
  }
  if (c.minimum && !std::isnan(*c.minimum)) lo = std::max(lo, *c.minimum);
  if (c.maximum && !std::isnan(*c.maximum)) hi = std::min(hi, *c.maximum);
  // When the bounds empty the range, hi is set 4 (integer) or 1 above lo, without checking the
  // maximum again.
  if (lo >= hi) hi = lo + (c.integer ? 4 : 1);
  return {lo, hi};
}

std::vector<double> input_sample_values(const SweepCandidate& c, std::size_t n) {
  std::vector<double> values;
  if (c.preset_values) {
    for (double x : *c.preset_values) {
      if (values.size() >= 64) break;
      if (std::isfinite(x)) values.push_back(x);
    }
  } else {
    const auto [lo, hi] = sweep_range(c);
    const double v = c.value;
    if (c.step) {
      // Samples are v + k·step with |k| up to n/2, capped at 8 and at least 1, kept only inside
      // the clipped range; e.g. n=10 gives k=-5..5.
      const long h = std::max(1L, std::min(static_cast<long>(n / 2), 8L));
      for (long k = -h; k <= h; ++k) {
        const double x = v + static_cast<double>(k) * *c.step;
        if (x >= lo && x <= hi) values.push_back(x);
      }
    } else if (c.integer) {
      // m counts the whole numbers in the range, and the stride t=ceil(m/n) keeps about n samples
      // from lo upward. E.g. range 0..7 with n=5 gives m=8, t=2 and samples 0, 2, 4, 6.
      const double span = hi - lo;
      const double m = span < 0 ? 1.0 : std::floor(span) + 1;
      const double t = std::max(std::ceil(m / static_cast<double>(n)), 1.0);
      const double count = std::ceil(m / t);
      for (double i = 0; i < count && values.size() < 4096; ++i) values.push_back(lo + i * t);
    } else if (c.log && lo > 0) {
      for (std::size_t i = 0; i < n; ++i) {
        // A geometric sequence from lo to hi; e.g. 1..100 with n=3 gives 1, 10, 100.
        values.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / static_cast<double>(n - 1)));
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        values.push_back(lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(n - 1));
      }
    }
  }
  const double v = c.value;
  const double tolerance = std::max(std::fabs(v), 1e-300) * 1e-12;
  const bool present = std::any_of(values.begin(), values.end(), [&](double x) { return std::fabs(x - v) <= tolerance; });
  // The current value is added when no sample lies within 1e-12 of it, relative to its magnitude,
  // and only then are the samples sorted, preset ones included.
  if (!present) {
    values.push_back(v);
    std::stable_sort(values.begin(), values.end(), [](double a, double b) { return a < b; });
  }
  return values;
}

std::vector<double> even_subsample(const std::vector<double>& values, std::size_t n) {
  const std::size_t len = values.size();
  if (n >= len || n < 2) return values;
  std::vector<double> out;
  // Evenly spread indices including both ends, by integer division; e.g. len 10 with n=4 picks 0,
  // 3, 6, 9.
  for (std::size_t i = 0; i < n; ++i) out.push_back(values[i * (len - 1) / (n - 1)]);
  return out;
}

// The ends come first, then midpoints breadth-first, so each prefix of the order covers the range
// ever more finely and every index appears once. E.g. n=5 gives 0, 4, 2, 1, 3.
std::vector<std::size_t> bisection_order(std::size_t n) {
  std::vector<std::size_t> out;
  if (n == 0) return out;
  out.push_back(0);
  if (n == 1) return out;
  out.push_back(n - 1);
  std::deque<std::pair<std::size_t, std::size_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    const auto [a, b] = queue.front();
    queue.pop_front();
    const std::size_t g = (a + b) / 2;
    if (g != a && g != b) {
      out.push_back(g);
      queue.emplace_back(a, g);
      queue.emplace_back(g, b);
    }
  }
  return out;
}

std::string input_label(const SweepCandidate& c) {
  std::string out = ellipsize(capitalize_first(c.label), 52);
  // A unit of "1" counts as no unit.
  if (!c.unit.empty() && c.unit != "1") out += " (" + c.unit + ")";
  return out;
}

std::string entry_ref_name(const SweepCandidate& c) {
  if (c.number_in_text) return "the number in " + c.symbol;
  if (c.kind == SweepCandidate::Kind::Entry) {
    const auto pos = static_cast<std::int64_t>(c.entry);
    // Entries are named one-based, and a matrix's flat index splits by rows; e.g. entry 5 with 3
    // columns gives [2,3].
    if (c.matrix) {
      const auto cols = static_cast<std::int64_t>(c.columns == 0 ? 1 : c.columns);
      return c.symbol + "[" + num::int_to_text(pos / cols + 1) + "," + num::int_to_text(pos % cols + 1) + "]";
    }
    return c.symbol + "[" + num::int_to_text(pos + 1) + "]";
  }
  return c.symbol;
}

engine::RequestInputs inputs_with_sample(const engine::RequestInputs& inputs, const SweepCandidate& c, double x) {
  std::string s;
  if (c.number_in_text) {
    const NumberInText& t = *c.number_in_text;
    s = t.text.substr(0, t.start) + num::int_to_text(nearest_integer(x)) + t.text.substr(t.end);
  } else if (c.kind == SweepCandidate::Kind::Entry) {
    std::vector<double> values = c.stored_values;
    if (c.entry < values.size()) values[c.entry] = x;
    // For a vector, cols is one more than the count, so i % cols is never 0 for i > 0 and every
    // separator is a comma. A matrix gets "; " at each row start, e.g. 2×2 gives "1, 2; 3, 4".
    const std::size_t cols = c.matrix ? (c.columns == 0 ? 1 : c.columns) : values.size() + 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i != 0) s += (c.matrix && i % cols == 0) ? "; " : ", ";
      num::append_float_repr(s, values[i]);
    }
  } else if (c.integer) {
    s = num::int_to_text(nearest_integer(x));
  } else {
    s = num::float_repr(x);
    if (!c.written_unit.empty()) s += " " + c.written_unit;
  }
  return inputs_with_value(inputs, c.symbol, s);
}

}  // namespace figures
