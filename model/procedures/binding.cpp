// Procedures of the topic enzyme kinetics and binding: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_binding_free_energy", "Kd", "T"),
    pending("cmb_competitive_occupancy", "L", "Kd", "I", "Ki"),
    pending("cmb_fraction_bound", "L", "Kd", optional("Rt")),
    pending("cmb_hill_coefficient_from_ec", "EC10", "EC90"),
    pending("cmb_hill_equation", "L", "K", "n"),
    pending("cmb_hill_ligand_for_fraction", "K", "n", "theta"),
    pending("cmb_kd_from_rates", "kon", "koff"),
    pending("cmb_ligand_depletion_binding", "Rt", "Lt", "Kd"),
    pending("cmb_mwc_saturation", "S", "KR", "c", "L0", "n"),
    pending("cmb_scatchard_fit", "B", "F"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_binding{kRows};

}  // namespace cmb
