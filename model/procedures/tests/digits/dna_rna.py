"""Everyday inputs for the DNA and RNA capabilities: primers of 8 to 40 nt and longer templates,
salt from 10 to 1000 mmol/L, oligo concentrations from nmol/L to umol/L, absorbances of dilute and
concentrated samples, plasmids to chromosomes, genomes from bacteria (4.6 Mbp) to the largest known
(1.5e11 bp), and fluctuation assays of 10 to 1000 cultures."""
from support import grid

PRIMERS = [
    "AGCGGATAACAATTTCACACAGGA", "GTAAAACGACGGCCAGT", "CAGGAAACAGCTATGAC", "TAATACGACTCACTATAGGG",
    "ATTTAGGTGACACTATAG", "GCGCGCGCATATATGCGC", "AAAAAAAAAATTTTTTTTTT", "GGGGCCCCGGGGCCCCGGGG",
    "CGTTCCAAAGATGTGGGCATGAGCTTAC", "ATGCATGCAT", "TTAGCCTA", "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT",
]


def _template(n, seed):
    """A fixed pseudo-random sequence of n letters."""
    out = []
    state = seed
    for _ in range(n):
        state = (1103515245 * state + 12345) % 2147483648
        out.append("ACGT"[(state >> 16) & 3])
    return "".join(out)


TEMPLATES = [_template(300, 7), _template(1200, 11)]
LONG_PRIMERS = [p for p in PRIMERS if len(p) >= 14]

CASES = {
    "cmb_tm_basic": [{"seq": s} for s in LONG_PRIMERS + TEMPLATES],
    "cmb_tm_wallace": [{"seq": s} for s in PRIMERS],
    "cmb_tm_salt_adjusted": grid(seq=LONG_PRIMERS, Na=[10.0, 50.0, 150.0, 999.0, 1000.0, 1001.0]),
    "cmb_tm_nearest_neighbor": grid(seq=PRIMERS, Na=[10.0, 50.0, 1000.0], c1=[2.5e-4, 1e-3],
                                    c2=[0.0, 2.5e-4]) + [
        {"seq": "GCGCGCGCATATATGCGC", "Na": 50.0, "c1": 1e-6, "c2": 0.0},
        {"seq": TEMPLATES[0][:60], "Na": 150.0, "c1": 0.01, "c2": 0.0},
    ],
    "cmb_reverse_complement": [{"seq": s} for s in PRIMERS + TEMPLATES + ["AUGGCCUUUAAG"]],
    "cmb_transcribe": grid(seq=PRIMERS[:4] + TEMPLATES, strand=["coding", "template"]),
    "cmb_translate": [{"seq": s} for s in TEMPLATES + ["AUGGCCAUUGUAAUGGGCCGCUGAAAGGGUGCCCGAUAG"]],
    "cmb_orf_finder": grid(seq=TEMPLATES, min_aa=[5, 20]),
    "cmb_gc_content": [{"seq": s} for s in PRIMERS + TEMPLATES + ["AUGGCCUUUAAG"]],
    "cmb_oligo_molecular_weight": grid(seq=PRIMERS + TEMPLATES[:1], strands=["single", "double"]),
    "cmb_oligo_extinction_coefficient": [{"seq": s} for s in PRIMERS + TEMPLATES[:1]],
    "cmb_absorbance_ratios": grid(A260=[0.05, 0.9, 1.8], A280=[0.03, 0.5, 1.0], A230=[0.02, 0.42, 1.1],
                                  A320=[0.0, 0.01, 0.0199]),
    "cmb_nucleic_acid_a260": grid(A260=[0.0, 0.012, 0.5, 1.95], molecule=["dsDNA", "ssDNA", "RNA"],
                                  dilution=[1.0, 10.0, 250.0], l=[0.01, 0.001]) + [
        {"A260": 0.5, "molecule": "dsDNA", "dilution": 10.0, "V": 5e-5},
    ],
    "cmb_protein_concentration_a280": grid(A280=[0.0, 0.05, 0.75, 1.9], eps=[4357.0, 43824.0, 210000.0],
                                           MW=[14.3, 66.43, 150.0], l=[0.01, 0.001]),
    "cmb_warburg_christian": grid(A280=[0.1, 0.5, 0.8, 1.5], A260=[0.0, 0.05, 0.5, 0.9]),
    "cmb_dna_copy_number": grid(m=[1e-15, 1e-12, 2.5e-10, 1e-6], n=[20, 3000, 48502, 4641652],
                                molecule=["dsDNA", "ssDNA", "RNA"]),
    "cmb_ligation_insert_mass": grid(m_vector=[2.5e-11, 5e-11, 1e-10], L_vector=[2686, 3000, 10000],
                                     L_insert=[100, 1000, 2999], ratio=[1.0, 3.0, 7.0]),
    # From plasmid inserts in a bacterium to BACs in the largest genomes, at the usual confidences.
    "cmb_library_size": grid(G=[4.6e6, 1.2e8, 3e9, 1.5e11, 4.6e11], I=[2e3, 5e3, 4e4, 1.5e5, 3e5],
                             P=[0.5, 0.9, 0.95, 0.99, 0.999, 0.999999])
    # Inserts nearly the genome's size, where 1 - I/G keeps few digits.
    + grid(G=[4.6e6, 3e9], I=[2999999997.0, 4599999.0, 4.5e6], P=[0.5, 0.95]),
    # Coverage up to 700x: past about 708x the uncovered fraction is below the smallest double.
    "cmb_genome_coverage": [c for c in grid(L=[36, 150, 250, 15000], N=[1000, 2000000, 40000000, 800000000],
                                            G=[5e6, 1.2e8, 3.1e9])
                            if c["L"] * c["N"] / c["G"] <= 700],
    "cmb_mutation_rate_p0": [{"n0": n0, "n": n, "Nt": Nt}
                             for n in (10, 20, 96, 1000) for n0 in (1, n // 2, n - 1)
                             for Nt in (1e6, 2e8, 5e9)]
    # Nearly every culture without mutants: p0 close to 1.
    + [{"n0": n0, "n": n, "Nt": 1e8} for n0, n in ((77999999, 78000000), (999, 1000), (9999990, 10000000))],
}

TAILS = {
    # Coverage past about 708x leaves the uncovered fraction e^-C below the smallest double: shown as 0.
    "cmb_genome_coverage": [{"L": 36, "N": 800000000, "G": 5e6}, {"L": 250, "N": 40000000, "G": 5e6}],
}


# The salt term is a log of the sodium concentration, which carries the rounding of its
# conversion to mol/L: at 1000 mmol/L it is 0 where the exact product gives 1.5e-16.
ABSOLUTE = {"cmb_tm_salt_adjusted": {"salt_term": 1e-14}}

# The documented clone count of the worked example, 345385.46136, is the closed form's: 1.1 units of
# the 12th digit from the true 345385.461358897. Shares of the genome from 1e-5 to one half keep
# that form, so this capability is held to relative 1e-11 instead of one unit.
RELATIVE = {"cmb_library_size": 1e-11}

