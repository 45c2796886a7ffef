"""Plain CPython transcriptions of procedure bodies, timed on the inputs that
worked_examples_bench.cpp computes. Prints one line per timing: "beside", the capability key
and the CPU seconds of one body run (the best of several timeit repeats) for the five bodies on
the benchmark's own inputs; "example", the key and the seconds for every transcribed body on
its worked example's inputs (read from the model_examples.json given as the argument).
Standard library only."""
import json
import math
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
        ok = is_finite_number(v)
        if ok:
            ok = 0 < v
        require(ok, format(name, "") + " must be a positive number")


def check_nonnegative(name, values):
    for v in values:
        ok = is_finite_number(v)
        if ok:
            ok = 0 <= v
        require(ok, format(name, "") + " must be zero or positive")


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
    k = 0
    while True:
        k += 1
        t0 = t0 * ((z / 2.0) ** 2 / (k * k))
        t1 = t1 * ((z / 2.0) ** 2 / (k * (k + 1)))
        s0 += t0
        s1 += t1
        if (t0 < 1e-18 * s0 and t1 < 1e-18 * s1) or 500 < k:
            break
    return math.exp(-z) * (s0 + s1) - 0.5


def mean_of(values):
    total = 0.0
    for x in values:
        total += x
    return total / len(values)


def mm_fit_sums(S, v, Km):
    A = 0.0
    B = 0.0
    for i in range(len(S)):
        x = S[i] / (Km + S[i])
        A += v[i] * x
        B += x * x
    return (A, B)


def mm_fit_objective(S, v, Km):
    A = B = C = D = 0.0
    for i in range(len(S)):
        x = S[i] / (Km + S[i])
        dx = (-S[i]) / (Km + S[i]) ** 2
        A += v[i] * x
        B += x * x
        C += v[i] * dx
        D += (2.0 * x) * dx
    return (-A) * ((2.0 * C) * B - A * D)


# ---------------------------------------------------------------- the five bodies

def michaelis_menten_rate(Vmax, Km, S):
    check_positive("Vmax and Km", (Vmax, Km))
    check_nonnegative("the substrate concentration S", (S,))
    v = (Vmax * S) / (Km + S)
    return round_outputs({"v": v, "v_uM_min": (v * 1000.0) * 60.0, "fraction": S / (Km + S)})


def michaelis_menten_nonlinear_fit(S, v):
    require(len(S) == len(v) and 3 <= len(S), "give at least 3 substrate concentrations with one rate each")
    for x in S:
        require(is_finite_number(x) and 0 < x, "substrate concentrations must be positive")
    for x in v:
        require(is_finite_number(x) and 0 < x, "rates must be positive")
    require(not (min(S) == max(S)), "the substrate concentrations must not all be equal")
    lo = min(S) * 0.0001
    hi = max(S) * 10000.0
    trial = [lo * (hi / lo) ** (i / 400.0) for i in range(401)]
    best_Km = None
    best_score = None
    for i in range(400):
        f_a = mm_fit_objective(S, v, trial[i])
        f_b = mm_fit_objective(S, v, trial[i + 1])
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
    for i in range(len(S)):
        residual = v[i] - (Vmax * S[i]) / (Km + S[i])
        rss += residual * residual
        sst += (v[i] - vbar) ** 2
    return round_outputs({"Km": Km, "Vmax": Vmax, "rss": rss, "r2": 1.0 - rss / sst})


def frap_diffusion(w, t_half):
    check_positive("the bleach radius w and the half-time t_half", (w, t_half))
    x = bisect_root(frap_half_time_equation, 0.1, 10.0, 400)
    tauD = (x * t_half) / 2.0
    D = (w * w) / (4.0 * tauD)
    return round_outputs({"D": D, "D_um2_s": D * 1e12, "tauD": tauD, "gamma": tauD / t_half})


DNA_COMPLEMENT = {"A": "T", "T": "A", "G": "C", "C": "G"}
NN_PAIRS = {"AA/TT": (-7.6, -21.3), "AT/TA": (-7.2, -20.4), "TA/AT": (-7.2, -21.3),
            "CA/GT": (-8.5, -22.7), "GT/CA": (-8.4, -22.4), "CT/GA": (-7.8, -21.0),
            "GA/CT": (-8.2, -22.2), "CG/GC": (-10.6, -27.2), "GC/CG": (-9.8, -24.4),
            "GG/CC": (-8.0, -19.9)}
BASES = "TCAG"
AMINO = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
GENETIC_CODE = {a + b + c: AMINO[16 * i + 4 * j + k]
                for i, a in enumerate(BASES) for j, b in enumerate(BASES) for k, c in enumerate(BASES)}


def clean_sequence(seq, allow_rna, allow_dna):
    require(isinstance(seq, str), "give the sequence as letters")
    text = ""
    for ch in seq.upper():
        if ch == " ":
            continue
        require(ch in "ACGTU", "the sequence may contain only A, C, G, T or U")
        text += ch
    require(1 <= len(text), "the sequence is empty")
    has_t = "T" in text
    has_u = "U" in text
    require(not (has_t and has_u), "a sequence cannot contain both T and U")
    require(allow_rna or not has_u, "give a DNA sequence (A, C, G, T)")
    require(allow_dna or not has_t, "give an RNA sequence (A, C, G, U)")
    return (text, has_u)


def reverse_complement_seq(seq, rna):
    table = DNA_COMPLEMENT
    out = ""
    for i in range(len(seq) - 1, -1, -1):
        out += table[seq[i]]
    return out


def nn_duplex_sums(seq):
    comp = ""
    for ch in seq:
        comp = comp + DNA_COMPLEMENT[ch]
    dH, dS = 0.2, -5.7
    ends = seq[0] + seq[-1]
    n_at = ends.count("A") + ends.count("T")
    dH = dH + 2.2 * n_at
    dS = dS + 6.9 * n_at
    for i in range(len(seq) - 1):
        key = (seq[i:i + 2] + "/") + comp[i:i + 2]
        rev = key[::-1]
        v = NN_PAIRS[key] if key in NN_PAIRS else NN_PAIRS[rev]
        dH = dH + v[0]
        dS = dS + v[1]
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
    n = len(s)
    best = None
    count = 0
    for strand in ("+", "-"):
        t = s if strand == "+" else reverse_complement_seq(s, False)
        for frame in (0, 1, 2):
            start = -1
            i = frame
            while i + 3 <= n:
                codon = t[i:i + 3]
                aa = GENETIC_CODE[codon]
                if aa == "*":
                    if 0 <= start:
                        L = (i - start) // 3
                        if min_aa <= L:
                            count = count + 1
                            protein = "".join(GENETIC_CODE[t[j:j + 3]] for j in range(start, i, 3))
                            candidate = (L, strand, start + 1, i + 3, protein)
                            if (best is None or best[0] < L
                                    or (best[0] == L and (strand, start + 1) < (best[1], best[2]))):
                                best = candidate
                    start = -1
                elif codon == "ATG" and start < 0:
                    start = i
                i = i + 3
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
        raise ValueError(format(name, "") + " must be a number")
    ok = 0 < value if exclusive_low else 0 <= value
    if ok:
        ok = value < 1 if exclusive_high else value <= 1
    require(ok, format(name, "") + " must be a fraction between 0 and 1")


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
    require(isinstance(z, int) and not isinstance(z, bool) and z != 0,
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
    for x in (intercept, Ct):
        require(is_finite_number(x), "every input must be a finite number")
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
    require(is_finite_number(pKa), "every input must be a finite number")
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


def main():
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
    for key, body in cases:
        print("beside", key, repr(best_seconds(body)), flush=True)
    if len(sys.argv) < 2:
        return
    with open(sys.argv[1]) as f:
        examples = json.load(f)
    for example in examples:
        body = BODIES.get(example["key"])
        if body is None:
            continue
        inputs = example["inputs"]
        print("example", example["key"], repr(best_seconds(lambda: body(**inputs))), flush=True)


if __name__ == "__main__":
    main()
