/*
 * Tests the cached module constants. ModuleConst<init>::get runs its initializer once per thread
 * and returns the same payload on later calls in that thread, as the counter test shows. The
 * remaining tests pin scalar values by repr or by exact identities between doubles. They also pin
 * the lookup tables by repr, entry count, first and last key, and single lookups.
 */
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "model/core/constants.hpp"
#include "model/core/module_const.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;

// Thread-local, so each thread counts only its own initializer runs.
thread_local int t_builds = 0;
py::PyResult counted_init() {
  ++t_builds;
  return py::make_list({F(1.0)});
}

TEST(ModuleConsts, BuiltOncePerThreadAndShared) {
  // Two gets on one thread build once and share one payload.
  auto a = ModuleConst<counted_init>::get();
  auto b = ModuleConst<counted_init>::get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(t_builds, 1);
  EXPECT_TRUE(a->same_payload(*b));
  int other_builds = -1;
  // A new thread builds its own copy: its counter reads 1, and the main thread's counter stays at
  // 1.
  std::thread([&] {
    auto c = ModuleConst<counted_init>::get();
    auto d = ModuleConst<counted_init>::get();
    other_builds = t_builds;
  }).join();
  EXPECT_EQ(other_builds, 1);
  EXPECT_EQ(t_builds, 1);
}

TEST(ModuleConsts, ScalarValues) {
  EXPECT_EQ(repr(const_gas_constant()), "8.31446261815324");
  EXPECT_EQ(repr(const_gas_constant()), "8.31446261815324");
  // N_A times k_B must equal R exactly as a double, not just approximately.
  EXPECT_EQ(const_avogadro()->float_value() * const_boltzmann()->float_value(),
            const_gas_constant()->float_value());
  EXPECT_EQ(repr(const_faraday()), "96485.33212331001");
  // The rpm factor times 60 must equal 2π exactly.
  EXPECT_EQ(const_rpm_to_rad_per_s()->float_value() * 60.0, 2.0 * M_PI);
  EXPECT_EQ(const_ln2()->float_value(), std::log(2.0));
  EXPECT_EQ(repr(const_seconds_per_hour()), "3600.0");
  EXPECT_EQ(repr(const_seconds_per_minute()), "60.0");
  EXPECT_EQ(repr(init_standard_gravity()), "9.80665");
}

TEST(ModuleConsts, Tables) {
  auto w = const_molecule_weights();
  EXPECT_EQ(repr(w), "{'dsDNA': (617.96, 36.04), 'ssDNA': (308.97, 18.02), 'RNA': (320.5, 159.0)}");
  // A second call returns the same payload, not a rebuilt table.
  EXPECT_TRUE(w->same_payload(*const_molecule_weights()));
  EXPECT_EQ(repr(const_inhibition_modes()),
            "{'competitive': (True, False), 'uncompetitive': (False, True), 'noncompetitive': (True, True)}");
  EXPECT_EQ(repr(const_a260_factors()), "{'dsDNA': 50.0, 'ssDNA': 33.0, 'RNA': 40.0}");
  EXPECT_EQ(repr(const_dna_complement()), "{'A': 'T', 'T': 'A', 'G': 'C', 'C': 'G'}");
  EXPECT_EQ(repr(const_rna_complement()), "{'A': 'U', 'U': 'A', 'G': 'C', 'C': 'G'}");
  EXPECT_EQ(repr(const_base_extinction()), "{'A': 15400.0, 'C': 7400.0, 'G': 11500.0, 'T': 8700.0}");
  EXPECT_EQ(repr(const_dna_masses()), "{'A': 331.2218, 'C': 307.1971, 'G': 347.2212, 'T': 322.2085}");
  EXPECT_EQ(repr(const_rna_masses()), "{'A': 347.2212, 'C': 323.1965, 'G': 363.2206, 'U': 324.1813}");
  EXPECT_EQ(repr(const_phosphate_mass()), "79.979902");
  EXPECT_EQ(repr(const_water_mass()), "18.0153");
  auto pairs = const_pair_extinction();
  ASSERT_TRUE(pairs);
  const auto& items = pairs->dict().items;
  // Sixteen two-letter keys, from AA to TT.
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items.front().first.str(), "AA");
  EXPECT_EQ(items.back().first.str(), "TT");
  EXPECT_EQ(repr(py::get_item(*pairs, S("CA"))), "21200.0");
  EXPECT_EQ(repr(const_nn_initiation()), "(0.2, -5.7)");
  EXPECT_EQ(repr(const_nn_terminal_at()), "(2.2, 6.9)");
  EXPECT_EQ(repr(const_nn_symmetry()), "(0.0, -1.4)");
  EXPECT_EQ(const_nn_pairs()->dict().items.size(), 10u);
}

TEST(ModuleConsts, GeneticCode) {
  auto code = const_genetic_code();
  ASSERT_TRUE(code);
  const auto& items = code->dict().items;
  // The genetic code has 64 DNA codons, from TTT to GGG, and stop codons map to '*'.
  ASSERT_EQ(items.size(), 64u);
  EXPECT_EQ(items.front().first.str(), "TTT");
  EXPECT_EQ(items.back().first.str(), "GGG");
  EXPECT_EQ(repr(py::get_item(*code, S("ATG"))), "'M'");
  EXPECT_EQ(repr(py::get_item(*code, S("TGA"))), "'*'");
  EXPECT_EQ(repr(py::get_item(*code, S("TAA"))), "'*'");
  EXPECT_EQ(repr(py::get_item(*code, S("TGG"))), "'W'");
  EXPECT_EQ(repr(py::get_item(*code, S("GCC"))), "'A'");
  // Keys use T, not U, so the RNA codon AUG is not found.
  EXPECT_FALSE(py::get_item(*code, S("AUG")));
}

}  // namespace
}  // namespace cmb
