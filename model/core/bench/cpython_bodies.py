"""Plain CPython transcriptions of five procedure bodies, timed on the inputs that
worked_examples_bench.cpp computes. Prints one line per body: its key and the CPU seconds of
one body run (the best of several timeit repeats). Standard library only."""
import math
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
        body()
        timer = timeit.Timer(body, timer=time.process_time)
        number, _ = timer.autorange()
        best = min(timer.repeat(repeat=5, number=number)) / number
        print(key, repr(best), flush=True)


if __name__ == "__main__":
    main()
