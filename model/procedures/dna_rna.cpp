// Procedures of the topic DNA and RNA: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_absorbance_ratios", "A260", "A280", optional("A230"), optional("A320", 0.0)),
    pending("cmb_dna_copy_number", "m", "n", "molecule"),
    pending("cmb_gc_content", "seq"),
    pending("cmb_genome_coverage", "L", "N", "G"),
    pending("cmb_library_size", "G", "I", "P"),
    pending("cmb_ligation_insert_mass", "m_vector", "L_vector", "L_insert", "ratio"),
    pending("cmb_mutation_rate_p0", "n0", "n", "Nt"),
    pending("cmb_nucleic_acid_a260", "A260", "molecule", optional("dilution", 1.0), optional("l", 0.01), optional("V")),
    pending("cmb_oligo_extinction_coefficient", "seq"),
    pending("cmb_oligo_molecular_weight", "seq", "strands"),
    pending("cmb_orf_finder", "seq", "min_aa"),
    pending("cmb_protein_concentration_a280", "A280", "eps", optional("MW"), optional("l", 0.01)),
    pending("cmb_reverse_complement", "seq"),
    pending("cmb_tm_basic", "seq"),
    pending("cmb_tm_nearest_neighbor", "seq", "Na", "c1", "c2"),
    pending("cmb_tm_salt_adjusted", "seq", "Na"),
    pending("cmb_tm_wallace", "seq"),
    pending("cmb_transcribe", "seq", "strand"),
    pending("cmb_translate", "seq"),
    pending("cmb_warburg_christian", "A280", "A260"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_dna_rna{kRows};

}  // namespace cmb
