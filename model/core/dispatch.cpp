#include "model/core/dispatch.hpp"

#include <algorithm>
#include <cfenv>
#include <string>

#include "engine/runtime/boundary.hpp"
#include "model/core/topics.hpp"
#include "model/core/wrapper.hpp"

namespace cmb {

const engine::TypedInput* input_lookup(const engine::InputMap& inputs, std::string_view symbol) {
  if (inputs.empty()) return nullptr;
  auto it = inputs.find(symbol);
  return it == inputs.end() ? nullptr : &it->second;
}

Dispatcher::Dispatcher(std::initializer_list<std::span<const ProcRow>> tables) {
  for (std::span<const ProcRow> table : tables) {
    for (const ProcRow& row : table) {
      const std::size_t n = row.id.size();
      if (n < kShortestId || n > kLongestId) continue;
      auto& bucket = by_length_[n - kShortestId];
      const bool seen = std::any_of(bucket.begin(), bucket.end(),
                                    [&](const ProcRow* r) { return r->id == row.id; });
      if (!seen) bucket.push_back(&row);
    }
  }
  for (auto& bucket : by_length_) {
    std::sort(bucket.begin(), bucket.end(), [](const ProcRow* a, const ProcRow* b) { return a->id < b->id; });
  }
}

const ProcRow* Dispatcher::find(std::string_view id) const {
  // One unsigned comparison covers both ends of the range.
  const std::size_t slot = id.size() - kShortestId;
  if (slot > kLongestId - kShortestId) return nullptr;
  for (const ProcRow* row : by_length_[slot]) {
    if (row->id == id) return row;
  }
  return nullptr;
}

engine::NativeResult Dispatcher::dispatch(std::string_view id, const engine::InputMap& inputs) const {
  const ProcRow* row = find(id);
  if (row == nullptr) return engine::NoNativeAnswer{};
  return run_row(*row, inputs);
}

std::vector<const ProcRow*> Dispatcher::rows() const {
  std::vector<const ProcRow*> all;
  for (const auto& bucket : by_length_) all.insert(all.end(), bucket.begin(), bucket.end());
  return all;
}

namespace {

// The input of one slot. The engine puts a request's inputs in the order the capability lists
// them, which is the row's order, so the entry at the slot's own place is looked at first.
const engine::TypedInput* slot_input(const engine::InputMap& inputs, std::size_t place, std::string_view symbol) {
  if (place < inputs.size()) {
    const auto& [name, value] = *(inputs.begin() + static_cast<std::ptrdiff_t>(place));
    if (name == symbol) return &value;
  }
  return input_lookup(inputs, symbol);
}

}  // namespace

bool row_arguments(const ProcRow& row, const engine::InputMap& inputs, std::array<py::PyValue, kMaxInputs>& args,
                   std::size_t& count) {
  count = 0;
  for (const InputSlot& slot : row.input_slots()) {
    const engine::TypedInput* input = slot_input(inputs, count, slot.symbol);
    if (input != nullptr) {
      args[count++] = py::input_to_value(*input);
    } else if (slot.required()) {
      return false;
    } else {
      args[count++] = slot.default_arg();
    }
  }
  return true;
}

engine::NativeResult run_row(const ProcRow& row, const engine::InputMap& inputs) {
  if (row.body == nullptr) return engine::NoNativeAnswer{};
  std::array<py::PyValue, kMaxInputs> args;
  std::size_t i = 0;
  // On a missing input the values converted so far are released with args.
  if (!row_arguments(row, inputs, args, i)) return engine::NoNativeAnswer{};
  // Plain numbers hold nothing a body could change: the self-check's run takes copies of them.
  std::optional<std::array<py::PyValue, kMaxInputs>> plain;
  const auto is_plain = [](const py::PyValue& a) { return a.is_none() || a.is_bool() || a.is_int() || a.is_float(); };
  const bool all_plain = std::all_of(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i), is_plain);
  if (all_plain) plain = args;
  // The floating-point underflow flag tells a zero divisor that underflow made from one that
  // the inputs gave.
  std::feclearexcept(FE_UNDERFLOW | FE_OVERFLOW);
  py::PyResult first = row.body(std::span<py::PyValue>(args.data(), i));
  const bool underflowed = std::fetestexcept(FE_UNDERFLOW) != 0;
  const bool overflowed = std::fetestexcept(FE_OVERFLOW) != 0;
  if (plain) {
    return finish_procedure(std::move(first), inputs, row, underflowed,
                            std::span<const py::PyValue>(plain->data(), i), overflowed);
  }
  return finish_procedure(std::move(first), inputs, row, underflowed, std::nullopt, overflowed);
}

const Dispatcher& model_dispatcher() {
  static const Dispatcher dispatcher{topic_dna_rna,   topic_pcr_expression, topic_enzyme_kinetics,
                                     topic_binding,   topic_cell_growth,    topic_membranes,
                                     topic_solutions};
  return dispatcher;
}

engine::NativeResult native_dispatch(std::string_view capability_id, const engine::InputMap& inputs) {
  return model_dispatcher().dispatch(capability_id, inputs);
}

}  // namespace cmb
