// Procedures of the topic solution biochemistry: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_buffer_after_addition", "C", "V", "pH0", "pKa", "n_add", "added"),
    pending("cmb_buffer_capacity", "C", "pKa", "pH"),
    pending("cmb_buffer_preparation", "C", "V", "pH", "pKa", optional("MW_acid"), optional("MW_base")),
    pending("cmb_c1v1_dilution", "C1", "C2", "V2"),
    pending("cmb_centrifuge_rcf", "rpm", "r"),
    pending("cmb_centrifuge_rpm", "RCF", "r"),
    pending("cmb_henderson_hasselbalch", "pKa", "A", "HA"),
    pending("cmb_ionic_strength", "c", "z"),
    pending("cmb_mass_for_molarity", "C", "V", "MW"),
    pending("cmb_molarity_from_mass", "m", "MW", "V"),
    pending("cmb_percent_wv_to_molarity", "p", "MW"),
    pending("cmb_sedimentation_time", "s", "rpm", "r_min", "r_max"),
    pending("cmb_serial_dilution", "C0", "f", "n", optional("V")),
};

}  // namespace

constinit const std::span<const ProcRow> topic_solutions{kRows};

}  // namespace cmb
