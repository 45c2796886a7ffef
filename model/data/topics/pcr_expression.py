"""PCR and gene expression: amplification and cycles, qPCR standard curves and relative
expression, transcription and translation times, and expression kinetics."""

from formula import (SEP, THIN, eq, f, fence, g, i, n, o, p, r, s, sub, sup, sym)
from records import inp, out

M = "−"   # the minus of formula trees

CAPABILITIES = [

    # ------------------------------------------------------------------ PCR
    dict(
        key="cmb_pcr_amplification",
        name="PCR amplification after n cycles",
        topic="PCR and gene expression / PCR",
        method="N = N0 (1 + E)^n",
        primary="N",
        inputs=[
            inp("N0", "number", "number", "initial template copies"),
            inp("E", "number", "number", "amplification efficiency per cycle (0 to 1, e.g. 95%)"),
            inp("n", "number", "integer", "number of cycles", min=0, max=60),
        ],
        outputs=[
            out("N", "number", "copies after n cycles"),
            out("fold", "number", "fold amplification (1 + E)^n"),
            out("log10_fold", "number", "log10 of the fold amplification"),
        ],
        assumptions=["N0 > 0", "0 < E <= 1", "n a whole number from 0 to 60"],
        purpose=("The number of copies after n PCR cycles from N0 template copies at an amplification "
                 "efficiency E (1 = perfect doubling)."),
        eq=[("N = N", 0), ("0", 2), ("(1 + E)", 0), ("n", 1)],
        math=eq(i("N"), o("="), sym("N", "0"), sup(fence("(", ")", n("1"), o("+"), i("E")), i("n"))),
        cond_math=[g(sym("N", "0"), o(">"), n("0")), g(n("0"), o("<"), i("E"), o("≤"), n("1")),
                   g(n("0"), o("≤"), i("n"), o("≤"), n("60"))],
        example=dict(N0=100.0, E=1.0, n=30),
        expect=dict(N=107374182400.0, fold=1073741824.0, log10_fold=9.03089986992),
        title="PCR amplification",
        q1="N0 = 100, E = 100%, n = 30",
        q2="N0 = 1000, E = 90%, n = 25",
    ),

    dict(
        key="cmb_pcr_cycles_needed",
        name="PCR cycles needed to reach a number of copies",
        topic="PCR and gene expression / PCR",
        method="n = ln(N/N0) / ln(1 + E); whole cycles rounded up",
        primary="cycles_exact",
        inputs=[
            inp("N0", "number", "number", "initial template copies"),
            inp("N", "number", "number", "target number of copies"),
            inp("E", "number", "number", "amplification efficiency per cycle (0 to 1)"),
        ],
        outputs=[
            out("cycles_exact", "number", "cycles needed (real value)"),
            out("cycles", "number", "whole cycles needed"),
        ],
        assumptions=["0 < N0 < N", "0 < E <= 1"],
        purpose=("The number of PCR cycles needed to amplify N0 copies to N at efficiency E (exact value "
                 "and whole cycles, rounded up)."),
        eq=[("n = ln(N/N", 0), ("0", 2), (")/ln(1 + E)", 0)],
        math=eq(i("n"), o("="), f((r("ln"), THIN, r("("), i("N"), r("/"), sym("N", "0"), r(")")),
                                  (r("ln"), THIN, r("("), n("1"), o("+"), i("E"), r(")")))),
        cond_math=[g(n("0"), o("<"), sym("N", "0"), o("<"), i("N")), g(n("0"), o("<"), i("E"), o("≤"), n("1"))],
        example=dict(N0=100.0, N=1e10, E=0.95),
        expect=dict(cycles_exact=27.5829148887, cycles=28),
        title="PCR cycles needed",
        q1="N0 = 100, N = 1e10, E = 95%",
        q2="N0 = 10, N = 1e9, E = 85%",
    ),

    # ------------------------------------------------------------------ qPCR
    dict(
        key="cmb_qpcr_standard_curve",
        name="qPCR standard curve: slope, intercept and efficiency",
        topic="PCR and gene expression / qPCR",
        method="least squares Ct = m log10 q + b; E = 10^(-1/m) - 1",
        primary="efficiency",
        inputs=[
            inp("quantity", "number", "vector", "starting quantities of the standards (copies or ng)",
                min_length=3, max_length=30),
            inp("Ct", "number", "vector", "measured Ct of each standard", min_length=3, max_length=30),
        ],
        outputs=[
            out("slope", "number", "slope m (about -3.32 at 100 %)"),
            out("intercept", "number", "intercept b (Ct of one unit)"),
            out("r2", "number", "coefficient of determination"),
            out("efficiency", "number", "efficiency 10^(-1/m) - 1"),
            out("amplification_factor", "number", "amplification per cycle 10^(-1/m)"),
        ],
        assumptions=["at least 3 standards", "quantities > 0", "negative slope"],
        purpose=("The least-squares standard curve Ct = m log10(quantity) + b from a dilution series, its "
                 "r^2 and the amplification efficiency 10^(-1/m) - 1."),
        eq=[("Ct = m log", 0), ("10", 2), ("q + b,    E = 10", 0), ("-1/m", 1), (" - 1", 0)],
        math=eq(r("Ct"), o("="), i("m"), THIN, sub(r("log"), n("10")), THIN, i("q"), o("+"), i("b"), SEP,
                i("E"), o("="), sup(n("10"), o(M), n("1"), r("/"), i("m")), o(M), n("1")),
        cond_math=[None, g(i("q"), o(">"), n("0")), g(i("m"), o("<"), n("0"))],
        example=dict(quantity=[1000000.0, 100000.0, 10000.0, 1000.0, 100.0], Ct=[15.1, 18.5, 21.8, 25.2, 28.5]),
        expect=dict(slope=-3.35, intercept=35.22, r2=0.999973268703, efficiency=0.988416978008,
                    amplification_factor=1.98841697801),
        title="qPCR standard curve",
        q1="quantity = [1000000, 100000, 10000, 1000, 100], Ct = [15.1, 18.5, 21.8, 25.2, 28.5]",
        q2="quantity = [100, 20, 4, 0.8], Ct = [20, 22.4, 24.7, 27.1]",
    ),

    dict(
        key="cmb_qpcr_quantify",
        name="Quantity from a Ct and a standard curve",
        topic="PCR and gene expression / qPCR",
        method="q = 10^((Ct - b)/m)",
        primary="quantity",
        inputs=[
            inp("slope", "number", "number", "standard-curve slope m (negative)"),
            inp("intercept", "number", "number", "standard-curve intercept b"),
            inp("Ct", "number", "number", "Ct of the unknown"),
        ],
        outputs=[
            out("quantity", "number", "starting quantity (unit of the standards)"),
            out("log10_quantity", "number", "log10 of the quantity"),
        ],
        assumptions=["slope < 0", "Ct inside the range of the standards"],
        purpose=("The starting quantity of an unknown sample read off a standard curve Ct = m log10 q + b "
                 "from its Ct, in the unit of the standards."),
        eq=[("q = 10", 0), ("(Ct - b)/m", 1)],
        math=eq(i("q"), o("="), sup(n("10"), r("("), r("Ct"), o(M), i("b"), r(")"), r("/"), i("m"))),
        cond_math=[g(i("m"), o("<"), n("0")), None],
        example=dict(slope=-3.32, intercept=38.0, Ct=24.7),
        expect=dict(quantity=10139.6764313, log10_quantity=4.00602409639),
        title="qPCR quantity from Ct",
        q1="slope = -3.32, intercept = 38, Ct = 24.7",
        q2="slope = -3.45, intercept = 36.2, Ct = 30",
    ),

    dict(
        key="cmb_qpcr_delta_delta_ct",
        name="qPCR relative expression by the delta-delta Ct method",
        topic="PCR and gene expression / qPCR",
        method="ddCt = (Ct_t - Ct_r)_treated - (Ct_t - Ct_r)_control; fold = 2^-ddCt",
        primary="fold_change",
        inputs=[
            inp("Ct_target_treated", "number", "number", "Ct of the target gene in the treated sample"),
            inp("Ct_ref_treated", "number", "number", "Ct of the reference gene in the treated sample"),
            inp("Ct_target_control", "number", "number", "Ct of the target gene in the control sample"),
            inp("Ct_ref_control", "number", "number", "Ct of the reference gene in the control sample"),
        ],
        outputs=[
            out("dCt_treated", "number", "Ct target - Ct reference, treated"),
            out("dCt_control", "number", "Ct target - Ct reference, control"),
            out("ddCt", "number", "dCt treated - dCt control"),
            out("fold_change", "number", "relative expression 2^-ddCt"),
            out("log2_fold_change", "number", "log2 fold change (-ddCt)"),
        ],
        assumptions=["0 < Ct <= 60", "efficiencies of target and reference near 100 %"],
        purpose=("The fold change in expression of a target gene between a treated and a control sample, "
                 "each normalised to a reference gene, by the delta-delta Ct method (doubling per cycle)."),
        eq=[("ΔΔCt = ΔCt", 0), ("treated", 2), (" - ΔCt", 0), ("control", 2), (",    fold = 2", 0),
            ("-ΔΔCt", 1)],
        math=eq(r("ΔΔ"), r("Ct"), o("="), sub(r("ΔCt"), r("treated")), o(M), sub(r("ΔCt"), r("control")), SEP,
                r("fold"), o("="), sup(n("2"), o(M), r("ΔΔCt"))),
        cond_math=[g(n("0"), o("<"), r("Ct"), o("≤"), n("60")), None],
        example=dict(Ct_target_treated=24.5, Ct_ref_treated=18.0, Ct_target_control=27.0, Ct_ref_control=18.2),
        expect=dict(dCt_treated=6.5, dCt_control=8.8, ddCt=-2.3, fold_change=4.92457765338, log2_fold_change=2.3),
        title="Delta-delta Ct",
        q1="Ct_target_treated = 24.5, Ct_ref_treated = 18, Ct_target_control = 27, Ct_ref_control = 18.2",
        q2="Ct_target_treated = 30.1, Ct_ref_treated = 20, Ct_target_control = 28, Ct_ref_control = 20.3",
    ),

    dict(
        key="cmb_qpcr_pfaffl_ratio",
        name="qPCR relative expression with efficiency correction (Pfaffl)",
        topic="PCR and gene expression / qPCR",
        method="ratio = (1 + E_t)^(Ct_t,control - Ct_t,sample) / (1 + E_r)^(Ct_r,control - Ct_r,sample)",
        primary="ratio",
        inputs=[
            inp("E_target", "number", "number", "amplification efficiency of the target assay (0 to 1)"),
            inp("E_ref", "number", "number", "amplification efficiency of the reference assay (0 to 1)"),
            inp("Ct_target_control", "number", "number", "target Ct in the control"),
            inp("Ct_target_sample", "number", "number", "target Ct in the sample"),
            inp("Ct_ref_control", "number", "number", "reference Ct in the control"),
            inp("Ct_ref_sample", "number", "number", "reference Ct in the sample"),
        ],
        outputs=[
            out("ratio", "number", "expression ratio sample/control"),
            out("log2_ratio", "number", "log2 of the ratio"),
            out("dCt_target", "number", "Ct control - Ct sample for the target"),
            out("dCt_ref", "number", "Ct control - Ct sample for the reference"),
        ],
        assumptions=["0 < E <= 1", "0 < Ct <= 60"],
        purpose=("The expression ratio of a target gene in a sample against a control, normalised to a "
                 "reference gene, with the amplification efficiency of each assay (Pfaffl)."),
        eq=[("ratio = (1 + E", 0), ("target", 2), (")", 0), ("ΔCt target", 1), ("/(1 + E", 0), ("ref", 2),
            (")", 0), ("ΔCt ref", 1)],
        math=eq(r("ratio"), o("="),
                f(sup(fence("(", ")", n("1"), o("+"), sub(i("E"), r("target"))), sub(r("ΔCt"), r("target"))),
                  sup(fence("(", ")", n("1"), o("+"), sub(i("E"), r("ref"))), sub(r("ΔCt"), r("ref"))))),
        cond_math=[g(n("0"), o("<"), i("E"), o("≤"), n("1")), g(n("0"), o("<"), r("Ct"), o("≤"), n("60"))],
        example=dict(E_target=0.95, E_ref=0.9, Ct_target_control=26.0, Ct_target_sample=23.5,
                     Ct_ref_control=18.0, Ct_ref_sample=18.3),
        expect=dict(ratio=6.43743132062, log2_ratio=2.6864851355, dCt_target=2.5, dCt_ref=-0.3),
        title="Pfaffl expression ratio",
        q1=("E_target = 95%, E_ref = 90%, Ct_target_control = 26, Ct_target_sample = 23.5, "
            "Ct_ref_control = 18, Ct_ref_sample = 18.3"),
        q2=("E_target = 100%, E_ref = 100%, Ct_target_control = 25, Ct_target_sample = 27, "
            "Ct_ref_control = 17, Ct_ref_sample = 17"),
    ),

    # ------------------------------------------------------------------ transcription and translation
    dict(
        key="cmb_transcription_time",
        name="Time to transcribe a gene",
        topic="PCR and gene expression / transcription",
        method="t = n / rate; polymerases = k_init t; spacing = rate / k_init",
        primary="t",
        inputs=[
            inp("n", "number", "integer", "gene (transcript) length in nucleotides", min=1),
            inp("rate", "number", "number", "elongation rate in nucleotides per second"),
            inp("k_init", "frequency", "number", "initiation rate (optional)", required=False),
        ],
        outputs=[
            out("t", "time", "transcription time"),
            out("t_min", "number", "time in minutes"),
            out("polymerases", "number", "polymerases on the gene at steady state (when k_init is given)"),
            out("spacing_nt", "number", "mean spacing between polymerases in nt (when k_init is given)"),
        ],
        assumptions=["n a whole number >= 1", "rate > 0, k_init > 0 when given", "constant elongation rate"],
        purpose=("The time for RNA polymerase to transcribe a gene of n nucleotides at an elongation rate, "
                 "and, with an initiation rate, the number of polymerases on the gene and their spacing."),
        eq=[("t = n/v,    N", 0), ("pol", 2), (" = k", 0), ("init", 2), (" t", 0)],
        math=eq(i("t"), o("="), f(i("n"), i("v")), SEP, sub(i("N"), r("pol")), o("="),
                sub(i("k"), r("init")), THIN, i("t")),
        cond_math=[g(i("n"), o("≥"), n("1")), g(i("v"), o(">"), n("0"), p(","), s(0.5), sub(i("k"), r("init")),
                                                 o(">"), n("0")), None],
        example=dict(n=20000, rate=40.0),
        expect=dict(t=500.0, t_min=8.33333333333),
        title="Transcription time",
        q1="n = 20000, rate = 40",
        q2="n = 6000, rate = 50, k_init = 6 1/min",
    ),

    dict(
        key="cmb_translation_time",
        name="Time to translate a protein",
        topic="PCR and gene expression / translation",
        method="t = n_aa / rate; coding length 3 (n_aa + 1); ribosomes = k_init t; spacing = rate / k_init",
        primary="t",
        inputs=[
            inp("n_aa", "number", "integer", "protein length in amino acids", min=1),
            inp("rate", "number", "number", "elongation rate in amino acids per second"),
            inp("k_init", "frequency", "number", "initiation rate per mRNA (optional)", required=False),
        ],
        outputs=[
            out("t", "time", "translation time"),
            out("t_min", "number", "time in minutes"),
            out("coding_nt", "number", "coding sequence length in nt including the stop codon"),
            out("ribosomes", "number", "ribosomes per mRNA at steady state (when k_init is given)"),
            out("spacing_codons", "number", "mean spacing between ribosomes in codons (when k_init is given)"),
        ],
        assumptions=["n_aa a whole number >= 1", "rate > 0, k_init > 0 when given", "constant elongation rate"],
        purpose=("The time for a ribosome to synthesise a protein of n_aa amino acids at an elongation rate, "
                 "the coding length with the stop codon, and, with an initiation rate, the ribosomes per "
                 "mRNA and their spacing."),
        eq=[("t = n", 0), ("aa", 2), ("/v,    N", 0), ("rib", 2), (" = k", 0), ("init", 2), (" t", 0)],
        math=eq(i("t"), o("="), f(sub(i("n"), r("aa")), i("v")), SEP, sub(i("N"), r("rib")), o("="),
                sub(i("k"), r("init")), THIN, i("t")),
        cond_math=[g(sub(i("n"), r("aa")), o("≥"), n("1")),
                   g(i("v"), o(">"), n("0"), p(","), s(0.5), sub(i("k"), r("init")), o(">"), n("0")), None],
        example=dict(n_aa=300, rate=6.0),
        expect=dict(t=50.0, t_min=0.833333333333, coding_nt=903),
        title="Translation time",
        q1="n_aa = 300, rate = 6",
        q2="n_aa = 450, rate = 15, k_init = 12 1/min",
    ),

    # ------------------------------------------------------------------ expression kinetics
    dict(
        key="cmb_expression_steady_state",
        name="Steady-state mRNA and protein numbers",
        topic="PCR and gene expression / gene expression",
        method="m_ss = k_tx / delta_m; p_ss = k_tl m_ss / delta_p; half-life = ln 2 / delta",
        primary="p_ss",
        inputs=[
            inp("k_tx", "frequency", "number", "transcription rate (mRNA made per cell per unit time)"),
            inp("delta_m", "first_order_rate_constant", "number", "mRNA decay rate constant"),
            inp("k_tl", "frequency", "number", "translation rate (proteins per mRNA per unit time)"),
            inp("delta_p", "first_order_rate_constant", "number", "protein decay (plus dilution) rate constant"),
        ],
        outputs=[
            out("m_ss", "number", "steady-state mRNA per cell"),
            out("p_ss", "number", "steady-state protein per cell"),
            out("mRNA_half_life", "time", "mRNA half-life"),
            out("protein_half_life", "time", "protein half-life"),
            out("mRNA_half_life_min", "number", "mRNA half-life in minutes"),
            out("protein_half_life_h", "number", "protein half-life in hours"),
        ],
        assumptions=["all rates > 0", "constant synthesis, first-order decay"],
        purpose=("The steady-state numbers of mRNA (k_tx/delta_m) and protein (k_tl m/delta_p) per cell for "
                 "constant transcription, translation and first-order decay (dilution included), with the "
                 "half-lives."),
        eq=[("m", 0), ("ss", 2), (" = k", 0), ("tx", 2), ("/δ", 0), ("m", 2), (",    p", 0), ("ss", 2),
            (" = k", 0), ("tl", 2), (" m", 0), ("ss", 2), ("/δ", 0), ("p", 2)],
        math=eq(sub(i("m"), r("ss")), o("="), f(sub(i("k"), r("tx")), sub(i("δ"), i("m"))), SEP,
                sub(i("p"), r("ss")), o("="), f((sub(i("k"), r("tl")), THIN, sub(i("m"), r("ss"))), sub(i("δ"), i("p")))),
        cond_math=[g(sub(i("k"), r("tx")), p(","), s(0.17), sub(i("δ"), i("m")), p(","), s(0.17), sub(i("k"), r("tl")),
                     p(","), s(0.17), sub(i("δ"), i("p")), o(">"), n("0")), None],
        example=dict(k_tx=0.01, delta_m=0.002, k_tl=0.05, delta_p=0.0001),
        expect=dict(m_ss=5.0, p_ss=2500.0, mRNA_half_life=346.57359028, protein_half_life=6931.4718056,
                    mRNA_half_life_min=5.77622650467, protein_half_life_h=1.92540883489),
        title="Steady-state expression",
        q1="k_tx = 0.6 1/min, delta_m = 0.12 1/min, k_tl = 3 1/min, delta_p = 0.36 1/h",
        q2="k_tx = 2 1/h, delta_m = 0.5 1/h, k_tl = 10 1/h, delta_p = 0.05 1/h",
    ),

    dict(
        key="cmb_induction_dynamics",
        name="mRNA and protein after switching a gene on",
        topic="PCR and gene expression / gene expression",
        method=("m(t) = m_ss (1 - e^-delta_m t); p(t) = p_ss [1 - (delta_p e^-delta_m t - delta_m e^-delta_p t)"
                "/(delta_p - delta_m)], with the limit for equal constants"),
        primary="p",
        inputs=[
            inp("k_tx", "frequency", "number", "transcription rate"),
            inp("delta_m", "first_order_rate_constant", "number", "mRNA decay rate constant"),
            inp("k_tl", "frequency", "number", "translation rate per mRNA"),
            inp("delta_p", "first_order_rate_constant", "number", "protein decay (plus dilution) rate constant"),
            inp("t", "time", "number", "time since induction"),
        ],
        outputs=[
            out("m", "number", "mRNA per cell at time t"),
            out("p", "number", "protein per cell at time t"),
            out("fraction_of_steady_state", "number", "p / p_ss"),
        ],
        assumptions=["all rates > 0", "t >= 0", "gene switched on at t = 0 from zero"],
        purpose=("The mRNA and protein per cell a time t after a gene is switched on from zero, for constant "
                 "transcription and translation with first-order decay, and the protein's fraction of its "
                 "steady state."),
        eq=[("m(t) = m", 0), ("ss", 2), ("(1 - e", 0), ("-δ", 1), ("m", 1), ("t", 1), ("),    p(t) → p", 0),
            ("ss", 2)],
        math=eq(i("m"), r("("), i("t"), r(")"), o("="), sub(i("m"), r("ss")),
                fence("(", ")", n("1"), o(M), sup(i("e"), o(M), sub(i("δ"), i("m")), i("t"))), SEP,
                i("p"), r("("), i("t"), r(")"), o("→"), sub(i("p"), r("ss"))),
        cond_math=[None, g(i("t"), o("≥"), n("0")), None],
        example=dict(k_tx=0.01, delta_m=0.002, k_tl=0.05, delta_p=0.0001, t=7200.0),
        expect=dict(m=4.99999721305, p=1219.07308397, fraction_of_steady_state=0.487629233589),
        title="Gene induction",
        q1="k_tx = 0.6 1/min, delta_m = 0.12 1/min, k_tl = 3 1/min, delta_p = 0.36 1/h, t = 2 h",
        q2="k_tx = 2 1/h, delta_m = 0.5 1/h, k_tl = 10 1/h, delta_p = 0.05 1/h, t = 24 h",
    ),

    dict(
        key="cmb_mrna_half_life_fit",
        name="mRNA half-life fitted to a decay time course",
        topic="PCR and gene expression / gene expression",
        method="least squares ln(level) = ln(L0) - k t; half-life = ln 2 / k",
        primary="half_life_min",
        inputs=[
            inp("t", "number", "vector", "times after the shut-off in minutes", min_length=3, max_length=100),
            inp("level", "number", "vector", "measured levels (relative units, positive)",
                min_length=3, max_length=100),
        ],
        outputs=[
            out("k_per_min", "number", "decay rate constant per minute"),
            out("half_life_min", "number", "half-life in minutes"),
            out("initial_fit", "number", "fitted level at t = 0"),
            out("r2", "number", "coefficient of determination of the log-linear fit"),
        ],
        assumptions=["at least 3 points", "levels > 0, decreasing", "first-order decay after shut-off"],
        purpose=("The decay rate constant and half-life of an mRNA from levels measured after transcription "
                 "is stopped, by a least-squares line through ln(level) against time (minutes)."),
        eq=[("ln L = ln L", 0), ("0", 2), (" - k t,    t", 0), ("1/2", 2), (" = (ln 2)/k", 0)],
        math=eq(r("ln"), THIN, i("L"), o("="), r("ln"), THIN, sym("L", "0"), o(M), i("k"), THIN, i("t"), SEP,
                sub(i("t"), n("1"), r("/"), n("2")), o("="), f((r("ln"), THIN, n("2")), i("k"))),
        cond_math=[None, g(i("L"), o(">"), n("0")), None],
        example=dict(t=[0.0, 30.0, 60.0, 90.0, 120.0], level=[100.0, 70.0, 50.5, 35.2, 24.8]),
        expect=dict(k_per_min=0.0115870074169, half_life_min=59.8210698948, initial_fit=99.9556057618,
                    r2=0.999799332174),
        title="mRNA half-life fit",
        q1="t = [0, 30, 60, 90, 120], level = [100, 70, 50.5, 35.2, 24.8]",
        q2="t = [0, 10, 20, 40], level = [1, 0.62, 0.4, 0.15]",
    ),
]
