// Sequence cleaning, complements, nearest-neighbour sums and oligo mass. The loops count one
// step of the thread's budget wherever the formula concatenates or adds, as the operators do.
#include "model/core/sequence.hpp"

#include <string>
#include <vector>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/budget.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/subscript.hpp"
#include "model/core/checks.hpp"
#include "model/core/constants.hpp"
#include "model/core/value_expr.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

namespace {

bool nucleotide(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T' || c == 'U'; }

// text += piece, a text concatenation of the runtime: one step.
py::Status append_counted(std::string& text, std::string_view piece) {
  if (!py::take_step()) return py::work_limit();
  text += piece;
  return {};
}

// The step key (seq[i:i+2] + "/") + comp[i:i+2] and the same key read backwards.
py::Expected<std::pair<PyValue, PyValue>> step_keys(const PyValue& seq, const PyValue& comp, std::int64_t i) {
  if (seq.is_str() && comp.is_str()) {
    // Every letter was found in the complement table, so both texts are ASCII here and the
    // two-letter slices are byte ranges (the runtime's slices walk code points from the start).
    const std::size_t at = static_cast<std::size_t>(i);
    std::string key;
    if (auto st = append_counted(key, std::string_view(seq.str()).substr(at, 2)); !st) return py::fail(st.error());
    key += '/';
    if (auto st = append_counted(key, std::string_view(comp.str()).substr(at, 2)); !st) return py::fail(st.error());
    std::string rev(key.rbegin(), key.rend());
    return std::pair{py::make_str(std::move(key)), py::make_str(std::move(rev))};
  }
  OV_LET(key, (slice(seq, i, i + 2) + "/") + slice(comp, i, i + 2));
  OV_LET(rev, slice(key, std::nullopt, std::nullopt, -1));
  return std::pair{key, rev};
}

}  // namespace

PyResult clean_sequence(const PyValue& seq, const PyValue& allow_rna, const PyValue& allow_dna) {
  if (!seq.is_str()) return py::value_error("give the sequence as letters");
  PyResult upper = py::call_method(seq, "upper", {});
  if (!upper) return upper;
  // Letters outside A, C, G, T, U (also every byte of a multi-byte character) end the walk.
  std::string text;
  for (char c : upper->str()) {
    if (c == ' ') continue;
    if (!nucleotide(c)) return py::value_error("the sequence may contain only A, C, G, T or U");
    if (auto st = append_counted(text, std::string_view(&c, 1)); !st) return py::fail(st.error());
  }
  auto nonempty = py::op_le(PyValue::from_int(1), PyValue::from_int(static_cast<std::int64_t>(text.size())));
  if (!nonempty) return py::fail(std::move(nonempty.error()));
  if (!*nonempty) return py::value_error("the sequence is empty");
  const bool has_t = text.find('T') != std::string::npos;
  const bool has_u = text.find('U') != std::string::npos;
  if (has_t && has_u) return py::value_error("a sequence cannot contain both T and U");
  if (!(py::truthy(allow_rna) || !has_u)) return py::value_error("give a DNA sequence (A, C, G, T)");
  if (!(py::truthy(allow_dna) || !has_t)) return py::value_error("give an RNA sequence (A, C, G, U)");
  return py::make_tuple({py::make_str(std::move(text)), PyValue::boolean(has_u)});
}

PyResult reverse_complement_seq(const PyValue& seq, const PyValue& rna) {
  PyResult table = py::truthy(rna) ? const_rna_complement() : const_dna_complement();
  if (!table) return table;
  auto letters = py::iterate_values(seq);
  if (!letters) return py::fail(std::move(letters.error()));
  std::string out;
  out.reserve(letters->size());
  for (auto it = letters->rbegin(); it != letters->rend(); ++it) {
    PyResult partner = py::get_item(*table, *it);
    if (!partner) return partner;
    if (!partner->is_str()) return py::type_error("can only concatenate str");
    if (auto st = append_counted(out, partner->str()); !st) return py::fail(st.error());
  }
  return py::make_str(std::move(out));
}

PyResult nn_duplex_sums(const PyValue& seq) {
  OV_LET(complement, const_dna_complement());
  OV_LET(init, const_nn_initiation());
  OV_LET(terminal, const_nn_terminal_at());
  OV_LET(symmetry, const_nn_symmetry());
  OV_LET(pairs, const_nn_pairs());

  // 1. The complement position by position (not reversed).
  OV_LET(letters, py::iterate_values(seq));
  std::string comp_text;
  for (const PyValue& c : letters) {
    OV_LET(partner, py::get_item(complement, c));
    if (!partner.is_str()) return py::type_error("can only concatenate str");
    OV_TRY(append_counted(comp_text, partner.str()));
  }
  const PyValue comp = py::make_str(std::move(comp_text));

  // 2-4. Initiation and the terminal A/T penalty.
  Val dH = item(init, 0);
  Val dS = item(init, 1);
  OV_LET(ends, item(seq, 0) + item(seq, -1));
  OV_LET(n_at, method(ends, "count", {"A"}) + method(ends, "count", {"T"}));
  dH = dH + item(terminal, 0) * n_at;
  dS = dS + item(terminal, 1) * n_at;

  // 5. One term per base-pair step, found under its key or the key read backwards.
  OV_LET(length, py::builtin_len(seq));
  OV_LET(steps, py::require_int(length));
  for (std::int64_t i = 0; i + 1 < steps; ++i) {
    OV_LET(keys, step_keys(seq, comp, i));
    const auto& [key, rev] = keys;
    OV_LET(direct, in(key, pairs));
    Val v = py::truthy(direct) ? item(pairs, key) : item(pairs, rev);
    dH = dH + item(v, 0);
    OV_TRY(dH);
    dS = dS + item(v, 1);
    OV_TRY(dS);
  }

  // 6-7. The symmetry correction of a self-complementary sequence.
  OV_LET(reverse, reverse_complement_seq(seq, PyValue::boolean(false)));
  const bool self_complementary = py::value_eq(seq, reverse);
  if (self_complementary) {
    dH = dH + item(symmetry, 0);
    OV_TRY(dH);
    dS = dS + item(symmetry, 1);
  }
  return tuple_of({dH, dS, PyValue::boolean(self_complementary)}).result();
}

PyResult oligo_mass(const PyValue& seq, const PyValue& rna) {
  OV_LET(masses, py::truthy(rna) ? const_rna_masses() : const_dna_masses());
  OV_LET(water, const_water_mass());
  PyValue total = PyValue::from_float(0.0);
  OV_LET(letters, py::iterate_values(seq));
  for (const PyValue& c : letters) {
    OV_LET(mass, py::get_item(masses, c));
    OV_LET(sum, py::op_iadd(total, mass));
    total = std::move(sum);
  }
  OV_LET(n, len_(seq) - 1);
  OV_LET(bonds, Val(n) * water);
  return py::op_sub(total, bonds);
}

}  // namespace cmb
