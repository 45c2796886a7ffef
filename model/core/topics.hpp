// The seven topic tables that the dispatcher gathers, and everything a topic file needs to
// write its bodies. Each topic file (model/procedures/<topic>.cpp) defines its own table; no
// other file lists capabilities, so topics grow without touching shared files.
//
// A topic file writes each body as a function of owned runtime values, in the order of its
// row, and swaps the row's pending(...) for proc<&body>(...) with the same id and inputs:
//
//   PyResult cmb_c1v1_dilution_body(PyValue C1, PyValue C2, PyValue V2) {
//     OV_TRY(check_positive("C1, C2 and V2", {C1, C2, V2}));
//     OV_TRY(require(Val(C2) <= C1, "the final concentration cannot exceed the stock"));
//     Val V1 = Val(C2) * V2 / C1;
//     return round_outputs(dict_of({
//         {"V1", V1},
//         {"V1_uL", V1 * 1e9},
//         {"V_diluent", Val(V2) - V1},
//     }));
//   }
//   ...
//   proc<&cmb_c1v1_dilution_body>("cmb_c1v1_dilution", "C1", "C2", "V2"),
//
// Val (value_expr.hpp) keeps Python's kinds (2 is an Int, 2.0 a Float) and returns the left
// operand's error first, through the operators, x[i] and +=, so a formula reads as written and
// fails as Python would; the inputs mix in as they are (Vmax * S / (Km + S)). OV_LET names an
// intermediate value before a C++ branch on it (returning its error), OV_TRY returns the error
// of a check. Loops over Floats that run many times are written once for Val and Real
// (numeric.hpp), so that they run on plain doubles. Optional
// inputs arrive as None or as their Float default (see the row). The wrapper re-runs the body
// for the self-check, so a body keeps no state between calls.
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
