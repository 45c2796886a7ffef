// Procedures of the topic enzyme kinetics: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_competitive_inhibition", "Vmax", "Km", "S", "I", "Ki"),
    pending("cmb_enzyme_assay_activity", "dA", "dt", "eps", "l", "V_assay", "V_enzyme", optional("protein")),
    pending("cmb_ic50_to_ki", "mode", "IC50", "S", "Km"),
    pending("cmb_kcat_catalytic_efficiency", "Vmax", "Et", "Km"),
    pending("cmb_lineweaver_burk_fit", "S", "v"),
    pending("cmb_michaelis_menten_nonlinear_fit", "S", "v"),
    pending("cmb_michaelis_menten_rate", "Vmax", "Km", "S"),
    pending("cmb_mixed_inhibition", "Vmax", "Km", "S", "I", "Ki", "Kii"),
    pending("cmb_noncompetitive_inhibition", "Vmax", "Km", "S", "I", "Ki"),
    pending("cmb_q10_temperature", "k1", "T1", "T2", "Q10"),
    pending("cmb_substrate_for_fraction_of_vmax", "Km", "f"),
    pending("cmb_uncompetitive_inhibition", "Vmax", "Km", "S", "I", "Ki"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_enzyme_kinetics{kRows};

}  // namespace cmb
