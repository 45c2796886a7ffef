// Which inputs the figures vary, and in which order: candidates from the request inputs,
// those that only name a network node dropped, the list cut to what the budget affords, each
// probed by a few runs to see whether it moves the answer, then ordered by how much it did.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/budget.hpp"
#include "engine/figures/context.hpp"
#include "engine/figures/sweep_values.hpp"

namespace figures {

std::vector<SweepCandidate> choose_sweep_candidates(const FigureContext& ctx, SampleBudget& budget);

// The candidates before probing, in request order (lists A, B and C merged).
std::vector<SweepCandidate> build_sweep_candidates(const FigureContext& ctx);

// False for a number that merely names a node of an edges input.
bool not_a_node_number(const std::vector<std::string>& node_names, const std::vector<FigureInput>& inputs,
                       const SweepCandidate& c);

std::vector<OutputRef> clone_output_refs(const std::vector<OutputRef>& refs);

}  // namespace figures
