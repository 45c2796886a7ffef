// The seven topic tables that the dispatcher gathers, and everything a topic file needs to
// write its bodies. Each topic file defines its own table; no other file lists capabilities.
#pragma once

#include <span>

#include "model/core/body.hpp"
#include "model/core/procedure.hpp"

namespace cmb {

extern const std::span<const ProcRow> topic_dna_rna;
extern const std::span<const ProcRow> topic_pcr_expression;
extern const std::span<const ProcRow> topic_enzyme_kinetics;
extern const std::span<const ProcRow> topic_binding;
extern const std::span<const ProcRow> topic_cell_growth;
extern const std::span<const ProcRow> topic_membranes;
extern const std::span<const ProcRow> topic_solutions;

}  // namespace cmb
