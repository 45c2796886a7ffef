// Nucleotide sequences: cleaning what the user typed into a canonical sequence, reverse
// complements, the nearest-neighbour duplex sums and the mass of a single strand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/runtime/arith.hpp"
#include "engine/runtime/budget.hpp"
#include "engine/runtime/value.hpp"

namespace cmb {

// The nucleotide letters; a letter's code is its place here.
inline constexpr std::string_view kNucleotideLetters = "ACGTU";
// A code for each nucleotide letter A, C, G, T, U (0 to 4), kNoNucleotide for every other byte.
// By table rather than by tests: the letters of a sequence follow no pattern that branch
// prediction could learn.
inline constexpr std::uint8_t kNoNucleotide = 8;  // a bit that no letter's code has
inline constexpr std::array<std::uint8_t, 256> kNucleotideCode = [] {
  std::array<std::uint8_t, 256> code{};
  code.fill(kNoNucleotide);
  for (std::uint8_t k = 0; k < kNucleotideLetters.size(); ++k) {
    code[static_cast<unsigned char>(kNucleotideLetters[k])] = k;
  }
  return code;
}();

// Lookup answers kept by slot (fewer than 256), each made the first time its slot is asked for.
// Only a byte per slot is cleared when a walk starts, not room for every answer: a short
// sequence asks for a handful of slots out of a hundred or more.
template <std::size_t N>
class KeptAnswers {
  static_assert(N < 256);

 public:
  KeptAnswers() = default;
  KeptAnswers(KeptAnswers&& other) noexcept : filled_(other.filled_) {
    for (; count_ < other.count_; ++count_) {
      const std::uint8_t k = other.order_[count_];
      order_[count_] = k;
      std::construct_at(&slots_[k].answer, std::move(other.slots_[k].answer));
    }
  }
  KeptAnswers(const KeptAnswers&) = delete;
  KeptAnswers& operator=(const KeptAnswers&) = delete;
  KeptAnswers& operator=(KeptAnswers&&) = delete;
  ~KeptAnswers() {
    for (std::size_t i = 0; i < count_; ++i) std::destroy_at(&slots_[order_[i]].answer);
  }

  // The answer kept in slot k, or null.
  [[nodiscard, gnu::always_inline]] const py::PyResult* find(std::size_t k) const {
    return filled_[k] ? &slots_[k].answer : nullptr;
  }
  // Keeps the first answer of slot k (which holds none yet); it stays in place while this lives.
  const py::PyResult& keep(std::size_t k, py::PyResult answer) {
    std::construct_at(&slots_[k].answer, std::move(answer));
    filled_[k] = true;
    order_[count_++] = static_cast<std::uint8_t>(k);
    return slots_[k].answer;
  }

 private:
  union Slot {
    Slot() {}  // left unmade until kept
    ~Slot() {}
    py::PyResult answer;
  };
  std::array<bool, N> filled_{};
  std::array<std::uint8_t, N> order_;  // the kept slots, first kept first
  std::size_t count_ = 0;
  std::array<Slot, N> slots_;
};

// A running total x of a sequence loop, updated by x = x + y or x = x - y. Each update is the
// runtime's + or - (one step, its error returned); while x and y are both Floats the total is
// kept as a double (the runtime's own rule for two Floats), so a loop of additions is not held
// up by storing the value back at every letter.
class RunningTotal {
 public:
  explicit RunningTotal(py::PyValue start) : value_(std::move(start)) {
    if (value_.is_float()) sum_ = value_.float_value();
  }
  [[nodiscard, gnu::always_inline]] py::Status add(const py::PyResult& y) { return update<false>(y); }
  [[nodiscard, gnu::always_inline]] py::Status sub(const py::PyResult& y) { return update<true>(y); }
  py::PyValue value() const { return value_.is_float() ? py::PyValue::from_float(sum_) : value_; }

 private:
  template <bool Minus>
  [[gnu::always_inline]] py::Status update(const py::PyResult& y) {
    if (y && value_.is_float() && y->is_float()) [[likely]] {
      if (!py::take_step()) return py::work_limit();
      sum_ = Minus ? sum_ - y->float_value() : sum_ + y->float_value();
      return {};
    }
    return update_by_runtime<Minus>(y);
  }
  // An error, or an operand other than two Floats: the runtime's operator.
  template <bool Minus>
  [[gnu::noinline]] py::Status update_by_runtime(const py::PyResult& y) {
    if (!y) return py::fail(y.error());
    py::PyResult r = Minus ? py::op_sub(value(), *y) : py::op_add(value(), *y);
    if (!r) return py::fail(std::move(r.error()));
    value_ = std::move(*r);
    if (value_.is_float()) sum_ = value_.float_value();
    return {};
  }

  py::PyValue value_;  // the total, or a Float standing for sum_
  double sum_ = 0.0;
};

// Upper case, spaces dropped, only A, C, G, T, U, never T with U, of the allowed alphabet:
// the Tuple (text, is_rna), or the refusal the user sees.
[[nodiscard]] py::PyResult clean_sequence(const py::PyValue& seq, const py::PyValue& allow_rna,
                                          const py::PyValue& allow_dna);
// The same cleaning, its results apart (no Tuple to unpack), with how many of each letter.
struct CleanedSequence {
  py::PyValue text;                        // a Str of A, C, G, T or U
  bool is_rna;                             // whether text holds a U
  std::array<std::int64_t, 5> counts{};    // how many of each letter, by kNucleotideCode
};
[[nodiscard]] py::Expected<CleanedSequence> cleaned_sequence(const py::PyValue& seq, bool allow_rna, bool allow_dna);
// The reverse complement (5' to 3') of a cleaned sequence by the RNA pairing when rna is true,
// else the DNA pairing; a letter the pairing lacks fails with kind Key.
[[nodiscard]] py::PyResult reverse_complement_seq(const py::PyValue& seq, const py::PyValue& rna);
// (dH kcal/mol, dS cal/(K mol), self_complementary) of a DNA sequence of A, C, G, T.
[[nodiscard]] py::PyResult nn_duplex_sums(const py::PyValue& seq);
// The weight in g/mol of a single strand with its 5'-phosphate.
[[nodiscard]] py::PyResult oligo_mass(const py::PyValue& seq, const py::PyValue& rna);

}  // namespace cmb
