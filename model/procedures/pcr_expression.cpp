// Procedures of the topic PCR and gene expression: the bodies and the table of their rows.
#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr ProcRow kRows[] = {
    pending("cmb_expression_steady_state", "k_tx", "delta_m", "k_tl", "delta_p"),
    pending("cmb_induction_dynamics", "k_tx", "delta_m", "k_tl", "delta_p", "t"),
    pending("cmb_mrna_half_life_fit", "t", "level"),
    pending("cmb_pcr_amplification", "N0", "E", "n"),
    pending("cmb_pcr_cycles_needed", "N0", "N", "E"),
    pending("cmb_qpcr_delta_delta_ct", "Ct_target_treated", "Ct_ref_treated", "Ct_target_control", "Ct_ref_control"),
    pending("cmb_qpcr_pfaffl_ratio", "E_target", "E_ref", "Ct_target_control", "Ct_target_sample", "Ct_ref_control", "Ct_ref_sample"),
    pending("cmb_qpcr_quantify", "slope", "intercept", "Ct"),
    pending("cmb_qpcr_standard_curve", "quantity", "Ct"),
    pending("cmb_transcription_time", "n", "rate", optional("k_init")),
    pending("cmb_translation_time", "n_aa", "rate", optional("k_init")),
};

}  // namespace

constinit const std::span<const ProcRow> topic_pcr_expression{kRows};

}  // namespace cmb
