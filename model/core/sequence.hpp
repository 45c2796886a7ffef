// Nucleotide sequences: cleaning what the user typed into a canonical sequence, reverse
// complements, the nearest-neighbour duplex sums and the mass of a single strand.
#pragma once

#include "engine/runtime/value.hpp"

namespace cmb {

// Upper case, spaces dropped, only A, C, G, T, U, never T with U, of the allowed alphabet:
// the Tuple (text, is_rna), or the refusal the user sees.
[[nodiscard]] py::PyResult clean_sequence(const py::PyValue& seq, const py::PyValue& allow_rna,
                                          const py::PyValue& allow_dna);
// The reverse complement (5' to 3') of a cleaned sequence by the RNA pairing when rna is true,
// else the DNA pairing; a letter the pairing lacks fails with kind Key.
[[nodiscard]] py::PyResult reverse_complement_seq(const py::PyValue& seq, const py::PyValue& rna);
// (dH kcal/mol, dS cal/(K mol), self_complementary) of a DNA sequence of A, C, G, T.
[[nodiscard]] py::PyResult nn_duplex_sums(const py::PyValue& seq);
// The weight in g/mol of a single strand with its 5'-phosphate.
[[nodiscard]] py::PyResult oligo_mass(const py::PyValue& seq, const py::PyValue& rna);

}  // namespace cmb
