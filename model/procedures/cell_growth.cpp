// Procedures of the topic cell growth: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_cell_cycle_age_corrected", "Tc", "fractions"),
    pending("cmb_cell_cycle_phase_durations", "Tc", "fractions"),
    pending("cmb_cell_geometry", "d"),
    pending("cmb_doubling_time_from_counts", "N0", "N", "t"),
    pending("cmb_exponential_growth", "N0", "td", "t"),
    pending("cmb_growth_rate_fit", "t", "N"),
    pending("cmb_hemocytometer_count", "counts", "dilution", optional("V")),
    pending("cmb_logistic_growth", "N0", "K", "r", "t"),
    pending("cmb_logistic_time_to_reach", "N0", "K", "r", "N"),
    pending("cmb_molecules_per_cell", "c", "V"),
    pending("cmb_monod_batch_time", "X0", "S0", "Y", "mu_max", "Ks", "X"),
    pending("cmb_monod_growth_rate", "mu_max", "S", "Ks"),
    pending("cmb_plate_count", "colonies", "dilution", "V"),
    pending("cmb_transformation_efficiency", "colonies", "m_DNA", "V_plated", "V_total"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_cell_growth{kRows};

}  // namespace cmb
