// Sequence cleaning, complements, nearest-neighbour sums and oligo mass. The loops count one
// step of the thread's budget wherever the formula concatenates or adds, as the operators do.
#include "model/core/sequence.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// text += piece, a text concatenation of the runtime: one step; false when the budget is spent.
[[nodiscard]] bool append_counted(std::string& text, std::string_view piece) {
  if (!py::take_step()) return false;
  text += piece;
  return true;
}

// text += partner for a looked-up partner: its error, a refusal of a partner that is no text,
// or the step of the concatenation.
[[nodiscard]] py::Status append_partner(std::string& text, const PyResult& partner) {
  if (!partner) return py::fail(partner.error());
  if (!partner->is_str()) return py::type_error("can only concatenate str");
  if (!append_counted(text, partner->str())) return py::work_limit();
  return {};
}

// table[letter] for the letters of one text. A table keyed by texts gives the same answer (value
// or error) for the same letter every time, so each ASCII letter is looked up once per walk and
// the one-letter key is made only then.
class LetterLookup {
 public:
  explicit LetterLookup(const PyValue& table) : table_(table) {}

  [[nodiscard]] const PyResult& operator()(char c) {
    const auto k = static_cast<unsigned char>(c);
    if (const PyResult* kept = slots_.find(k)) [[likely]] return *kept;
    return first_lookup(c);
  }

 private:
  [[gnu::noinline]] const PyResult& first_lookup(char c) {
    return slots_.keep(static_cast<unsigned char>(c), py::get_item(table_, py::make_str(std::string_view(&c, 1))));
  }

  const PyValue& table_;
  KeptAnswers<128> slots_;
};

// The step key (seq[i:i+2] + "/") + comp[i:i+2] and the same key read backwards, through the
// runtime's slices and concatenations (two steps).
py::Expected<std::pair<PyValue, PyValue>> step_keys(const PyValue& seq, const PyValue& comp, std::int64_t i) {
  OV_LET(key, (slice(seq, i, i + 2) + "/") + slice(comp, i, i + 2));
  OV_LET(rev, slice(key, std::nullopt, std::nullopt, -1));
  return std::pair{key, rev};
}

// The parameters (v[0], v[1]) of one base-pair step: v = pairs[key] when key is in pairs,
// else pairs[rev].
struct StepTerms {
  Val dH;
  Val dS;
};

StepTerms step_terms(const PyValue& pairs, const PyValue& key, const PyValue& rev) {
  auto direct = py::op_contains(pairs, key);
  if (!direct) return {py::fail(direct.error()), py::fail(direct.error())};
  Val v = *direct ? item(pairs, key) : item(pairs, rev);
  return {item(v, 0), item(v, 1)};
}

// Whether every letter of seq is a nucleotide letter.
bool nucleotides_only(const std::string& seq) {
  unsigned bad = 0;
  for (char c : seq) bad |= kNucleotideCode[static_cast<unsigned char>(c)];
  return (bad & kNoNucleotide) == 0;
}

// Step 5 of the duplex sums for a sequence of nucleotide letters whose partners are single
// bytes (so comp[i] depends on seq[i] alone): dH and dS (both values, no errors) gain the terms
// of every step in order. The key of a dinucleotide is made and looked up the first time it
// occurs only; its two concatenations still count their steps at every position.
[[nodiscard]] py::Status add_steps_by_bytes(const std::string& seq, const std::string& comp, const PyValue& pairs,
                                            Val& dH, Val& dS) {
  RunningTotal h(dH.value());
  RunningTotal s(dS.value());
  std::vector<StepTerms> known;
  std::array<std::int8_t, 25> slot;  // by the codes of the dinucleotide's two letters
  slot.fill(-1);
  for (std::size_t i = 0; i + 1 < seq.size(); ++i) {
    if (!py::take_step() || !py::take_step()) return py::work_limit();
    std::int8_t& k = slot[kNucleotideCode[static_cast<unsigned char>(seq[i])] * 5u +
                          kNucleotideCode[static_cast<unsigned char>(seq[i + 1])]];
    if (k < 0) {
      std::string key = seq.substr(i, 2) + '/' + comp.substr(i, 2);
      std::string rev(key.rbegin(), key.rend());
      k = static_cast<std::int8_t>(known.size());
      known.push_back(step_terms(pairs, py::make_str(std::move(key)), py::make_str(std::move(rev))));
    }
    const StepTerms& terms = known[static_cast<std::size_t>(k)];
    OV_TRY(h.add(terms.dH.result()));
    OV_TRY(s.add(terms.dS.result()));
  }
  dH = h.value();
  dS = s.value();
  return {};
}

}  // namespace

py::Expected<CleanedSequence> cleaned_sequence(const PyValue& seq, bool allow_rna, bool allow_dna) {
  if (!seq.is_str()) return py::value_error("give the sequence as letters");
  // Letters outside A, C, G, T, U (also every byte of a multi-byte character) end the walk.
  // Each letter kept before that is one step (text += c); nothing else in the walk can fail,
  // so the steps are counted after it, at once.
  std::string text;
  bool foreign = false;
  auto keep_letters = [&](std::string_view upper, auto to_upper) {
    text.reserve(upper.size());
    for (char c : upper) {
      c = to_upper(c);
      if (c == ' ') continue;
      if (!nucleotide(c)) {
        foreign = true;
        break;
      }
      text += c;
    }
  };
  if (py::str_is_ascii(seq)) {
    // seq.upper() of ASCII letters, made in the same walk.
    keep_letters(seq.str(), [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  } else {
    PyResult upper = py::call_method(seq, "upper", {});
    if (!upper) return py::fail(std::move(upper.error()));
    keep_letters(upper->str(), [](char c) { return c; });
  }
  if (!py::take_steps(text.size())) return py::work_limit();
  if (foreign) return py::value_error("the sequence may contain only A, C, G, T or U");
  if (!py::take_step()) return py::work_limit();  // 1 <= len(text)
  if (text.empty()) return py::value_error("the sequence is empty");
  const bool has_t = text.find('T') != std::string::npos;
  const bool has_u = text.find('U') != std::string::npos;
  if (has_t && has_u) return py::value_error("a sequence cannot contain both T and U");
  if (!(allow_rna || !has_u)) return py::value_error("give a DNA sequence (A, C, G, T)");
  if (!(allow_dna || !has_t)) return py::value_error("give an RNA sequence (A, C, G, U)");
  return CleanedSequence{py::make_str(std::move(text)), has_u};
}

PyResult clean_sequence(const PyValue& seq, const PyValue& allow_rna, const PyValue& allow_dna) {
  OV_LET(cleaned, cleaned_sequence(seq, py::truthy(allow_rna), py::truthy(allow_dna)));
  return py::make_tuple({std::move(cleaned.text), PyValue::boolean(cleaned.is_rna)});
}

PyResult reverse_complement_seq(const PyValue& seq, const PyValue& rna) {
  PyResult table = py::truthy(rna) ? const_rna_complement() : const_dna_complement();
  if (!table) return table;
  // The partner of each letter, from the last letter to the first; one step per append.
  std::string out;
  if (seq.is_str() && py::str_is_ascii(seq)) {
    // One byte per letter: the letters are read in place.
    // Each partner appended is one step; a failed lookup or a partner that is no text ends the
    // walk after the steps before it, so the steps are counted after the walk, at once.
    const std::string& letters = seq.str();
    out.reserve(letters.size());
    LetterLookup partner_of(*table);
    std::size_t appended = 0;
    const PyResult* failed = nullptr;
    for (auto it = letters.rbegin(); it != letters.rend(); ++it, ++appended) {
      const PyResult& partner = partner_of(*it);
      if (!partner || !partner->is_str()) [[unlikely]] {
        failed = &partner;
        break;
      }
      out += partner->str();
    }
    if (!py::take_steps(appended)) return py::work_limit();
    if (failed) {
      if (!*failed) return py::fail(failed->error());
      return py::type_error("can only concatenate str");
    }
    return py::make_str(std::move(out));
  }
  auto letters = py::iterate_values(seq);
  if (!letters) return py::fail(std::move(letters.error()));
  out.reserve(letters->size());
  for (auto it = letters->rbegin(); it != letters->rend(); ++it) OV_TRY(append_partner(out, py::get_item(*table, *it)));
  return py::make_str(std::move(out));
}

PyResult nn_duplex_sums(const PyValue& seq) {
  OV_LET(complement, const_dna_complement());
  OV_LET(init, const_nn_initiation());
  OV_LET(terminal, const_nn_terminal_at());
  OV_LET(symmetry, const_nn_symmetry());
  OV_LET(pairs, const_nn_pairs());

  // 1. The complement position by position (not reversed). When every letter and its partner
  // are single bytes, comp[i] depends on seq[i] alone, and a step's terms on seq[i:i+2] alone.
  const bool byte_letters = seq.is_str() && py::str_is_ascii(seq);
  bool byte_partners = byte_letters;
  std::string comp_text;
  if (byte_letters) {
    comp_text.reserve(seq.str().size());
    LetterLookup partner_of(complement);
    for (char c : seq.str()) {
      const PyResult& partner = partner_of(c);
      if (!partner) return py::fail(partner.error());
      if (!partner->is_str()) return py::type_error("can only concatenate str");
      if (!py::take_step()) return py::work_limit();
      comp_text += partner->str();
      byte_partners = byte_partners && partner->str().size() == 1 && py::str_is_ascii(*partner);
    }
  } else {
    OV_LET(letters, py::iterate_values(seq));
    for (const PyValue& c : letters) {
      OV_TRY(append_partner(comp_text, py::get_item(complement, c)));
    }
  }
  const PyValue comp = py::make_str(std::move(comp_text));

  // 2-4. Initiation and the terminal A/T penalty.
  Val dH = item(init, 0);
  Val dS = item(init, 1);
  OV_LET(ends, item(seq, 0) + item(seq, -1));
  OV_LET(n_at, method(ends, "count", {"A"}) + method(ends, "count", {"T"}));
  dH = dH + item(terminal, 0) * n_at;
  dS = dS + item(terminal, 1) * n_at;

  // 5. One term per base-pair step, found under its key or the key read backwards. With byte
  // letters the key of a dinucleotide is made, and looked up, the first time it occurs only;
  // the two concatenations that make it still count their steps at every position.
  OV_LET(length, py::builtin_len(seq));
  OV_LET(steps, py::require_int(length));
  if (byte_partners && dH.ok() && dS.ok() && steps >= 2 && nucleotides_only(seq.str())) {
    OV_TRY(add_steps_by_bytes(seq.str(), comp.str(), pairs, dH, dS));
  } else {
    for (std::int64_t i = 0; i + 1 < steps; ++i) {
      OV_LET(keys, step_keys(seq, comp, i));
      const StepTerms terms = step_terms(pairs, keys.first, keys.second);
      dH = dH + terms.dH;
      OV_TRY(dH);
      dS = dS + terms.dS;
      OV_TRY(dS);
    }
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
  // total += masses[c] for each letter c in order. In-place addition differs from addition
  // only for a List on the left, which total (a Float at first) can never become.
  RunningTotal total(PyValue::from_float(0.0));
  if (seq.is_str() && py::str_is_ascii(seq)) {
    LetterLookup mass_of(masses);
    for (char c : seq.str()) OV_TRY(total.add(mass_of(c)));
  } else {
    OV_LET(letters, py::iterate_values(seq));
    for (const PyValue& c : letters) OV_TRY(total.add(py::get_item(masses, c)));
  }
  OV_LET(n, len_(seq) - 1);
  OV_LET(bonds, Val(n) * water);
  return py::op_sub(total.value(), bonds);
}

}  // namespace cmb
