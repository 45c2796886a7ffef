// One capability's reading of a question: the values it states for the capability's inputs,
// the required inputs it leaves open, the issues that make the reading untrustworthy, the asked
// output, the stated values nothing took, and the reader's own score.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/pack.hpp"
#include "engine/reader/documented.hpp"
#include "engine/reader/index.hpp"
#include "engine/reader/tokens.hpp"

namespace reader {

struct Reading {
  std::string key;
  NamedValues values;  // in the capability's order of inputs
  std::vector<std::string> needs;
  std::vector<std::string> doubt;
  std::optional<std::string> target;
  std::size_t unread = 0;
  float score = 0.0f;
  float reader_score = 0.0f;

  bool complete() const { return needs.empty() && doubt.empty() && unread == 0; }
};

Reading read_with_capability(const QuestionIndex& index, const engine::ModelPack& pack,
                             const engine::ProcedureSpec& capability, const Tokens& tokens);

}  // namespace reader
