/*
 * Tests the sequence helpers. clean_sequence upper-cases text and drops plain spaces, returning
 * the letters with a flag that is True in these cases only for the U-bearing sequence. It refuses
 * other input with one sentence each, and the step count it charges stops at the first foreign
 * character. reverse_complement_seq, nn_duplex_sums and oligo_mass take a DNA or RNA table by
 * flag. A letter missing from the chosen table fails with a Key error naming the letter.
 */
#include <gtest/gtest.h>

#include "model/core/sequence.hpp"
#include "support.hpp"

namespace cmb {
namespace {

using namespace cmb::test;
using py::PyValue;

TEST(CleanSequence, AcceptsAndNormalises) {
  EXPECT_EQ(repr(clean_sequence(S("acgt"), B(true), B(true))), "('ACGT', False)");
  EXPECT_EQ(repr(clean_sequence(S(" a c g u "), B(true), B(true))), "('ACGU', True)");
  for (bool rna : {false, true}) {
    for (bool dna : {false, true}) {
      // Letters common to DNA and RNA pass whatever the two kind flags say.
      EXPECT_EQ(repr(clean_sequence(S("AGCCA"), B(rna), B(dna))), "('AGCCA', False)");
    }
  }
}

TEST(CleanSequence, RefusalsInOrder) {
  struct Case {
    PyValue seq;
    bool rna;
    bool dna;
    const char* sentence;
  };
  const char* letters = "the sequence may contain only A, C, G, T or U";
  // Foreign characters, including tab, newline and non-ASCII ones, give the letters sentence.
  // Blank input counts as empty, a mix of T and U has its own sentence, and then the kind flags
  // are checked. Anything that is not a string is refused as not letters.
  const Case cases[] = {
      {S("AC\tGT"), true, true, letters},
      {S("AC\nGT"), true, true, letters},
      {S("AC-GT"), true, true, letters},
      {S("ACNGT"), true, true, letters},
      {S("A-"), true, true, letters},
      {S("stra\xc3\x9f" "e"), true, true, letters},  // the sharp s upper-cases to SS
      {S("AC\xc2\xa0GT"), true, true, letters},      // no-break space
      {S(""), true, true, "the sequence is empty"},
      {S("   "), true, true, "the sequence is empty"},
      {S("ATU"), true, true, "a sequence cannot contain both T and U"},
      {S("ACGU"), false, true, "give a DNA sequence (A, C, G, T)"},
      {S("ACGT"), true, false, "give an RNA sequence (A, C, G, U)"},
      {I(5), true, true, "give the sequence as letters"},
      {L({S("A"), S("C")}), true, true, "give the sequence as letters"},
      {PyValue::none(), true, true, "give the sequence as letters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(clean_sequence(c.seq, B(c.rna), B(c.dna))), c.sentence) << py::value_repr(c.seq);
  }
}

// One step per letter kept (text += c) up to the first foreign character, and one for the
// length test when there is none; characters beyond ASCII go through str.upper.
TEST(CleanSequence, StepsOfTheLettersKept) {
  struct Case {
    const char* seq;
    std::uint64_t steps;
    const char* result;
  };
  // Worked counts: "aC gT" keeps four letters plus the length test, 5. "  " keeps none and costs
  // only the length test, 1. "AC-GT" stops at '-' after A and C, 2.
  const Case cases[] = {
      {"aC gT", 5, "('ACGT', False)"},
      {"  ", 1, "empty"},
      {"AC-GT", 2, "foreign"},
      {"AC-G\xc3\xa9", 2, "foreign"},
      {"ACG\xc3\x9f", 3, "foreign"},  // the sharp s upper-cases to SS
      {"acgu\xc2\xa0", 4, "foreign"},
  };
  py::StepBudget& budget = py::step_budget();
  // The budget is copied whole and restored at the end; no ASSERT in the loop can skip the
  // restore.
  const py::StepBudget saved = budget;
  budget.step_limit = ~std::uint64_t{0};
  for (const Case& c : cases) {
    const std::uint64_t start = budget.steps;
    const py::PyResult r = clean_sequence(S(c.seq), B(true), B(true));
    EXPECT_EQ(budget.steps - start, c.steps) << c.seq;
    // Any refusal other than the empty sentence is mapped to "foreign", so the table cannot tell
    // foreign from other refusals.
    const std::string got = r ? repr(r) : refusal(r) == "the sequence is empty" ? "empty" : "foreign";
    EXPECT_EQ(got, c.result) << c.seq;
  }
  budget = saved;
}

TEST(ReverseComplement, ByPairing) {
  EXPECT_EQ(repr(reverse_complement_seq(S("ATGC"), B(false))), "'GCAT'");
  EXPECT_EQ(repr(reverse_complement_seq(S("AUGC"), B(true))), "'GCAU'");
  EXPECT_EQ(repr(reverse_complement_seq(S(""), B(false))), "''");
  // In DNA mode U has no pair, so the lookup fails with a Key error whose message is the letter.
  auto r = reverse_complement_seq(S("AUG"), B(false));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::Key);
  EXPECT_EQ(r.error().message, "'U'");
}

TEST(NearestNeighbour, DuplexSums) {
  struct Case {
    const char* seq;
    const char* sums;
  };
  // The third item is True exactly for the cases here that equal their own reverse complement
  // (ACGT, GC, CGCGAATTCGCG). A single letter has no neighbour pair yet still gives nonzero sums.
  const Case cases[] = {
      {"ACGT", "(-22.799999999999997, -65.3, True)"},
      {"GC", "(-9.600000000000001, -31.499999999999996, True)"},
      {"AA", "(-2.999999999999999, -13.2, False)"},
      {"TT", "(-2.999999999999999, -13.2, False)"},
      {"AC", "(-6.0, -21.2, False)"},
      {"CGCGAATTCGCG", "(-100.6, -272.09999999999997, True)"},
      {"A", "(4.6000000000000005, 8.100000000000001, False)"},
      {"C", "(0.2, -5.7, False)"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr(nn_duplex_sums(S(c.seq))), c.sums) << c.seq;
  auto r = nn_duplex_sums(S("ACU"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::Key);
  EXPECT_EQ(r.error().message, "'U'");
  // An empty sequence fails with an Index error, unlike reverse_complement_seq, which returns ''.
  auto empty = nn_duplex_sums(S(""));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, py::PyErrorKind::Index);
}

TEST(OligoMass, SumsLessWaters) {
  EXPECT_EQ(repr(oligo_mass(S("ACGT"), B(false))), "1253.8026999999997");
  EXPECT_EQ(repr(oligo_mass(S("ACGU"), B(true))), "1303.7737");
  EXPECT_EQ(repr(oligo_mass(S("A"), B(false))), "331.2218");
  // An empty sequence is not an error and gives a nonzero mass.
  EXPECT_EQ(repr(oligo_mass(S(""), B(false))), "18.0153");
  auto r = oligo_mass(S("ACGU"), B(false));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, py::PyErrorKind::Key);
  EXPECT_EQ(r.error().message, "'U'");
}

}  // namespace
}  // namespace cmb
