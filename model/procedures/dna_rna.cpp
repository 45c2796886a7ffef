// Procedures of the topic DNA and RNA: the bodies and the table of their rows.
//
// Melting temperatures, sequence conversions, open reading frames, composition and oligo
// properties, absorbance quantification, copy number and ligation, genomic libraries, coverage
// and mutation rate. Each body checks first, in a fixed order (the first failing check is the
// user's answer), then computes one runtime operation at a time in the order of its formula
// (the grouping decides the last bits and the steps counted), and ends with round_outputs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/core/topics.hpp"

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

// ---- Helpers of this topic

// Python's integer test: a Bool, an Int or a big integer (a Float never, even 10.0).
bool is_integer(const PyValue& v) { return v.is_small_int() || v.is(py::Tag::BigInt); }

PyValue text(std::string_view s) { return py::make_str(s); }

// `a and b` with Python's short circuit: b is evaluated only when a is true.
template <class Rhs>
Val and_then(const Val& a, Rhs&& b) {
  auto holds = truth(a);
  if (!holds) return py::fail(std::move(holds.error()));
  return *holds ? Val(b()) : a;
}

// `x in ("a", "b")`: a text is one of the options when its bytes are; any other value is
// looked for in the Tuple of the options, as `in` does.
Val in_texts(const PyValue& x, std::initializer_list<std::string_view> options) {
  if (x.is_str()) return PyValue::boolean(std::ranges::find(options, std::string_view(x.str())) != options.end());
  std::vector<PyValue> tuple;
  for (std::string_view option : options) tuple.push_back(text(option));
  return in(x, py::make_tuple(std::move(tuple)));
}

// s.count(letter) for one ASCII letter: in UTF-8 the bytes equal to it, each a match of its own.
Val count_of(const PyValue& s, char letter) {
  if (s.is_str()) return PyValue::from_int(std::ranges::count(s.str(), letter));
  return method(s, "count", {std::string_view(&letter, 1)});
}

// `s, flag = clean_sequence(seq, allow_rna, allow_dna)`.
struct Cleaned {
  PyValue s;       // upper case, spaces dropped, only A, C, G, T or U
  PyValue is_rna;  // True when s holds a U
  std::array<std::int64_t, 5> counts;

  // len(s): a byte per letter.
  Val length() const { return PyValue::from_int(static_cast<std::int64_t>(s.str().size())); }
  // s.count(letter) of one of the five letters, counted while cleaning.
  Val count(char letter) const {
    return PyValue::from_int(counts[kNucleotideCode[static_cast<unsigned char>(letter)]]);
  }
};

py::Expected<Cleaned> cleaned(const PyValue& seq, bool allow_rna, bool allow_dna) {
  OV_LET(parts, cleaned_sequence(seq, allow_rna, allow_dna));
  return Cleaned{std::move(parts.text), PyValue::boolean(parts.is_rna), parts.counts};
}

// A module table keyed by short sequence texts (a letter, a dinucleotide, a codon), read as
// table[key]. A table gives the same answer (value or error) for the same key every time, so a
// key of one to three letters A, C, G, T, U is looked up in the table the first time it is
// asked, and its answer kept; any other key is looked up every time.
class SequenceTable {
 public:
  [[nodiscard]] static py::Expected<SequenceTable> load(PyResult table) {
    if (!table) return py::fail(std::move(table.error()));
    return SequenceTable(std::move(*table));
  }

  // table[key]
  [[nodiscard, gnu::always_inline]] const PyResult& operator[](std::string_view key) {
    const auto k = slot_of(key);
    if (!k) [[unlikely]] return other_ = py::get_text_item(table_, key);
    if (const PyResult* kept = answers_.find(*k)) [[likely]] return *kept;
    return first_answer(*k, key);
  }
  [[nodiscard]] const PyResult& operator[](const PyValue& key) {
    if (key.is_str()) return (*this)[std::string_view(key.str())];
    return other_ = py::get_item(table_, key);
  }

  // table[t[start:start + width]] for a cleaned sequence t with 0 <= start.
  [[nodiscard, gnu::always_inline]] const PyResult& at(const PyValue& t, std::int64_t start, std::int64_t width) {
    if (!py::str_is_ascii(t)) [[unlikely]] {
      Val key = slice(t, start, start + width);
      if (!key.ok()) return other_ = key.result();
      return (*this)[key.value()];
    }
    return (*this)[std::string_view(t.str()).substr(static_cast<std::size_t>(std::min<std::int64_t>(start, static_cast<std::int64_t>(t.str().size()))),
                                                    static_cast<std::size_t>(width))];
  }

  // table[t[i:i+3]] for a codon inside t (0 <= i, i + 3 <= len(t)): as at(t, i, 3), with the
  // letters of a one-byte text read in place.
  [[nodiscard, gnu::always_inline]] const PyResult& codon(const PyValue& t, std::int64_t i) {
    if (py::str_is_ascii(t) && i + 3 <= static_cast<std::int64_t>(t.str().size())) [[likely]] {
      const std::string_view key(t.str().data() + i, 3);
      if (const auto k = codon_slot(key.data()); k != kNoSlot) [[likely]] {
        if (const PyResult* kept = answers_.find(k)) [[likely]] return *kept;
        return first_answer(k, key);
      }
    }
    return at(t, i, 3);
  }

 private:
  explicit SequenceTable(PyValue table) : table_(std::move(table)) {}

  [[gnu::noinline]] const PyResult& first_answer(std::size_t k, std::string_view key) {
    return answers_.keep(k, py::get_text_item(table_, key));
  }

 public:
  static constexpr std::size_t kSlots = 5 + 25 + 125;

  // A slot for each text of one to three letters A, C, G, T, U.
  [[gnu::always_inline]] static std::optional<std::size_t> slot_of(std::string_view key) {
    static constexpr std::size_t kFirstSlot[] = {0, 0, 5, 30};
    if (key.empty() || key.size() > 3) return std::nullopt;
    std::size_t k = 0;
    unsigned bad = 0;
    for (char c : key) {
      const unsigned letter = kNucleotideCode[static_cast<unsigned char>(c)];
      bad |= letter == kNoNucleotide ? 1u : 0u;
      k = k * 5 + letter;
    }
    if (bad != 0) return std::nullopt;
    return k + kFirstSlot[key.size()];
  }
  // slot_of the three letters from `codon` on, unrolled for the codon scans; kNoSlot when one
  // is not a letter.
  static constexpr std::size_t kNoSlot = kSlots;
  [[gnu::always_inline]] static std::size_t codon_slot(const char* codon) {
    const unsigned a = kNucleotideCode[static_cast<unsigned char>(codon[0])];
    const unsigned b = kNucleotideCode[static_cast<unsigned char>(codon[1])];
    const unsigned c = kNucleotideCode[static_cast<unsigned char>(codon[2])];
    if (((a | b | c) & kNoNucleotide) != 0) [[unlikely]] return kNoSlot;
    return 30 + (a * 5 + b) * 5 + c;
  }

 private:
  PyValue table_;
  KeptAnswers<kSlots> answers_;
  PyResult other_;  // the answer for a key without a slot, until the next such key
};

// A text built by `t += piece` in a loop. Each append counts one step and fails as the
// runtime's + does, but the text grows in place: a 2000-letter loop stays linear instead of
// copying the whole text at every letter.
class TextBuilder {
 public:
  explicit TextBuilder(std::size_t expected = 0) { text_.reserve(expected); }
  [[nodiscard, gnu::always_inline]] py::Status add(const PyValue& piece) {
    if (!piece.is_str()) {
      if (!py::take_step()) return py::work_limit();
      return py::unsupported_operand("+");
    }
    return add(std::string_view(piece.str()));
  }
  [[nodiscard, gnu::always_inline]] py::Status add(std::string_view piece) {
    if (!py::take_step()) return py::work_limit();
    if (piece.size() == 1) {
      text_.push_back(piece[0]);  // a letter: no copy call
    } else {
      text_ += piece;
    }
    return {};
  }
  [[nodiscard]] py::Status add(const PyResult& piece) {
    if (!piece) return py::fail(piece.error());
    return add(*piece);
  }
  PyValue take() { return py::make_str(std::move(text_)); }

 private:
  std::string text_;
};

// `for c in s: t += table[c]` for a cleaned sequence s (ASCII letters): the partner strand in
// the order of s.
py::Expected<PyValue> partners_in_order(SequenceTable& table, const PyValue& s) {
  const std::string_view letters = s.str();
  TextBuilder partners(letters.size());
  for (std::size_t i = 0; i < letters.size(); ++i) OV_TRY(partners.add(table[letters.substr(i, 1)]));
  return partners.take();
}

// Whether t[i:i+3] is `codon`, for a cleaned sequence t (or its reverse complement) with
// 0 <= i and i + 3 <= len(t).
bool codon_is(const PyValue& t, std::int64_t i, std::string_view codon) {
  if (py::str_is_ascii(t)) return std::string_view(t.str()).substr(static_cast<std::size_t>(i), 3) == codon;
  PyResult piece = py::get_slice(t, i, i + 3, std::nullopt);
  return piece && piece->is_str() && piece->str() == codon;
}

// What the open reading frame scan makes of the codon t[i:i+3]: the genetic code's answer is a
// stop ("*"), or else the codon is ATG, or neither; or the lookup failed. The answer for a codon
// never changes, so each codon of the letters A, C, G, T, U is sorted once.
enum class Codon : std::uint8_t { Other, Stop, Start, Failed, Unknown };

class CodonReader {
 public:
  explicit CodonReader(SequenceTable& code) : code_(code) { kinds_.fill(Codon::Unknown); }

  // The kinds of every codon t[i:i+3] of a strand of n letters, i from 0 to n - 3: the three
  // frames in one pass.
  std::vector<Codon> strand(const PyValue& t, std::int64_t n) {
    const std::int64_t codons = std::max<std::int64_t>(n - 2, 0);
    std::vector<Codon> kinds;
    kinds.reserve(static_cast<std::size_t>(codons));
    if (!py::str_is_ascii(t) || static_cast<std::int64_t>(t.str().size()) != n) {
      // Letters of more than one byte: each codon sliced and looked up.
      for (std::int64_t i = 0; i < codons; ++i) kinds.push_back(sort_at(t, i));
      return kinds;
    }
    const char* letters = t.str().data();
    for (std::int64_t i = 0; i < codons; ++i) {
      const std::size_t k = SequenceTable::codon_slot(letters + i);
      if (k == SequenceTable::kNoSlot) [[unlikely]] {
        kinds.push_back(sort_at(t, i));
        continue;
      }
      Codon& kind = kinds_[k];
      if (kind == Codon::Unknown) [[unlikely]] kind = sort_at(t, i);
      kinds.push_back(kind);
    }
    return kinds;
  }

 private:
  [[gnu::noinline]] Codon sort_at(const PyValue& t, std::int64_t i) {
    return sort(code_.at(t, i, 3), codon_is(t, i, "ATG"));
  }

  [[gnu::noinline]] static Codon sort(const PyResult& aa, bool atg) {
    if (!aa) return Codon::Failed;
    if (equals_text(*aa, "*")) return Codon::Stop;
    return atg ? Codon::Start : Codon::Other;
  }

  SequenceTable& code_;
  std::array<Codon, SequenceTable::kSlots> kinds_{};
};

// How many codons from position i on, in i's frame, are neither a stop nor an ATG (nor a failed
// lookup), up to the first that is or the end of the strand.
std::int64_t plain_codons(const std::vector<Codon>& kinds, std::int64_t i) {
  std::size_t j = static_cast<std::size_t>(i);
  while (j < kinds.size() && kinds[j] == Codon::Other) j += 3;
  return static_cast<std::int64_t>(j - static_cast<std::size_t>(i)) / 3;
}

// i + k for small Ints (positions in a text): the runtime's addition, one step.
[[nodiscard, gnu::always_inline]] inline py::Expected<std::int64_t> plus(std::int64_t i, std::int64_t k) {
  std::int64_t sum;
  if (__builtin_add_overflow(i, k, &sum)) [[unlikely]] {
    OV_LET(big, py::op_add(PyValue::from_int(i), PyValue::from_int(k)));
    return py::require_int(big);
  }
  if (!py::take_step()) return py::work_limit();
  return sum;
}

// a <= b for Ints: the runtime's comparison, one step.
[[nodiscard, gnu::always_inline]] inline py::Expected<bool> at_most(std::int64_t a, std::int64_t b) {
  if (!py::take_step()) return py::work_limit();
  return a <= b;
}

// ---- Melting temperatures

// A melting temperature in degC below absolute zero: the rule is used outside what it describes.
bool below_absolute_zero(const PyValue& Tm) { return Tm.is_float() && Tm.float_value() < -273.15; }

PyResult cmb_tm_basic_body(PyValue seq) {
  OV_LET(prepared, cleaned(seq, false, true));
  OV_LET(N, prepared.length());
  OV_TRY(require(Val(14) <= N, "the basic formula is for 14 nt or more (use the Wallace rule for shorter primers)"));
  OV_LET(gc, prepared.count('G') + prepared.count('C'));
  OV_LET(Tm, Val(64.9) + (Val(41.0) * (Val(gc) - 16.4)) / N);
  return round_outputs(dict_of({
      {"Tm", Tm},
      {"gc_percent", (Val(100.0) * gc) / N},
      {"length", N},
  }));
}

PyResult cmb_tm_wallace_body(PyValue seq) {
  OV_LET(prepared, cleaned(seq, false, true));
  OV_LET(N, prepared.length());
  OV_TRY(require(Val(2) <= N, "the primer needs at least 2 bases"));
  OV_LET(AT, prepared.count('A') + prepared.count('T'));
  OV_LET(GC, prepared.count('G') + prepared.count('C'));
  return round_outputs(dict_of({
      {"Tm", Val(2.0) * AT + Val(4.0) * GC},
      {"AT", AT},
      {"GC", GC},
  }));
}

PyResult cmb_tm_salt_adjusted_body(PyValue seq, PyValue Na) {
  OV_LET(prepared, cleaned(seq, false, true));
  OV_LET(N, prepared.length());
  OV_TRY(require(Val(14) <= N, "the salt-adjusted formula is for 14 nt or more"));
  OV_TRY(check_positive("the sodium concentration", {Na}));
  OV_LET(gc, prepared.count('G') + prepared.count('C'));
  OV_LET(gc_percent, (Val(100.0) * gc) / N);
  // Na arrives in mol/m^3; the formula takes mol/L.
  OV_LET(Tm, ((Val(81.5) + Val(0.41) * gc_percent) - Val(600.0) / N) +
                 Val(16.6) * math("log10", Val(Na) * 0.001));
  OV_LET(salt_term, Val(16.6) * math("log10", Val(Na) * 0.001));
  // A plain test, not a runtime step: the step count of ordinary inputs stays as it was.
  if (below_absolute_zero(Tm)) {
    return py::value_error("the sodium concentration is too low for the salt-adjusted rule (Tm would lie below "
                           "absolute zero)");
  }
  return round_outputs(dict_of({
      {"Tm", Tm},
      {"gc_percent", gc_percent},
      {"salt_term", salt_term},
  }));
}

PyResult cmb_tm_nearest_neighbor_body(PyValue seq, PyValue Na, PyValue c1, PyValue c2) {
  OV_LET(prepared, cleaned(seq, false, true));
  const PyValue& s = prepared.s;
  OV_LET(N, prepared.length());
  OV_TRY(require(Val(2) <= N, "the sequence needs at least 2 bases"));
  OV_TRY(check_positive("Na and c1", {Na, c1}));
  OV_TRY(check_nonnegative("c2", {c2}));
  OV_LET(sums, nn_duplex_sums(s));
  OV_LET(dH, item(sums, 0));
  OV_LET(dS, item(sums, 1));
  OV_LET(self_complementary, item(sums, 2));
  // The effective strand concentration in mol/L; a self-complementary strand pairs with itself.
  const bool self_paired = py::truthy(self_complementary);
  if (!self_paired) {
    OV_TRY(require(Val(c2) / 2.0 < c1, "c1 must exceed c2/2 (k = c1 - c2/2 must be positive)"));
  }
  OV_LET(k, self_paired ? Val(c1) * 0.001 : (Val(c1) - Val(c2) / 2.0) * 0.001);
  OV_LET(dS_salt, Val(dS) + (Val(0.368) * (Val(N) - 1)) * math("log", Val(Na) * 0.001));
  // 1.987 cal/(mol K) is the gas constant in the units of the tables.
  OV_LET(Tm, (Val(1000.0) * dH) / (Val(dS_salt) + Val(1.987) * math("log", k)) - 273.15);
  OV_LET(dG37, Val(dH) - (Val(310.15) * dS_salt) / 1000.0);
  if (below_absolute_zero(Tm)) {
    return py::value_error("the duplex is too short, or the strand or sodium concentration too high, for the "
                           "nearest-neighbour rule (Tm would lie below absolute zero)");
  }
  return round_outputs(dict_of({
      {"Tm", Tm},
      {"dH", dH},
      {"dS", dS_salt},
      {"dG37", dG37},
  }));
}

// ---- Sequence conversions

PyResult cmb_reverse_complement_body(PyValue seq) {
  OV_LET(prepared, cleaned(seq, true, true));
  const PyValue& s = prepared.s;
  // A sequence without U is DNA, so its A pairs with T.
  OV_LET(table, SequenceTable::load(py::truthy(prepared.is_rna) ? const_rna_complement() : const_dna_complement()));
  OV_LET(complement, partners_in_order(table, s));
  // for i in range(len(s) - 1, -1, -1): reverse += s[i], a step each; nothing else can fail.
  OV_LET(last, prepared.length() - 1);
  if (!py::take_steps(static_cast<std::uint64_t>(last.int_value() + 1))) return py::work_limit();
  const PyValue reverse = py::make_str(std::string(s.str().rbegin(), s.str().rend()));
  OV_LET(reverse_complement, reverse_complement_seq(s, prepared.is_rna));
  return round_outputs(dict_of({
      {"reverse_complement", reverse_complement},
      {"complement", complement},
      {"reverse", reverse},
  }));
}

PyResult cmb_transcribe_body(PyValue seq, PyValue strand) {
  OV_LET(prepared, cleaned(seq, false, true));
  const PyValue& s = prepared.s;
  OV_TRY(require(in_texts(strand, {"coding", "template"}), "strand: coding or template"));
  OV_LET(source, equals_text(strand, "coding") ? PyResult(s)
                                                        : reverse_complement_seq(s, PyValue::boolean(false)));
  PyValue transcript;
  Val length = 0;
  if (source.is_str() && py::str_is_ascii(source)) {
    // One byte per letter: T becomes U in place (a select, not a branch on random letters).
    // Each mRNA += "U" or c is a step, and nothing else in the walk can fail.
    std::string mRNA(source.str());
    if (!py::take_steps(mRNA.size())) return py::work_limit();
    for (char& c : mRNA) c = c == 'T' ? 'U' : c;
    length = PyValue::from_int(static_cast<std::int64_t>(mRNA.size()));
    transcript = py::make_str(std::move(mRNA));
  } else {
    const PyValue T = text("T");
    const PyValue U = text("U");
    OV_LET(letters, py::iterate_values(source));
    TextBuilder mRNA(letters.size());
    for (const PyValue& c : letters) OV_TRY(mRNA.add(py::value_eq(c, T) ? U : c));
    transcript = mRNA.take();
    length = len_(transcript);
  }
  return round_outputs(dict_of({
      {"mRNA", transcript},
      {"length", length},
  }));
}

PyResult cmb_translate_body(PyValue seq) {
  OV_LET(prepared, cleaned(seq, true, true));
  // RNA is read through the DNA-keyed genetic code.
  OV_LET(dna, method(prepared.s, "replace", {"U", "T"}));
  OV_LET(n, floordiv(len_(dna), 3));
  OV_TRY(require(Val(1) <= n, "the sequence needs at least one codon"));
  // A trailing one or two bases are no codon and are left out.
  OV_LET(code, SequenceTable::load(const_genetic_code()));
  TextBuilder full;
  for (std::int64_t i = 0; i < n.int_value(); ++i) {
    // codon = dna[3i : 3i + 3]: the steps of 3 * i, 3 * i again and + 3 (small Ints, no
    // failure), then the lookup and full += its answer.
    if (!py::take_steps(3)) return py::work_limit();
    OV_TRY(full.add(code.codon(dna, 3 * i)));
  }
  const PyValue translation = full.take();
  OV_LET(k, method(translation, "find", {"*"}));
  OV_LET(before_stop, truth(Val(k) < 0));
  OV_LET(protein, before_stop ? Val(translation) : slice(translation, std::nullopt, k.int_value()));
  return round_outputs(dict_of({
      {"protein", protein},
      {"full_translation", translation},
      {"length_aa", len_(protein)},
      {"stops", count_of(translation, '*')},
  }));
}

// ---- Open reading frames

// "".join of the amino acids as a list, for a genetic code with an answer that is no text:
// the join's own error. Counts no step (orf_protein has counted them).
[[gnu::noinline]] PyResult joined_through_list(SequenceTable& code, const PyValue& t, std::int64_t start,
                                               std::int64_t stop) {
  std::vector<PyValue> amino_acids;
  for (std::int64_t j = start; j < stop; j += 3) {
    OV_LET(aa, code.at(t, j, 3));
    amino_acids.push_back(std::move(aa));
  }
  return method(Val(""), "join", {py::make_list(std::move(amino_acids))}).result();
}

// The protein "".join(code[t[j:j+3]] for j in range(start, stop, 3)) of an open reading frame:
// one step per codon (the slice's j + 3); the join counts none. The scan has read every one of
// these codons, so no lookup fails and the steps can be counted first, at once.
PyResult orf_protein(SequenceTable& code, const PyValue& t, std::int64_t start, std::int64_t stop) {
  const std::int64_t codons = stop > start ? (stop - start + 2) / 3 : 0;
  if (!py::take_steps(static_cast<std::uint64_t>(codons))) return py::work_limit();
  // The one-letter texts are joined as they come, without the list.
  std::string protein;
  protein.reserve(static_cast<std::size_t>(codons));
  for (std::int64_t j = start; j < stop; j += 3) {
    const PyResult& aa = code.codon(t, j);
    if (!aa) return aa;
    if (!aa->is_str()) return joined_through_list(code, t, start, stop);
    protein += aa->str();
  }
  return py::make_str(std::move(protein));
}

// Whether the candidate (L, strand, start, end, protein) replaces best: the longer one wins,
// and between equal lengths the smaller (strand, start), so "+" before "-", then the lower start.
py::Expected<bool> replaces(const PyValue& best, const PyValue& candidate) {
  if (best.is_none()) return true;
  OV_LET(L, item(candidate, 0));
  OV_LET(best_L, item(best, 0));
  OV_LET(longer, truth(Val(best_L) < L));
  if (longer) return true;
  if (!py::value_eq(best_L, L)) return false;
  return truth(tuple_of({item(candidate, 1), item(candidate, 2)}) <
               tuple_of({item(best, 1), item(best, 2)}));
}

PyResult cmb_orf_finder_body(PyValue seq, PyValue min_aa) {
  OV_LET(prepared, cleaned(seq, false, true));
  const PyValue& s = prepared.s;
  OV_TRY(require(and_then(PyValue::boolean(is_integer(min_aa)), [&] { return Val(1) <= min_aa; }),
                 "min_aa must be a whole number of codons, at least 1"));
  OV_LET(n, prepared.length());
  PyValue best = PyValue::none();
  Val count = 0;
  OV_LET(code, SequenceTable::load(const_genetic_code()));
  CodonReader codon_reader(code);
  for (std::string_view strand_name : {"+", "-"}) {
    const PyValue strand = text(strand_name);
    OV_LET(t, strand_name == "+" ? PyResult(s) : reverse_complement_seq(s, PyValue::boolean(false)));
    const std::vector<Codon> codons = codon_reader.strand(t, n.int_value());
    for (int frame = 0; frame < 3; ++frame) {
      std::int64_t start = -1;  // the open ATG, or -1
      std::int64_t i = frame;
      for (;;) {
        // A codon that is neither a stop nor an ATG only moves i on, with four steps (i + 3 and
        // <= n of the loop test, the slice's i + 3, i = i + 3): a run of them is passed at once.
        const std::int64_t plain = plain_codons(codons, i);
        if (!py::take_steps(static_cast<std::uint64_t>(4 * plain))) return py::work_limit();
        i += 3 * plain;
        OV_LET(end, plus(i, 3));
        OV_LET(in_strand, at_most(end, n.int_value()));
        if (!in_strand) break;
        // codon = t[i:i+3]; aa = code[codon]
        OV_LET(codon_end, plus(i, 3));
        const Codon codon = codons[static_cast<std::size_t>(i)];
        if (codon == Codon::Failed) return code.at(t, i, codon_end - i);
        if (codon == Codon::Stop) {
          OV_LET(open, at_most(0, start));
          if (open) {
            OV_LET(L, floordiv(Val(i) - start, 3));
            OV_LET(long_enough, truth(Val(min_aa) <= L));
            if (long_enough) {
              OV_TRY(count = count + 1);
              OV_LET(protein, orf_protein(code, t, start, i));
              OV_LET(candidate, tuple_of({L, strand, Val(start) + 1, Val(i) + 3, protein}));
              OV_LET(better, replaces(best, candidate));
              if (better) best = candidate;
            }
          }
          // A stop closes the frame's ATG, counted or not.
          start = -1;
        } else if (codon == Codon::Start) {
          // The first ATG after a stop opens the frame; later ones change nothing.
          OV_LET(closed, py::op_lt(PyValue::from_int(start), PyValue::from_int(0)));  // rare: no shortcut
          if (closed) start = i;
        }
        OV_LET(next, plus(i, 3));
        i = next;
      }
      // An ATG still open here has no stop: it is no open reading frame.
    }
  }
  OV_TRY(require(PyValue::boolean(!best.is_none()), "no open reading frame of at least min_aa codons"));
  OV_LET(start, item(best, 2));
  OV_LET(end, item(best, 3));
  return round_outputs(dict_of({
      {"strand", item(best, 1)},
      {"start", start},
      {"end", end},
      {"length_nt", (Val(end) - start) + 1},
      {"length_aa", item(best, 0)},
      {"protein", item(best, 4)},
      {"n_orfs", count},
  }));
}

// ---- Sequence composition and oligonucleotide properties

PyResult cmb_gc_content_body(PyValue seq) {
  OV_LET(prepared, cleaned(seq, true, true));
  OV_LET(nG, prepared.count('G'));
  OV_LET(nC, prepared.count('C'));
  OV_LET(N, prepared.length());
  return round_outputs(dict_of({
      {"gc_fraction", (Val(nG) + nC) / N},
      {"gc_percent", (Val(100.0) * (Val(nG) + nC)) / N},
      {"length", N},
      {"G", nG},
      {"C", nC},
      {"A", prepared.count('A')},
      {"T_or_U", prepared.count(py::truthy(prepared.is_rna) ? 'U' : 'T')},
  }));
}

PyResult cmb_oligo_molecular_weight_body(PyValue seq, PyValue strands) {
  OV_LET(prepared, cleaned(seq, true, true));
  const PyValue& s = prepared.s;
  OV_TRY(require(in_texts(strands, {"single", "double"}), "strands: single or double"));
  Val mw = oligo_mass(s, prepared.is_rna);
  OV_TRY(mw);
  Val ends = 1;
  if (equals_text(strands, "double")) {
    // The partner strand in the order of s: only its letters count for the mass.
    OV_LET(table, SequenceTable::load(py::truthy(prepared.is_rna) ? const_rna_complement() : const_dna_complement()));
    OV_LET(complement, partners_in_order(table, s));
    OV_TRY(mw = mw + oligo_mass(complement, prepared.is_rna));
    ends = 2;
  }
  // One HPO3 less per strand for the 5'-hydroxyl ends of synthetic oligos.
  return round_outputs(dict_of({
      {"MW", mw / 1000.0},
      {"MW_g_mol", mw},
      {"MW_hydroxyl_g_mol", mw - ends * const_phosphate_mass()},
  }));
}

PyResult cmb_oligo_extinction_coefficient_body(PyValue seq) {
  OV_LET(prepared, cleaned(seq, false, true));
  const PyValue& s = prepared.s;
  OV_LET(n, prepared.length());
  Val eps = 0.0;
  if (py::value_eq(n, PyValue::from_int(1))) {
    eps = item(const_base_extinction(), s);
  } else {
    // Every neighbouring pair, then less every letter that belongs to two pairs.
    OV_LET(pairs, SequenceTable::load(const_pair_extinction()));
    OV_LET(bases, SequenceTable::load(const_base_extinction()));
    RunningTotal sum(eps.value());
    for (std::int64_t i = 0; i < n.int_value() - 1; ++i) {
      OV_LET(to, plus(i, 2));  // eps = eps + pairs[s[i:i+2]]
      OV_TRY(sum.add(pairs.at(s, i, to - i)));
    }
    for (std::int64_t i = 1; i < n.int_value() - 1; ++i) {
      OV_TRY(sum.sub(bases.at(s, i, 1)));  // eps = eps - bases[s[i]]
    }
    eps = sum.value();
  }
  OV_TRY(eps);
  // The 5'-hydroxyl strand, always by the deoxynucleotide masses.
  OV_LET(moh, Val(oligo_mass(s, PyValue::boolean(false))) - const_phosphate_mass());
  return round_outputs(dict_of({
      {"eps", eps / 10.0},
      {"eps_L_mol_cm", eps},
      {"ug_per_A260", (Val(moh) / eps) * 1000.0},
      {"nmol_per_A260", Val(1000000.0) / eps},
  }));
}

// ---- Absorbance quantification

PyResult cmb_absorbance_ratios_body(PyValue A260, PyValue A280, PyValue A230, PyValue A320) {
  OV_TRY(check_positive("A260 and A280", {A260, A280}));
  OV_TRY(check_nonnegative("A320", {A320}));
  OV_LET(x260, Val(A260) - A320);
  OV_LET(x280, Val(A280) - A320);
  OV_TRY(require(and_then(Val(0) < x260, [&] { return Val(0) < x280; }),
                 "the background A320 must be below A260 and A280"));
  OV_LET(ratio_260_280, Val(x260) / x280);
  if (A230.is_none()) return round_outputs(dict_of({{"ratio_260_280", ratio_260_280}}));
  OV_TRY(check_positive("A230", {A230}));
  OV_LET(x230, Val(A230) - A320);
  OV_TRY(require(Val(0) < x230, "the background A320 must be below A230"));
  return round_outputs(dict_of({
      {"ratio_260_280", ratio_260_280},
      {"ratio_260_230", Val(x260) / x230},
  }));
}

PyResult cmb_nucleic_acid_a260_body(PyValue A260, PyValue molecule, PyValue dilution, PyValue l, PyValue V) {
  OV_TRY(check_nonnegative("A260", {A260}));
  OV_LET(factors, const_a260_factors());
  OV_TRY(require(in(molecule, factors), "molecule: dsDNA, ssDNA or RNA"));
  OV_TRY(require(and_then(is_finite_number(dilution), [&] { return Val(1) <= dilution; }),
                 "the dilution factor must be at least 1"));
  OV_TRY(check_positive("the path length l", {l}));
  // ug/mL per absorbance unit at 1 cm, scaled to the path length in cm.
  OV_LET(c_ug, ((Val(A260) * item(factors, molecule)) * dilution) / (Val(l) * 100.0));
  if (V.is_none()) {
    return round_outputs(dict_of({
        {"c", Val(c_ug) * 0.001},
        {"c_ug_mL", c_ug},
    }));
  }
  OV_TRY(check_positive("the volume V", {V}));
  // V in m^3 times 1e6 is the volume in mL.
  return round_outputs(dict_of({
      {"c", Val(c_ug) * 0.001},
      {"c_ug_mL", c_ug},
      {"mass_ug", (Val(c_ug) * V) * 1000000.0},
  }));
}

PyResult cmb_protein_concentration_a280_body(PyValue A280, PyValue eps, PyValue MW, PyValue l) {
  OV_TRY(check_nonnegative("A280", {A280}));
  OV_TRY(check_positive("the extinction coefficient and the path length", {eps, l}));
  OV_LET(c, Val(A280) / (Val(eps) * l));
  if (MW.is_none()) {
    return round_outputs(dict_of({
        {"c", c},
        {"c_uM", Val(c) * 1000.0},
    }));
  }
  OV_TRY(check_positive("the molar mass", {MW}));
  // mol/m^3 times kg/mol is kg/m^3, the same number in mg/mL.
  return round_outputs(dict_of({
      {"c", c},
      {"c_uM", Val(c) * 1000.0},
      {"c_mg_mL", Val(c) * MW},
  }));
}

PyResult cmb_warburg_christian_body(PyValue A280, PyValue A260) {
  OV_TRY(check_nonnegative("the absorbances", {A280, A260}));
  // mg/mL at a 1 cm path, numerically kg/m^3.
  OV_LET(protein, Val(1.55) * A280 - Val(0.76) * A260);
  OV_TRY(require(Val(0) < protein, "the absorbances give no positive protein estimate (nucleic acid dominates)"));
  OV_LET(has_A260, truth(Val(0) < A260));
  return round_outputs(dict_of({
      {"protein", protein},
      {"protein_mg_mL", protein},
      {"ratio_280_260", has_A260 ? Val(A280) / A260 : Val(0.0)},
  }));
}

// ---- Copy number and ligation

PyResult cmb_dna_copy_number_body(PyValue m, PyValue n, PyValue molecule) {
  OV_TRY(check_positive("the mass m", {m}));
  OV_TRY(require(and_then(PyValue::boolean(is_integer(n)), [&] { return Val(1) <= n; }),
                 "the length n must be a whole number of bases or base pairs"));
  OV_LET(weights, const_molecule_weights());
  OV_TRY(require(in(molecule, weights), "molecule: dsDNA, ssDNA or RNA"));
  // g/mol per base or base pair, and the ends once per molecule.
  OV_LET(entry, item(weights, molecule));
  OV_LET(per_unit, item(entry, 0));
  OV_LET(end, item(entry, 1));
  OV_LET(mw, Val(per_unit) * n + end);
  OV_LET(mol, (Val(m) * 1000.0) / mw);
  return round_outputs(dict_of({
      {"MW", Val(mw) / 1000.0},
      {"MW_g_mol", mw},
      {"pmol", Val(mol) * 1000000000000.0},
      {"copies", Val(mol) * const_avogadro()},
  }));
}

PyResult cmb_ligation_insert_mass_body(PyValue m_vector, PyValue L_vector, PyValue L_insert, PyValue ratio) {
  OV_TRY(check_positive("the vector mass, the lengths and the ratio", {m_vector, ratio}));
  const bool whole = is_integer(L_vector) && is_integer(L_insert);
  OV_TRY(require(and_then(PyValue::boolean(whole),
                          [&] { return and_then(Val(1) <= L_vector, [&] { return Val(1) <= L_insert; }); }),
                 "lengths are whole numbers of bp"));
  OV_LET(m_insert, ((Val(ratio) * m_vector) * L_insert) / L_vector);
  // 660 g/mol per base pair.
  OV_LET(vector_mol, (Val(m_vector) * 1000.0) / (Val(660.0) * L_vector));
  return round_outputs(dict_of({
      {"m_insert", m_insert},
      {"m_insert_ng", Val(m_insert) * 1000000000000.0},
      {"vector_fmol", Val(vector_mol) * 1000000000000000.0},
      {"insert_fmol", (Val(ratio) * vector_mol) * 1000000000000000.0},
  }));
}

// ---- Genomic libraries, coverage and mutation rate

PyResult cmb_library_size_body(PyValue G, PyValue I, PyValue P) {
  OV_TRY(check_positive("the genome size and the insert size", {G, I}));
  OV_TRY(require(Val(I) < G, "the insert must be smaller than the genome"));
  OV_TRY(check_fraction("the probability P", P, true, true));
  // log(1 - x) loses about -log10(x) digits where x is small; log1p(-x) keeps them. For P >= 0.5,
  // 1 - P is exact. The insert's share takes log1p below 1e-5, so the documented examples
  // (shares of 1.3e-5 and more) keep the closed form: its value for the worked example,
  // 345385.46136, lies 1.1 units of the 12th digit from the true 345385.461358897, and is kept as
  // documented. A share above one half leaves 1 - share only the digits the share's rounding
  // left; (G - I) / G has them all, G - I being exact there. (Plain tests, not runtime steps.)
  const std::optional<double> p = plain_number(P);
  OV_LET(numerator, p && *p < 0.5 ? math("log1p", -Val(P)) : math("log", Val(1.0) - P));
  OV_LET(share, Val(I) / G);
  const std::optional<double> x = plain_number(share);
  OV_LET(denominator, x && *x < 1e-5  ? math("log1p", -Val(share))
                      : x && *x > 0.5 ? math("log", (Val(G) - I) / G)
                                      : math("log", Val(1.0) - share));
  OV_LET(clones_exact, Val(numerator) / denominator);
  // A result a hair above a whole number is that number, not the next one.
  OV_LET(clones, int_(math("ceil", Val(clones_exact) - 1e-9)));
  return round_outputs(dict_of({
      {"clones_exact", clones_exact},
      {"clones", clones},
  }));
}

PyResult cmb_genome_coverage_body(PyValue L, PyValue N, PyValue G) {
  const bool whole = is_integer(L) && is_integer(N);
  OV_TRY(require(and_then(PyValue::boolean(whole),
                          [&] { return and_then(Val(1) <= L, [&] { return Val(1) <= N; }); }),
                 "read length and read count are whole numbers"));
  OV_TRY(check_positive("the genome size G", {G}));
  // L N is exact (a big integer past 64 bits) before the division.
  OV_LET(C, (Val(L) * N) / G);
  OV_LET(f, math("exp", -Val(C)));
  return round_outputs(dict_of({
      {"coverage", C},
      {"fraction_uncovered", f},
      {"bases_uncovered", Val(G) * f},
      {"contigs", Val(N) * f},
  }));
}

PyResult cmb_mutation_rate_p0_body(PyValue n0, PyValue n, PyValue Nt) {
  const bool whole = is_integer(n0) && is_integer(n);
  // 1 <= n and 1 <= n0 < n, the chain stopping at its first false link.
  OV_TRY(require(and_then(PyValue::boolean(whole),
                          [&] {
                            return and_then(Val(1) <= n, [&] {
                              return and_then(Val(1) <= n0, [&] { return Val(n0) < n; });
                            });
                          }),
                 "n0 must be a whole number between 1 and n - 1"));
  OV_TRY(check_positive("the cells per culture Nt", {Nt}));
  OV_LET(p0, Val(n0) / n);
  // A p0 near 1 keeps few digits of what it lacks from 1; n - n0 is exact and log1p keeps them
  // (a plain test, not runtime steps).
  const std::optional<double> ratio = plain_number(p0);
  OV_LET(m, ratio && *ratio > 0.5 ? -math("log1p", -((Val(n) - n0) / n)) : -math("log", p0));
  return round_outputs(dict_of({
      {"p0", p0},
      {"m", m},
      {"mutation_rate", Val(m) / Nt},
  }));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_absorbance_ratios_body>("cmb_absorbance_ratios", "A260", "A280", optional("A230"), optional("A320", 0.0)),
    proc<&cmb_dna_copy_number_body>("cmb_dna_copy_number", "m", "n", "molecule"),
    proc<&cmb_gc_content_body>("cmb_gc_content", "seq"),
    proc<&cmb_genome_coverage_body>("cmb_genome_coverage", "L", "N", "G"),
    proc<&cmb_library_size_body>("cmb_library_size", "G", "I", "P"),
    proc<&cmb_ligation_insert_mass_body>("cmb_ligation_insert_mass", "m_vector", "L_vector", "L_insert", "ratio"),
    proc<&cmb_mutation_rate_p0_body>("cmb_mutation_rate_p0", "n0", "n", "Nt"),
    proc<&cmb_nucleic_acid_a260_body>("cmb_nucleic_acid_a260", "A260", "molecule", optional("dilution", 1.0), optional("l", 0.01), optional("V")),
    proc<&cmb_oligo_extinction_coefficient_body>("cmb_oligo_extinction_coefficient", "seq"),
    proc<&cmb_oligo_molecular_weight_body>("cmb_oligo_molecular_weight", "seq", "strands"),
    proc<&cmb_orf_finder_body>("cmb_orf_finder", "seq", "min_aa"),
    proc<&cmb_protein_concentration_a280_body>("cmb_protein_concentration_a280", "A280", "eps", optional("MW"), optional("l", 0.01)),
    proc<&cmb_reverse_complement_body>("cmb_reverse_complement", "seq"),
    proc<&cmb_tm_basic_body>("cmb_tm_basic", "seq"),
    proc<&cmb_tm_nearest_neighbor_body>("cmb_tm_nearest_neighbor", "seq", "Na", "c1", "c2"),
    proc<&cmb_tm_salt_adjusted_body>("cmb_tm_salt_adjusted", "seq", "Na"),
    proc<&cmb_tm_wallace_body>("cmb_tm_wallace", "seq"),
    proc<&cmb_transcribe_body>("cmb_transcribe", "seq", "strand"),
    proc<&cmb_translate_body>("cmb_translate", "seq"),
    proc<&cmb_warburg_christian_body>("cmb_warburg_christian", "A280", "A260"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_dna_rna{kRows};

}  // namespace cmb
