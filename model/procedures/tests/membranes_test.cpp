// Membranes and diffusion through the engine's compute entry: answers to the printed digits,
// refusals with their sentences, and the relations between answers that the formulas promise.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

using test::compute;

// Each row's digits follow from a closed form that can be traced by hand. Fick: J = D(C1 − C2)/dx
// = 1e-9 × 8 / 1e-5 = 8e-4 mol/m²/s, and multiplying by 1e5 gives 80 nmol/cm²/s. Random walk: msd
// = 2·dims·D·t = 2·3·1e-9·1 = 6e-9 m², and rms is its root, 7.746e-5 m. The diffusion time inverts
// this: 1e-10 / 6e-9 = 0.01667 s. Stokes-Einstein: the friction is 6π·0.00089·2.5e-9 = 4.194e-11,
// and kT divided by it gives 9.815e-11 m²/s.
TEST(Membranes, AnswersToThePrintedDigits) {
  // Each row names a capability, its JSON inputs and each listed output with its exact printed
  // string. A unit-bearing string such as "10 um" must land on the same digits as the SI row
  // beside it. Smoluchowski: 4π·(1.1e-9)·(2.5e-9)·N_A = 2.081e7 m³/mol/s, and ×1000 gives the
  // per-M rate. Permeability: P = D·K/L = 2e-4 m/s, and J = P(C_out − C_in) = 1.8e-3.
  // Equilibration: tau = r/(3P) = 33.3 s, and C = 10(1 − e^(−0.9)) = 5.934. Osmolarity: the band
  // is 1 % of osm_cell, so 3 at 300 (isotonic) but 2 at 200 (hypertonic).
  test::expect_solved({
      // Fick's first law; C2 above C1 gives a negative flux, equal sides none.
      {"cmb_fick_flux", R"({"D": 1e-09, "C1": 10, "C2": 2, "dx": 1e-05})",
       {{"J", "0.0008"}, {"J_nmol_cm2_s", "80.0"}}},
      {"cmb_fick_flux", R"({"D": 5e-10, "C1": 0.15, "C2": 0, "dx": 2e-06})",
       {{"J", "3.75e-05"}, {"J_nmol_cm2_s", "3.75"}}},
      {"cmb_fick_flux", R"({"D": 1e-09, "C1": 2, "C2": 10, "dx": 1e-05})",
       {{"J", "-0.0008"}, {"J_nmol_cm2_s", "-80.0"}}},
      {"cmb_fick_flux", R"({"D": 1e-09, "C1": 0, "C2": 0, "dx": 1e-05})",
       {{"J", "0.0"}, {"J_nmol_cm2_s", "0.0"}}},
      {"cmb_fick_flux", R"({"D": "1000 um^2/s", "C1": "10 mmol/L", "C2": "2 mmol/L", "dx": "10 um"})",
       {{"J", "0.0008"}, {"J_nmol_cm2_s", "80.0"}}},
      // Random walk in 1, 2 and 3 dimensions; the diffusion time's t walks back to its x.
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 1, "dims": 3})",
       {{"rms", "7.74596669241e-05"}, {"rms_um", "77.4596669241"}, {"msd", "6e-09"}}},
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 1, "dims": 1})",
       {{"rms", "4.472135955e-05"}, {"rms_um", "44.72135955"}, {"msd", "2e-09"}}},
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 1, "dims": 2})",
       {{"rms", "6.32455532034e-05"}, {"rms_um", "63.2455532034"}, {"msd", "4e-09"}}},
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 0.016666666666666666, "dims": 3})",
       {{"rms", "1e-05"}, {"rms_um", "10.0"}, {"msd", "1e-10"}}},
      {"cmb_diffusion_time", R"({"x": 1e-05, "D": 1e-09, "dims": 3})",
       {{"t", "0.0166666666667"}, {"t_min", "0.000277777777778"}}},
      {"cmb_diffusion_time", R"({"x": 0.001, "D": 5e-10, "dims": 1})",
       {{"t", "1000.0"}, {"t_min", "16.6666666667"}}},
      // Stokes-Einstein; 25 degC arrives as 298.15 K.
      {"cmb_stokes_einstein", R"({"T": 298.15, "eta": 0.00089, "r": 2.5e-09})",
       {{"D", "9.81492438178e-11"}, {"D_um2_s", "98.1492438178"}, {"friction", "4.19402619254e-11"}}},
      {"cmb_stokes_einstein", R"({"T": "25 degC", "eta": "0.89 mPa*s", "r": "2.5 nm"})",
       {{"D", "9.81492438178e-11"}, {"D_um2_s", "98.1492438178"}, {"friction", "4.19402619254e-11"}}},
      // FRAP half-time (Soumpasis) and the Smoluchowski rate, which is symmetric in A and B.
      {"cmb_frap_diffusion", R"({"w": 1e-06, "t_half": 0.5})",
       {{"D", "4.47295575496e-13"}, {"D_um2_s", "0.447295575496"}, {"tauD", "0.558914538162"},
        {"gamma", "1.11782907632"}}},
      {"cmb_frap_diffusion", R"({"w": "2.5 um", "t_half": "12 s"})",
       {{"D", "1.16483222785e-13"}, {"D_um2_s", "0.116483222785"}, {"tauD", "13.4139489159"},
        {"gamma", "1.11782907632"}}},
      {"cmb_diffusion_limited_rate", R"({"DA": 1e-10, "DB": 1e-09, "rA": 2e-09, "rB": 5e-10})",
       {{"k", "20811024.4875"}, {"k_per_M_s", "20811024487.5"}}},
      {"cmb_diffusion_limited_rate", R"({"DA": 1e-09, "DB": 1e-10, "rA": 5e-10, "rB": 2e-09})",
       {{"k", "20811024.4875"}, {"k_per_M_s", "20811024487.5"}}},
      {"cmb_diffusion_limited_rate", R"({"DA": 6e-11, "DB": 6e-11, "rA": 3e-09, "rB": 3e-09})",
       {{"k", "5448704.5931"}, {"k_per_M_s", "5448704593.1"}}},
      // Permeability: an outward flux when the outside is lower.
      {"cmb_membrane_permeability", R"({"D": 1e-10, "K": 0.01, "L": 5e-09, "C_out": 10, "C_in": 1})",
       {{"P", "0.0002"}, {"P_cm_s", "0.02"}, {"J", "0.0018"}}},
      {"cmb_membrane_permeability", R"({"D": 5e-11, "K": 2, "L": 4e-09, "C_out": 0.5, "C_in": 2})",
       {{"P", "0.025"}, {"P_cm_s", "2.5"}, {"J", "-0.0375"}}},
      {"cmb_membrane_permeability", R"({"D": 1e-10, "K": 0.01, "L": 5e-09, "C_out": 3, "C_in": 3})",
       {{"P", "0.0002"}, {"P_cm_s", "0.02"}, {"J", "0.0"}}},
      {"cmb_membrane_permeability", R"({"D": 1e-10, "K": 0.01, "L": 5e-09, "C_out": 0, "C_in": 0})",
       {{"P", "0.0002"}, {"P_cm_s", "0.02"}, {"J", "0.0"}}},
      // Cell equilibration: at t = 0 the start, for long times the outside, with tau and t_half
      // fixed by r and P alone.
      {"cmb_cell_equilibration", R"({"r": 1e-05, "P": 1e-07, "C_out": 10, "C0": 0, "t": 30})",
       {{"C", "5.93430340259"}, {"tau", "33.3333333333"}, {"t_half", "23.1049060187"}}},
      {"cmb_cell_equilibration", R"({"r": "5 um", "P": "2e-06 cm/s", "C_out": 1, "C0": 5, "t": 60})",
       {{"C", "2.94700902384"}, {"tau", "83.3333333333"}, {"t_half", "57.7622650467"}}},
      {"cmb_cell_equilibration", R"({"r": 1e-05, "P": 1e-07, "C_out": 10, "C0": 0, "t": 0})",
       {{"C", "0.0"}, {"tau", "33.3333333333"}, {"t_half", "23.1049060187"}}},
      {"cmb_cell_equilibration", R"({"r": 1e-05, "P": 1e-07, "C_out": 10, "C0": 0, "t": 1e6})",
       {{"C", "10.0"}, {"tau", "33.3333333333"}, {"t_half", "23.1049060187"}}},
      {"cmb_cell_equilibration", R"({"r": 1e-05, "P": 1e-07, "C_out": 4, "C0": 4, "t": 7})",
       {{"C", "4.0"}, {"tau", "33.3333333333"}, {"t_half", "23.1049060187"}}},
      // Osmolarity: the 1 % band is closed and scales with the cell.
      {"cmb_osmolarity_tonicity", R"({"c": [150], "i": [2], "osm_cell": 300})",
       {{"osmolarity_mOsm", "300.0"}, {"difference_mOsm", "0.0"}, {"tonicity", R"("isotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [100, 50], "i": [2, 1], "osm_cell": 290})",
       {{"osmolarity_mOsm", "250.0"}, {"difference_mOsm", "-40.0"}, {"tonicity", R"("hypotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [150], "i": [2], "osm_cell": "0.51 mol/L"})",
       {{"osmolarity_mOsm", "300.0"}, {"difference_mOsm", "-210.0"}, {"tonicity", R"("hypotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [151.5], "i": [2], "osm_cell": 300})",
       {{"osmolarity_mOsm", "303.0"}, {"difference_mOsm", "3.0"}, {"tonicity", R"("isotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [148.5], "i": [2], "osm_cell": 300})",
       {{"osmolarity_mOsm", "297.0"}, {"difference_mOsm", "-3.0"}, {"tonicity", R"("isotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [152], "i": [2], "osm_cell": 300})",
       {{"osmolarity_mOsm", "304.0"}, {"difference_mOsm", "4.0"}, {"tonicity", R"("hypertonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [148], "i": [2], "osm_cell": 300})",
       {{"osmolarity_mOsm", "296.0"}, {"difference_mOsm", "-4.0"}, {"tonicity", R"("hypotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [101.5], "i": [2], "osm_cell": 200})",
       {{"osmolarity_mOsm", "203.0"}, {"difference_mOsm", "3.0"}, {"tonicity", R"("hypertonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [0, 150], "i": [1, 2], "osm_cell": 300})",
       {{"osmolarity_mOsm", "300.0"}, {"difference_mOsm", "0.0"}, {"tonicity", R"("isotonic")"}}},
      // Osmotic pressure and the Boyle-van 't Hoff volume.
      {"cmb_osmotic_pressure", R"({"i": 2, "c": 150, "T": 310.15})",
       {{"pi", "773619.174306"}, {"pi_atm", "7.635027627"}, {"pi_kPa", "773.619174306"}}},
      {"cmb_osmotic_pressure", R"({"i": 1, "c": 300, "T": 298.15})",
       {{"pi", "743687.108881"}, {"pi_atm", "7.33962110911"}, {"pi_kPa", "743.687108881"}}},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 0.4, "osm0": 300, "osm1": 600})",
       {{"V", "6.3e-17"}, {"V_fL", "63.0"}, {"ratio", "0.7"}}},
      {"cmb_cell_volume_osmotic", R"({"V0": 2e-15, "b": 0.2, "osm0": 290, "osm1": 150})",
       {{"V", "3.49333333333e-15"}, {"V_fL", "3493.33333333"}, {"ratio", "1.74666666667"}}},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 0, "osm0": 300, "osm1": 600})",
       {{"V", "4.5e-17"}, {"V_fL", "45.0"}, {"ratio", "0.5"}}},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 0.999, "osm0": 300, "osm1": 600})",
       {{"V", "8.9955e-17"}, {"V_fL", "89.955"}, {"ratio", "0.9995"}}},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 0.4, "osm0": 300, "osm1": 300})",
       {{"V", "9e-17"}, {"V_fL", "90.0"}, {"ratio", "1.0"}}},
      // Nernst: the sign follows z, z = 2 halves it, equal sides give 0 (never -0).
      {"cmb_nernst_potential", R"({"z": 1, "C_out": 5, "C_in": 140, "T": 310.15})",
       {{"E", "-0.0890586940367"}, {"E_mV", "-89.0586940367"}}},
      {"cmb_nernst_potential", R"({"z": -1, "C_out": 5, "C_in": 140, "T": 310.15})",
       {{"E", "0.0890586940367"}, {"E_mV", "89.0586940367"}}},
      {"cmb_nernst_potential", R"({"z": 2, "C_out": 5, "C_in": 140, "T": 310.15})",
       {{"E", "-0.0445293470184"}, {"E_mV", "-44.5293470184"}}},
      {"cmb_nernst_potential", R"({"z": 2, "C_out": 2, "C_in": 0.0001, "T": 310.15})",
       {{"E", "0.132343567921"}, {"E_mV", "132.343567921"}}},
      {"cmb_nernst_potential", R"({"z": -1, "C_out": 7, "C_in": 7, "T": 310.15})",
       {{"E", "0.0"}, {"E_mV", "0.0"}}},
      // Donnan; a huge fixed charge leaves a trace of Cl inside (c^2 / A).
      {"cmb_donnan_equilibrium", R"({"A": 100, "zA": 1, "c": 100, "T": 298.15})",
       {{"K_in", "161.803398875"}, {"Cl_in", "61.803398875"}, {"ratio", "1.61803398875"},
        {"E", "-0.0123635728893"}, {"E_mV", "-12.3635728893"}, {"excess_mOsm", "123.60679775"}}},
      {"cmb_donnan_equilibrium", R"({"A": 50, "zA": 2, "c": 150, "T": 310.15})",
       {{"K_in", "208.113883008"}, {"Cl_in", "108.113883008"}, {"ratio", "1.38742588672"},
        {"E", "-0.00875164854174"}, {"E_mV", "-8.75164854174"}, {"excess_mOsm", "66.2277660168"}}},
      {"cmb_donnan_equilibrium", R"({"A": 1e10, "zA": 1, "c": 1, "T": 298.15})",
       {{"K_in", "10000000000.0"}, {"Cl_in", "1e-10"}, {"ratio", "10000000000.0"},
        {"E", "-0.591593496848"}, {"E_mV", "-591.593496848"}, {"excess_mOsm", "19999999998.0"}}},
      // Channels: inward below the reversal potential; Po = 0 and V = E give plain zeros.
      {"cmb_channel_current", R"({"N": 1000, "Po": 0.3, "gamma": 2e-11, "V": -0.04, "E": -0.09})",
       {{"I", "3e-10"}, {"I_pA", "300.0"}, {"G", "6e-09"}, {"i_single", "1e-12"}}},
      {"cmb_channel_current", R"({"N": 50, "Po": 0.8, "gamma": "100 pS", "V": "0 mV", "E": "50 mV"})",
       {{"I", "-2e-10"}, {"I_pA", "-200.0"}, {"G", "4e-09"}, {"i_single", "-5e-12"}}},
      {"cmb_channel_current", R"({"N": 10, "Po": 0.5, "gamma": 1e-11, "V": -0.05, "E": -0.05})",
       {{"I", "0.0"}, {"I_pA", "0.0"}, {"G", "5e-11"}, {"i_single", "0.0"}}},
      {"cmb_channel_current", R"({"N": 10, "Po": 0, "gamma": 1e-11, "V": -0.05, "E": 0})",
       {{"I", "0.0"}, {"I_pA", "0.0"}, {"G", "0.0"}, {"i_single", "-5e-13"}}},
      {"cmb_channel_current", R"({"N": 10, "Po": 1, "gamma": 1e-11, "V": 0.01, "E": 0})",
       {{"I", "1e-12"}, {"I_pA", "1.0"}, {"G", "1e-10"}, {"i_single", "1e-13"}}},
  });
}

// Inputs where the closed forms subtract nearly equal numbers, digit for digit against the
// 60-digit values: a start, a log near 1, a small root and a sum close to its target.
TEST(Membranes, DigitsWhereTheClosedFormsCancel) {
  // The rows list only the outputs whose digits are at risk, and the last argument marks those
  // lists as partial. Equilibration: tau = 5e-5/(3·1e-10) ≈ 1.667e5 s, so t/tau = 6e-7 and C =
  // 10(1 − e^(−6e-7)) ≈ 6e-6; forming 1 − e^(−x) by plain subtraction at that x keeps only about
  // ten digits. Nernst: ln(5/5.0001) ≈ −2e-5, and RT/F ≈ 0.02673 V scales it to −5.345e-7 V.
  // Osmolarity: 2.78e-17 is the exact difference between the binary values of 0.1 + 0.2 and of
  // 0.3, whereas rounded double addition leaves 5.55e-17.
  test::expect_solved({
      // A slow solute 0.1 s after the start.
      {"cmb_cell_equilibration", R"({"r": 5e-05, "P": 1e-10, "C_out": 10, "C0": 0, "t": 0.1})",
       {{"C", "5.9999982e-06"}}},
      {"cmb_nernst_potential", R"({"z": 1, "C_out": 5, "C_in": 5.0001, "T": 310.15})",
       {{"E", "-5.34527836989e-07"}, {"E_mV", "-0.000534527836989"}}},
      // Little salt against the fixed charge, then a trace of fixed charge in physiological salt.
      {"cmb_donnan_equilibrium", R"({"A": 100, "zA": 1, "c": 0.001, "T": 298.15})",
       {{"Cl_in", "9.999999999e-09"}, {"K_in", "100.00000001"}, {"E", "-0.295796748426"}}},
      {"cmb_donnan_equilibrium", R"({"A": 0.001, "zA": 1, "c": 150, "T": 310.15})",
       {{"E", "-8.90888637083e-08"}, {"E_mV", "-8.90888637083e-05"}, {"excess_mOsm", "0.00100000166667"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [145.2, 4.1], "i": [2, 2], "osm_cell": 298.6})",
       {{"difference_mOsm", "-4.61852778244e-14"}, {"tonicity", R"("isotonic")"}}},
      {"cmb_osmolarity_tonicity", R"({"c": [0.1, 0.2], "i": [1, 1], "osm_cell": 0.3})",
       {{"difference_mOsm", "2.77555756156e-17"}}},
  }, test::Listed::some_outputs);
}

// The capability names the refusals start with.
const test::CapabilityNames kNames = {
    {"cmb_fick_flux", "Fick's first law: steady diffusion flux"},
    {"cmb_rms_displacement", "Root-mean-square displacement of a diffusing particle"},
    {"cmb_diffusion_time", "Time to diffuse a distance"},
    {"cmb_stokes_einstein", "Stokes-Einstein diffusion coefficient"},
    {"cmb_frap_diffusion", "Diffusion coefficient from a FRAP half-time (Soumpasis)"},
    {"cmb_diffusion_limited_rate", "Diffusion-limited association rate constant (Smoluchowski)"},
    {"cmb_membrane_permeability", "Membrane permeability coefficient and flux"},
    {"cmb_cell_equilibration", "Equilibration of a solute across a spherical cell's membrane"},
    {"cmb_osmolarity_tonicity", "Osmolarity of a solution and its tonicity for a cell"},
    {"cmb_osmotic_pressure", "Osmotic pressure (van 't Hoff)"},
    {"cmb_cell_volume_osmotic", "Cell volume after an osmotic change (Boyle-van 't Hoff)"},
    {"cmb_nernst_potential", "Nernst equilibrium potential of an ion across a cell membrane"},
    {"cmb_donnan_equilibrium", "Donnan equilibrium with an impermeant anion"},
    {"cmb_channel_current", "Macroscopic current through ion channels"},
};

// 1e400 reads as an infinite SI value.
TEST(Membranes, RefusalsInCheckOrder) {
  // Each row gives a capability, its inputs and the sentence its refusal must carry after the name
  // from kNames. Pairs of rows pin the order of checks. With D = 0 and C1 = −1 the positivity
  // sentence wins, so positivity is checked before the sign of the concentrations. An infinite L
  // beats a negative C_in, so finiteness comes first. z = 0 beats a negative C_out, and r = 0
  // beats a negative C0. Reordering the checks in a body changes which sentence these rows see.
  test::expect_refused({
      {"cmb_fick_flux", R"({"D": 0, "C1": 10, "C2": 2, "dx": 1e-05})",
       "the diffusion coefficient D and the distance dx must be a positive number"},
      {"cmb_fick_flux", R"({"D": 1e-09, "C1": 10, "C2": 2, "dx": -1e-05})",
       "the diffusion coefficient D and the distance dx must be a positive number"},
      {"cmb_fick_flux", R"({"D": 1e400, "C1": 10, "C2": 2, "dx": 1e-05})",
       "every input must be a finite number"},
      {"cmb_fick_flux", R"({"D": 0, "C1": -1, "C2": 2, "dx": 1e-05})",
       "the diffusion coefficient D and the distance dx must be a positive number"},
      {"cmb_fick_flux", R"({"D": 1e-09, "C1": -1, "C2": 2, "dx": 1e-05})",
       "the concentrations C1 and C2 must be zero or positive"},
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 0, "dims": 3})", "D and t must be a positive number"},
      {"cmb_diffusion_time", R"({"x": 0, "D": 1e-09, "dims": 3})", "x and D must be a positive number"},
      {"cmb_stokes_einstein", R"({"T": 0, "eta": 0.00089, "r": 2.5e-09})", "T, eta and r must be a positive number"},
      {"cmb_frap_diffusion", R"({"w": 0, "t_half": 0.5})",
       "the bleach radius w and the half-time t_half must be a positive number"},
      {"cmb_frap_diffusion", R"({"w": 1e-06, "t_half": -0.5})",
       "the bleach radius w and the half-time t_half must be a positive number"},
      {"cmb_frap_diffusion", R"({"w": 1e-06, "t_half": 0})",
       "the bleach radius w and the half-time t_half must be a positive number"},
      {"cmb_frap_diffusion", R"({"w": 1e-06, "t_half": 1e400})",
       "every input must be a finite number"},
      {"cmb_diffusion_limited_rate", R"({"DA": 0, "DB": 1e-09, "rA": 2e-09, "rB": 5e-10})",
       "the diffusion coefficients and radii must be a positive number"},
      {"cmb_diffusion_limited_rate", R"({"DA": 1e-10, "DB": 1e-09, "rA": 2e-09, "rB": -5e-10})",
       "the diffusion coefficients and radii must be a positive number"},
      {"cmb_membrane_permeability", R"({"D": 1e-10, "K": 0, "L": 5e-09, "C_out": 10, "C_in": 1})",
       "D, K and L must be a positive number"},
      {"cmb_membrane_permeability", R"({"D": 1e-10, "K": 0.01, "L": 1e400, "C_out": 10, "C_in": -1})",
       "every input must be a finite number"},
      {"cmb_membrane_permeability", R"({"D": 1e-10, "K": 0.01, "L": 5e-09, "C_out": 10, "C_in": -1})",
       "the concentrations must be zero or positive"},
      {"cmb_cell_equilibration", R"({"r": 0, "P": 1e-07, "C_out": 10, "C0": -1, "t": 30})",
       "r and P must be a positive number"},
      {"cmb_cell_equilibration", R"({"r": 1e-05, "P": 1e-07, "C_out": 10, "C0": 0, "t": -1})",
       "the concentrations and t must be zero or positive"},
      // The lengths are compared before any entry is looked at.
      {"cmb_osmolarity_tonicity", R"({"c": [-150, 50], "i": [2], "osm_cell": 300})",
       "give one van 't Hoff factor per concentration"},
      {"cmb_osmolarity_tonicity", R"({"c": [150, -1], "i": [2, 0], "osm_cell": 300})",
       "concentrations must be zero or positive"},
      {"cmb_osmolarity_tonicity", R"({"c": [150, 0], "i": [2, 0], "osm_cell": 300})",
       "van 't Hoff factors must be positive"},
      {"cmb_osmolarity_tonicity", R"({"c": [150], "i": [2], "osm_cell": 0})",
       "the cell's osmolarity must be a positive number"},
      {"cmb_osmotic_pressure", R"({"i": 0, "c": 150, "T": 310.15})",
       "the van 't Hoff factor i, the concentration c and T must be a positive number"},
      {"cmb_osmotic_pressure", R"({"i": 2, "c": 0, "T": 310.15})",
       "the van 't Hoff factor i, the concentration c and T must be a positive number"},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 0.4, "osm0": 300, "osm1": 0})",
       "V0, osm0 and osm1 must be a positive number"},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 1, "osm0": 300, "osm1": 600})",
       "the osmotically inactive fraction b must be a fraction between 0 and 1"},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": -0.1, "osm0": 300, "osm1": 600})",
       "the osmotically inactive fraction b must be a fraction between 0 and 1"},
      {"cmb_cell_volume_osmotic", R"({"V0": 9e-17, "b": 1e400, "osm0": 300, "osm1": 600})",
       "every input must be a finite number"},
      {"cmb_nernst_potential", R"({"z": 0, "C_out": -5, "C_in": 140, "T": 310.15})",
       "the charge number z must be a non-zero whole number"},
      {"cmb_nernst_potential", R"({"z": 0, "C_out": 5, "C_in": 140, "T": 310.15})",
       "the charge number z must be a non-zero whole number"},
      {"cmb_nernst_potential", R"({"z": 1, "C_out": 5, "C_in": 0, "T": 310.15})",
       "the concentrations and T must be a positive number"},
      // C_out / C_in underflows to 0.
      {"cmb_nernst_potential", R"({"z": 1, "C_out": 1e-300, "C_in": 1e300, "T": 310.15})", "these inputs make the numbers too small to compute"},
      {"cmb_donnan_equilibrium", R"({"A": -1, "zA": 1, "c": 100, "T": 298.15})",
       "the impermeant anion concentration A, the salt concentration c and T must be a positive number"},
      {"cmb_channel_current", R"({"N": 10, "Po": 1.01, "gamma": 1e-11, "V": 0, "E": 0})",
       "the open probability Po must be a fraction between 0 and 1"},
      {"cmb_channel_current", R"({"N": 10, "Po": -0.01, "gamma": 1e-11, "V": 0, "E": 0})",
       "the open probability Po must be a fraction between 0 and 1"},
      {"cmb_channel_current", R"({"N": 10, "Po": 1e400, "gamma": 1e-11, "V": 0, "E": 0})",
       "every input must be a finite number"},
      {"cmb_channel_current", R"({"N": 10, "Po": 0.5, "gamma": 0, "V": 0, "E": 0})",
       "the single-channel conductance gamma must be a positive number"},
      {"cmb_channel_current", R"({"N": 10, "Po": 0.5, "gamma": 1e-11, "V": 0, "E": -1e400})",
       "every input must be a finite number"},
  }, kNames);
}

// Integer inputs outside the pack's bounds never reach a body: the request layer names the input.
TEST(Membranes, IntegerBoundsAreTheRequestLayers) {
  // No name table is passed, because these sentences come from the request layer in the form
  // "input: reason, got value." rather than from a body. The rows fix the bounds: dims from 1 to
  // 3, z from −3 to 3, zA and N at least 1, and 2.5 refused as not a whole number. A z of 0 lies
  // inside its bounds, which is why the zero-charge refusal in the previous test comes from the
  // body instead.
  test::expect_refused({
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 1, "dims": 4})", "dims: must be at most 3, got 4."},
      {"cmb_diffusion_time", R"({"x": 1e-05, "D": 1e-09, "dims": 0})", "dims: must be at least 1, got 0."},
      {"cmb_rms_displacement", R"({"D": 1e-09, "t": 1, "dims": 2.5})",
       "dims: expected a whole number written exactly, got 2.5."},
      {"cmb_nernst_potential", R"({"z": 4, "C_out": 5, "C_in": 140, "T": 310.15})", "z: must be at most 3, got 4."},
      {"cmb_nernst_potential", R"({"z": -4, "C_out": 5, "C_in": 140, "T": 310.15})",
       "z: must be at least -3, got -4."},
      {"cmb_donnan_equilibrium", R"({"A": 100, "zA": 0, "c": 100, "T": 298.15})", "zA: must be at least 1, got 0."},
      {"cmb_channel_current", R"({"N": 0, "Po": 0.3, "gamma": 2e-11, "V": -0.04, "E": -0.09})",
       "N: must be at least 1, got 0."},
  });
}

// Results a float cannot hold are refused, never answered as a defect or a non-number.
TEST(Membranes, ExtremeInputsAreRefused) {
  // Every input here is finite and in range, so each refusal comes from the arithmetic. In Fick, D
  // times C1 − C2 is 1e600, beyond the double maximum near 1.8e308, and in permeability D·K
  // overflows the same way; both give the non-finite sentence. The two underflow rows get a
  // different sentence, so an intermediate that collapses to zero is told apart from one that
  // becomes infinite.
  test::expect_refused({
      {"cmb_fick_flux", R"({"D": 1e300, "C1": 1e300, "C2": 0, "dx": 1e-05})",
       "the result is not a finite number for these inputs"},
      {"cmb_membrane_permeability", R"({"D": 1e300, "K": 1e300, "L": 1e-09, "C_out": 1, "C_in": 0})",
       "the result is not a finite number for these inputs"},
      // The friction 6 pi eta r underflows to 0.
      {"cmb_stokes_einstein", R"({"T": 298.15, "eta": 1e-200, "r": 1e-200})",
       "these inputs make the numbers too small to compute"},
      // The rate 3 P / r underflows to 0.
      {"cmb_cell_equilibration", R"({"r": 1e10, "P": 5e-324, "C_out": 10, "C0": 0, "t": 30})",
       "these inputs make the numbers too small to compute"},
  }, kNames);
}

// Converts a printed output back to a double for the ratio checks. Reading through the printed
// string means the relations below test the digits callers see, about twelve significant figures,
// which is why the tolerances sit near 1e-11 rather than at machine precision.
double number(const engine::Answer& answer, std::string_view name) {
  // With a null end pointer, strtod ignores any text after the number and yields 0.0 when no
  // number can be read.
  return std::strtod(test::output(answer, name).c_str(), nullptr);
}

// What the formulas promise between answers, beyond single examples.
TEST(Membranes, RelationsBetweenAnswers) {
  // FRAP: gamma is the same for every request; D scales as w^2 / t_half.
  const engine::Answer base = compute("cmb_frap_diffusion", R"({"w": 1e-06, "t_half": 0.5})");
  // Doubling t_half at the same w should double tauD and halve D.
  const engine::Answer slow = compute("cmb_frap_diffusion", R"({"w": 1e-06, "t_half": 1.0})");
  // Doubling w at the same t_half leaves tauD unchanged and quadruples D, since D = w²/(4·tauD).
  const engine::Answer wide = compute("cmb_frap_diffusion", R"({"w": 2e-06, "t_half": 0.5})");
  // Pointers let one loop check all three answers without copying them.
  for (const engine::Answer* a : {&base, &slow, &wide}) {
    // ASSERT ends the test on a refusal, so the output lookups below only run on solved answers.
    ASSERT_EQ(a->outcome, "SOLVED") << a->message;
    // gamma does not depend on w or t_half, so its string must match exactly across all three
    // requests.
    EXPECT_EQ(test::output(*a, "gamma"), "1.11782907632");
  }
  // Each tauD carries twelve printed digits, so their ratio is exact only to about 1e-12, which is
  // inside the 1e-11 tolerance.
  EXPECT_NEAR(number(slow, "tauD") / number(base, "tauD"), 2.0, 1e-11);
  EXPECT_NEAR(number(slow, "D") / number(base, "D"), 0.5, 1e-11);
  // tauD does not involve w, so the two strings must agree exactly, not merely within a tolerance.
  EXPECT_EQ(test::output(wide, "tauD"), test::output(base, "tauD"));
  // (2e-6)² / (1e-6)² = 4, so D scales by four.
  EXPECT_NEAR(number(wide, "D") / number(base, "D"), 4.0, 1e-11);
  // Rearranging D = w²/(4·gamma·t_half) gives D·t_half/w² = 1/(4·gamma) ≈ 0.22365. gamma is typed
  // here with one digit fewer than printed, which moves the right side by about 4e-12, well inside
  // the 1e-9 tolerance.
  EXPECT_NEAR(number(base, "D") * 0.5 / (1e-06 * 1e-06), 1.0 / (4.0 * 1.1178290763), 1e-9);

  // Cell equilibration: at t = t_half the inside is halfway between C0 and C_out.
  const engine::Answer half =
      compute("cmb_cell_equilibration", R"({"r": 1e-05, "P": 1e-07, "C_out": 10, "C0": 2, "t": 23.104906018664842})");
  // Stops before reading C if the request was refused.
  ASSERT_EQ(half.outcome, "SOLVED") << half.message;
  // At t = t_half, e^(−t/tau) = 1/2, so C = C_out + (C0 − C_out)/2 = 10 + (2 − 10)/2 = 6. The time
  // passed in is tau·ln 2 = 33.333…·0.693147, written to full double precision so that the
  // tolerance can be 1e-11.
  EXPECT_NEAR(number(half, "C"), 6.0, 1e-11);

  // Donnan: equal ion products inside and outside, electroneutral inside.
  for (const char* inputs : {R"({"A": 100, "zA": 1, "c": 100, "T": 298.15})",
                             R"({"A": 50, "zA": 2, "c": 150, "T": 310.15})",
                             R"({"A": 10, "zA": 3, "c": 80, "T": 300})"}) {
    // Attaches the input text to any failure in this iteration, so a failure shows which of the
    // three requests broke.
    SCOPED_TRACE(inputs);
    // The third request (zA = 3, T = 300) has no printed digits in the table above, so it is
    // checked only through these relations.
    const engine::Answer d = compute("cmb_donnan_equilibrium", inputs);
    ASSERT_EQ(d.outcome, "SOLVED") << d.message;
    const double K_in = number(d, "K_in");
    const double Cl_in = number(d, "Cl_in");
    // The relations need A, zA and c as numbers, so the same JSON text is parsed again rather than
    // repeating the values.
    auto doc = json::parse_json_text(inputs);
    const double A = doc->get("A")->as_double();
    const double zA = doc->get("zA")->as_double();
    const double c = doc->get("c")->as_double();
    // Equal ion products: K_in·Cl_in = c·c. For A = 100, zA = 1, c = 100, Cl_in is the positive
    // root of x(x + 100) = 10000, which is x = (−100 + √50000)/2 = 61.80, and K_in = 161.80; their
    // product is 10000. Dividing by c² makes the tolerance relative.
    EXPECT_NEAR(K_in * Cl_in / (c * c), 1.0, 1e-10);
    // Electroneutrality inside: the cations K_in balance Cl_in plus the fixed charge zA·A, so
    // 161.80 − 61.80 = 100 in the first case. Dividing by zA·A again makes the tolerance relative.
    EXPECT_NEAR((K_in - Cl_in) / (zA * A), 1.0, 1e-10);
    // ratio is K_in/c, for example 161.80/100 = 1.618. Since K_in = Cl_in + zA·A and K_in·Cl_in =
    // c², K_in exceeds c whenever A is positive.
    EXPECT_GT(number(d, "ratio"), 1.0);
    // The printed rows give E = −(RT/F)·ln(ratio), so a ratio above 1 gives a negative E. For
    // example, −0.025693·ln 1.618 = −0.01236 V at 298.15 K.
    EXPECT_LT(number(d, "E"), 0.0);
  }
}

}  // namespace
}  // namespace cmb
