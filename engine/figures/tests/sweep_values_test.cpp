/*
 * Checks the sweep helpers by worked cases. sweep_range picks the span a candidate is swept over,
 * and input_sample_values fills that span or takes the presets. The order helpers decide which
 * samples come first or are kept. inputs_with_sample writes one sample back into the request
 * inputs, and the naming helpers describe what is swept. Every candidate starts from number(), so
 * it is a plain number named "x" unless a case changes it.
 */
#include <gtest/gtest.h>

#include "engine/figures/kinds.hpp"
#include "engine/figures/sweep_values.hpp"

namespace figures {
namespace {

SweepCandidate number(double v) {
  SweepCandidate c;
  c.symbol = "x";
  c.value = v;
  return c;
}

// Integer candidates get their own ranges: integer(5) sweeps {1, 9}, while number(2) sweeps {0.5,
// 3.5}.
SweepCandidate integer(double v) {
  SweepCandidate c = number(v);
  c.integer = true;
  return c;
}

TEST(SweepRange, Rules) {
  SweepCandidate zero_min = number(0);
  zero_min.minimum = 0;
  SweepCandidate five_min9 = number(5);
  five_min9.minimum = 9;
  SweepCandidate stepped = number(3);
  stepped.step = 0.5;
  SweepCandidate logged = number(2);
  logged.log = true;
  SweepCandidate spanned = number(0);
  spanned.span = true;
  // A minimum lifts the range, so five_min9 goes to {9, 10} and zero_min to {0, 1}. A step widens
  // it: 3 with step 0.5 gives {-1, 7}.
  const std::pair<SweepCandidate, std::pair<double, double>> cases[] = {
      {integer(5), {1, 9}},  {integer(2), {0, 6}},    {integer(-3), {-7, 1}},  {integer(12), {-8, 32}},
      {number(2), {0.5, 3.5}}, {number(-2), {-3.5, -0.5}}, {zero_min, {0, 1}},  {five_min9, {9, 10}},
      {stepped, {-1, 7}},    {logged, {0.2, 20}},     {spanned, {-3, 3}},      {number(0), {-1, 1}},
  };
  for (const auto& [c, expected] : cases) EXPECT_EQ(sweep_range(c), expected) << c.value;
}

TEST(InputSampleValues, Rules) {
  EXPECT_EQ(input_sample_values(number(2), 4), (std::vector<double>{0.5, 1.5, 2, 2.5, 3.5}));
  EXPECT_EQ(input_sample_values(integer(5), 5), (std::vector<double>{1, 3, 5, 7, 9}));
  SweepCandidate stepped = number(3);
  stepped.step = 0.5;
  EXPECT_EQ(input_sample_values(stepped, 9), (std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}));
  SweepCandidate preset = integer(40);
  preset.preset_values = std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1};
  // The eight presets come back sorted, with the candidate's own 40 added as the ninth value.
  EXPECT_EQ(input_sample_values(preset, 9), (std::vector<double>{1, 3, 5, 10, 15, 20, 30, 35, 40}));
}

TEST(SampleOrder, BisectionAndSubsample) {
  EXPECT_EQ(bisection_order(0), (std::vector<std::size_t>{}));
  EXPECT_EQ(bisection_order(1), (std::vector<std::size_t>{0}));
  EXPECT_EQ(bisection_order(2), (std::vector<std::size_t>{0, 1}));
  // Both ends come first, then the midpoint, then the quarters: 0, 4, 2, 1, 3.
  EXPECT_EQ(bisection_order(5), (std::vector<std::size_t>{0, 4, 2, 1, 3}));
  std::vector<std::size_t> order = bisection_order(41);
  std::sort(order.begin(), order.end());
  // Sorted, the order of 41 must be exactly 0 to 40, each index once.
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(even_subsample({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4), (std::vector<double>{0, 3, 6, 9}));
  // The indices count from 1. Asking for more than there are returns all of them.
  EXPECT_EQ(spread_indices(5, 4), (std::vector<std::size_t>{1, 2, 3, 5}));
  EXPECT_EQ(spread_indices(3, 10), (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(spread_indices(7, 1), (std::vector<std::size_t>{7}));
  const std::vector<std::size_t> hundred = spread_indices(100, 40);
  EXPECT_EQ(hundred.size(), 40u);
  EXPECT_EQ(hundred.front(), 1u);
  EXPECT_EQ(hundred.back(), 100u);
}

TEST(InputsWithSample, Texts) {
  const engine::RequestInputs inputs = {{"n", engine::InputValue::integer(5)}, {"x", engine::InputValue::text("1")}};
  auto text_of = [](const engine::RequestInputs& in, std::string_view name) {
    for (const auto& [n, v] : in) {
      if (n == name) return v.as_text();
    }
    return std::string("missing");
  };
  SweepCandidate n = integer(5);
  n.symbol = "n";
  // A half rounds away from zero for integers: 2.5 becomes 3 and -2.5 becomes -3.
  EXPECT_EQ(text_of(inputs_with_sample(inputs, n, 2.5), "n"), "3");
  EXPECT_EQ(text_of(inputs_with_sample(inputs, n, -2.5), "n"), "-3");
  SweepCandidate in_text = integer(3);
  in_text.symbol = "x";
  // Only characters 4 to 5 of the text, the "3", are replaced, and 7.2 is rounded to 7.
  in_text.number_in_text = NumberInText{"Use 3 primers", 4, 5};
  EXPECT_EQ(text_of(inputs_with_sample(inputs, in_text, 7.2), "x"), "Use 7 primers");
  SweepCandidate unit = number(5);
  unit.written_unit = "mM";
  EXPECT_EQ(text_of(inputs_with_sample(inputs, unit, 37.5), "x"), "37.5 mM");
  SweepCandidate matrix = number(1);
  matrix.kind = SweepCandidate::Kind::Entry;
  matrix.matrix = true;
  matrix.columns = 2;
  matrix.entry = 1;
  matrix.stored_values = {1, 2, 3, 4};
  // Entry 1 counts from zero in the stored values. Rows of two columns are joined by "; ", and
  // every value is written with one decimal.
  EXPECT_EQ(text_of(inputs_with_sample(inputs, matrix, 2.5), "x"), "1.0, 2.5; 3.0, 4.0");
  SweepCandidate vector = matrix;
  vector.matrix = false;
  EXPECT_EQ(text_of(inputs_with_sample(inputs, vector, 2.5), "x"), "1.0, 2.5, 3.0, 4.0");
}

TEST(SweepNames, EntryRefAndLabel) {
  SweepCandidate m = number(1);
  m.symbol = "A";
  m.kind = SweepCandidate::Kind::Entry;
  m.matrix = true;
  m.columns = 4;
  m.entry = 5;
  // Entry 5 with 4 columns names row 2, column 2, counting from 1. Without the matrix flag it
  // names index 6.
  EXPECT_EQ(entry_ref_name(m), "A[2,2]");
  m.matrix = false;
  EXPECT_EQ(entry_ref_name(m), "A[6]");
  SweepCandidate t = integer(3);
  t.symbol = "q";
  t.number_in_text = NumberInText{"3", 0, 1};
  EXPECT_EQ(entry_ref_name(t), "the number in q");
  SweepCandidate l = number(1);
  l.label = "substrate concentration";
  l.unit = "mol/m^3";
  EXPECT_EQ(input_label(l), "Substrate concentration (mol/m^3)");
  // A unit of "1" is left out of the label.
  l.unit = "1";
  EXPECT_EQ(input_label(l), "Substrate concentration");
}

}  // namespace
}  // namespace figures
