// The model's constants and tables, each a module constant (module_const.hpp): physical
// constants and unit factors, molar masses of nucleic acids, the inhibition modes, the
// complement tables, the nearest-neighbour parameters and the sequence tables.
#pragma once

#include "engine/runtime/value.hpp"

namespace cmb {

// Initialisers: each makes its value afresh (a table as a new Dict).
py::PyResult init_gas_constant();       // 8.31446261815324 J/(mol K)
py::PyResult init_faraday();            // 96485.33212331001 C/mol
py::PyResult init_avogadro();           // 6.02214076e+23 1/mol
py::PyResult init_boltzmann();          // 1.380649e-23 J/K
py::PyResult init_ln2();                // ln 2
py::PyResult init_seconds_per_hour();   // 3600.0
py::PyResult init_seconds_per_minute(); // 60.0
py::PyResult init_rpm_to_rad_per_s();   // 2 pi / 60
py::PyResult init_standard_gravity();   // 9.80665 m/s^2
py::PyResult init_molecule_weights();   // {"dsDNA": (617.96, 36.04), "ssDNA": (308.97, 18.02), "RNA": (320.5, 159.0)}
py::PyResult init_inhibition_modes();   // mode -> (binds free enzyme, binds the complex)
py::PyResult init_dna_complement();     // A->T, T->A, G->C, C->G
py::PyResult init_rna_complement();     // A->U, U->A, G->C, C->G
py::PyResult init_nn_initiation();      // (dH, dS) = (0.2, -5.7)
py::PyResult init_nn_terminal_at();     // (2.2, 6.9) per terminal A or T
py::PyResult init_nn_symmetry();        // (0.0, -1.4)
py::PyResult init_nn_pairs();           // "AA/TT" -> (dH, dS), ten steps
py::PyResult init_a260_factors();       // ug/mL per absorbance unit by molecule
py::PyResult init_pair_extinction();    // dinucleotide extinction coefficients, L/(mol cm)
py::PyResult init_base_extinction();    // nucleotide extinction coefficients, L/(mol cm)
py::PyResult init_dna_masses();         // nucleotide monophosphate masses, g/mol
py::PyResult init_rna_masses();
py::PyResult init_phosphate_mass();     // HPO3, 79.979902 g/mol
py::PyResult init_water_mass();         // 18.0153 g/mol
py::PyResult init_genetic_code();       // 64 codons in DNA letters -> one-letter amino acid, "*" stop

// The plain numbers, read where they are used: a Float is no shared payload, so every thread
// may take the same one.
inline constexpr double kGasConstant = 8.31446261815324;
inline constexpr double kFaraday = 96485.33212331001;
inline constexpr double kAvogadro = 6.02214076e+23;
inline constexpr double kBoltzmann = 1.380649e-23;
inline constexpr double kLn2 = 0.6931471805599453;
inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kSecondsPerMinute = 60.0;
inline constexpr double kRpmToRadPerS = 0.10471975511965977;
inline constexpr double kStandardGravity = 9.80665;
inline py::PyResult const_gas_constant() { return py::PyValue::from_float(kGasConstant); }
inline py::PyResult const_faraday() { return py::PyValue::from_float(kFaraday); }
inline py::PyResult const_avogadro() { return py::PyValue::from_float(kAvogadro); }
inline py::PyResult const_boltzmann() { return py::PyValue::from_float(kBoltzmann); }
inline py::PyResult const_ln2() { return py::PyValue::from_float(kLn2); }
inline py::PyResult const_seconds_per_hour() { return py::PyValue::from_float(kSecondsPerHour); }
inline py::PyResult const_seconds_per_minute() { return py::PyValue::from_float(kSecondsPerMinute); }
inline py::PyResult const_rpm_to_rad_per_s() { return py::PyValue::from_float(kRpmToRadPerS); }

// Accessors of the tables: the calling thread's value, built on first use.
py::PyResult const_molecule_weights();
py::PyResult const_inhibition_modes();
py::PyResult const_dna_complement();
py::PyResult const_rna_complement();
py::PyResult const_nn_initiation();
py::PyResult const_nn_terminal_at();
py::PyResult const_nn_symmetry();
py::PyResult const_nn_pairs();
py::PyResult const_a260_factors();
py::PyResult const_pair_extinction();
py::PyResult const_base_extinction();
py::PyResult const_dna_masses();
py::PyResult const_rna_masses();
py::PyResult const_phosphate_mass();
py::PyResult const_water_mass();
py::PyResult const_genetic_code();

}  // namespace cmb
