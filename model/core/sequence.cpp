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

// What the cleaning makes of a byte of typed text: the code of its upper-case nucleotide
// letter (its kNucleotideCode), a space, the start or rest of a character beyond ASCII
// (whose upper case only str.upper knows), or any other character.
constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kMultiByte = 0x40;
constexpr std::uint8_t kOther = 0x80;
constexpr std::array<std::uint8_t, 256> kCleanClass = [] {
  std::array<std::uint8_t, 256> cls{};
  for (std::size_t b = 0; b < cls.size(); ++b) cls[b] = b < 0x80 ? kOther : kMultiByte;
  for (std::uint8_t k = 0; k < kNucleotideLetters.size(); ++k) {
    const auto upper = static_cast<unsigned char>(kNucleotideLetters[k]);
    cls[upper] = k;
    cls[upper - 'A' + 'a'] = k;
  }
  cls[' '] = kSpace;
  return cls;
}();

// The letters a cleaning kept, in order, up to the end or the first foreign character.
struct KeptLetters {
  std::string text;
  std::array<std::int64_t, 5> counts{};  // how many of each letter, by kNucleotideCode
  bool foreign = false;
};

// The checks after the walk, in their order: the steps of the letters kept (text += c), the
// foreign character, then 1 <= len(text) (one step), the mixed, RNA and DNA alphabets.
py::Expected<CleanedSequence> accepted(KeptLetters kept, bool allow_rna, bool allow_dna) {
  if (!py::take_steps(kept.text.size())) return py::work_limit();
  if (kept.foreign) return py::value_error("the sequence may contain only A, C, G, T or U");
  if (!py::take_step()) return py::work_limit();
  if (kept.text.empty()) return py::value_error("the sequence is empty");
  const bool has_t = kept.counts[kNucleotideCode['T']] != 0;
  const bool has_u = kept.counts[kNucleotideCode['U']] != 0;
  if (has_t && has_u) return py::value_error("a sequence cannot contain both T and U");
  if (!(allow_rna || !has_u)) return py::value_error("give a DNA sequence (A, C, G, T)");
  if (!(allow_dna || !has_t)) return py::value_error("give an RNA sequence (A, C, G, U)");
  PyValue text = py::make_str(std::move(kept.text));
  static_cast<const py::StrBox*>(text.box())->ascii = 1;  // letters only: no reader need look
  return CleanedSequence{std::move(text), has_u, kept.counts};
}

// The letters of a text with characters beyond ASCII, whose upper case only str.upper knows.
py::Expected<KeptLetters> kept_beyond_ascii(const PyValue& seq) {
  PyResult upper = py::call_method(seq, "upper", {});
  if (!upper) return py::fail(std::move(upper.error()));
  KeptLetters kept;
  for (char c : upper->str()) {
    if (c == ' ') continue;
    const std::uint8_t k = kNucleotideCode[static_cast<unsigned char>(c)];
    if (k == kNoNucleotide) {
      kept.foreign = true;
      break;
    }
    ++kept.counts[k];
    kept.text += c;
  }
  return kept;
}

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
    return slots_.keep(static_cast<unsigned char>(c), py::get_text_item(table_, std::string_view(&c, 1)));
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

StepTerms terms_of(Val v) { return {item(v, 0), item(v, 1)}; }

StepTerms step_terms(const PyValue& pairs, const PyValue& key, const PyValue& rev) {
  auto direct = py::op_contains(pairs, key);
  if (!direct) return {py::fail(direct.error()), py::fail(direct.error())};
  return terms_of(*direct ? item(pairs, key) : item(pairs, rev));
}

// The same for the keys as texts: a dict of pairs is searched once for key.
StepTerms step_terms(const PyValue& pairs, std::string_view key, std::string_view rev) {
  if (!pairs.is_dict()) return step_terms(pairs, py::make_str(key), py::make_str(rev));
  py::DictBox& d = pairs.dict();
  if (const auto at = py::dict_find_text(d, key)) {
    py::ReadBorrow r(d.borrow);
    return terms_of(d.items[*at].second);
  }
  return terms_of(py::get_text_item(pairs, rev));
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
  known.reserve(25);
  std::array<std::int8_t, 25> slot;  // by the codes of the dinucleotide's two letters
  slot.fill(-1);
  for (std::size_t i = 0; i + 1 < seq.size(); ++i) {
    if (!py::take_step() || !py::take_step()) return py::work_limit();
    std::int8_t& k = slot[kNucleotideCode[static_cast<unsigned char>(seq[i])] * 5u +
                          kNucleotideCode[static_cast<unsigned char>(seq[i + 1])]];
    if (k < 0) {
      const char key[] = {seq[i], seq[i + 1], '/', comp[i], comp[i + 1]};
      const char rev[] = {key[4], key[3], key[2], key[1], key[0]};
      k = static_cast<std::int8_t>(known.size());
      known.push_back(step_terms(pairs, std::string_view(key, 5), std::string_view(rev, 5)));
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
  // so the steps are counted after it, at once. ASCII letters are upper-cased as they are read.
  const std::string& typed = seq.str();
  KeptLetters kept;
  kept.text.resize(typed.size());
  std::size_t n = 0;
  for (char c : typed) {
    const std::uint8_t k = kCleanClass[static_cast<unsigned char>(c)];
    if (k < kNucleotideLetters.size()) [[likely]] {
      ++kept.counts[k];
      kept.text[n++] = kNucleotideLetters[k];
    } else if (k != kSpace) {
      if (k == kMultiByte) {
        OV_LET(letters, kept_beyond_ascii(seq));
        return accepted(std::move(letters), allow_rna, allow_dna);
      }
      kept.foreign = true;
      break;
    }
  }
  kept.text.resize(n);
  return accepted(std::move(kept), allow_rna, allow_dna);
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
