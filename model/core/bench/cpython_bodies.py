"""Plain CPython transcriptions of procedure bodies, timed on the inputs that
worked_examples_bench.cpp computes. Prints one line per timing: "beside", the capability key
and the CPU seconds of one body run (the best of several timeit repeats) for the five bodies on
the benchmark's own inputs; "example", the key and the seconds for every transcribed body on
its worked example's inputs (read from the model_examples.json given as the argument).
Before any timing, every worked example goes through its transcription and must give its
expected outputs to the last digit, else the script exits with the difference; with --check
after the file it stops there. Standard library only.

Written as a careful Python programmer would: sequences are built with str.translate, joins and
set tests; refusal texts are built only when refusing; an input-independent constant is computed
once, in a cache that can be cleared (frap_half_time_root, nn_pair_values: cache_clear()). Bodies
use math only as math.xxx and round only through round_value/round_outputs, so that another
program may run them on other number types by replacing module globals."""
import functools
import json
import math
import os
import sys
import time
import timeit


# ---------------------------------------------------------------- shared checks and rounding

def is_finite_number(x):
    if isinstance(x, bool) or not isinstance(x, (int, float)):
        return False
    return math.isfinite(x)


def require(ok, message):
    if not ok:
        raise ValueError(message)


def check_positive(name, values):
    for v in values:
        if not (is_finite_number(v) and 0 < v):
            raise ValueError(name + " must be a positive number")


def check_nonnegative(name, values):
    for v in values:
        if not (is_finite_number(v) and 0 <= v):
            raise ValueError(name + " must be zero or positive")


def check_all_finite(values):
    for v in values:
        require(is_finite_number(v), "every input must be a finite number")


def is_whole(v):
    # A count is an int; a bool is no count.
    return isinstance(v, int) and not isinstance(v, bool)


def round_value(v):
    if isinstance(v, (bool, str)) or v is None or isinstance(v, int):
        return v
    if isinstance(v, (list, tuple)):
        return [round_value(e) for e in v]
    if v == 0:
        return 0.0
    if not math.isfinite(v):
        return v
    return float(format(v, ".12g"))


def round_outputs(d):
    return {k: round_value(v) for k, v in d.items()}


# ---------------------------------------------------------------- numeric helpers

def bisect_root(f, lo, hi, n):
    flo = f(lo)
    fhi = f(hi)
    if flo == 0:
        return lo
    if fhi == 0:
        return hi
    require((0 < flo) != (0 < fhi), "no root in the interval")
    for _ in range(n):
        mid = 0.5 * (lo + hi)
        if mid == lo or mid == hi:
            break
        fm = f(mid)
        if fm == 0:
            return mid
        if (0 < fm) == (0 < flo):
            lo, flo = mid, fm
        else:
            hi = mid
    return 0.5 * (lo + hi)


def frap_half_time_equation(z):
    t0 = 1.0
    t1 = z / 2.0
    s0 = t0
    s1 = t1
    q = (z / 2.0) ** 2
    k = 0
    while True:
        k += 1
        t0 = t0 * (q / (k * k))
        t1 = t1 * (q / (k * (k + 1)))
        s0 += t0
        s1 += t1
        if (t0 < 1e-18 * s0 and t1 < 1e-18 * s1) or 500 < k:
            break
    return math.exp(-z) * (s0 + s1) - 0.5


@functools.lru_cache(maxsize=None)
def frap_half_time_root():
    # No input enters it: found once per process (frap_half_time_root.cache_clear() forgets it).
    return bisect_root(frap_half_time_equation, 0.1, 10.0, 400)


def mean_of(values):
    total = 0.0
    for x in values:
        total += x
    return total / len(values)


def mm_fit_sums(S, v, Km):
    A = 0.0
    B = 0.0
    for s, r in zip(S, v):
        x = s / (Km + s)
        A += r * x
        B += x * x
    return (A, B)


def mm_fit_objective(S, v, Km):
    A = B = C = D = 0.0
    for s, r in zip(S, v):
        x = s / (Km + s)
        dx = (-s) / (Km + s) ** 2
        A += r * x
        B += x * x
        C += r * dx
        D += (2.0 * x) * dx
    return (-A) * ((2.0 * C) * B - A * D)


# ---------------------------------------------------------------- the five bodies

def michaelis_menten_rate(Vmax, Km, S):
    check_positive("Vmax and Km", (Vmax, Km))
    check_nonnegative("the substrate concentration S", (S,))
    v = (Vmax * S) / (Km + S)
    return round_outputs({"v": v, "v_uM_min": (v * 1000.0) * 60.0, "fraction": S / (Km + S)})


def require_each_positive(values, message):
    for x in values:
        require(is_finite_number(x) and 0 < x, message)


def check_rate_data(S, v):
    require(len(S) == len(v) and 3 <= len(S), "give at least 3 substrate concentrations with one rate each")
    require_each_positive(S, "substrate concentrations must be positive")
    require_each_positive(v, "rates must be positive")


def michaelis_menten_nonlinear_fit(S, v):
    check_rate_data(S, v)
    require(not (min(S) == max(S)), "the substrate concentrations must not all be equal")
    lo = min(S) * 0.0001
    hi = max(S) * 10000.0
    ratio = hi / lo
    trial = [lo * ratio ** (i / 400.0) for i in range(401)]
    # Each trial point's slope once: it is f_b of one interval and f_a of the next.
    slopes = [mm_fit_objective(S, v, K) for K in trial]
    best_Km = None
    best_score = None
    for i in range(400):
        f_a = slopes[i]
        f_b = slopes[i + 1]
        if f_a < 0 and 0 <= f_b:
            K = bisect_root(lambda Km: mm_fit_objective(S, v, Km), trial[i], trial[i + 1], 400)
            A, B = mm_fit_sums(S, v, K)
            score = ((-A) * A) / B
            if best_Km is None or score < best_score:
                best_Km, best_score = K, score
    require(best_Km is not None,
            "the data do not define a Michaelis-Menten curve (no interior least-squares minimum)")
    Km = best_Km
    A, B = mm_fit_sums(S, v, Km)
    Vmax = A / B
    rss = 0.0
    vbar = mean_of(v)
    sst = 0.0
    for s, r in zip(S, v):
        residual = r - (Vmax * s) / (Km + s)
        rss += residual * residual
        sst += (r - vbar) ** 2
    return round_outputs({"Km": Km, "Vmax": Vmax, "rss": rss, "r2": 1.0 - rss / sst})


def frap_diffusion(w, t_half):
    check_positive("the bleach radius w and the half-time t_half", (w, t_half))
    x = frap_half_time_root()
    tauD = (x * t_half) / 2.0
    D = (w * w) / (4.0 * tauD)
    return round_outputs({"D": D, "D_um2_s": D * 1e12, "tauD": tauD, "gamma": tauD / t_half})


DNA_COMPLEMENT = {"A": "T", "T": "A", "G": "C", "C": "G"}
RNA_COMPLEMENT = {"A": "U", "U": "A", "G": "C", "C": "G"}
NN_PAIRS = {"AA/TT": (-7.6, -21.3), "AT/TA": (-7.2, -20.4), "TA/AT": (-7.2, -21.3),
            "CA/GT": (-8.5, -22.7), "GT/CA": (-8.4, -22.4), "CT/GA": (-7.8, -21.0),
            "GA/CT": (-8.2, -22.2), "CG/GC": (-10.6, -27.2), "GC/CG": (-9.8, -24.4),
            "GG/CC": (-8.0, -19.9)}
BASES = "TCAG"
AMINO = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
GENETIC_CODE = {a + b + c: AMINO[16 * i + 4 * j + k]
                for i, a in enumerate(BASES) for j, b in enumerate(BASES) for k, c in enumerate(BASES)}
DNA_COMPLEMENT_TABLE = str.maketrans(DNA_COMPLEMENT)
RNA_COMPLEMENT_TABLE = str.maketrans(RNA_COMPLEMENT)
SEQUENCE_LETTERS = frozenset("ACGTU")


def complement_table(rna):
    return RNA_COMPLEMENT_TABLE if rna else DNA_COMPLEMENT_TABLE


def translate_codons(seq, frame=0):
    """The amino-acid letters of seq's whole codons from frame on."""
    return "".join([GENETIC_CODE[seq[i:i + 3]] for i in range(frame, len(seq) - 2, 3)])


def clean_sequence(seq, allow_rna, allow_dna):
    require(isinstance(seq, str), "give the sequence as letters")
    text = seq.upper().replace(" ", "")
    require(SEQUENCE_LETTERS.issuperset(text), "the sequence may contain only A, C, G, T or U")
    require(1 <= len(text), "the sequence is empty")
    has_t = "T" in text
    has_u = "U" in text
    require(not (has_t and has_u), "a sequence cannot contain both T and U")
    require(allow_rna or not has_u, "give a DNA sequence (A, C, G, T)")
    require(allow_dna or not has_t, "give an RNA sequence (A, C, G, U)")
    return (text, has_u)


def reverse_complement_seq(seq, rna):
    return seq[::-1].translate(complement_table(rna))


@functools.lru_cache(maxsize=None)
def nn_pair_values():
    """NN_PAIRS by the top strand's two letters, each pair found under its key or the key read
    backwards (nn_pair_values.cache_clear() forgets it)."""
    table = {}
    for a in "ACGT":
        for b in "ACGT":
            key = a + b + "/" + (a + b).translate(DNA_COMPLEMENT_TABLE)
            table[a + b] = NN_PAIRS[key] if key in NN_PAIRS else NN_PAIRS[key[::-1]]
    return table


def nn_duplex_sums(seq):
    dH, dS = 0.2, -5.7
    ends = seq[0] + seq[-1]
    n_at = ends.count("A") + ends.count("T")
    dH = dH + 2.2 * n_at
    dS = dS + 6.9 * n_at
    pairs = nn_pair_values()
    for i in range(len(seq) - 1):
        h, s = pairs[seq[i:i + 2]]
        dH = dH + h
        dS = dS + s
    self_complementary = seq == reverse_complement_seq(seq, False)
    if self_complementary:
        dH = dH + 0.0
        dS = dS + -1.4
    return (dH, dS, self_complementary)


def tm_nearest_neighbor(seq, Na, c1, c2):
    s, _ = clean_sequence(seq, False, True)
    N = len(s)
    require(2 <= N, "the sequence needs at least 2 bases")
    check_positive("Na and c1", (Na, c1))
    check_nonnegative("c2", (c2,))
    dH, dS, self_complementary = nn_duplex_sums(s)
    if self_complementary:
        k = c1 * 0.001
    else:
        require(c2 / 2.0 < c1, "c1 must exceed c2/2 (k = c1 - c2/2 must be positive)")
        k = (c1 - c2 / 2.0) * 0.001
    dS_salt = dS + (0.368 * (N - 1)) * math.log(Na * 0.001)
    Tm = (1000.0 * dH) / (dS_salt + 1.987 * math.log(k)) - 273.15
    dG37 = dH - (310.15 * dS_salt) / 1000.0
    return round_outputs({"Tm": Tm, "dH": dH, "dS": dS_salt, "dG37": dG37})


def orf_finder(seq, min_aa):
    s = clean_sequence(seq, False, True)[0]
    require(isinstance(min_aa, int) and 1 <= min_aa, "min_aa must be a whole number of codons, at least 1")
    best = None
    count = 0
    for strand in ("+", "-"):
        t = s if strand == "+" else reverse_complement_seq(s, False)
        for frame in (0, 1, 2):
            # Each frame translated once; an ORF runs from the first M (ATG is its only codon)
            # after a stop up to the next stop.
            protein_letters = translate_codons(t, frame)
            after = 0
            stop = protein_letters.find("*")
            while 0 <= stop:
                first = protein_letters.find("M", after, stop)
                L = stop - first
                if 0 <= first and min_aa <= L:
                    count = count + 1
                    begin = frame + 3 * first + 1
                    if best is None or best[0] < L or (best[0] == L and (strand, begin) < (best[1], best[2])):
                        best = (L, strand, begin, frame + 3 * stop + 3, protein_letters[first:stop])
                after = stop + 1
                stop = protein_letters.find("*", after)
    require(best is not None, "no open reading frame of at least min_aa codons")
    L, strand, start, end, protein = best
    return round_outputs({"strand": strand, "start": start, "end": end, "length_nt": end - start + 1,
                          "length_aa": L, "protein": protein, "n_orfs": count})


# ---------------------------------------------------------------- closed-form bodies

GAS_CONSTANT = 8.31446261815324
FARADAY = 96485.33212331001
AVOGADRO = 6.02214076e+23
BOLTZMANN = 1.380649e-23
SECONDS_PER_MINUTE = 60.0
RPM_TO_RAD_PER_S = 0.10471975511965977
STANDARD_GRAVITY = 9.80665


def check_fraction(name, value, exclusive_low, exclusive_high):
    if not is_finite_number(value):
        raise ValueError(name + " must be a number")
    ok = 0 < value if exclusive_low else 0 <= value
    if ok:
        ok = value < 1 if exclusive_high else value <= 1
    if not ok:
        raise ValueError(name + " must be a fraction between 0 and 1")


def check_dims(dims):
    require(dims in (1, 2, 3), "dims must be 1, 2 or 3")


def log10_or_zero(x):
    return math.log10(x) if 0 < x else 0.0


def check_colonies(colonies):
    whole = isinstance(colonies, int) and not isinstance(colonies, bool)
    if whole:
        whole = 0 <= colonies
    require(whole, "the colony count must be a whole number")


def substrate_for_fraction_of_vmax(Km, f):
    check_positive("Km", (Km,))
    check_fraction("the fraction of Vmax f", f, True, True)
    S = (Km * f) / (1.0 - f)
    return round_outputs({"S": S, "S_uM": S * 1000.0, "S_over_Km": f / (1.0 - f)})


def kcat_catalytic_efficiency(Vmax, Et, Km):
    check_positive("Vmax, Et and Km", (Vmax, Et, Km))
    kcat = Vmax / Et
    efficiency = kcat / Km
    return round_outputs({"kcat": kcat, "kcat_per_s": kcat, "efficiency": efficiency,
                          "efficiency_per_M_s": efficiency * 1000.0, "turnover_time": 1.0 / kcat})


def q10_temperature(k1, T1, T2, Q10):
    check_positive("k1, T1, T2 and Q10", (k1, T1, T2, Q10))
    require(T1 != T2, "the two temperatures must differ")
    k2 = k1 * Q10 ** ((T2 - T1) / 10.0)
    Ea = GAS_CONSTANT * math.log(k2 / k1) / (1.0 / T1 - 1.0 / T2)
    return round_outputs({"k2": k2, "ratio": k2 / k1, "Ea": Ea, "Ea_kJ_mol": Ea / 1000.0})


def centrifuge_rpm(RCF, r):
    check_positive("the RCF and the radius", (RCF, r))
    omega = math.sqrt(RCF * STANDARD_GRAVITY / r)
    return round_outputs({"omega": omega, "rpm_value": omega / RPM_TO_RAD_PER_S})


def centrifuge_rcf(rpm, r):
    check_positive("the rotor speed and the radius", (rpm, r))
    w = rpm
    return round_outputs({"RCF": w * w * r / STANDARD_GRAVITY, "rpm_value": w / RPM_TO_RAD_PER_S})


def fraction_bound(L, Kd, Rt=None):
    check_positive("L and Kd", (L, Kd))
    theta = L / (Kd + L)
    outputs = {"theta": theta, "theta_percent": 100.0 * theta}
    if Rt is not None:
        check_positive("the receptor concentration Rt", (Rt,))
        outputs["bound"] = theta * Rt
    return round_outputs(outputs)


def molecules_per_cell(c, V):
    check_positive("the concentration c and the volume V", (c, V))
    one_molecule = 1.0 / (V * AVOGADRO)
    return round_outputs({"N": (c * V) * AVOGADRO, "one_molecule": one_molecule,
                          "one_molecule_nM": one_molecule * 1000000.0})


def plate_count(colonies, dilution, V):
    check_colonies(colonies)
    require(is_finite_number(dilution) and 1 <= dilution,
            "the dilution factor must be at least 1 (e.g. 1e6 for a 10^-6 dilution)")
    check_positive("the plated volume V", (V,))
    cfu_per_mL = (colonies * dilution) / (V * 1000000.0)
    return round_outputs({"cfu_per_mL": cfu_per_mL, "log10_cfu_per_mL": log10_or_zero(cfu_per_mL)})


def transformation_efficiency(colonies, m_DNA, V_plated, V_total):
    check_colonies(colonies)
    check_positive("the DNA mass and the volumes", (m_DNA, V_plated, V_total))
    require(V_plated <= V_total, "the plated volume cannot exceed the total volume")
    DNA_plated_ug = ((m_DNA * 1000000000.0) * V_plated) / V_total
    efficiency = colonies / DNA_plated_ug
    return round_outputs({"efficiency": efficiency, "log10_efficiency": log10_or_zero(efficiency),
                          "DNA_plated_ug": DNA_plated_ug})


def binding_free_energy(Kd, T):
    check_positive("Kd and T", (Kd, T))
    dG = (GAS_CONSTANT * T) * math.log(Kd * 0.001)
    return round_outputs({"dG": dG, "dG_kJ_mol": dG / 1000.0, "dG_kcal_mol": dG / 4184.0})


def warburg_christian(A280, A260):
    check_nonnegative("the absorbances", (A280, A260))
    protein = 1.55 * A280 - 0.76 * A260
    require(0 < protein, "the absorbances give no positive protein estimate (nucleic acid dominates)")
    return round_outputs({"protein": protein, "protein_mg_mL": protein,
                          "ratio_280_260": A280 / A260 if 0 < A260 else 0.0})


def hill_equation(L, K, n):
    check_positive("L, K and n", (L, K, n))
    x = (L / K) ** n
    theta = x / (1.0 + x)
    return round_outputs({"theta": theta, "theta_percent": 100.0 * theta})


def diffusion_time(x, D, dims):
    check_positive("x and D", (x, D))
    check_dims(dims)
    t = (x * x) / ((2.0 * dims) * D)
    return round_outputs({"t": t, "t_min": t / SECONDS_PER_MINUTE})


def fick_flux(D, C1, C2, dx):
    check_positive("the diffusion coefficient D and the distance dx", (D, dx))
    check_nonnegative("the concentrations C1 and C2", (C1, C2))
    J = (D * (C1 - C2)) / dx
    return round_outputs({"J": J, "J_nmol_cm2_s": J * 100000.0})


def rms_displacement(D, t, dims):
    check_positive("D and t", (D, t))
    check_dims(dims)
    msd = ((2.0 * dims) * D) * t
    rms = math.sqrt(msd)
    return round_outputs({"rms": rms, "rms_um": rms * 1000000.0, "msd": msd})


def stokes_einstein(T, eta, r):
    check_positive("T, eta and r", (T, eta, r))
    friction = ((6.0 * math.pi) * eta) * r
    D = (BOLTZMANN * T) / friction
    return round_outputs({"D": D, "D_um2_s": D * 1000000000000.0, "friction": friction})


def nernst_potential(z, C_out, C_in, T):
    require(is_whole(z) and z != 0,
            "the charge number z must be a non-zero whole number")
    check_positive("the concentrations and T", (C_out, C_in, T))
    E = ((GAS_CONSTANT * T) / (z * FARADAY)) * math.log(C_out / C_in)
    return round_outputs({"E": E, "E_mV": E * 1000.0})


def whole_within(v, lo, hi=None):
    if not isinstance(v, int):
        return False
    low = lo <= v
    if not low or hi is None:
        return low
    return v <= hi


def transcription_time(n, rate, k_init=None):
    require(whole_within(n, 1), "the gene length must be a whole number of nucleotides")
    check_positive("the elongation rate", (rate,))
    t = n / rate
    d = {"t": t, "t_min": t / SECONDS_PER_MINUTE}
    if k_init is not None:
        check_positive("the initiation rate", (k_init,))
        d["polymerases"] = k_init * t
        d["spacing_nt"] = rate / k_init
    return round_outputs(d)


def translation_time(n_aa, rate, k_init=None):
    require(whole_within(n_aa, 1), "the protein length must be a whole number of amino acids")
    check_positive("the elongation rate", (rate,))
    t = n_aa / rate
    d = {"t": t, "t_min": t / SECONDS_PER_MINUTE, "coding_nt": 3 * (n_aa + 1)}
    if k_init is not None:
        check_positive("the initiation rate", (k_init,))
        d["ribosomes"] = k_init * t
        d["spacing_codons"] = rate / k_init
    return round_outputs(d)


def qpcr_quantify(slope, intercept, Ct):
    require(is_finite_number(slope) and slope < 0, "the slope of a standard curve is negative")
    check_all_finite((intercept, Ct))
    log10_quantity = (Ct - intercept) / slope
    return round_outputs({"quantity": 10.0 ** log10_quantity, "log10_quantity": (Ct - intercept) / slope})


def absorbance_ratios(A260, A280, A230=None, A320=0.0):
    check_positive("A260 and A280", (A260, A280))
    check_nonnegative("A320", (A320,))
    x260 = A260 - A320
    x280 = A280 - A320
    require(0 < x260 and 0 < x280, "the background A320 must be below A260 and A280")
    ratio_260_280 = x260 / x280
    if A230 is None:
        return round_outputs({"ratio_260_280": ratio_260_280})
    check_positive("A230", (A230,))
    x230 = A230 - A320
    require(0 < x230, "the background A320 must be below A230")
    return round_outputs({"ratio_260_280": ratio_260_280, "ratio_260_230": x260 / x230})


def protein_concentration_a280(A280, eps, MW=None, l=0.01):
    check_nonnegative("A280", (A280,))
    check_positive("the extinction coefficient and the path length", (eps, l))
    c = A280 / (eps * l)
    if MW is None:
        return round_outputs({"c": c, "c_uM": c * 1000.0})
    check_positive("the molar mass", (MW,))
    return round_outputs({"c": c, "c_uM": c * 1000.0, "c_mg_mL": c * MW})


def library_size(G, I, P):
    check_positive("the genome size and the insert size", (G, I))
    require(I < G, "the insert must be smaller than the genome")
    check_fraction("the probability P", P, True, True)
    clones_exact = math.log(1.0 - P) / math.log(1.0 - I / G)
    clones = int(math.ceil(clones_exact - 1e-9))
    return round_outputs({"clones_exact": clones_exact, "clones": clones})


def osmotic_pressure(i, c, T):
    check_positive("the van 't Hoff factor i, the concentration c and T", (i, c, T))
    pi = ((i * c) * GAS_CONSTANT) * T
    return round_outputs({"pi": pi, "pi_atm": pi / 101325.0, "pi_kPa": pi / 1000.0})


def hill_ligand_for_fraction(K, n, theta):
    check_positive("K and n", (K, n))
    check_fraction("the fractional saturation theta", theta, True, True)
    r = theta / (1.0 - theta)
    L = K * r ** (1.0 / n)
    return round_outputs({"L": L, "L_uM": L * 1000.0})


def hill_coefficient_from_ec(EC10, EC90):
    check_positive("EC10 and EC90", (EC10, EC90))
    require(EC10 < EC90, "EC90 must exceed EC10")
    n = math.log(81.0) / math.log(EC90 / EC10)
    return round_outputs({"n": n, "EC50": math.sqrt(EC10 * EC90), "ratio": EC90 / EC10})


def henderson_hasselbalch(pKa, A, HA):
    check_all_finite((pKa,))
    check_positive("the base and acid concentrations", (A, HA))
    return round_outputs({"pH": pKa + math.log10(A / HA), "ratio": A / HA, "fraction_base": A / (A + HA)})


def mass_for_molarity(C, V, MW):
    check_positive("C, V and MW", (C, V, MW))
    m = C * V * MW
    return round_outputs({"m": m, "m_g": m * 1000.0, "m_mg": m * 1000000.0, "n": C * V})


def molarity_from_mass(m, MW, V):
    check_positive("m, MW and V", (m, MW, V))
    C = m / MW / V
    return round_outputs({"C": C, "C_mM": C, "C_M": C / 1000.0, "n": m / MW})


def c1v1_dilution(C1, C2, V2):
    check_positive("C1, C2 and V2", (C1, C2, V2))
    require(C2 <= C1, "the final concentration cannot exceed the stock concentration")
    V1 = C2 * V2 / C1
    return round_outputs({"V1": V1, "V1_uL": V1 * 1000000000.0, "V_diluent": V2 - V1, "dilution_factor": C1 / C2})


def pcr_amplification(N0, E, n):
    check_positive("the initial copies N0", (N0,))
    check_fraction("the efficiency E", E, True, False)
    require(whole_within(n, 0, 60), "the number of cycles must be a whole number from 0 to 60")
    fold = (1.0 + E) ** n
    return round_outputs({"N": N0 * fold, "fold": fold, "log10_fold": n * math.log10(1.0 + E)})


def kd_from_rates(kon, koff):
    check_positive("kon and koff", (kon, koff))
    Kd = koff / kon
    return round_outputs({"Kd": Kd, "Kd_nM": Kd * 1000000.0, "Ka_per_M": (kon / koff) * 1000.0,
                          "half_life": 0.6931471805599453 / koff, "residence_time": 1.0 / koff})


# ---------------------------------------------------------------- more shared helpers

LN2 = 0.6931471805599453
SECONDS_PER_HOUR = 3600.0
PHOSPHATE_MASS = 79.979902
WATER_MASS = 18.0153
DNA_MASSES = {"A": 331.2218, "C": 307.1971, "G": 347.2212, "T": 322.2085}
RNA_MASSES = {"A": 347.2212, "C": 323.1965, "G": 363.2206, "U": 324.1813}
PAIR_EXTINCTION = {"AA": 27400.0, "AC": 21200.0, "AG": 25000.0, "AT": 22800.0,
                   "CA": 21200.0, "CC": 14600.0, "CG": 18000.0, "CT": 15200.0,
                   "GA": 25200.0, "GC": 17600.0, "GG": 21600.0, "GT": 20000.0,
                   "TA": 23400.0, "TC": 16200.0, "TG": 19000.0, "TT": 16800.0}
BASE_EXTINCTION = {"A": 15400.0, "C": 7400.0, "G": 11500.0, "T": 8700.0}
A260_FACTORS = {"dsDNA": 50.0, "ssDNA": 33.0, "RNA": 40.0}
MOLECULE_WEIGHTS = {"dsDNA": (617.96, 36.04), "ssDNA": (308.97, 18.02), "RNA": (320.5, 159.0)}
INHIBITION_MODES = {"competitive": (True, False), "uncompetitive": (False, True),
                    "noncompetitive": (True, True)}


def fit_line(x, y):
    n = len(x)
    mx = mean_of(x)
    my = mean_of(y)
    sxx = 0.0
    sxy = 0.0
    syy = 0.0
    for i in range(n):
        dx = x[i] - mx
        dy = y[i] - my
        sxx = sxx + dx * dx
        sxy = sxy + dx * dy
        syy = syy + dy * dy
    require(0 < sxx and not all(e == x[0] for e in x), "the x values must not all be equal")
    slope = sxy / sxx
    intercept = my - slope * mx
    r2 = 1.0 if syy == 0 else sxy * sxy / (sxx * syy)
    return (slope, intercept, r2)


def check_phase_fractions(fractions):
    require(len(fractions) == 4, "give four fractions: G1, S, G2, M")
    total = 0.0
    for f in fractions:
        require(is_finite_number(f) and 0 < f, "every phase fraction must be positive")
        total += f
    require(abs(total - 1.0) <= 1e-06, "the four fractions must add up to 1")


def oligo_mass(seq, rna):
    masses = RNA_MASSES if rna else DNA_MASSES
    total = 0.0
    for c in seq:
        total += masses[c]
    return total - (len(seq) - 1) * WATER_MASS


def phase_hours(durations):
    return {"G1_h": durations[0] / SECONDS_PER_HOUR, "S_h": durations[1] / SECONDS_PER_HOUR,
            "G2_h": durations[2] / SECONDS_PER_HOUR, "M_h": durations[3] / SECONDS_PER_HOUR}


# ---------------------------------------------------------------- cell growth

def hemocytometer_count(counts, dilution, V=None):
    require(1 <= len(counts), "give the counts of at least one square")
    for count in counts:
        require(is_finite_number(count) and 0 <= count, "counts must be zero or positive")
    require(is_finite_number(dilution) and 1 <= dilution, "the dilution factor must be at least 1")
    mean_count = mean_of(counts)
    cells_per_mL = (mean_count * dilution) * 10000.0
    d = {"mean_count": mean_count, "cells_per_mL": cells_per_mL}
    if V is not None:
        check_positive("the suspension volume V", (V,))
        d["total_cells"] = (cells_per_mL * V) * 1000000.0
    return round_outputs(d)


def logistic_growth(N0, K, r, t):
    check_positive("N0, K and r", (N0, K, r))
    check_nonnegative("the time t", (t,))
    require(N0 < K, "the initial population must be below the carrying capacity")
    q = (K - N0) / N0
    w = q * math.exp(-r * t)
    N = K / (1.0 + w)
    z = w / (1.0 + w)
    return round_outputs({"N": N, "dNdt": (r * N) * z, "dNdt_per_h": ((r * N) * z) * SECONDS_PER_HOUR,
                          "t_inflection": math.log(q) / r,
                          "t_inflection_h": (math.log(q) / r) / SECONDS_PER_HOUR})


def logistic_time_to_reach(N0, K, r, N):
    check_positive("N0, K, r and N", (N0, K, r, N))
    require(N0 < N < K, "the target must lie between the initial population and the carrying capacity")
    t = math.log((N * (K - N0)) / (N0 * (K - N))) / r
    return round_outputs({"t": t, "t_h": t / SECONDS_PER_HOUR})


def monod_growth_rate(mu_max, S, Ks):
    check_positive("mu_max and Ks", (mu_max, Ks))
    check_nonnegative("the substrate concentration S", (S,))
    mu = (mu_max * S) / (Ks + S)
    d = {"mu": mu, "mu_per_h": mu * SECONDS_PER_HOUR, "fraction": S / (Ks + S)}
    d["td_h"] = (LN2 / mu) / SECONDS_PER_HOUR if 0 < mu else 0.0
    return round_outputs(d)


def monod_batch_time(X0, S0, Y, mu_max, Ks, X):
    check_positive("X0, S0, Y, mu_max and Ks", (X0, S0, Y, mu_max, Ks))
    B = X0 + Y * S0
    require(X0 < X < B, "the target biomass must lie between X0 and X0 + Y S0")
    S = (B - X) / Y
    t = (math.log(X / X0) + ((Ks * Y) / B) * (math.log(X / X0) - math.log((B - X) / (B - X0)))) / mu_max
    return round_outputs({"t": t, "t_h": t / SECONDS_PER_HOUR, "S": S, "S_g_L": S})


def growth_rate_fit(t, N):
    require(len(t) == len(N) and 3 <= len(t), "give at least 3 times and one count per time")
    require_each_positive(N, "counts must be positive")
    check_all_finite(t)
    logs = [math.log(n) for n in N]
    mu, a, r2 = fit_line(t, logs)
    require(0 < mu, "the counts do not increase: no growth rate can be fitted")
    return round_outputs({"mu_per_h": mu, "td_h": LN2 / mu, "N0_fit": math.exp(a), "r2": r2})


def exponential_growth(N0, td, t):
    check_positive("N0 and the doubling time td", (N0, td))
    check_nonnegative("the time t", (t,))
    generations = t / td
    N = N0 * 2.0 ** generations
    mu = LN2 / td
    return round_outputs({"N": N, "generations": generations, "fold": N / N0, "mu": mu,
                          "mu_per_h": mu * SECONDS_PER_HOUR})


def doubling_time_from_counts(N0, N, t):
    check_positive("N0, N and t", (N0, N, t))
    require(N0 < N, "the final count must exceed the initial count")
    n = math.log2(N / N0)
    td = t / n
    mu = LN2 / td
    return round_outputs({"td": td, "td_h": td / SECONDS_PER_HOUR, "generations": n, "mu": mu,
                          "mu_per_h": mu * SECONDS_PER_HOUR})


def cell_geometry(d):
    check_positive("the diameter d", (d,))
    r = d / 2.0
    V = ((4.0 / 3.0) * math.pi) * r ** 3
    A = ((4.0 * math.pi) * r) * r
    return round_outputs({"V": V, "V_fL": V * 1e18, "A": A, "A_um2": A * 1e12, "SA_V_per_um": (A / V) * 1e-06})


def cell_cycle_phase_durations(Tc, fractions):
    check_positive("the cycle time Tc", (Tc,))
    check_phase_fractions(fractions)
    return round_outputs(phase_hours([f * Tc for f in fractions]))


def cell_cycle_age_corrected(Tc, fractions):
    check_positive("the cycle time Tc", (Tc,))
    check_phase_fractions(fractions)
    # The age at which each phase ends, from F(a) = 2 (1 - 2^(-a/Tc)); M ends at Tc itself.
    ends = []
    cum = 0.0
    for i in range(4):
        cum += fractions[i]
        if i == 3:
            ends.append(Tc)
        else:
            ends.append(-Tc * math.log2(1.0 - cum / 2.0))
    return round_outputs(phase_hours([ends[0], ends[1] - ends[0], ends[2] - ends[1], ends[3] - ends[2]]))


# ---------------------------------------------------------------- DNA and RNA

def tm_basic(seq):
    s = clean_sequence(seq, False, True)[0]
    N = len(s)
    require(14 <= N, "the basic formula is for 14 nt or more (use the Wallace rule for shorter primers)")
    gc = s.count("G") + s.count("C")
    Tm = 64.9 + (41.0 * (gc - 16.4)) / N
    return round_outputs({"Tm": Tm, "gc_percent": (100.0 * gc) / N, "length": N})


def tm_wallace(seq):
    s = clean_sequence(seq, False, True)[0]
    N = len(s)
    require(2 <= N, "the primer needs at least 2 bases")
    AT = s.count("A") + s.count("T")
    GC = s.count("G") + s.count("C")
    return round_outputs({"Tm": 2.0 * AT + 4.0 * GC, "AT": AT, "GC": GC})


def tm_salt_adjusted(seq, Na):
    s = clean_sequence(seq, False, True)[0]
    N = len(s)
    require(14 <= N, "the salt-adjusted formula is for 14 nt or more")
    check_positive("the sodium concentration", (Na,))
    gc = s.count("G") + s.count("C")
    gc_percent = (100.0 * gc) / N
    Tm = ((81.5 + 0.41 * gc_percent) - 600.0 / N) + 16.6 * math.log10(Na * 0.001)
    return round_outputs({"Tm": Tm, "gc_percent": gc_percent, "salt_term": 16.6 * math.log10(Na * 0.001)})


def reverse_complement(seq):
    s, is_rna = clean_sequence(seq, True, True)
    return round_outputs({"reverse_complement": reverse_complement_seq(s, is_rna),
                          "complement": s.translate(complement_table(is_rna)), "reverse": s[::-1]})


def transcribe(seq, strand):
    s = clean_sequence(seq, False, True)[0]
    require(strand in ("coding", "template"), "strand: coding or template")
    source = s if strand == "coding" else reverse_complement_seq(s, False)
    mRNA = source.replace("T", "U")
    return round_outputs({"mRNA": mRNA, "length": len(mRNA)})


def translate(seq):
    s = clean_sequence(seq, True, True)[0]
    dna = s.replace("U", "T")
    require(3 <= len(dna), "the sequence needs at least one codon")
    translation = translate_codons(dna)
    k = translation.find("*")
    protein = translation if k < 0 else translation[:k]
    return round_outputs({"protein": protein, "full_translation": translation, "length_aa": len(protein),
                          "stops": translation.count("*")})


def gc_content(seq):
    s, is_rna = clean_sequence(seq, True, True)
    nG = s.count("G")
    nC = s.count("C")
    N = len(s)
    return round_outputs({"gc_fraction": (nG + nC) / N, "gc_percent": (100.0 * (nG + nC)) / N, "length": N,
                          "G": nG, "C": nC, "A": s.count("A"), "T_or_U": s.count("U" if is_rna else "T")})


def oligo_molecular_weight(seq, strands):
    s, is_rna = clean_sequence(seq, True, True)
    require(strands in ("single", "double"), "strands: single or double")
    mw = oligo_mass(s, is_rna)
    ends = 1
    if strands == "double":
        mw = mw + oligo_mass(s.translate(complement_table(is_rna)), is_rna)
        ends = 2
    return round_outputs({"MW": mw / 1000.0, "MW_g_mol": mw, "MW_hydroxyl_g_mol": mw - ends * PHOSPHATE_MASS})


def oligo_extinction_coefficient(seq):
    s = clean_sequence(seq, False, True)[0]
    n = len(s)
    eps = 0.0
    if n == 1:
        eps = BASE_EXTINCTION[s]
    else:
        for i in range(n - 1):
            eps = eps + PAIR_EXTINCTION[s[i:i + 2]]
        for i in range(1, n - 1):
            eps = eps - BASE_EXTINCTION[s[i]]
    moh = oligo_mass(s, False) - PHOSPHATE_MASS
    return round_outputs({"eps": eps / 10.0, "eps_L_mol_cm": eps, "ug_per_A260": (moh / eps) * 1000.0,
                          "nmol_per_A260": 1000000.0 / eps})


def nucleic_acid_a260(A260, molecule, dilution=1.0, l=0.01, V=None):
    check_nonnegative("A260", (A260,))
    require(molecule in A260_FACTORS, "molecule: dsDNA, ssDNA or RNA")
    require(is_finite_number(dilution) and 1 <= dilution, "the dilution factor must be at least 1")
    check_positive("the path length l", (l,))
    c_ug = ((A260 * A260_FACTORS[molecule]) * dilution) / (l * 100.0)
    if V is None:
        return round_outputs({"c": c_ug * 0.001, "c_ug_mL": c_ug})
    check_positive("the volume V", (V,))
    return round_outputs({"c": c_ug * 0.001, "c_ug_mL": c_ug, "mass_ug": (c_ug * V) * 1000000.0})


def dna_copy_number(m, n, molecule):
    check_positive("the mass m", (m,))
    require(isinstance(n, int) and 1 <= n, "the length n must be a whole number of bases or base pairs")
    require(molecule in MOLECULE_WEIGHTS, "molecule: dsDNA, ssDNA or RNA")
    per_unit, end = MOLECULE_WEIGHTS[molecule]
    mw = per_unit * n + end
    mol = (m * 1000.0) / mw
    return round_outputs({"MW": mw / 1000.0, "MW_g_mol": mw, "pmol": mol * 1000000000000.0,
                          "copies": mol * AVOGADRO})


def ligation_insert_mass(m_vector, L_vector, L_insert, ratio):
    check_positive("the vector mass, the lengths and the ratio", (m_vector, ratio))
    require(isinstance(L_vector, int) and isinstance(L_insert, int) and 1 <= L_vector and 1 <= L_insert,
            "lengths are whole numbers of bp")
    m_insert = ((ratio * m_vector) * L_insert) / L_vector
    vector_mol = (m_vector * 1000.0) / (660.0 * L_vector)
    return round_outputs({"m_insert": m_insert, "m_insert_ng": m_insert * 1000000000000.0,
                          "vector_fmol": vector_mol * 1000000000000000.0,
                          "insert_fmol": (ratio * vector_mol) * 1000000000000000.0})


def genome_coverage(L, N, G):
    require(isinstance(L, int) and isinstance(N, int) and 1 <= L and 1 <= N,
            "read length and read count are whole numbers")
    check_positive("the genome size G", (G,))
    C = (L * N) / G
    f = math.exp(-C)
    return round_outputs({"coverage": C, "fraction_uncovered": f, "bases_uncovered": G * f, "contigs": N * f})


def mutation_rate_p0(n0, n, Nt):
    require(isinstance(n0, int) and isinstance(n, int) and 1 <= n and 1 <= n0 < n,
            "n0 must be a whole number between 1 and n - 1")
    check_positive("the cells per culture Nt", (Nt,))
    p0 = n0 / n
    m = -math.log(p0)
    return round_outputs({"p0": p0, "m": m, "mutation_rate": m / Nt})


# ---------------------------------------------------------------- enzyme kinetics

def lineweaver_burk_fit(S, v):
    check_rate_data(S, v)
    x = [1.0 / s for s in S]
    y = [1.0 / r for r in v]
    require(not (min(x) == max(x)), "the x values must not all be equal")
    require(not (min(y) == max(y)), "the double-reciprocal line must have a positive slope and intercept")
    slope, intercept, r2 = fit_line(x, y)
    require(0 < intercept and 0 < slope, "the double-reciprocal line must have a positive slope and intercept")
    return round_outputs({"Km": slope / intercept, "Vmax": 1.0 / intercept, "slope": slope,
                          "intercept": intercept, "r2": r2})


def inhibited_rate(Vmax, Km, S, I, Ki, mode):
    check_positive("Vmax, Km and Ki", (Vmax, Km, Ki))
    check_nonnegative("S and I", (S, I))
    factor = 1.0 + I / Ki
    Km_app = Km
    Vmax_app = Vmax
    if mode == "competitive":
        Km_app = Km * factor
    elif mode == "uncompetitive":
        Km_app = Km / factor
        Vmax_app = Vmax / factor
    else:
        Vmax_app = Vmax / factor
    v = (Vmax_app * S) / (Km_app + S)
    uninhibited = (Vmax * S) / (Km + S)
    percent = 0.0
    if 0 < uninhibited and uninhibited < sys.float_info.min:
        # Subnormal rates carry few digits: the quotient from its factors instead.
        percent = 100.0 * (1.0 - (Vmax_app / Vmax) * ((Km + S) / (Km_app + S)))
    elif 0 < uninhibited:
        percent = 100.0 * (1.0 - v / uninhibited)
    return round_outputs({"v": v, "Km_app": Km_app, "Vmax_app": Vmax_app, "percent_inhibition": percent})


def competitive_inhibition(Vmax, Km, S, I, Ki):
    return inhibited_rate(Vmax, Km, S, I, Ki, "competitive")


def uncompetitive_inhibition(Vmax, Km, S, I, Ki):
    return inhibited_rate(Vmax, Km, S, I, Ki, "uncompetitive")


def noncompetitive_inhibition(Vmax, Km, S, I, Ki):
    return inhibited_rate(Vmax, Km, S, I, Ki, "noncompetitive")


def mixed_inhibition(Vmax, Km, S, I, Ki, Kii):
    check_positive("Vmax, Km, Ki and Kii", (Vmax, Km, Ki, Kii))
    check_nonnegative("S and I", (S, I))
    a = 1.0 + I / Ki
    b = 1.0 + I / Kii
    return round_outputs({"v": Vmax * S / (Km * a + S * b), "Km_app": Km * a / b, "Vmax_app": Vmax / b,
                          "alpha": Kii / Ki})


def ic50_to_ki(mode, IC50, S, Km):
    require(mode in INHIBITION_MODES, "mode: competitive, uncompetitive or noncompetitive")
    check_positive("IC50, S and Km", (IC50, S, Km))
    Ki = IC50
    if mode == "competitive":
        Ki = IC50 / (1.0 + S / Km)
    elif mode == "uncompetitive":
        Ki = IC50 / (1.0 + Km / S)
    return round_outputs({"Ki": Ki, "Ki_uM": Ki * 1000.0})


def enzyme_assay_activity(dA, dt, eps, l, V_assay, V_enzyme, protein=None):
    check_positive("dt, eps, l and the volumes", (dt, eps, l, V_assay, V_enzyme))
    check_all_finite((dA,))
    require(not dA == 0, "the absorbance change must not be zero")
    require(V_enzyme <= V_assay, "the enzyme volume cannot exceed the assay volume")
    rate = (abs(dA) / dt) / (eps * l)
    units = ((rate * V_assay) * 1000000.0) * SECONDS_PER_MINUTE
    units_per_mL = units / (V_enzyme * 1000000.0)
    d = {"rate": rate, "units": units, "units_per_mL": units_per_mL}
    if protein is not None:
        check_positive("the protein concentration", (protein,))
        d["specific_activity"] = units_per_mL / protein
    return round_outputs(d)


# ---------------------------------------------------------------- binding

def ligand_depletion_binding(Rt, Lt, Kd):
    check_positive("Rt, Lt and Kd", (Rt, Lt, Kd))
    s = (Rt + Lt) + Kd
    numerator = (2.0 * Rt) * Lt
    square = s * s
    if math.isinf(square):
        scaled = 1.0 - ((4.0 * Rt) / s) * (Lt / s)
        if scaled < 0:
            scaled = 0.0
        root = s * math.sqrt(scaled)
    else:
        discriminant = square - (4.0 * Rt) * Lt
        if discriminant < 0:
            discriminant = 0.0
        root = math.sqrt(discriminant)
    if numerator < sys.float_info.min:
        RL = (2.0 * Rt) * (Lt / (s + root))
    else:
        RL = numerator / (s + root)
    return round_outputs({"RL": RL, "fraction_receptor_bound": RL / Rt, "free_ligand": Lt - RL,
                          "fraction_ligand_bound": RL / Lt})


def competitive_occupancy(L, Kd, I, Ki):
    check_positive("Kd and Ki", (Kd, Ki))
    check_nonnegative("L and I", (L, I))
    denominator = (1.0 + L / Kd) + I / Ki
    return round_outputs({"occupancy_L": (L / Kd) / denominator, "occupancy_I": (I / Ki) / denominator,
                          "free_fraction": 1.0 / denominator, "Kd_app": Kd * (1.0 + I / Ki)})


def scatchard_fit(B, F):
    require(len(B) == len(F) and 3 <= len(B), "give at least 3 bound and free concentrations")
    require_each_positive(B, "bound concentrations must be positive")
    require_each_positive(F, "free concentrations must be positive")
    ratios = [B[i] / F[i] for i in range(len(B))]
    m, a, r2 = fit_line(B, ratios)
    require(m < 0, "the Scatchard line must have a negative slope")
    return round_outputs({"Kd": -1.0 / m, "Bmax": -a / m, "slope": m, "intercept": a, "r2": r2})


def mwc_saturation(S, KR, c, L0, n):
    check_positive("S, KR, c and L0", (S, KR, c, L0))
    require(isinstance(n, int) and 1 <= n <= 12, "the number of sites n must be a whole number from 1 to 12")
    alpha = S / KR
    t1 = alpha * (1.0 + alpha) ** (n - 1)
    t2 = ((L0 * c) * alpha) * (1.0 + c * alpha) ** (n - 1)
    den = (1.0 + alpha) ** n + L0 * (1.0 + c * alpha) ** n
    return round_outputs({"Y": (t1 + t2) / den, "R_fraction": (1.0 + alpha) ** n / den})


# ---------------------------------------------------------------- membranes

def diffusion_limited_rate(DA, DB, rA, rB):
    check_positive("the diffusion coefficients and radii", (DA, DB, rA, rB))
    k = (((4.0 * math.pi) * (DA + DB)) * (rA + rB)) * AVOGADRO
    return round_outputs({"k": k, "k_per_M_s": k * 1000.0})


def membrane_permeability(D, K, L, C_out, C_in):
    check_positive("D, K and L", (D, K, L))
    check_nonnegative("the concentrations", (C_out, C_in))
    P = (K * D) / L
    return round_outputs({"P": P, "P_cm_s": P * 100.0, "J": P * (C_out - C_in)})


def cell_equilibration(r, P, C_out, C0, t):
    check_positive("r and P", (r, P))
    check_nonnegative("the concentrations and t", (C_out, C0, t))
    k = (3.0 * P) / r  # a sphere's surface over its volume is 3/r
    C = C_out + (C0 - C_out) * math.exp(-k * t)
    return round_outputs({"C": C, "tau": 1.0 / k, "t_half": LN2 / k})


def osmolarity_tonicity(c, i, osm_cell):
    require(len(c) == len(i) and 1 <= len(c), "give one van 't Hoff factor per concentration")
    for x in c:
        require(is_finite_number(x) and 0 <= x, "concentrations must be zero or positive")
    require_each_positive(i, "van 't Hoff factors must be positive")
    check_positive("the cell's osmolarity", (osm_cell,))
    osmolarity = 0.0
    for k in range(len(c)):
        osmolarity += c[k] * i[k]
    difference = osmolarity - osm_cell
    if abs(difference) <= 0.01 * osm_cell:
        tonicity = "isotonic"
    elif 0 < difference:
        tonicity = "hypertonic"
    else:
        tonicity = "hypotonic"
    return round_outputs({"osmolarity_mOsm": osmolarity, "difference_mOsm": difference, "tonicity": tonicity})


def cell_volume_osmotic(V0, b, osm0, osm1):
    check_positive("V0, osm0 and osm1", (V0, osm0, osm1))
    check_fraction("the osmotically inactive fraction b", b, False, True)
    Vb = b * V0
    V = Vb + ((V0 - Vb) * osm0) / osm1
    return round_outputs({"V": V, "V_fL": V * 1e18, "ratio": V / V0})


def donnan_equilibrium(A, zA, c, T):
    check_positive("the impermeant anion concentration A, the salt concentration c and T", (A, c, T))
    require(is_whole(zA) and 1 <= zA, "zA is the magnitude of the anion's charge (1, 2, 3)")
    a = zA * A
    Cl_in = (-a + math.sqrt(a * a + (4.0 * c) * c)) / 2.0  # the positive root of Cl^2 + a Cl - c^2
    K_in = Cl_in + a
    E = ((GAS_CONSTANT * T) / FARADAY) * math.log(c / K_in)
    return round_outputs({"K_in": K_in, "Cl_in": Cl_in, "ratio": K_in / c, "E": E, "E_mV": E * 1000.0,
                          "excess_mOsm": ((K_in + Cl_in) + A) - 2.0 * c})


def channel_current(N, Po, gamma, V, E):
    require(is_whole(N) and 1 <= N, "N must be a whole number of channels, at least 1")
    check_fraction("the open probability Po", Po, False, False)
    check_positive("the single-channel conductance gamma", (gamma,))
    check_all_finite((V, E))
    G = (N * Po) * gamma
    I = G * (V - E)
    return round_outputs({"I": I, "I_pA": I * 1e12, "G": G, "i_single": gamma * (V - E)})


# ---------------------------------------------------------------- PCR and gene expression

def pcr_cycles_needed(N0, N, E):
    check_positive("N0 and N", (N0, N))
    require(N0 < N, "the target must exceed the starting copies")
    check_fraction("the efficiency E", E, True, False)
    n = math.log(N / N0) / math.log(1.0 + E)
    # A value that misses a whole number by rounding error counts as that number.
    r = round(n)
    if abs(n - r) <= 1e-9 * max(1.0, n):
        cycles = int(r)
    else:
        cycles = int(math.ceil(n))
    return round_outputs({"cycles_exact": n, "cycles": cycles})


def qpcr_standard_curve(quantity, Ct):
    require(len(quantity) == len(Ct) and 3 <= len(Ct), "give at least 3 standards with one Ct each")
    require_each_positive(quantity, "standard quantities must be positive")
    x = [math.log10(q) for q in quantity]
    slope, intercept, r2 = fit_line(x, Ct)
    require(slope < 0, "Ct must fall as the quantity rises (a negative slope)")
    amplification_factor = 10.0 ** (-1.0 / slope)
    return round_outputs({"slope": slope, "intercept": intercept, "r2": r2,
                          "efficiency": amplification_factor - 1.0, "amplification_factor": amplification_factor})


def qpcr_delta_delta_ct(Ct_target_treated, Ct_ref_treated, Ct_target_control, Ct_ref_control):
    cts = (Ct_target_treated, Ct_ref_treated, Ct_target_control, Ct_ref_control)
    check_all_finite(cts)
    for ct in cts:
        require(0 < ct <= 60, "Ct values lie between 0 and 60 cycles")
    dCt_treated = Ct_target_treated - Ct_ref_treated
    dCt_control = Ct_target_control - Ct_ref_control
    ddCt = dCt_treated - dCt_control
    return round_outputs({"dCt_treated": dCt_treated, "dCt_control": dCt_control, "ddCt": ddCt,
                          "fold_change": 2.0 ** -ddCt, "log2_fold_change": -ddCt})


def qpcr_pfaffl_ratio(E_target, E_ref, Ct_target_control, Ct_target_sample, Ct_ref_control, Ct_ref_sample):
    check_fraction("E_target", E_target, True, False)
    check_fraction("E_ref", E_ref, True, False)
    for ct in (Ct_target_control, Ct_target_sample, Ct_ref_control, Ct_ref_sample):
        require(is_finite_number(ct) and 0 < ct <= 60, "Ct values lie between 0 and 60 cycles")
    dCt_target = Ct_target_control - Ct_target_sample
    dCt_ref = Ct_ref_control - Ct_ref_sample
    ratio = (1.0 + E_target) ** dCt_target / (1.0 + E_ref) ** dCt_ref
    return round_outputs({"ratio": ratio, "log2_ratio": math.log2(ratio), "dCt_target": dCt_target,
                          "dCt_ref": dCt_ref})


def expression_steady_state(k_tx, delta_m, k_tl, delta_p):
    check_positive("all rates", (k_tx, delta_m, k_tl, delta_p))
    m_ss = k_tx / delta_m
    return round_outputs({"m_ss": m_ss, "p_ss": (k_tl * m_ss) / delta_p,
                          "mRNA_half_life": LN2 / delta_m, "protein_half_life": LN2 / delta_p,
                          "mRNA_half_life_min": (LN2 / delta_m) / SECONDS_PER_MINUTE,
                          "protein_half_life_h": (LN2 / delta_p) / SECONDS_PER_HOUR})


def induction_dynamics(k_tx, delta_m, k_tl, delta_p, t):
    check_positive("all rates", (k_tx, delta_m, k_tl, delta_p))
    check_nonnegative("the time t", (t,))
    m = (k_tx / delta_m) * (1.0 - math.exp(-delta_m * t))
    d = delta_p - delta_m
    # Decay constants within a relative 1e-9 of each other take the limit form.
    if abs(d) <= 1e-9 * max(delta_p, delta_m):
        E = t * math.exp(-delta_m * t)
    else:
        E = (math.exp(-delta_m * t) - math.exp(-delta_p * t)) / d
    p = ((k_tl * k_tx) / delta_m) * ((1.0 - math.exp(-delta_p * t)) / delta_p - E)
    p_ss = (k_tl * k_tx) / (delta_m * delta_p)
    return round_outputs({"m": m, "p": p, "fraction_of_steady_state": p / p_ss})


def mrna_half_life_fit(t, level):
    require(len(t) == len(level) and 3 <= len(t), "give at least 3 times and one level per time")
    require_each_positive(level, "levels must be positive")
    y = [math.log(v) for v in level]
    slope, intercept, r2 = fit_line(t, y)
    require(slope < 0, "the levels do not decay: no half-life can be fitted")
    k = -slope
    return round_outputs({"k_per_min": k, "half_life_min": LN2 / k, "initial_fit": math.exp(intercept), "r2": r2})


# ---------------------------------------------------------------- solutions and buffers

def percent_wv_to_molarity(p, MW):
    check_fraction("the per cent w/v as a fraction", p, True, True)
    check_positive("MW", (MW,))
    g = p * 1000.0
    C = g / MW
    return round_outputs({"C": C, "C_mM": C, "C_M": C / 1000.0, "mass_concentration": g, "g_per_L": g})


def serial_dilution(C0, f, n, V=None):
    check_positive("C0", (C0,))
    require(is_finite_number(f) and 1 < f, "the dilution factor per step must exceed 1")
    require(isinstance(n, int) and 1 <= n <= 30, "the number of steps must be a whole number from 1 to 30")
    concentrations = []
    c = C0
    for _ in range(n):
        c = c / f
        concentrations.append(c)
    d = {"C_final": concentrations[-1], "total_dilution": f ** n, "concentrations_mM": concentrations}
    if V is not None:
        check_positive("the tube volume V", (V,))
        d["transfer"] = V / f
        d["diluent"] = V - V / f
    return round_outputs(d)


def ionic_strength(c, z):
    require(len(c) == len(z) and 1 <= len(c), "give one charge per concentration")
    for x in c:
        require(is_finite_number(x) and 0 <= x, "concentrations must be zero or positive")
    for q in z:
        require(is_finite_number(q) and q == int(q) and q != 0, "charges must be non-zero whole numbers")
    total = 0.0
    for i in range(len(c)):
        total += c[i] * z[i] * z[i]
    I = 0.5 * total
    return round_outputs({"I": I, "I_mM": I, "I_M": I / 1000.0})


def sedimentation_time(s, rpm, r_min, r_max):
    check_positive("s, the rotor speed and the radii", (s, rpm, r_min, r_max))
    require(r_min < r_max, "r_max must exceed r_min")
    w = rpm
    L = math.log(r_max / r_min)
    t = L / ((w * w) * (s * 1e-13))
    return round_outputs({"t": t, "t_h": t / SECONDS_PER_HOUR,
                          "k_factor": L / (w * w) / SECONDS_PER_HOUR * 1e13})


def buffer_preparation(C, V, pH, pKa, MW_acid=None, MW_base=None):
    check_positive("C and V", (C, V))
    check_all_finite((pH, pKa))
    r = 10.0 ** (pH - pKa)
    C_base = (C * r) / (1.0 + r)
    C_acid = C - C_base
    d = {"C_base": C_base, "C_acid": C_acid, "n_base": C_base * V, "n_acid": C_acid * V, "ratio": r}
    if MW_acid is not None:
        check_positive("the acid molar mass", (MW_acid,))
        d["m_acid_g"] = C_acid * V * MW_acid * 1000.0
    if MW_base is not None:
        check_positive("the base molar mass", (MW_base,))
        d["m_base_g"] = C_base * V * MW_base * 1000.0
    return round_outputs(d)


def buffer_capacity(C, pKa, pH):
    check_positive("C", (C,))
    check_all_finite((pKa, pH))
    H = 10.0 ** -pH
    Ka = 10.0 ** -pKa
    Kw = 1e-14
    C_M = C * 0.001
    beta_M = math.log(10.0) * ((H + Kw / H) + C_M * Ka * H / (Ka + H) ** 2)
    beta_buffer_M = math.log(10.0) * C_M * Ka * H / (Ka + H) ** 2
    return round_outputs({"beta": beta_M * 1000.0, "beta_mM": beta_M * 1000.0,
                          "beta_buffer_mM": beta_buffer_M * 1000.0})


def buffer_after_addition(C, V, pH0, pKa, n_add, added):
    check_positive("C and V", (C, V))
    check_all_finite((pH0, pKa))
    check_positive("the amount added", (n_add,))
    require(added in ("acid", "base"), "added: acid or base (strong)")
    r = 10.0 ** (pH0 - pKa)
    nA0 = (C * V * r) / (1.0 + r)
    nHA0 = C * V - nA0
    if added == "base":
        require(n_add < nHA0, "the base added exceeds the acid form: the buffer is exhausted")
        nA = nA0 + n_add
        nHA = nHA0 - n_add
    else:
        require(n_add < nA0, "the acid added exceeds the base form: the buffer is exhausted")
        nA = nA0 - n_add
        nHA = nHA0 + n_add
    pH = pKa + math.log10(nA / nHA)
    return round_outputs({"pH": pH, "delta_pH": pH - pH0, "n_base": nA, "n_acid": nHA})


# The transcribed bodies by capability key, each with its parameters in the row's order.
BODIES = {
    "cmb_michaelis_menten_rate": michaelis_menten_rate,
    "cmb_michaelis_menten_nonlinear_fit": michaelis_menten_nonlinear_fit,
    "cmb_frap_diffusion": frap_diffusion,
    "cmb_tm_nearest_neighbor": tm_nearest_neighbor,
    "cmb_orf_finder": orf_finder,
    "cmb_substrate_for_fraction_of_vmax": substrate_for_fraction_of_vmax,
    "cmb_kcat_catalytic_efficiency": kcat_catalytic_efficiency,
    "cmb_q10_temperature": q10_temperature,
    "cmb_centrifuge_rpm": centrifuge_rpm,
    "cmb_centrifuge_rcf": centrifuge_rcf,
    "cmb_fraction_bound": fraction_bound,
    "cmb_molecules_per_cell": molecules_per_cell,
    "cmb_plate_count": plate_count,
    "cmb_transformation_efficiency": transformation_efficiency,
    "cmb_binding_free_energy": binding_free_energy,
    "cmb_warburg_christian": warburg_christian,
    "cmb_hill_equation": hill_equation,
    "cmb_diffusion_time": diffusion_time,
    "cmb_fick_flux": fick_flux,
    "cmb_rms_displacement": rms_displacement,
    "cmb_stokes_einstein": stokes_einstein,
    "cmb_nernst_potential": nernst_potential,
    "cmb_transcription_time": transcription_time,
    "cmb_translation_time": translation_time,
    "cmb_qpcr_quantify": qpcr_quantify,
    "cmb_absorbance_ratios": absorbance_ratios,
    "cmb_protein_concentration_a280": protein_concentration_a280,
    "cmb_library_size": library_size,
    "cmb_osmotic_pressure": osmotic_pressure,
    "cmb_hill_ligand_for_fraction": hill_ligand_for_fraction,
    "cmb_hill_coefficient_from_ec": hill_coefficient_from_ec,
    "cmb_henderson_hasselbalch": henderson_hasselbalch,
    "cmb_mass_for_molarity": mass_for_molarity,
    "cmb_molarity_from_mass": molarity_from_mass,
    "cmb_c1v1_dilution": c1v1_dilution,
    "cmb_pcr_amplification": pcr_amplification,
    "cmb_kd_from_rates": kd_from_rates,
    "cmb_hemocytometer_count": hemocytometer_count,
    "cmb_logistic_growth": logistic_growth,
    "cmb_logistic_time_to_reach": logistic_time_to_reach,
    "cmb_monod_growth_rate": monod_growth_rate,
    "cmb_monod_batch_time": monod_batch_time,
    "cmb_growth_rate_fit": growth_rate_fit,
    "cmb_exponential_growth": exponential_growth,
    "cmb_doubling_time_from_counts": doubling_time_from_counts,
    "cmb_cell_geometry": cell_geometry,
    "cmb_cell_cycle_phase_durations": cell_cycle_phase_durations,
    "cmb_cell_cycle_age_corrected": cell_cycle_age_corrected,
    "cmb_tm_basic": tm_basic,
    "cmb_tm_wallace": tm_wallace,
    "cmb_tm_salt_adjusted": tm_salt_adjusted,
    "cmb_reverse_complement": reverse_complement,
    "cmb_transcribe": transcribe,
    "cmb_translate": translate,
    "cmb_gc_content": gc_content,
    "cmb_oligo_molecular_weight": oligo_molecular_weight,
    "cmb_oligo_extinction_coefficient": oligo_extinction_coefficient,
    "cmb_nucleic_acid_a260": nucleic_acid_a260,
    "cmb_dna_copy_number": dna_copy_number,
    "cmb_ligation_insert_mass": ligation_insert_mass,
    "cmb_genome_coverage": genome_coverage,
    "cmb_mutation_rate_p0": mutation_rate_p0,
    "cmb_lineweaver_burk_fit": lineweaver_burk_fit,
    "cmb_competitive_inhibition": competitive_inhibition,
    "cmb_uncompetitive_inhibition": uncompetitive_inhibition,
    "cmb_noncompetitive_inhibition": noncompetitive_inhibition,
    "cmb_mixed_inhibition": mixed_inhibition,
    "cmb_ic50_to_ki": ic50_to_ki,
    "cmb_enzyme_assay_activity": enzyme_assay_activity,
    "cmb_ligand_depletion_binding": ligand_depletion_binding,
    "cmb_competitive_occupancy": competitive_occupancy,
    "cmb_scatchard_fit": scatchard_fit,
    "cmb_mwc_saturation": mwc_saturation,
    "cmb_diffusion_limited_rate": diffusion_limited_rate,
    "cmb_membrane_permeability": membrane_permeability,
    "cmb_cell_equilibration": cell_equilibration,
    "cmb_osmolarity_tonicity": osmolarity_tonicity,
    "cmb_cell_volume_osmotic": cell_volume_osmotic,
    "cmb_donnan_equilibrium": donnan_equilibrium,
    "cmb_channel_current": channel_current,
    "cmb_pcr_cycles_needed": pcr_cycles_needed,
    "cmb_qpcr_standard_curve": qpcr_standard_curve,
    "cmb_qpcr_delta_delta_ct": qpcr_delta_delta_ct,
    "cmb_qpcr_pfaffl_ratio": qpcr_pfaffl_ratio,
    "cmb_expression_steady_state": expression_steady_state,
    "cmb_induction_dynamics": induction_dynamics,
    "cmb_mrna_half_life_fit": mrna_half_life_fit,
    "cmb_percent_wv_to_molarity": percent_wv_to_molarity,
    "cmb_serial_dilution": serial_dilution,
    "cmb_ionic_strength": ionic_strength,
    "cmb_sedimentation_time": sedimentation_time,
    "cmb_buffer_preparation": buffer_preparation,
    "cmb_buffer_capacity": buffer_capacity,
    "cmb_buffer_after_addition": buffer_after_addition,
}


def best_seconds(body):
    body()
    timer = timeit.Timer(body, timer=time.process_time)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=number)) / number


def long_dna():
    # The same 2000 letters as the C++ benchmark.
    state = 12345
    out = []
    for _ in range(2000):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out.append("ACGT"[(state >> 16) & 3])
    return "".join(out)


def same_output(a, b):
    # Equal value and kind: 3 and 3.0 differ, as they do in the reply's text.
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same_output(x, y) for x, y in zip(a, b))
    return type(a) is type(b) and a == b


def check_examples(examples):
    """Each worked example through its transcription, against its expected outputs; exits on the
    first example without a transcription or with a different answer."""
    for example in examples:
        key = example["key"]
        body = BODIES.get(key)
        if body is None:
            sys.exit("no CPython transcription of " + key)
        got = body(**example["inputs"])
        expected = example["expect"]
        if sorted(got) != sorted(expected) or not all(same_output(got[k], expected[k]) for k in expected):
            sys.exit("the transcription of " + key + " gives " + repr(got) + ", its worked example " + repr(expected))


def main():
    examples = None
    if len(sys.argv) >= 2:
        with open(sys.argv[1]) as f:
            examples = json.load(f)
        check_examples(examples)
        if "--check" in sys.argv[2:]:
            print(len(examples), "worked examples match their transcriptions")
            return
    dna = long_dna()
    cases = [
        ("cmb_michaelis_menten_nonlinear_fit",
         lambda: michaelis_menten_nonlinear_fit([1.0, 2.0, 5.0, 10.0, 20.0, 50.0],
                                                [16.0, 29.5, 49.0, 68.0, 79.0, 92.0])),
        ("cmb_frap_diffusion", lambda: frap_diffusion(1e-06, 0.5)),
        ("cmb_tm_nearest_neighbor", lambda: tm_nearest_neighbor(dna, 50.0, 0.00025, 0.00025)),
        ("cmb_orf_finder", lambda: orf_finder(dna, 10)),
        ("cmb_michaelis_menten_rate", lambda: michaelis_menten_rate(0.0016666666666666668, 0.05, 0.1)),
    ]
    # The fit on six assays in turn, as the C++ benchmark takes them.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fit_data_sets.json")) as f:
        assays = json.load(f)["michaelis_menten"]

    def fit_assays():
        for assay in assays:
            michaelis_menten_nonlinear_fit(assay["S"], assay["v"])
    for key, body in cases:
        print("beside", key, repr(best_seconds(body)), flush=True)
    print("beside", "cmb_michaelis_menten_nonlinear_fit/assays", repr(best_seconds(fit_assays) / len(assays)),
          flush=True)
    if examples is None:
        return
    for example in examples:
        body = BODIES[example["key"]]
        inputs = example["inputs"]
        print("example", example["key"], repr(best_seconds(lambda: body(**inputs))), flush=True)


if __name__ == "__main__":
    main()
