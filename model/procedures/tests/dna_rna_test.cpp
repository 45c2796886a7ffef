// DNA and RNA through the engine's compute entry: answers to the printed digits with their
// outputs in answer order, refusals with their sentences in the order the checks run, and the
// guards of the bodies that the engine's own input checks normally keep out of reach.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "model/procedures/tests/topic_tables.hpp"

namespace cmb {
namespace {

using test::compute;

// Pairs each capability id here with its title for the expect_refused tables. The solved tables
// and the dispatcher guards run without it.
const test::CapabilityNames kNames = {
    {"cmb_tm_basic", "Basic GC melting temperature of an oligonucleotide"},
    {"cmb_tm_wallace", "Primer melting temperature by the Wallace rule"},
    {"cmb_tm_salt_adjusted", "Salt-adjusted melting temperature of an oligonucleotide"},
    {"cmb_tm_nearest_neighbor", "Nearest-neighbour melting temperature of a DNA duplex"},
    {"cmb_reverse_complement", "Reverse complement of a DNA or RNA sequence"},
    {"cmb_transcribe", "Transcription of a DNA strand into mRNA"},
    {"cmb_translate", "Translation of an mRNA or DNA sequence into protein"},
    {"cmb_orf_finder", "Longest open reading frame on both strands"},
    {"cmb_gc_content", "GC content of a DNA or RNA sequence"},
    {"cmb_oligo_molecular_weight", "Molecular weight of a DNA or RNA oligonucleotide"},
    {"cmb_oligo_extinction_coefficient",
     "Extinction coefficient of a DNA oligonucleotide at 260 nm (nearest neighbour)"},
    {"cmb_absorbance_ratios", "A260/A280 and A260/A230 purity ratios"},
    {"cmb_nucleic_acid_a260", "Nucleic acid concentration from A260"},
    {"cmb_protein_concentration_a280", "Protein concentration from A280 and the extinction coefficient"},
    {"cmb_warburg_christian", "Protein concentration by Warburg-Christian (A280 and A260)"},
    {"cmb_dna_copy_number", "Copy number and moles of a DNA or RNA molecule from its mass"},
    {"cmb_ligation_insert_mass", "Insert mass for a ligation at an insert:vector molar ratio"},
    {"cmb_library_size", "Number of clones for a genomic library (Clarke-Carbon)"},
    {"cmb_genome_coverage", "Sequencing coverage and uncovered fraction (Lander-Waterman)"},
    {"cmb_mutation_rate_p0", "Mutation rate by the fluctuation-test p0 method"},
};

using test::expect_refused;
using test::expect_solved;

// Shared by every sequence capability. Spaces are dropped, but a tab, a newline, or a letter such
// as N or X is refused with this sentence.
constexpr const char* kOnlyLetters = "the sequence may contain only A, C, G, T or U";

// Tm is in °C. A bare sodium value is read in mmol/L (mol/m³), so "1 mol/L" equals 1000 and gives
// a zero salt term.
TEST(DnaRnaMelting, AnswersToThePrintedDigits) {
  // Worked: the basic formula is Tm = 64.9 + 41 (GC − 16.4)/N, so 24 nt with 10 G or C gives 64.9
  // + 41 × (−6.4)/24 ≈ 53.967. Wallace counts 2 per A or T plus 4 per G or C: 8 × 2 + 8 × 4 = 48.
  // Salt-adjusted: 81.5 + 16.6 log10(Na in mol/L) + 0.41 × %GC − 600/N. At 50 mM the salt term is
  // 16.6 log10 0.05 ≈ −21.597; at 1 mol/L it is 0, giving 81.5 + 17.083 − 25 = 73.583. In the
  // nearest-neighbour cases dH and dS stay fixed when c1 or c2 changes; only Tm moves.
  expect_solved({
      {"cmb_tm_basic", R"({"seq": "AGCGGATAACAATTTCACACAGGA"})",
       {{"Tm", "53.9666666667"}, {"gc_percent", "41.6666666667"}, {"length", "24"}}},
      {"cmb_tm_basic", R"({"seq": "GTAAAACGACGGCCAGT"})",
       {{"Tm", "47.0529411765"}, {"gc_percent", "52.9411764706"}, {"length", "17"}}},
      // Lower case is read as upper case; the spaces are not letters.
      {"cmb_tm_basic", R"({"seq": "acgt acgt acgt ac"})",
       {{"Tm", "37.3714285714"}, {"gc_percent", "50.0"}, {"length", "14"}}},
      // The Wallace temperature is a float even when whole; two letters are enough.
      {"cmb_tm_wallace", R"({"seq": "ACGTTGCAATGCCGTA"})", {{"Tm", "48.0"}, {"AT", "8"}, {"GC", "8"}}},
      {"cmb_tm_wallace", R"({"seq": "GCGCAATTAGCCTAGG"})", {{"Tm", "50.0"}, {"AT", "7"}, {"GC", "9"}}},
      {"cmb_tm_wallace", R"({"seq": "GC"})", {{"Tm", "8.0"}, {"AT", "0"}, {"GC", "2"}}},
      {"cmb_tm_salt_adjusted", R"({"seq": "AGCGGATAACAATTTCACACAGGA", "Na": 50.0})",
       {{"Tm", "51.9862354053"}, {"gc_percent", "41.6666666667"}, {"salt_term", "-21.597097928"}}},
      {"cmb_tm_salt_adjusted", R"({"seq": "GTAAAACGACGGCCAGT", "Na": 100.0})",
       {{"Tm", "51.3117647059"}, {"gc_percent", "52.9411764706"}, {"salt_term", "-16.6"}}},
      // 1 mol/L: no salt term.
      {"cmb_tm_salt_adjusted", R"({"seq": "AGCGGATAACAATTTCACACAGGA", "Na": "1 mol/L"})",
       {{"Tm", "73.5833333333"}, {"gc_percent", "41.6666666667"}, {"salt_term", "0.0"}}},
      {"cmb_tm_nearest_neighbor",
       R"({"seq": "CGTTCCAAAGATGTGGGCATGAGCTTAC", "Na": 50.0, "c1": 0.00025, "c2": 0.00025})",
       {{"Tm", "62.5816284138"}, {"dH", "-221.7"}, {"dS", "-628.76559587"}, {"dG37", "-26.6883504409"}}},
      // The partner strand in large excess: k is c1 alone, only Tm changes.
      {"cmb_tm_nearest_neighbor",
       R"({"seq": "CGTTCCAAAGATGTGGGCATGAGCTTAC", "Na": 50.0, "c1": 0.00025, "c2": 0.0})",
       {{"Tm", "63.2833242489"}, {"dH", "-221.7"}, {"dS", "-628.76559587"}, {"dG37", "-26.6883504409"}}},
      // A self-complementary duplex takes the symmetry term and ignores c2.
      {"cmb_tm_nearest_neighbor", R"({"seq": "GCGAATTCGC", "Na": 100.0, "c1": 0.0005, "c2": 0.0})",
       {{"Tm", "39.2579488965"}, {"dH", "-79.4"}, {"dS", "-225.326161828"}, {"dG37", "-9.51509090905"}}},
      {"cmb_tm_nearest_neighbor", R"({"seq": "GCGAATTCGC", "Na": 100.0, "c1": 0.0005, "c2": 0.01})",
       {{"Tm", "39.2579488965"}, {"dH", "-79.4"}, {"dS", "-225.326161828"}, {"dG37", "-9.51509090905"}}},
      // The shortest duplex: both ends A or T, self-complementary; no plausibility limit.
      {"cmb_tm_nearest_neighbor", R"({"seq": "AT", "Na": 50.0, "c1": 0.00025, "c2": 0.00025})",
       {{"Tm", "-215.383025739"}, {"dH", "-2.6"}, {"dS", "-14.8024294767"}, {"dG37", "1.99097350219"}}},
  });
}

// The sequence checks come before any numeric check: an 8-nt sequence with Na 0 gets the length
// sentence, not the salt one.
TEST(DnaRnaMelting, RefusalsInTheOrderTheChecksRun) {
  // The basic formula needs 14 letters, and "acgt acgt acgt a" has 13 once spaces are dropped. c1
  // of 0 with c2 of −1 gets the Na/c1 sentence, so that check precedes the sign of c2. k must be
  // strictly positive, so c2 = 2 c1 is refused. A sodium of 1e-322 mol/m³ becomes 0.0 when divided
  // by 1000 into mol/L, and its logarithm cannot be taken.
  expect_refused({
      // The sequence cleaning, shared by every sequence capability.
      {"cmb_tm_basic", R"({"seq": "ACGTACGT\tACGTACGT"})", kOnlyLetters},
      {"cmb_tm_basic", R"({"seq": "ACGTACGTNACGTACGT"})", kOnlyLetters},
      {"cmb_tm_basic", R"({"seq": "ACGTACGT\nACGTACGT"})", kOnlyLetters},
      {"cmb_tm_basic", R"({"seq": "    "})", "the sequence is empty"},
      {"cmb_tm_basic", R"({"seq": "ACGTUACGTACGTACG"})", "a sequence cannot contain both T and U"},
      {"cmb_tm_basic", R"({"seq": "ACGUACGUACGUACGU"})", "give a DNA sequence (A, C, G, T)"},
      {"cmb_tm_basic", R"({"seq": "acgt acgt acgt a"})",
       "the basic formula is for 14 nt or more (use the Wallace rule for shorter primers)"},
      {"cmb_tm_wallace", R"({"seq": "A"})", "the primer needs at least 2 bases"},
      {"cmb_tm_wallace", R"({"seq": "ACGU"})", "give a DNA sequence (A, C, G, T)"},
      // The length is checked before the salt.
      {"cmb_tm_salt_adjusted", R"({"seq": "ACGTACGT", "Na": 0.0})", "the salt-adjusted formula is for 14 nt or more"},
      {"cmb_tm_salt_adjusted", R"({"seq": "AGCGGATAACAATTTCACACAGGA", "Na": 0.0})",
       "the sodium concentration must be a positive number"},
      {"cmb_tm_salt_adjusted", R"({"seq": "AGCGGATAACAATTTCACACAGGA", "Na": -5.0})",
       "the sodium concentration must be a positive number"},
      // A positive salt too small for mol/L underflows to 0.0 before its logarithm.
      {"cmb_tm_salt_adjusted", R"({"seq": "AGCGGATAACAATTTCACACAGGA", "Na": 1e-322})", "these inputs make the numbers too small to compute"},
      {"cmb_tm_nearest_neighbor", R"({"seq": "G", "Na": 50.0, "c1": 0.00025, "c2": 0.00025})",
       "the sequence needs at least 2 bases"},
      {"cmb_tm_nearest_neighbor", R"({"seq": "ACGTACGT", "Na": 0.0, "c1": 0.00025, "c2": 0.0})",
       "Na and c1 must be a positive number"},
      {"cmb_tm_nearest_neighbor", R"({"seq": "ACGTACGT", "Na": 50.0, "c1": 0.0, "c2": -1.0})",
       "Na and c1 must be a positive number"},
      {"cmb_tm_nearest_neighbor", R"({"seq": "ACGTACGT", "Na": 50.0, "c1": 0.00025, "c2": -0.00001})",
       "c2 must be zero or positive"},
      // c2 exactly twice c1: the test is strict.
      {"cmb_tm_nearest_neighbor",
       R"({"seq": "CGTTCCAAAGATGTGGGCATGAGCTTAC", "Na": 50.0, "c1": 0.00025, "c2": 0.0005})",
       "c1 must exceed c2/2 (k = c1 - c2/2 must be positive)"},
  }, kNames);
}

// String outputs are expected as JSON strings, in quotes.
TEST(DnaRnaSequences, ConversionsTranslationAndReadingFrames) {
  // A U in the sequence makes the complement use U; otherwise it uses T. The template TACCGGAAATTC
  // is reverse-complemented to GAATTTCCGGTA and written with U. protein stops at the first stop
  // codon, while full_translation continues and writes * for each stop that stops counts. ORF
  // coordinates are 1-based, and end includes the stop codon: start 3 to end 68 covers 66 nt, 21
  // codons plus the stop, and length_aa leaves the stop out. n_orfs counts frames on both strands;
  // the palindromic tie case counts 2 and reports the plus one.
  expect_solved({
      {"cmb_reverse_complement", R"({"seq": "ATGCGTACCTGA"})",
       {{"reverse_complement", R"("TCAGGTACGCAT")"}, {"complement", R"("TACGCATGGACT")"},
        {"reverse", R"("AGTCCATGCGTA")"}}},
      {"cmb_reverse_complement", R"({"seq": "GGAUCCUUA"})",
       {{"reverse_complement", R"("UAAGGAUCC")"}, {"complement", R"("CCUAGGAAU")"}, {"reverse", R"("AUUCCUAGG")"}}},
      // Without T or U a sequence is DNA; one U makes it RNA.
      {"cmb_reverse_complement", R"({"seq": "GCA"})",
       {{"reverse_complement", R"("TGC")"}, {"complement", R"("CGT")"}, {"reverse", R"("ACG")"}}},
      {"cmb_reverse_complement", R"({"seq": "GCAU"})",
       {{"reverse_complement", R"("AUGC")"}, {"complement", R"("CGUA")"}, {"reverse", R"("UACG")"}}},
      {"cmb_reverse_complement", R"({"seq": "g"})",
       {{"reverse_complement", R"("C")"}, {"complement", R"("C")"}, {"reverse", R"("G")"}}},
      {"cmb_reverse_complement", R"({"seq": "atg cgt"})",
       {{"reverse_complement", R"("ACGCAT")"}, {"complement", R"("TACGCA")"}, {"reverse", R"("TGCGTA")"}}},
      {"cmb_transcribe", R"({"seq": "ATGGCCTTTAAG", "strand": "coding"})",
       {{"mRNA", R"("AUGGCCUUUAAG")"}, {"length", "12"}}},
      // The template is paired and read backwards; the choice is matched in any case.
      {"cmb_transcribe", R"({"seq": "TACCGGAAATTC", "strand": "template"})",
       {{"mRNA", R"("GAAUUUCCGGUA")"}, {"length", "12"}}},
      {"cmb_transcribe", R"({"seq": "TACCGGAAATTC", "strand": " Template "})",
       {{"mRNA", R"("GAAUUUCCGGUA")"}, {"length", "12"}}},
      {"cmb_transcribe", R"({"seq": "GGCCAA", "strand": "coding"})", {{"mRNA", R"("GGCCAA")"}, {"length", "6"}}},
      {"cmb_translate", R"({"seq": "AUGGCCAUUGUAAUGGGCCGCUGAAAGGGUGCCCGAUAG"})",
       {{"protein", R"("MAIVMGR")"}, {"full_translation", R"("MAIVMGR*KGAR*")"}, {"length_aa", "7"}, {"stops", "2"}}},
      {"cmb_translate", R"({"seq": "ATGGCTAGCAAATGA"})",
       {{"protein", R"("MASK")"}, {"full_translation", R"("MASK*")"}, {"length_aa", "4"}, {"stops", "1"}}},
      {"cmb_translate", R"({"seq": "AUG"})",
       {{"protein", R"("M")"}, {"full_translation", R"("M")"}, {"length_aa", "1"}, {"stops", "0"}}},
      {"cmb_translate", R"({"seq": "ATG"})",
       {{"protein", R"("M")"}, {"full_translation", R"("M")"}, {"length_aa", "1"}, {"stops", "0"}}},
      // A trailing partial codon is ignored; a leading stop leaves an empty protein.
      {"cmb_translate", R"({"seq": "ATGTAAGG"})",
       {{"protein", R"("M")"}, {"full_translation", R"("M*")"}, {"length_aa", "1"}, {"stops", "1"}}},
      {"cmb_translate", R"({"seq": "TAAATG"})",
       {{"protein", R"("")"}, {"full_translation", R"("*M")"}, {"length_aa", "0"}, {"stops", "1"}}},
      {"cmb_orf_finder",
       R"({"seq": "CCATGAAACGCATTAGCACCACCATTACCACCACCATCACCATTACCACAGGTAACGGTGCGGGCTGAGG", "min_aa": 10})",
       {{"strand", R"("+")"}, {"start", "3"}, {"end", "68"}, {"length_nt", "66"}, {"length_aa", "21"},
        {"protein", R"("MKRISTTITTTITITTGNGAG")"}, {"n_orfs", "1"}}},
      // On the minus strand the coordinates count on the reverse complement.
      {"cmb_orf_finder", R"({"seq": "TTATTACTTCCAGCCAGCCATTTGAAGCTAACGG", "min_aa": 5})",
       {{"strand", R"("-")"}, {"start", "14"}, {"end", "31"}, {"length_nt", "18"}, {"length_aa", "5"},
        {"protein", R"("MAGWK")"}, {"n_orfs", "1"}}},
      {"cmb_orf_finder", R"({"seq": "ATGTAA", "min_aa": 1})",
       {{"strand", R"("+")"}, {"start", "1"}, {"end", "6"}, {"length_nt", "6"}, {"length_aa", "1"},
        {"protein", R"("M")"}, {"n_orfs", "1"}}},
      // A length equal to min_aa counts; a second ATG inside an open frame changes nothing.
      {"cmb_orf_finder", R"({"seq": "atg aaa taa", "min_aa": 2})",
       {{"strand", R"("+")"}, {"start", "1"}, {"end", "9"}, {"length_nt", "9"}, {"length_aa", "2"},
        {"protein", R"("MK")"}, {"n_orfs", "1"}}},
      {"cmb_orf_finder", R"({"seq": "ATGATGAAATAA", "min_aa": 1})",
       {{"strand", R"("+")"}, {"start", "1"}, {"end", "12"}, {"length_nt", "12"}, {"length_aa", "3"},
        {"protein", R"("MMK")"}, {"n_orfs", "1"}}},
      {"cmb_orf_finder", R"({"seq": "TTATTTCAT", "min_aa": 2})",
       {{"strand", R"("-")"}, {"start", "1"}, {"end", "9"}, {"length_nt", "9"}, {"length_aa", "2"},
        {"protein", R"("MK")"}, {"n_orfs", "1"}}},
      // Ties: the plus strand first, then the lower start even when a later frame holds it.
      {"cmb_orf_finder", R"({"seq": "ATGAAATAATTATTTCAT", "min_aa": 2})",
       {{"strand", R"("+")"}, {"start", "1"}, {"end", "9"}, {"length_nt", "9"}, {"length_aa", "2"},
        {"protein", R"("MK")"}, {"n_orfs", "2"}}},
      {"cmb_orf_finder", R"({"seq": "CATGCCCTAAACATGAAATAA", "min_aa": 2})",
       {{"strand", R"("+")"}, {"start", "2"}, {"end", "10"}, {"length_nt", "9"}, {"length_aa", "2"},
        {"protein", R"("MP")"}, {"n_orfs", "2"}}},
  });
  // A frame with no stop codon does not count, so ATGAAACCC and ATGAA are refused even at min_aa
  // 1. A frame shorter than min_aa is refused as well.
  const char* no_orf = "no open reading frame of at least min_aa codons";
  // Translation needs at least 3 letters. Transcription and the ORF finder accept DNA only, and
  // transcription refuses U for either strand choice.
  expect_refused({
      {"cmb_reverse_complement", R"({"seq": "   "})", "the sequence is empty"},
      {"cmb_reverse_complement", R"({"seq": "ACGTU"})", "a sequence cannot contain both T and U"},
      {"cmb_reverse_complement", R"({"seq": "ACG\tT"})", kOnlyLetters},
      {"cmb_transcribe", R"({"seq": "ACGU", "strand": "coding"})", "give a DNA sequence (A, C, G, T)"},
      {"cmb_transcribe", R"({"seq": "ACGU", "strand": "template"})", "give a DNA sequence (A, C, G, T)"},
      {"cmb_transcribe", R"({"seq": " ", "strand": "coding"})", "the sequence is empty"},
      {"cmb_translate", R"({"seq": "AU"})", "the sequence needs at least one codon"},
      {"cmb_translate", R"({"seq": "A"})", "the sequence needs at least one codon"},
      {"cmb_translate", R"({"seq": "AUGT"})", "a sequence cannot contain both T and U"},
      {"cmb_orf_finder", R"({"seq": "ATGTAA", "min_aa": 2})", no_orf},
      {"cmb_orf_finder", R"({"seq": "ATGAAATAA", "min_aa": 3})", no_orf},
      {"cmb_orf_finder", R"({"seq": "ATGAAACCC", "min_aa": 1})", no_orf},
      {"cmb_orf_finder", R"({"seq": "ATGAA", "min_aa": 1})", no_orf},
      {"cmb_orf_finder", R"({"seq": "AUGAAAUAA", "min_aa": 1})", "give a DNA sequence (A, C, G, T)"},
      {"cmb_orf_finder", R"({"seq": "   ", "min_aa": 1})", "the sequence is empty"},
  }, kNames);
}

// MW is printed in kg/mol and in g/mol. eps is printed in m²/mol and in L/mol/cm, a factor of 10
// apart.
TEST(DnaRnaComposition, CountsMassesAndExtinction) {
  // Worked: ATGCGCGATTACGC has 8 G or C out of 14, so 0.5714. MW_hydroxyl_g_mol is MW_g_mol less
  // 79.979902 once per strand: single GGCC goes from 1254.7907 to 1174.810798, double from
  // 2509.5814 to 2349.621596. ug_per_A260 uses the hydroxyl weight: 251.241898/15400 × 1000 ≈
  // 16.314 for A, and nmol_per_A260 = 10^6/15400 ≈ 64.935.
  expect_solved({
      {"cmb_gc_content", R"({"seq": "ATGCGCGATTACGC"})",
       {{"gc_fraction", "0.571428571429"}, {"gc_percent", "57.1428571429"}, {"length", "14"}, {"G", "4"},
        {"C", "4"}, {"A", "3"}, {"T_or_U", "3"}}},
      {"cmb_gc_content", R"({"seq": "GGAUCUUCGGAUCU"})",
       {{"gc_fraction", "0.5"}, {"gc_percent", "50.0"}, {"length", "14"}, {"G", "4"}, {"C", "3"}, {"A", "2"},
        {"T_or_U", "5"}}},
      {"cmb_gc_content", R"({"seq": "atg cgc"})",
       {{"gc_fraction", "0.666666666667"}, {"gc_percent", "66.6666666667"}, {"length", "6"}, {"G", "2"},
        {"C", "2"}, {"A", "1"}, {"T_or_U", "1"}}},
      {"cmb_gc_content", R"({"seq": "G"})",
       {{"gc_fraction", "1.0"}, {"gc_percent", "100.0"}, {"length", "1"}, {"G", "1"}, {"C", "0"}, {"A", "0"},
        {"T_or_U", "0"}}},
      {"cmb_oligo_molecular_weight", R"({"seq": "ATGCATGCAT", "strands": "single"})",
       {{"MW", "3.1069898"}, {"MW_g_mol", "3106.9898"}, {"MW_hydroxyl_g_mol", "3027.009898"}}},
      {"cmb_oligo_molecular_weight", R"({"seq": "GGAUCC", "strands": "double"})",
       {{"MW", "3.9083204"}, {"MW_g_mol", "3908.3204"}, {"MW_hydroxyl_g_mol", "3748.360596"}}},
      // No T and no U: DNA masses, and the duplex adds CCGG with one more HPO3 off.
      {"cmb_oligo_molecular_weight", R"({"seq": "GGCC", "strands": "single"})",
       {{"MW", "1.2547907"}, {"MW_g_mol", "1254.7907"}, {"MW_hydroxyl_g_mol", "1174.810798"}}},
      {"cmb_oligo_molecular_weight", R"({"seq": "GGCC", "strands": "double"})",
       {{"MW", "2.5095814"}, {"MW_g_mol", "2509.5814"}, {"MW_hydroxyl_g_mol", "2349.621596"}}},
      {"cmb_oligo_molecular_weight", R"({"seq": "A", "strands": "single"})",
       {{"MW", "0.3312218"}, {"MW_g_mol", "331.2218"}, {"MW_hydroxyl_g_mol", "251.241898"}}},
      {"cmb_oligo_extinction_coefficient", R"({"seq": "ATGCATGCAT"})",
       {{"eps", "9800.0"}, {"eps_L_mol_cm", "98000.0"}, {"ug_per_A260", "30.887856102"},
        {"nmol_per_A260", "10.2040816327"}}},
      {"cmb_oligo_extinction_coefficient", R"({"seq": "GTAAAACGACGGCCAGT"})",
       {{"eps", "17250.0"}, {"eps_L_mol_cm", "172500.0"}, {"ug_per_A260", "30.3096666551"},
        {"nmol_per_A260", "5.79710144928"}}},
      // One letter: its own value; two letters: one pair and no internal letter.
      {"cmb_oligo_extinction_coefficient", R"({"seq": "A"})",
       {{"eps", "1540.0"}, {"eps_L_mol_cm", "15400.0"}, {"ug_per_A260", "16.314408961"},
        {"nmol_per_A260", "64.9350649351"}}},
      {"cmb_oligo_extinction_coefficient", R"({"seq": "AT"})",
       {{"eps", "2280.0"}, {"eps_L_mol_cm", "22800.0"}, {"ug_per_A260", "24.3611885088"},
        {"nmol_per_A260", "43.8596491228"}}},
  });
  // The extinction coefficient refuses RNA. GC content and molecular weight accept either DNA or
  // RNA, but not T and U together.
  expect_refused({
      {"cmb_gc_content", R"({"seq": "ACGTU"})", "a sequence cannot contain both T and U"},
      {"cmb_gc_content", R"({"seq": "ACGN"})", kOnlyLetters},
      {"cmb_oligo_molecular_weight", R"({"seq": "ACGTU", "strands": "double"})",
       "a sequence cannot contain both T and U"},
      {"cmb_oligo_extinction_coefficient", R"({"seq": "GGAUCUUCGGAUCU"})", "give a DNA sequence (A, C, G, T)"},
      {"cmb_oligo_extinction_coefficient", R"({"seq": "  "})", "the sequence is empty"},
  }, kNames);
}

TEST(DnaRnaAbsorbance, RatiosAndConcentrations) {
  // Worked: the 260/280 ratio subtracts A320 from each reading: (0.62 − 0.02)/(0.33 − 0.02) ≈
  // 1.9355. Nucleic acid is A260 × factor × dilution / l in µg/mL, with factor 50 for dsDNA, 33
  // for ssDNA and 40 for RNA; dilution defaults to 1 and l to 1 cm, so 0.5 × 50 × 10 = 250. With V
  // 50 µL, 500 µg/mL gives 25 µg. For A280, bare eps is read in m²/mol, so 4357 is 43570 L/mol/cm
  // and 0.75/43570 ≈ 17.21 µM; times MW 66.43 kg/mol this gives 1.1435 mg/mL. Warburg-Christian:
  // 1.55 × 0.8 − 0.76 × 0.5 = 0.86.
  expect_solved({
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A230": 0.42})",
       {{"ratio_260_280", "1.8"}, {"ratio_260_230", "2.14285714286"}}},
      // Without A230 there is no second ratio; the background comes off every reading.
      {"cmb_absorbance_ratios", R"({"A260": 0.62, "A280": 0.33, "A320": 0.02})", {{"ratio_260_280", "1.93548387097"}}},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5})", {{"ratio_260_280", "1.8"}}},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A320": 0.0})", {{"ratio_260_280", "1.8"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "dilution": 10})",
       {{"c", "0.25"}, {"c_ug_mL", "250.0"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.25, "molecule": "RNA", "dilution": 50, "V": "50 uL"})",
       {{"c", "0.5"}, {"c_ug_mL", "500.0"}, {"mass_ug", "25.0"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA"})", {{"c", "0.025"}, {"c_ug_mL", "25.0"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "ssdna"})", {{"c", "0.0165"}, {"c_ug_mL", "16.5"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "RNA", "dilution": 1})",
       {{"c", "0.02"}, {"c_ug_mL", "20.0"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "l": "0.5 cm"})",
       {{"c", "0.05"}, {"c_ug_mL", "50.0"}}},
      {"cmb_nucleic_acid_a260", R"({"A260": 0, "molecule": "dsDNA", "V": 1e-06})",
       {{"c", "0.0"}, {"c_ug_mL", "0.0"}, {"mass_ug", "0.0"}}},
      {"cmb_protein_concentration_a280", R"({"A280": 0.75, "eps": 4357, "MW": 66.43})",
       {{"c", "0.017213679137"}, {"c_uM", "17.213679137"}, {"c_mg_mL", "1.14350470507"}}},
      {"cmb_protein_concentration_a280", R"({"A280": 0.3, "eps": "37900 L/mol/cm"})",
       {{"c", "0.00791556728232"}, {"c_uM", "7.91556728232"}}},
      {"cmb_protein_concentration_a280", R"({"A280": 0, "eps": 4357})", {{"c", "0.0"}, {"c_uM", "0.0"}}},
      {"cmb_warburg_christian", R"({"A280": 0.8, "A260": 0.5})",
       {{"protein", "0.86"}, {"protein_mg_mL", "0.86"}, {"ratio_280_260", "1.6"}}},
      {"cmb_warburg_christian", R"({"A280": 1.2, "A260": 0.9})",
       {{"protein", "1.176"}, {"protein_mg_mL", "1.176"}, {"ratio_280_260", "1.33333333333"}}},
      {"cmb_warburg_christian", R"({"A280": 0.8, "A260": 0})",
       {{"protein", "1.24"}, {"protein_mg_mL", "1.24"}, {"ratio_280_260", "0.0"}}},
  });
  // An A320 equal to A280 (0.5) or to A260 (0.9) is refused: the background must lie strictly
  // below both.
  const char* below_both = "the background A320 must be below A260 and A280";
  // Raised when 1.55 A280 − 0.76 A260 is zero or below. A280 0.76 with A260 1.55 gives zero in
  // exact arithmetic, and both absorbances at zero also give zero.
  const char* no_protein = "the absorbances give no positive protein estimate (nucleic acid dominates)";
  // A JSON 1e400 becomes a non-finite number and is refused by the finite check. The first case,
  // which also has a negative A320, shows that the positivity of A260 and A280 is checked first.
  // Subtracting an A320 equal to A230 leaves nothing to divide by.
  expect_refused({
      {"cmb_absorbance_ratios", R"({"A260": 0, "A280": 0.5, "A320": -1})", "A260 and A280 must be a positive number"},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A320": -0.1})", "A320 must be zero or positive"},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A320": 1e400})", "every input must be a finite number"},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A320": 0.5})", below_both},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A320": 0.9})", below_both},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A230": 0})", "A230 must be a positive number"},
      {"cmb_absorbance_ratios", R"({"A260": 0.9, "A280": 0.5, "A230": 0.02, "A320": 0.02})",
       "the background A320 must be below A230"},
      {"cmb_nucleic_acid_a260", R"({"A260": -0.1, "molecule": "dsDNA"})", "A260 must be zero or positive"},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "dilution": 0.999})",
       "the dilution factor must be at least 1"},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "dilution": 0})",
       "the dilution factor must be at least 1"},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "dilution": 1e400})",
       "every input must be a finite number"},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "l": 0})",
       "the path length l must be a positive number"},
      {"cmb_nucleic_acid_a260", R"({"A260": 0.5, "molecule": "dsDNA", "V": 0})",
       "the volume V must be a positive number"},
      {"cmb_protein_concentration_a280", R"({"A280": -0.1, "eps": 4357})", "A280 must be zero or positive"},
      {"cmb_protein_concentration_a280", R"({"A280": 0.5, "eps": 0})",
       "the extinction coefficient and the path length must be a positive number"},
      {"cmb_protein_concentration_a280", R"({"A280": 0.5, "eps": 4357, "l": 0})",
       "the extinction coefficient and the path length must be a positive number"},
      {"cmb_protein_concentration_a280", R"({"A280": 0.5, "eps": 4357, "MW": 0})",
       "the molar mass must be a positive number"},
      // Positive factors whose product underflows leave nothing to divide by.
      {"cmb_protein_concentration_a280", R"({"A280": 0.5, "eps": 1e-200, "l": 1e-200})",
       "these inputs make the numbers too small to compute"},
      {"cmb_warburg_christian", R"({"A280": -0.1, "A260": 0.5})", "the absorbances must be zero or positive"},
      {"cmb_warburg_christian", R"({"A280": 0.5, "A260": -0.1})", "the absorbances must be zero or positive"},
      {"cmb_warburg_christian", R"({"A280": 0.76, "A260": 1.55})", no_protein},
      {"cmb_warburg_christian", R"({"A280": 0.49, "A260": 1.0})", no_protein},
      {"cmb_warburg_christian", R"({"A280": 0, "A260": 0})", no_protein},
  }, kNames);
}

// Masses are read in kg, so 1e-12 is 1 ng. Coverage is C = L N/G = 150 × 2e6 / 5e6 = 60; the
// uncovered fraction is e^−C, the uncovered bases G e^−C and the contigs N e^−C. The mutation rate
// is m = −ln(n0/n) divided by Nt: −ln 0.55 ≈ 0.5978, and 0.5978 / 2e8 ≈ 2.989e-9.
TEST(DnaRnaAmounts, CopyNumberLigationLibrariesCoverageMutation) {
  // Worked: dsDNA MW = 617.96 n + 36.04 g/mol, so 3000 bp gives 1853916.04; ssDNA uses 308.97 n +
  // 18.02 and RNA 320.5 n + 159. 1 ng / 1853916.04 g/mol ≈ 0.000539 pmol, about 3.25e8 copies.
  // Ligation: m_insert = 50 × 3 × 1000/3000 = 50 ng, with moles taken at 660 g/mol per bp.
  // Library: ln(1 − P)/ln(1 − I/G) = ln 0.01/ln(1 − 1/75000) ≈ 345385.46, rounded up to 345386.
  expect_solved({
      {"cmb_dna_copy_number", R"({"m": "1 ng", "n": 3000, "molecule": "dsDNA"})",
       {{"MW", "1853.91604"}, {"MW_g_mol", "1853916.04"}, {"pmol", "0.000539398752923"},
        {"copies", "324833521.587"}}},
      {"cmb_dna_copy_number", R"({"m": 5e-11, "n": 1500, "molecule": "RNA"})",
       {{"MW", "480.909"}, {"MW_g_mol", "480909.0"}, {"pmol", "0.103969773907"}, {"copies", "62612061325.5"}}},
      // The end correction is added once per molecule.
      {"cmb_dna_copy_number", R"({"m": 1e-12, "n": 1, "molecule": "dsDNA"})",
       {{"MW", "0.654"}, {"MW_g_mol", "654.0"}, {"pmol", "1.52905198777"}, {"copies", "920816629969.0"}}},
      {"cmb_dna_copy_number", R"({"m": 1e-12, "n": 1, "molecule": "ssDNA"})",
       {{"MW", "0.32699"}, {"MW_g_mol", "326.99"}, {"pmol", "3.05819749839"}, {"copies", "1841689580720.0"}}},
      {"cmb_dna_copy_number", R"({"m": 1e-12, "n": 1, "molecule": "RNA"})",
       {{"MW", "0.4795"}, {"MW_g_mol", "479.5"}, {"pmol", "2.08550573514"}, {"copies", "1255920909280.0"}}},
      {"cmb_dna_copy_number", R"({"m": 1e-12, "n": 3000, "molecule": "ssDNA"})",
       {{"MW", "926.92802"}, {"MW_g_mol", "926928.02"}, {"pmol", "0.0010788324211"}, {"copies", "649688069.63"}}},
      {"cmb_ligation_insert_mass", R"({"m_vector": "50 ng", "L_vector": 3000, "L_insert": 1000, "ratio": 3})",
       {{"m_insert", "5e-11"}, {"m_insert_ng", "50.0"}, {"vector_fmol", "25.2525252525"},
        {"insert_fmol", "75.7575757576"}}},
      {"cmb_ligation_insert_mass", R"({"m_vector": 1e-10, "L_vector": 5400, "L_insert": 750, "ratio": 1})",
       {{"m_insert", "1.38888888889e-11"}, {"m_insert_ng", "13.8888888889"}, {"vector_fmol", "28.0583613917"},
        {"insert_fmol", "28.0583613917"}}},
      // Equal lengths at 1:1: the insert is the vector's mass and moles.
      {"cmb_ligation_insert_mass", R"({"m_vector": 5e-11, "L_vector": 2000, "L_insert": 2000, "ratio": 1})",
       {{"m_insert", "5e-11"}, {"m_insert_ng", "50.0"}, {"vector_fmol", "37.8787878788"},
        {"insert_fmol", "37.8787878788"}}},
      {"cmb_library_size", R"({"G": 3000000000, "I": 40000, "P": 0.99})",
       {{"clones_exact", "345385.46136"}, {"clones", "345386"}}},
      {"cmb_library_size", R"({"G": 4600000, "I": 5000, "P": 0.95})",
       {{"clones_exact", "2754.57555403"}, {"clones", "2755"}}},
      // A small insert in a large genome: ln(1 - I/G) through log1p, each digit right (the closed
      // form in doubles gave 275607367 clones).
      {"cmb_library_size", R"({"G": 4.6e11, "I": 5000, "P": 0.95})",
       {{"clones_exact", "275607367.669"}, {"clones", "275607368"}}},
      {"cmb_library_size", R"({"G": 3e9, "I": 2000, "P": 0.9})",
       {{"clones_exact", "3453876.4882"}, {"clones", "3453877"}}},
      // ln 0.5 / ln 0.5 is exactly 1: not pushed up to 2.
      {"cmb_library_size", R"({"G": 2, "I": 1, "P": 0.5})", {{"clones_exact", "1.0"}, {"clones", "1"}}},
      {"cmb_genome_coverage", R"({"L": 150, "N": 2000000, "G": 5000000})",
       {{"coverage", "60.0"}, {"fraction_uncovered", "8.7565107627e-27"}, {"bases_uncovered", "4.37825538135e-20"},
        {"contigs", "1.75130215254e-20"}}},
      {"cmb_genome_coverage", R"({"L": 100, "N": 30000, "G": 1000000})",
       {{"coverage", "3.0"}, {"fraction_uncovered", "0.0497870683679"}, {"bases_uncovered", "49787.0683679"},
        {"contigs", "1493.61205104"}}},
      // L N beyond 64 bits is exact before the division.
      {"cmb_genome_coverage", R"({"L": 10000000000, "N": 10000000000, "G": 1e18})",
       {{"coverage", "100.0"}, {"fraction_uncovered", "3.72007597602e-44"},
        {"bases_uncovered", "3.72007597602e-26"}, {"contigs", "3.72007597602e-34"}}},
      // A deep coverage: e^-C underflows to 0 without an error.
      {"cmb_genome_coverage", R"({"L": 1000, "N": 1000000, "G": 1000})",
       {{"coverage", "1000000.0"}, {"fraction_uncovered", "0.0"}, {"bases_uncovered", "0.0"}, {"contigs", "0.0"}}},
      {"cmb_mutation_rate_p0", R"({"n0": 11, "n": 20, "Nt": 200000000})",
       {{"p0", "0.55"}, {"m", "0.597837000756"}, {"mutation_rate", "2.98918500378e-09"}}},
      {"cmb_mutation_rate_p0", R"({"n0": 3, "n": 48, "Nt": 560000000})",
       {{"p0", "0.0625"}, {"m", "2.77258872224"}, {"mutation_rate", "4.95105128971e-09"}}},
      {"cmb_mutation_rate_p0", R"({"n0": 19, "n": 20, "Nt": 100000000})",
       {{"p0", "0.95"}, {"m", "0.0512932943876"}, {"mutation_rate", "5.12932943876e-10"}}},
  });
  // Refused for a zero or negative G or I. The case with I = 0 and P = 2 gets this sentence, so
  // the sizes are checked before P.
  const char* sizes = "the genome size and the insert size must be a positive number";
  // P must lie strictly between 0 and 1, so both 0 and 1 are refused.
  const char* fraction = "the probability P must be a fraction between 0 and 1";
  // An insert equal to the genome is refused, not only a larger one. n0 equal to n is refused, and
  // n0 of 21 with Nt 0 gets the n0 sentence, so n0 is checked before Nt. With G 1e-300 the
  // coverage 3e8 / 1e-300 overflows.
  expect_refused({
      {"cmb_dna_copy_number", R"({"m": 0, "n": 3000, "molecule": "dsDNA"})", "the mass m must be a positive number"},
      {"cmb_dna_copy_number", R"({"m": -1e-12, "n": 3000, "molecule": "dsDNA"})",
       "the mass m must be a positive number"},
      {"cmb_dna_copy_number", R"({"m": 1e400, "n": 3000, "molecule": "dsDNA"})",
       "every input must be a finite number"},
      {"cmb_ligation_insert_mass", R"({"m_vector": 0, "L_vector": 3000, "L_insert": 1000, "ratio": 3})",
       "the vector mass, the lengths and the ratio must be a positive number"},
      {"cmb_ligation_insert_mass", R"({"m_vector": 5e-11, "L_vector": 3000, "L_insert": 1000, "ratio": 0})",
       "the vector mass, the lengths and the ratio must be a positive number"},
      {"cmb_library_size", R"({"G": 40000, "I": 40000, "P": 0.99})", "the insert must be smaller than the genome"},
      {"cmb_library_size", R"({"G": 3000000000, "I": 0, "P": 2})", sizes},
      {"cmb_library_size", R"({"G": -1, "I": 40000, "P": 0.99})", sizes},
      {"cmb_library_size", R"({"G": 3000000000, "I": 40000, "P": 0})", fraction},
      {"cmb_library_size", R"({"G": 3000000000, "I": 40000, "P": 1})", fraction},
      {"cmb_library_size", R"({"G": 3000000000, "I": 40000, "P": 1e400})", "every input must be a finite number"},
      // I/G underflows to 0: no clone count can be divided out.
      {"cmb_library_size", R"({"G": 1e300, "I": 1e-300, "P": 0.99})",
       "these inputs make the numbers too small to compute"},
      {"cmb_genome_coverage", R"({"L": 150, "N": 2000000, "G": 0})", "the genome size G must be a positive number"},
      // The depth overflows: no answer carries an infinite number.
      {"cmb_genome_coverage", R"({"L": 150, "N": 2000000, "G": 1e-300})",
       "the result is not a finite number for these inputs"},
      {"cmb_mutation_rate_p0", R"({"n0": 20, "n": 20, "Nt": 200000000})",
       "n0 must be a whole number between 1 and n - 1"},
      {"cmb_mutation_rate_p0", R"({"n0": 21, "n": 20, "Nt": 0})", "n0 must be a whole number between 1 and n - 1"},
      {"cmb_mutation_rate_p0", R"({"n0": 11, "n": 20, "Nt": 0})",
       "the cells per culture Nt must be a positive number"},
  }, kNames);
}

// The bodies' own guards behind the engine's input checks (choices, integer bounds), reached by
// handing the dispatcher inputs that the engine would have refused.
TEST(DnaRnaGuards, BodiesRefuseWhatTheEngineNormallyKeepsOut) {
  using engine::TypedInput;
  // The inputs are typed directly, so choice strings and integer values reach the bodies as given.
  // The body refuses "Double", which differs from "double" only in case, while the engine accepted
  // " Template " and "ssdna" in the solved tables. A float 2.0 or 3000.0 for a count is refused
  // like an out-of-range integer.
  test::expect_dispatch_refused({
      {"cmb_transcribe", {{"seq", TypedInput(std::string("ACGT"))}, {"strand", TypedInput(std::string("sense"))}},
       "strand: coding or template"},
      // A bad sequence is reported before a bad choice.
      {"cmb_oligo_molecular_weight",
       {{"seq", TypedInput(std::string("ACGX"))}, {"strands", TypedInput(std::string("triple"))}}, kOnlyLetters},
      {"cmb_oligo_molecular_weight",
       {{"seq", TypedInput(std::string("ACGT"))}, {"strands", TypedInput(std::string("Double"))}},
       "strands: single or double"},
      {"cmb_orf_finder", {{"seq", TypedInput(std::string("ATGTAA"))}, {"min_aa", TypedInput(std::int64_t{0})}},
       "min_aa must be a whole number of codons, at least 1"},
      {"cmb_orf_finder", {{"seq", TypedInput(std::string("ATGTAA"))}, {"min_aa", TypedInput(2.0)}},
       "min_aa must be a whole number of codons, at least 1"},
      {"cmb_nucleic_acid_a260", {{"A260", TypedInput(0.5)}, {"molecule", TypedInput(std::string("DNA"))}},
       "molecule: dsDNA, ssDNA or RNA"},
      {"cmb_dna_copy_number",
       {{"m", TypedInput(1e-12)}, {"n", TypedInput(std::int64_t{0})}, {"molecule", TypedInput(std::string("dsDNA"))}},
       "the length n must be a whole number of bases or base pairs"},
      {"cmb_dna_copy_number",
       {{"m", TypedInput(1e-12)}, {"n", TypedInput(3000.0)}, {"molecule", TypedInput(std::string("dsDNA"))}},
       "the length n must be a whole number of bases or base pairs"},
      {"cmb_dna_copy_number",
       {{"m", TypedInput(1e-12)}, {"n", TypedInput(std::int64_t{30})}, {"molecule", TypedInput(std::string("dna"))}},
       "molecule: dsDNA, ssDNA or RNA"},
      {"cmb_ligation_insert_mass",
       {{"m_vector", TypedInput(5e-11)}, {"L_vector", TypedInput(std::int64_t{3000})},
        {"L_insert", TypedInput(std::int64_t{0})}, {"ratio", TypedInput(3.0)}},
       "lengths are whole numbers of bp"},
      {"cmb_genome_coverage",
       {{"L", TypedInput(std::int64_t{0})}, {"N", TypedInput(std::int64_t{10})}, {"G", TypedInput(1e6)}},
       "read length and read count are whole numbers"},
      {"cmb_mutation_rate_p0",
       {{"n0", TypedInput(std::int64_t{0})}, {"n", TypedInput(std::int64_t{20})}, {"Nt", TypedInput(1e8)}},
       "n0 must be a whole number between 1 and n - 1"},
      {"cmb_mutation_rate_p0",
       {{"n0", TypedInput(std::int64_t{1})}, {"n", TypedInput(std::int64_t{0})}, {"Nt", TypedInput(1e8)}},
       "n0 must be a whole number between 1 and n - 1"},
  });
}

// What the engine refuses before any body runs.
TEST(DnaRnaGuards, EngineLimitsComeFirst) {
  // min_aa 0 is stopped by the engine with INVALID_INPUT before the ORF body's own check can run.
  EXPECT_EQ(compute("cmb_orf_finder", R"({"seq": "ATGTAA", "min_aa": 0})").outcome, "INVALID_INPUT");
  // The engine refuses an empty string, whereas "    " reaches the body, which reports it empty
  // once the spaces are dropped.
  EXPECT_EQ(compute("cmb_tm_wallace", R"({"seq": ""})").outcome, "INVALID_INPUT");
  // One letter over the longest accepted sequence.
  const std::string long_seq(2001, 'A');
  EXPECT_EQ(compute("cmb_gc_content", R"({"seq": ")" + long_seq + R"("})").outcome, "INVALID_INPUT");
  // Exactly 2000 letters are accepted and solve.
  const std::string longest(2000, 'A');
  EXPECT_EQ(compute("cmb_gc_content", R"({"seq": ")" + longest + R"("})").outcome, "SOLVED");
}

// The sequence walks count their steps in batches; the count and the point where a step limit
// stops a body must be those of one step per operation.
TEST(DnaRnaSteps, SequenceWalksCountEveryStepAndStopExactly) {
  // One body run with arguments already converted to the body's value types, and the exact step
  // count it must use.
  struct Case {
    const char* id;
    // Positional arguments in the order of the capability's inputs; for example, seq, Na, c1, c2
    // for the nearest-neighbour case.
    std::vector<py::PyValue> args;
    std::uint64_t steps;  // as counted one operation at a time, before the walks were batched
  };
  // A sequence with several ATG and stop codons, so the walk passes many candidate frames.
  const std::string orf = "CCATGAAACCCGGGTTTTAGGCATGCCCTGATTATGGGCCCAAATAA";
  const std::vector<Case> cases = {
      {"cmb_orf_finder", {py::make_str(orf), py::PyValue::from_int(2)}, 499},
      {"cmb_orf_finder", {py::make_str("atg aaa taa"), py::PyValue::from_int(2)}, 100},
      {"cmb_reverse_complement", {py::make_str("ACGTTGCAAGGCA")}, 54},
      {"cmb_translate", {py::make_str("AUGGCCAUUGUAAUGGGCCGCUGA")}, 59},
      {"cmb_tm_nearest_neighbor",
       {py::make_str("AGCGGATAACAATTTCACACAGGA"), py::PyValue::from_float(50.0), py::PyValue::from_float(0.00025),
        py::PyValue::from_float(0.00025)},
       193},
  };
  // The budget is shared state that the bodies count against. It is saved here and restored after
  // the loop, so later tests keep the limits they started with.
  py::StepBudget& budget = py::step_budget();
  const py::StepBudget saved = budget;
  for (const Case& c : cases) {
    // A limit that cannot be reached, for the counting run.
    budget.step_limit = ~std::uint64_t{0};
    // Steps accumulate across runs, so one run's count is the difference from this starting value.
    const std::uint64_t start = budget.steps;
    // Stops the case if the body fails, since the measured count is only meaningful for a finished
    // run.
    ASSERT_TRUE(test::run_body(c.id, c.args).has_value()) << c.id;
    const std::uint64_t used = budget.steps - start;
    ASSERT_GT(used, 0u) << c.id;
    // The counts in the table must match exactly; a difference means a step is counted in a
    // different place or a different number of times.
    EXPECT_EQ(used, c.steps) << c.id;
    // Every limit short of the total stops the body with the work limit; the total lets it finish.
    for (const std::uint64_t allowed : {std::uint64_t{0}, used / 2, used - 1, used}) {
      // Rewinds the counter and clears the interrupted flag, so every limit is tried from the same
      // state.
      budget.steps = start;
      budget.interrupted = false;
      // The limit is absolute, so it is set relative to the rewound start; with allowed 0, the
      // very first step crosses it.
      budget.step_limit = start + allowed;
      const py::PyResult r = test::run_body(c.id, c.args);
      // A limit of exactly the measured total lets the body finish without interruption.
      if (allowed == used) {
        EXPECT_TRUE(r.has_value()) << c.id;
        EXPECT_FALSE(budget.interrupted) << c.id;
      } else {
        ASSERT_FALSE(r.has_value()) << c.id << " allowed " << allowed;
        EXPECT_EQ(r.error().message, "work limit") << c.id;
        EXPECT_TRUE(budget.interrupted) << c.id;
        // The step that crosses the limit is still counted, so the counter ends one past it;
        // allowed 0 leaves start + 1.
        EXPECT_EQ(budget.steps, start + allowed + 1) << c.id << ": the failing step is the one past the limit";
      }
    }
  }
  // Restores the steps, the limit and the interrupted flag together.
  budget = saved;
}

}  // namespace
}  // namespace cmb
