// Procedures of the topic membranes and diffusion: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_cell_equilibration", "r", "P", "C_out", "C0", "t"),
    pending("cmb_cell_volume_osmotic", "V0", "b", "osm0", "osm1"),
    pending("cmb_channel_current", "N", "Po", "gamma", "V", "E"),
    pending("cmb_diffusion_limited_rate", "DA", "DB", "rA", "rB"),
    pending("cmb_diffusion_time", "x", "D", "dims"),
    pending("cmb_donnan_equilibrium", "A", "zA", "c", "T"),
    pending("cmb_fick_flux", "D", "C1", "C2", "dx"),
    pending("cmb_frap_diffusion", "w", "t_half"),
    pending("cmb_membrane_permeability", "D", "K", "L", "C_out", "C_in"),
    pending("cmb_nernst_potential", "z", "C_out", "C_in", "T"),
    pending("cmb_osmolarity_tonicity", "c", "i", "osm_cell"),
    pending("cmb_osmotic_pressure", "i", "c", "T"),
    pending("cmb_rms_displacement", "D", "t", "dims"),
    pending("cmb_stokes_einstein", "T", "eta", "r"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_membranes{kRows};

}  // namespace cmb
