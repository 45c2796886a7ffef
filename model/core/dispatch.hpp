// The native dispatcher: from a capability id and the coerced inputs to the capability's body
// and wrapper. Rows come from the topic tables; a capability is found by the byte length of
// its id and then by exact comparison with the ids of that length in ascending byte order.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/answer.hpp"
#include "model/core/procedure.hpp"

namespace cmb {

inline constexpr std::size_t kShortestId = 12;
inline constexpr std::size_t kLongestId = 34;

// The input under exactly this symbol, or nullptr (an empty map is not searched).
const engine::TypedInput* input_lookup(const engine::InputMap& inputs, std::string_view symbol);

// The rows of some tables grouped by id length. The first row of an id wins.
class Dispatcher {
 public:
  explicit Dispatcher(std::initializer_list<std::span<const ProcRow>> tables);

  // The row of exactly this id, or nullptr.
  const ProcRow* find(std::string_view id) const;
  // The dispatch of one call: no answer for an unknown id, a row without a body or a missing
  // required input; otherwise the body's first run handed to the wrapper.
  engine::NativeResult dispatch(std::string_view id, const engine::InputMap& inputs) const;
  // Every row, by length and then by id.
  std::vector<const ProcRow*> rows() const;

 private:
  std::array<std::vector<const ProcRow*>, kLongestId - kShortestId + 1> by_length_;
};

// The body's arguments of one row in row order: each input from the map, an optional one the
// map lacks as its default. False when a required input is missing.
bool row_arguments(const ProcRow& row, const engine::InputMap& inputs, std::array<py::PyValue, kMaxInputs>& args,
                   std::size_t& count);

// The first run of one row on the inputs, and the wrapper; no answer when a required input is
// missing or the row has no body.
engine::NativeResult run_row(const ProcRow& row, const engine::InputMap& inputs);

// The dispatcher over the seven topic tables (built once).
const Dispatcher& model_dispatcher();

// The model's native entry.
engine::NativeResult native_dispatch(std::string_view capability_id, const engine::InputMap& inputs);

}  // namespace cmb
