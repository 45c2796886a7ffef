"""Everyday inputs for the PCR and gene expression capabilities: copies from 1 to 1e12, efficiencies
0.5 to 1, Ct values 12 to 38 given to two decimals (near-equal pairs included), mRNA half-lives of
minutes to hours, protein half-lives of minutes to weeks, times from 0.1 s to weeks, and decay
time courses in minutes, also far from 0."""
import math

import mpmath as mp

from support import grid


def _dilution_series(top, fold, count):
    return [top / fold ** i for i in range(count)]


def _ct_line(quantities, intercept, slope, noise):
    return [round(intercept + slope * math.log10(q) + e, 2) for q, e in zip(quantities, noise)]


_NOISE = [0.03, -0.05, 0.0, 0.07, -0.02, 0.04, -0.06, 0.01]


def _standard_curves():
    cases = []
    for top, fold, count, intercept, slope in [
        (1e7, 10.0, 7, 38.2, -3.32), (1e6, 10.0, 5, 35.2, -3.35), (1e8, 10.0, 8, 40.1, -3.45),
        (100.0, 5.0, 4, 26.8, -3.38), (50.0, 4.0, 6, 27.5, -3.1), (1e5, 2.0, 6, 30.0, -3.58),
        (10.0, 10.0, 5, 24.0, -3.3), (2.5e4, 10.0, 3, 33.3, -3.4),
    ]:
        q = [float(v) for v in _dilution_series(top, fold, count)]
        cases.append({"quantity": q, "Ct": [float(c) for c in _ct_line(q, intercept, slope, _NOISE)]})
    # Duplicates of each standard.
    q = [1e6, 1e6, 1e5, 1e5, 1e4, 1e4, 1e3, 1e3]
    cases.append({"quantity": q, "Ct": [15.12, 15.2, 18.5, 18.43, 21.8, 21.93, 25.2, 25.11]})
    return cases


def _decays():
    cases = []
    for times in ([0.0, 30.0, 60.0, 90.0, 120.0], [0.0, 10.0, 20.0, 40.0], [0.0, 15.0, 30.0, 60.0, 120.0, 240.0, 480.0],
                  [60.0, 61.0, 62.0, 63.0, 64.0], [1440.0, 1445.0, 1450.0, 1455.0, 1460.0, 1465.0]):
        # A week-long half-life only over an hour or more: over minutes its decay is below the
        # levels' four digits (see TAILS).
        for half_life in (3.0, 30.0, 240.0, 1200.0) + ((10080.0,) if times[-1] - times[0] >= 60 else ()):
            for top in (1.0, 100.0, 3.2e5, 2.4e7):
                t0 = times[0]
                level = [float("%.4g" % (top * 0.5 ** ((t - t0) / half_life) * (1 + 0.02 * e)))
                         for t, e in zip(times, _NOISE)]
                cases.append({"t": times, "level": level})
    cases.append({"t": [0.0, 30.0, 60.0, 90.0, 120.0], "level": [100.0, 70.0, 50.5, 35.2, 24.8]})
    return cases


CASES = {
    "cmb_pcr_amplification": grid(N0=[1.0, 100.0, 25000.0, 3.5e7], E=[0.5, 0.8, 0.9, 0.95, 0.99, 1.0],
                                  n=[0, 1, 20, 30, 40, 60]),
    "cmb_pcr_cycles_needed": grid(N0=[1.0, 10.0, 100.0, 1e4, 1e6], N=[1e9, 1e10, 1e12], E=[0.8, 0.9, 0.95, 1.0]) + [
        {"N0": n0, "N": n, "E": e}
        for n0, n in [(1e6, 2e6), (1e6, 1.5e6), (1e6, 1.1e6), (1e6, 1.01e6), (3.2e5, 3.3e5), (100.0, 101.0),
                      (2.5e4, 2.6e4)]
        for e in [0.9, 0.95, 1.0]
    ] + grid(N0=[100.0, 1e6], N=[1.1e6, 1e10], E=[1e-7, 1e-4, 0.005]),  # 1 + E keeps few digits of a small E
    "cmb_qpcr_standard_curve": _standard_curves(),
    "cmb_qpcr_quantify": grid(slope=[-3.1, -3.32, -3.45, -3.6], intercept=[35.0, 38.0, 40.2],
                              Ct=[12.0, 18.35, 24.7, 30.0, 35.2, 37.9]),
    "cmb_qpcr_delta_delta_ct": grid(Ct_target_treated=[24.5, 30.1, 35.37], Ct_ref_treated=[15.05, 18.0, 20.3],
                                    Ct_target_control=[24.51, 27.0, 35.21], Ct_ref_control=[15.12, 18.2, 20.31]) + [
        {"Ct_target_treated": 36.13, "Ct_ref_treated": 17.02, "Ct_target_control": 36.12, "Ct_ref_control": 17.02},
        {"Ct_target_treated": 34.87, "Ct_ref_treated": 15.31, "Ct_target_control": 34.86, "Ct_ref_control": 15.29},
        {"Ct_target_treated": 25.31, "Ct_ref_treated": 18.2, "Ct_target_control": 25.3, "Ct_ref_control": 18.2},
    ],
    "cmb_qpcr_pfaffl_ratio": grid(E_target=[0.85, 0.95, 1.0], E_ref=[0.9, 0.98], Ct_target_control=[26.0, 30.12],
                                  Ct_target_sample=[23.5, 30.11, 33.4], Ct_ref_control=[18.0],
                                  Ct_ref_sample=[18.3, 17.99])
    # An efficiency so small that 1 + E keeps few of its digits.
    + grid(E_target=[1e-7, 0.004], E_ref=[0.95, 1e-6], Ct_target_control=[30.0], Ct_target_sample=[25.0],
           Ct_ref_control=[20.0], Ct_ref_sample=[20.0, 18.5]),
    "cmb_transcription_time": grid(n=[1, 75, 2000, 20000, 2300000], rate=[10.0, 25.0, 40.0, 80.0])
    + grid(n=[75, 20000, 2300000], rate=[25.0, 40.0], k_init=[0.01, 0.1, 0.5]),
    "cmb_translation_time": grid(n_aa=[1, 100, 300, 450, 35000], rate=[2.0, 6.0, 15.0, 20.0])
    + grid(n_aa=[100, 450, 35000], rate=[6.0, 20.0], k_init=[0.05, 0.2]),
    "cmb_expression_steady_state": grid(k_tx=[0.001, 0.01, 0.5], delta_m=[1e-5, 5.8e-4, 0.002, 0.01],
                                        k_tl=[0.01, 0.05, 1.0], delta_p=[2.7e-7, 1.9e-5, 1e-4, 0.002]),
    "cmb_induction_dynamics": grid(k_tx=[0.01], delta_m=[1e-5, 8e-6, 1e-4, 5.8e-4, 0.002, 0.0021, 0.01],
                                   k_tl=[0.05],
                                   delta_p=[2.7e-7, 1e-6, 1.9e-5, 1e-4, 0.002, 0.00200001],
                                   t=[0.1, 1.0, 60.0, 3600.0, 7200.0, 86400.0, 6.048e5]) + [
        {"k_tx": 0.01, "delta_m": 8e-6, "k_tl": 0.05, "delta_p": 2.7e-7, "t": 60.0},
        {"k_tx": 0.5, "delta_m": 0.002, "k_tl": 0.8, "delta_p": 0.0001, "t": 7200.0},
        {"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.002, "t": 7200.0},
        {"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.002000000001, "t": 7200.0},
        {"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 0.0001, "t": 0.0},
        # Decay constants of 1e-8 and 1e-10 per second over one second: the two terms cancel fully.
        {"k_tx": 0.01, "delta_m": 1e-8, "k_tl": 0.05, "delta_p": 1e-8, "t": 1.0},
        {"k_tx": 0.01, "delta_m": 1e-10, "k_tl": 0.05, "delta_p": 1e-10, "t": 1.0},
        # A protein decay far below the mRNA's: 1 - e^-x is 0.0 in doubles.
        {"k_tx": 0.01, "delta_m": 0.002, "k_tl": 0.05, "delta_p": 6.756825653085829e-165, "t": 7200.0},
    ],
    "cmb_mrna_half_life_fit": _decays(),
}


def _induction(k_tx, delta_m, k_tl, delta_p, t):
    # The closed form at full precision, its limit form only where the constants are equal, and
    # 1 - e^-x as -expm1(-x): 60 digits hold no 1 - e^-x for x below 1e-60.
    d = delta_p - delta_m
    one_minus_m = -mp.expm1(-delta_m * t)
    one_minus_p = -mp.expm1(-delta_p * t)
    E = t * mp.exp(-delta_m * t) if d == 0 else (one_minus_p - one_minus_m) / d
    p = (k_tl * k_tx) / delta_m * (one_minus_p / delta_p - E)
    return {"m": k_tx / delta_m * one_minus_m, "p": p,
            "fraction_of_steady_state": p / ((k_tl * k_tx) / (delta_m * delta_p))}


# Extreme inputs shown, never failing.
TAILS = {
    # Levels of a stable mRNA that differ only by noise: the slope is noise, the rounding of each
    # logarithm (1e-16 of 12 to 17) is 1e-12 of the differences the fit sees, and the weak
    # correlation (r about 1e-4) magnifies it in the slope and r2.
    "cmb_mrna_half_life_fit": [
        # A week-long half-life over four minutes: no decay shows in four digits (r2 about 7e-9).
        {"t": [60.0, 61.0, 62.0, 63.0, 64.0], "level": [24010000.0, 23970000.0, 24000000.0, 24030000.0, 23980000.0]},
        {"t": [3600.0, 3605.0, 3610.0, 3615.0, 3620.0, 3625.0, 3630.0, 3635.0, 3640.0, 3645.0, 3650.0, 3655.0],
         "level": [299800.0, 299870.0, 299720.0, 299780.0, 300200.0, 299670.0, 300060.0, 300060.0, 299730.0,
                   299780.0, 299630.0, 299890.0]},
    ],
}

REFERENCES = {"cmb_induction_dynamics": _induction}
