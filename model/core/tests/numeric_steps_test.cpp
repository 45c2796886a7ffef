// The step counts of the numeric routines and of the bodies built on them, as the runtime's
// operators count them one by one (figures taken before the plain-double paths existed), and
// the exact step at which a limit stops them: the routines' values and counts must not depend
// on which path computed them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/budget.hpp"
#include "model/core/dispatch.hpp"
#include "model/core/numeric.hpp"
#include "model/procedures/michaelis_menten_fit.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyResult;
using py::PyValue;

PyResult run_row(const char* id, std::vector<PyValue> args) {
  const ProcRow* row = model_dispatcher().find(id);
  if (row == nullptr || row->body == nullptr) return py::other_error(std::string("no body ") + id);
  return row->body(args);
}

struct StepCase {
  const char* name;
  std::function<PyResult()> run;
  std::uint64_t steps;
  const char* repr;  // the value, for the routines; the start of the Dict's repr, for bodies
};

std::vector<StepCase> cases() {
  const PyValue S = Fs({1, 2, 5, 10, 20, 50});
  const PyValue v = Fs({16, 29.5, 49, 68, 79, 92});
  return {
      {"frap_half_time_equation(0.1)", [] { return frap_half_time_equation(F(0.1)); }, 95, "0.45239937259111007"},
      {"frap_half_time_equation(10.0)", [] { return frap_half_time_equation(F(10.0)); }, 380, "-0.25090398145211584"},
      {"frap_half_time_equation(0.0)", [] { return frap_half_time_equation(F(0.0)); }, 8521, "0.5"},
      {"bisect_root on the FRAP closure",
       [] { return bisect_root(frap_closure(), F(0.1), F(10.0), I(400)); }, 11347, "2.235658152648222"},
      {"mm_fit_objective", [=] { return mm_fit_objective(S, v, F(5.0)); }, 83, "-22.163648329674228"},
      {"mm_fit_sums", [=] { return mm_fit_sums(S, v, F(5.0)); }, 36, "(227.76493506493506, 2.270301156275182)"},
      {"fit_line", [] { return fit_line(Fs({1, 2, 3, 4}), Fs({2.5, 4.5, 5.0, 9.0})); }, 49,
       "(2.0, 0.25, 0.898876404494382)"},
      {"mean_of", [] { return mean_of(Fs({1, 2, 3, 4})); }, 5, "2.5"},
      {"nonlinear fit", [=] { return run_row("cmb_michaelis_menten_nonlinear_fit", {S, v}); }, 72620,
       "{'Km': 5.07927661205, 'Vmax': 100.713684406, 'rss': 5.86752641346, 'r2': 0.998641527345}"},
      {"nonlinear fit, three points",
       [] { return run_row("cmb_michaelis_menten_nonlinear_fit", {Fs({0.5, 1, 8}), Fs({10, 20, 30})}); }, 39520,
       "{'Km': 0.88987453246, 'Vmax': 33.7733357462, 'rss': 9.30972808311, 'r2': 0.953451359584}"},
      {"FRAP", [] { return run_row("cmb_frap_diffusion", {F(1e-6), F(0.5)}); }, 11356,
       "{'D': 4.47295575496e-13, 'D_um2_s': 0.447295575496, 'tauD': 0.558914538162, 'gamma': 1.11782907632}"},
      {"Lineweaver-Burk",
       [] {
         return run_row("cmb_lineweaver_burk_fit",
                        {Fs({1, 2, 5, 10, 20, 50}), Fs({16.7, 28.6, 50, 66.7, 80, 90.9})});
       },
       118, "{'Km': 4.9822689045, 'Vmax': 99.8888410873, 'slope': 0.0498781330354, 'intercept': 0.0100111282613, 'r2': 0.999999664252}"},
      {"Scatchard",
       [] { return run_row("cmb_scatchard_fit", {Fs({16.7, 28.6, 50, 66.7, 80}), Fs({1, 2, 5, 10, 20})}); }, 78,
       "{'Kd': 4.98648892749, 'Bmax': 99.9303765767, 'slope': -0.20054190725, 'intercept': 20.0402283109, 'r2': 0.99999711189}"},
      {"growth rate fit",
       [] { return run_row("cmb_growth_rate_fit", {Fs({0, 1, 2, 3, 4}), Fs({1000, 1980, 4100, 7900, 16200})}); }, 67,
       "{'mu_per_h': 0.695378839924, 'td_h': 0.996790728684, 'N0_fit': 998.435109896, 'r2': 0.999807398525}"},
      {"qPCR standard curve",
       [] {
         return run_row("cmb_qpcr_standard_curve", {Fs({1e6, 1e5, 1e4, 1e3, 1e2}), Fs({15.1, 18.5, 21.8, 25.2, 28.5})});
       },
       68, "{'slope': -3.35, 'intercept': 35.22, 'r2': 0.999973268703, 'efficiency': 0.988416978008, 'amplification_factor': 1.98841697801}"},
      {"mRNA half-life fit",
       [] { return run_row("cmb_mrna_half_life_fit", {Fs({0, 30, 60, 90, 120}), Fs({100, 70, 50.5, 35.2, 24.8})}); },
       67, "{'k_per_min': 0.0115870074169, 'half_life_min': 59.8210698948, 'initial_fit': 99.9556057618, 'r2': 0.999799332174}"},
      {"mixed inhibition",
       [] { return run_row("cmb_mixed_inhibition", {F(0.0001), F(0.05), F(0.1), F(0.02), F(0.01), F(0.04)}); }, 19,
       "{'v': 3.33333333333e-05, 'Km_app': 0.1, 'Vmax_app': 6.66666666667e-05, 'alpha': 4.0}"},
      {"Q10", [] { return run_row("cmb_q10_temperature", {F(10.0), F(298.15), F(308.15), F(2.0)}); }, 15,
       "{'k2': 20.0, 'ratio': 2.0, 'Ea': 52948.8621657, 'Ea_kJ_mol': 52.9488621657}"},
      {"Michaelis-Menten rate",
       [] { return run_row("cmb_michaelis_menten_rate", {F(0.0016666666666666668), F(0.05), F(0.1)}); }, 10,
       "{'v': 0.00111111111111, 'v_uM_min': 66.6666666667, 'fraction': 0.666666666667}"},
      // Checks, comparisons and lists of the closed-form bodies.
      {"cell cycle, age corrected",
       [] { return run_row("cmb_cell_cycle_age_corrected", {F(86400.0), Fs({0.45, 0.35, 0.15, 0.05})}); }, 31,
       "{'G1_h': 8.82556282801, 'S_h': 8.86161143198, 'G2_h': 4.62348187062, 'M_h': 1.68934386939}"},
      {"cell cycle phases",
       [] { return run_row("cmb_cell_cycle_phase_durations", {F(86400.0), Fs({0.45, 0.35, 0.15, 0.05})}); }, 19,
       "{'G1_h': 10.8, 'S_h': 8.4, 'G2_h': 3.6, 'M_h': 1.2}"},
      {"buffer preparation",
       [] {
         return run_row("cmb_buffer_preparation", {F(100.0), F(0.001), F(7.4), F(7.21), F(0.13799), F(0.14196)});
       },
       17,
       "{'C_base': 60.7661064127, 'C_acid': 39.2338935873, 'n_base': 0.0607661064127, 'n_acid': 0.0392338935873, 'ratio': 1.54881661891, 'm_acid_g': 5.41388497611, 'm_base_g': 8.62635646634}"},
      {"buffer after addition",
       [] {
         return run_row("cmb_buffer_after_addition", {F(100.0), F(0.0001), F(7.21), F(7.21), F(0.001), test::S("base")});
       },
       16,
       "{'pH': 7.38609125906, 'delta_pH': 0.176091259056, 'n_base': 0.006, 'n_acid': 0.004}"},
      {"serial dilution", [] { return run_row("cmb_serial_dilution", {F(10.0), F(10.0), I(4), F(0.001)}); }, 12,
       "{'C_final': 0.001, 'total_dilution': 10000.0, 'concentrations_mM': [1.0, 0.1, 0.01, 0.001], 'transfer': 0.0001, 'diluent': 0.0009}"},
      {"ionic strength", [] { return run_row("cmb_ionic_strength", {Fs({150, 150, 10}), Fs({1, -1, 2})}); }, 15,
       "{'I': 170.0, 'I_mM': 170.0, 'I_M': 0.17}"},
      {"Donnan", [] { return run_row("cmb_donnan_equilibrium", {F(100.0), I(1), F(100.0), F(298.15)}); }, 22,
       "{'K_in': 161.803398875, 'Cl_in': 61.803398875, 'ratio': 1.61803398875, 'E': -0.0123635728893, 'E_mV': -12.3635728893, 'excess_mOsm': 123.60679775}"},
      {"channel current",
       [] { return run_row("cmb_channel_current", {I(1000), F(0.3), F(2e-11), F(-0.04), F(-0.09)}); }, 11,
       "{'I': 3e-10, 'I_pA': 300.0, 'G': 6e-09, 'i_single': 1e-12}"},
      {"Pfaffl ratio",
       [] { return run_row("cmb_qpcr_pfaffl_ratio", {F(0.95), F(0.9), F(26.0), F(23.5), F(18.0), F(18.3)}); }, 17,
       "{'ratio': 6.43743132062, 'log2_ratio': 2.6864851355, 'dCt_target': 2.5, 'dCt_ref': -0.3}"},
      {"induction dynamics",
       [] { return run_row("cmb_induction_dynamics", {F(0.01), F(0.002), F(0.05), F(0.0001), F(7200.0)}); }, 28,
       "{'m': 4.99999721305, 'p': 1219.07308397, 'fraction_of_steady_state': 0.487629233589}"},
      {"competitive inhibition",
       [] { return run_row("cmb_competitive_inhibition", {F(0.0001), F(0.05), F(0.1), F(0.02), F(0.01)}); }, 18,
       "{'v': 4e-05, 'Km_app': 0.15, 'Vmax_app': 0.0001, 'percent_inhibition': 40.0}"},
      {"enzyme assay with the protein",
       [] {
         return run_row("cmb_enzyme_assay_activity",
                        {F(0.12), F(60.0), F(622.0), F(0.01), F(1e-06), F(2e-08), F(0.5)});
       },
       16,
       "{'rate': 0.00032154340836, 'units': 0.0192926045016, 'units_per_mL': 0.96463022508, 'specific_activity': 1.92926045016}"},
      {"fraction bound with Rt", [] { return run_row("cmb_fraction_bound", {F(2.0), F(1.0), F(5.0)}); }, 7,
       "{'theta': 0.666666666667, 'theta_percent': 66.6666666667, 'bound': 3.33333333333}"},
  };
}

class StepBudgetScope {
 public:
  StepBudgetScope() : saved_(py::step_budget()) {}
  ~StepBudgetScope() { py::step_budget() = saved_; }
  StepBudgetScope(const StepBudgetScope&) = delete;
  StepBudgetScope& operator=(const StepBudgetScope&) = delete;

 private:
  py::StepBudget saved_;
};

TEST(NumericSteps, ValuesAndCountsOfTheRoutinesAndTheirBodies) {
  StepBudgetScope scope;
  for (const StepCase& c : cases()) {
    py::StepBudget& budget = py::step_budget();
    budget.step_limit = ~std::uint64_t{0};
    const std::uint64_t start = budget.steps;
    const PyResult r = c.run();
    EXPECT_EQ(budget.steps - start, c.steps) << c.name;
    EXPECT_EQ(repr(r), c.repr) << c.name;
  }
}

// A limit anywhere inside the run stops it with "work limit" at the step past the limit; a
// limit at the last step lets it finish.
TEST(NumericSteps, ALimitStopsARunAtTheStepPastIt) {
  StepBudgetScope scope;
  for (const StepCase& c : cases()) {
    for (const std::uint64_t allowed : {std::uint64_t{0}, c.steps / 2, c.steps - 1, c.steps}) {
      py::StepBudget& budget = py::step_budget();
      const std::uint64_t start = budget.steps;
      budget.interrupted = false;
      budget.step_limit = start + allowed;
      const PyResult r = c.run();
      if (allowed == c.steps) {
        EXPECT_EQ(repr(r), c.repr) << c.name;
        EXPECT_FALSE(budget.interrupted) << c.name;
        EXPECT_EQ(budget.steps, start + allowed) << c.name;
      } else {
        EXPECT_EQ(repr(r), "error Unsupported(\"work limit\")") << c.name << " with " << allowed << " steps";
        EXPECT_TRUE(budget.interrupted) << c.name;
        EXPECT_EQ(budget.steps, start + allowed + 1) << c.name << " with " << allowed << " steps";
      }
      budget.step_limit = ~std::uint64_t{0};
    }
  }
}

// The self-check runs a body twice on the same inputs, and some results are kept from the
// first run (the fit's search, the FRAP root): every run, kept or not, gives the same value for
// the same steps, also when the runs follow one another and when other inputs come between.
TEST(NumericSteps, RepeatedRunsGiveTheSameValueForTheSameSteps) {
  StepBudgetScope scope;
  py::step_budget().step_limit = ~std::uint64_t{0};
  std::vector<StepCase> all = cases();
  for (int round = 0; round < 3; ++round) {
    for (const StepCase& c : all) {
      for (int again = 0; again < 2; ++again) {
        const std::uint64_t start = py::step_budget().steps;
        const PyResult r = c.run();
        EXPECT_EQ(py::step_budget().steps - start, c.steps) << c.name << ", round " << round << ", run " << again;
        EXPECT_EQ(repr(r), c.repr) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace cmb
