// Values of the model's constants and tables, and their per-thread accessors.
#include "model/core/constants.hpp"

#include <string>
#include <utility>
#include <vector>

#include "model/core/module_const.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

namespace {

// The builders every initialiser uses: f gives a Float, s gives a Str, and pair_of gives a
// two-item Tuple of the values it is handed.
PyValue f(double x) { return PyValue::from_float(x); }
PyValue s(std::string_view t) { return py::make_str(t); }
PyValue pair_of(PyValue a, PyValue b) { return py::make_tuple({std::move(a), std::move(b)}); }

// V is fixed at compile time, so only one branch is instantiated. Double values become Floats, and
// any other V (here string_view) becomes Strs; keys are always Strs.
template <class V>
PyValue table(std::initializer_list<std::pair<std::string_view, V>> entries) {
  std::vector<py::PyPair> pairs;
  pairs.reserve(entries.size());
  for (const auto& [k, v] : entries) {
    if constexpr (std::is_same_v<V, double>) {
      pairs.emplace_back(s(k), f(v));
    } else {
      pairs.emplace_back(s(k), s(v));
    }
  }
  return py::make_dict(std::move(pairs));
}

// (dH, dS) Tuples keyed by text.
PyValue pair_table(std::initializer_list<std::tuple<std::string_view, double, double>> entries) {
  std::vector<py::PyPair> pairs;
  pairs.reserve(entries.size());
  // Each entry becomes key -> (Float a, Float b), for example "dsDNA" -> (617.96, 36.04).
  for (const auto& [k, a, b] : entries) pairs.emplace_back(s(k), pair_of(f(a), f(b)));
  return py::make_dict(std::move(pairs));
}

}  // namespace

// These read the same constexpr doubles that the header's inline const_ accessors wrap, so the
// init_ and const_ forms of a scalar give equal numbers.
PyResult init_gas_constant() { return f(kGasConstant); }
PyResult init_faraday() { return f(kFaraday); }
PyResult init_avogadro() { return f(kAvogadro); }
PyResult init_boltzmann() { return f(kBoltzmann); }
PyResult init_ln2() { return f(kLn2); }
PyResult init_seconds_per_hour() { return f(kSecondsPerHour); }
PyResult init_seconds_per_minute() { return f(kSecondsPerMinute); }
PyResult init_rpm_to_rad_per_s() { return f(kRpmToRadPerS); }
PyResult init_standard_gravity() { return f(kStandardGravity); }

PyResult init_molecule_weights() {
  return pair_table({{"dsDNA", 617.96, 36.04}, {"ssDNA", 308.97, 18.02}, {"RNA", 320.5, 159.0}});
}

PyResult init_inhibition_modes() {
  // Of the three modes, only noncompetitive has both flags true, and none has both false.
  const auto flags = [](bool free_enzyme, bool complex) {
    return pair_of(PyValue::boolean(free_enzyme), PyValue::boolean(complex));
  };
  std::vector<py::PyPair> pairs;
  pairs.emplace_back(s("competitive"), flags(true, false));
  pairs.emplace_back(s("uncompetitive"), flags(false, true));
  pairs.emplace_back(s("noncompetitive"), flags(true, true));
  return py::make_dict(std::move(pairs));
}

PyResult init_dna_complement() {
  // Each complement table is its own inverse: A maps to T and T maps back to A. The RNA table
  // differs from the DNA table only in having U where DNA has T.
  return table<std::string_view>({{"A", "T"}, {"T", "A"}, {"G", "C"}, {"C", "G"}});
}
PyResult init_rna_complement() {
  return table<std::string_view>({{"A", "U"}, {"U", "A"}, {"G", "C"}, {"C", "G"}});
}

// SantaLucia and Hicks (2004), DNA/DNA in 1 M NaCl; kcal/mol and cal/(K mol).
PyResult init_nn_initiation() { return pair_of(f(0.2), f(-5.7)); }
PyResult init_nn_terminal_at() { return pair_of(f(2.2), f(6.9)); }
// A dH of 0.0 means this correction changes only the entropy term.
PyResult init_nn_symmetry() { return pair_of(f(0.0), f(-1.4)); }
// The part of each key after the slash is the complement of the part before it. A lookup must use
// exactly these ten spellings: "TT/AA", for instance, is not a key.
PyResult init_nn_pairs() {
  return pair_table({{"AA/TT", -7.6, -21.3},
                     {"AT/TA", -7.2, -20.4},
                     {"TA/AT", -7.2, -21.3},
                     {"CA/GT", -8.5, -22.7},
                     {"GT/CA", -8.4, -22.4},
                     {"CT/GA", -7.8, -21.0},
                     {"GA/CT", -8.2, -22.2},
                     {"CG/GC", -10.6, -27.2},
                     {"GC/CG", -9.8, -24.4},
                     {"GG/CC", -8.0, -19.9}});
}

PyResult init_a260_factors() { return table<double>({{"dsDNA", 50.0}, {"ssDNA", 33.0}, {"RNA", 40.0}}); }

PyResult init_pair_extinction() {
  // The keys are all 16 ordered pairs of A, C, G and T. Order matters: AC and CA are both 21200.0,
  // but AG is 25000.0 while GA is 25200.0.
  return table<double>({{"AA", 27400.0}, {"AC", 21200.0}, {"AG", 25000.0}, {"AT", 22800.0},
                        {"CA", 21200.0}, {"CC", 14600.0}, {"CG", 18000.0}, {"CT", 15200.0},
                        {"GA", 25200.0}, {"GC", 17600.0}, {"GG", 21600.0}, {"GT", 20000.0},
                        {"TA", 23400.0}, {"TC", 16200.0}, {"TG", 19000.0}, {"TT", 16800.0}});
}
PyResult init_base_extinction() {
  return table<double>({{"A", 15400.0}, {"C", 7400.0}, {"G", 11500.0}, {"T", 8700.0}});
}

// The RNA masses for A, C and G each exceed the DNA ones by the same 15.9994: 347.2212 - 331.2218,
// 323.1965 - 307.1971 and 363.2206 - 347.2212.
PyResult init_dna_masses() {
  return table<double>({{"A", 331.2218}, {"C", 307.1971}, {"G", 347.2212}, {"T", 322.2085}});
}
PyResult init_rna_masses() {
  return table<double>({{"A", 347.2212}, {"C", 323.1965}, {"G", 363.2206}, {"U", 324.1813}});
}
PyResult init_phosphate_mass() { return f(79.979902); }
PyResult init_water_mass() { return f(18.0153); }

PyResult init_genetic_code() {
  // The standard code (NCBI table 1); codons with the bases in the order T, C, A, G at each
  // position, the first position slowest.
  static constexpr std::string_view kBases = "TCAG";
  static constexpr std::string_view kAmino =
      "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
  std::vector<py::PyPair> pairs;
  pairs.reserve(64);
  std::size_t i = 0;
  // The first base varies slowest and the third fastest, and i advances once per codon. A codon
  // whose bases sit at places p1, p2 and p3 in kBases therefore reads kAmino[16*p1 + 4*p2 + p3];
  // "TCA" reads index 0 + 4 + 2 = 6. kAmino needs exactly 64 letters for this.
  for (char a : kBases) {
    for (char b : kBases) {
      for (char c : kBases) {
        // The array has no terminating null, so the view is given its length of 3 explicitly.
        const char codon[3] = {a, b, c};
        pairs.emplace_back(s(std::string_view(codon, 3)), s(kAmino.substr(i++, 1)));
      }
    }
  }
  return py::make_dict(std::move(pairs));
}

// Each accessor wraps its initialiser in ModuleConst. The initialiser runs on the first call in
// each thread, and later calls in that thread return copies of the stored result. An initialiser's
// error is stored and returned the same way.
PyResult const_molecule_weights() { return ModuleConst<init_molecule_weights>::get(); }
PyResult const_inhibition_modes() { return ModuleConst<init_inhibition_modes>::get(); }
PyResult const_dna_complement() { return ModuleConst<init_dna_complement>::get(); }
PyResult const_rna_complement() { return ModuleConst<init_rna_complement>::get(); }
PyResult const_nn_initiation() { return ModuleConst<init_nn_initiation>::get(); }
PyResult const_nn_terminal_at() { return ModuleConst<init_nn_terminal_at>::get(); }
PyResult const_nn_symmetry() { return ModuleConst<init_nn_symmetry>::get(); }
PyResult const_nn_pairs() { return ModuleConst<init_nn_pairs>::get(); }
PyResult const_a260_factors() { return ModuleConst<init_a260_factors>::get(); }
PyResult const_pair_extinction() { return ModuleConst<init_pair_extinction>::get(); }
PyResult const_base_extinction() { return ModuleConst<init_base_extinction>::get(); }
PyResult const_dna_masses() { return ModuleConst<init_dna_masses>::get(); }
PyResult const_rna_masses() { return ModuleConst<init_rna_masses>::get(); }
// Unlike the header's scalars, these two plain masses also go through ModuleConst, so they are
// built per thread.
PyResult const_phosphate_mass() { return ModuleConst<init_phosphate_mass>::get(); }
PyResult const_water_mass() { return ModuleConst<init_water_mass>::get(); }
PyResult const_genetic_code() { return ModuleConst<init_genetic_code>::get(); }

}  // namespace cmb
