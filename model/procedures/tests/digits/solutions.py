"""Everyday inputs for the solutions capabilities: stocks from nM to molar, volumes from a microlitre
to litres, bench and ultracentrifuge rotors, buffers near and far from their pKa, small and large
additions of strong acid or base, and the near-equal pairs a user types (two concentrations, two radii)."""
import mpmath as mp

import cpython_bodies as bodies
from support import grid

RPM = 0.10471975511965977  # one revolution per minute in rad/s

# Molar masses in kg/mol: water, NaCl, glucose, HEPES, Tris, sucrose, a 25-mer, BSA, IgG.
MWS = [0.0180153, 0.05844, 0.18016, 0.23830, 0.12114, 0.34230, 7.6, 66.43, 150.0]
# Bench microfuge to ultracentrifuge, in rad/s.
SPEEDS = [s * RPM for s in (500.0, 3000.0, 4000.0, 13000.0, 14800.0, 45000.0, 100000.0)]
# (r_min, r_max) in m: fixed-angle and swing-bucket rotors, then thin layers a user may type.
RADII = [(0.05, 0.1), (0.06, 0.085), (0.0383, 0.0813), (0.061, 0.1532), (0.0725, 0.0726),
         (0.08, 0.081), (0.065, 0.0651), (0.1, 0.10001), (0.0841, 0.0842), (0.1, 0.100001)]
# Buffer pairs (pKa, pH): at the pKa, within a unit, then a pKa typed from the wrong step.
BUFFER_PH = [(7.21, 7.21), (7.21, 7.4), (7.21, 7.2), (4.76, 4.5), (4.76, 5.5), (6.1, 7.4), (8.06, 7.5),
             (8.06, 8.0), (9.25, 9.3), (3.13, 3.0), (4.76, 7.4), (2.15, 7.4), (12.32, 7.4), (6.86, 10.5),
             (7.21, 7.2100001)]


def _additions():
    """Strong acid or base from a trace to most of the form it eats, for a few buffers."""
    cases = []
    for C, V in ((10.0, 0.001), (50.0, 0.0005), (100.0, 0.0001), (25.0, 0.01)):
        for pKa, pH0 in ((7.21, 7.21), (7.21, 7.4), (4.76, 4.5), (8.06, 7.5), (9.25, 9.3), (6.1, 7.4),
                         (4.76, 6.9), (7.21, 7.2100001), (2.15, 7.4), (12.32, 7.4)):
            r = 10.0 ** (pH0 - pKa)
            n_base_form = C * V * r / (1.0 + r)
            n_acid_form = C * V / (1.0 + r)
            for frac in (1e-7, 1e-5, 1e-3, 0.01, 0.1, 0.5, 0.9):
                cases.append({"C": C, "V": V, "pH0": pH0, "pKa": pKa, "n_add": frac * n_acid_form,
                              "added": "base"})
                cases.append({"C": C, "V": V, "pH0": pH0, "pKa": pKa, "n_add": frac * n_base_form,
                              "added": "acid"})
            # Amounts as typed: a micromole, a tenth of a millimole.
            for n_add in (1e-6, 1e-4):
                if n_add < n_acid_form:
                    cases.append({"C": C, "V": V, "pH0": pH0, "pKa": pKa, "n_add": n_add, "added": "base"})
                if n_add < n_base_form:
                    cases.append({"C": C, "V": V, "pH0": pH0, "pKa": pKa, "n_add": n_add, "added": "acid"})
    return cases


def _dilutions():
    """Stock and final concentrations from 10x down to a hair below the stock."""
    pairs = [(1000.0, 50.0), (1000.0, 1.0), (10.0, 1.0), (5000.0, 150.0), (0.001, 1e-6), (100.0, 95.0),
             (100.0, 99.9), (100.0, 99.99), (1.0, 0.9999), (150.0, 149.0), (2.0, 1.999999), (50.0, 49.5),
             (10.0, 10.0), (1e-3, 0.99e-3), (137.0, 136.9)]
    return [{"C1": C1, "C2": C2, "V2": V2} for C1, C2 in pairs
            for V2 in (1e-6, 1e-5, 5e-5, 2e-4, 1e-3, 0.05, 1.0)]


CASES = {
    "cmb_molarity_from_mass": grid(m=[1e-9, 1e-5, 0.00292, 0.05844, 0.5], MW=MWS, V=[1e-6, 0.0005, 0.001, 0.25]),
    "cmb_mass_for_molarity": grid(C=[1e-4, 0.5, 20.0, 150.0, 1000.0, 5000.0], V=[1e-6, 0.0005, 0.1, 1.0],
                                  MW=MWS),
    "cmb_percent_wv_to_molarity": grid(p=[1e-5, 0.001, 0.009, 0.05, 0.2, 0.5, 0.999999], MW=MWS),
    "cmb_c1v1_dilution": _dilutions(),
    "cmb_serial_dilution": [
        {k: v for k, v in case.items() if v is not None}  # V None: no tube volume given
        for case in grid(C0=[10.0, 1.0, 1e-3, 1000.0], f=[1.25, 1.5, 2.0, 3.0, 4.0, 5.0, 10.0, 1.001],
                         n=[1, 3, 8, 12, 30], V=[None, 1e-4, 2e-6])
    ] + [  # a factor barely above 1, where V - V / f cancels
        {"C0": 10.0, "f": f, "n": 3, "V": V} for f in (1.00000001, 1.0001) for V in (2.211e-8, 1e-4)
    ],
    "cmb_ionic_strength": [
        {"c": [150.0, 150.0], "z": [1, -1]},
        {"c": [137.0, 2.7, 10.0, 1.8, 137.0 + 2.7, 12.0, 1.8], "z": [1, 1, 1, 1, -1, -1, -2]},
        {"c": [10.0, 20.0, 5.0], "z": [2, -1, 1]},
        {"c": [0.1, 0.2], "z": [2, -1]},
        {"c": [1000.0, 1000.0, 500.0, 1500.0], "z": [1, -1, 2, -1]},
        {"c": [50.0, 150.0, 1.0, 2.0, 0.5], "z": [3, -1, 2, -1, 1]},
        {"c": [1e-3, 2e-3, 3e-3], "z": [1, -2, 1]},
        {"c": [20.0, 40.0, 33.3, 66.6], "z": [2, -1, 1, -1]},
        {"c": [0.0, 150.0, 150.0], "z": [4, 1, -1]},
    ],
    "cmb_centrifuge_rcf": grid(rpm=SPEEDS, r=[0.03, 0.05, 0.084, 0.1, 0.15, 0.2]),
    "cmb_centrifuge_rpm": grid(RCF=[100.0, 500.0, 1000.0, 16000.0, 20000.0, 100000.0, 500000.0],
                               r=[0.03, 0.05, 0.084, 0.1, 0.15, 0.2]),
    "cmb_sedimentation_time": [
        {"s": s, "rpm": w, "r_min": a, "r_max": b}
        for s in (2.0, 4.4, 11.0, 70.0, 200.0, 5000.0) for w in SPEEDS for a, b in RADII
    ],
    "cmb_henderson_hasselbalch": grid(pKa=[2.15, 4.76, 6.1, 7.21, 8.06, 9.25, 12.32],
                                      A=[0.5, 40.0, 49.9, 50.0, 60.0, 1000.0],
                                      HA=[0.001, 40.0, 50.0, 50.1, 100.0]),
    "cmb_buffer_preparation": [
        dict(C=C, V=V, pH=pH, pKa=pKa, **mw)
        for C, V in ((100.0, 0.001), (50.0, 0.0005), (20.0, 1.0), (1000.0, 0.25))
        for pKa, pH in BUFFER_PH
        for mw in ({}, {"MW_acid": 0.13799, "MW_base": 0.14196})
    ],
    "cmb_buffer_capacity": grid(C=[1.0, 20.0, 100.0, 500.0],
                                pKa=[2.15, 4.76, 6.1, 7.21, 8.06, 9.25, 12.32],
                                pH=[1.0, 3.0, 4.5, 6.0, 7.0, 7.21, 7.4, 8.0, 9.3, 11.0, 13.0]),
    "cmb_buffer_after_addition": _additions(),
}

# Near exhaustion the form left over is the difference of n_add and an amount derived through
# 10^(pH0 - pKa), whose own rounding (one unit of the power) the difference magnifies.
TAILS = {
    "cmb_buffer_after_addition": [
        {"C": 100.0, "V": 0.0001, "pH0": pH0, "pKa": 7.21, "n_add": frac * 0.01 / (1.0 + 10.0 ** (pH0 - 7.21)),
         "added": "base"}
        for pH0 in (7.21, 7.4, 6.5) for frac in (0.999, 0.99999, 0.9999999)
    ],
}


def _forms(C, V, pH, pKa):
    """The base and acid forms' shares of C V split by the ratio 10^(pH - pKa), each without the
    other: C V - base cancels even at 60 digits once the ratio passes 10^60."""
    r = mp.power(10, pH - pKa)
    return C * V * r / (1 + r), C * V / (1 + r)


def _buffer_preparation(C, V, pH, pKa, MW_acid=None, MW_base=None):
    d = bodies.buffer_preparation(C, V, pH, pKa, MW_acid, MW_base)  # its refusals and the base form
    _, C_acid = _forms(C, 1, pH, pKa)
    d.update(C_acid=C_acid, n_acid=C_acid * V)
    if MW_acid is not None:
        d["m_acid_g"] = C_acid * V * MW_acid * 1000
    return d


def _buffer_after_addition(C, V, pH0, pKa, n_add, added):
    d = bodies.buffer_after_addition(C, V, pH0, pKa, n_add, added)  # its refusals
    nA0, nHA0 = _forms(C, V, pH0, pKa)
    sign = 1 if added == "base" else -1
    nA, nHA = nA0 + sign * n_add, nHA0 - sign * n_add
    pH = pKa + mp.log10(nA / nHA)
    d.update(pH=pH, delta_pH=pH - pH0, n_base=nA, n_acid=nHA)
    return d


# Exact forms of the two buffers' amounts (the transcriptions subtract the base form from C V).
REFERENCES = {
    "cmb_buffer_preparation": _buffer_preparation,
    "cmb_buffer_after_addition": _buffer_after_addition,
}
