"""Everyday inputs for the membranes capabilities: diffusion of ions to organelles over 0.1 s to a week,
permeabilities of water to slow solutes, mM ion gradients with near-equal pairs (Nernst, flux, channels
near reversal), near-isotonic media and a trace to a dominant impermeant anion (Donnan)."""
import mpmath as mp
from support import grid

# Solutions as (c in mM, van 't Hoff factors): saline, Ringer's, PBS, a sucrose medium, a culture
# medium with glucose and a trace solute, and NaCl with its osmotic coefficient as a factor.
_SOLUTIONS = [
    ([150.0], [2.0]),
    ([147.0, 4.0, 2.25], [2.0, 2.0, 3.0]),
    ([137.0, 2.7, 10.0, 1.8], [2.0, 2.0, 3.0, 2.0]),
    ([300.0], [1.0]),
    ([116.4, 5.4, 1.8, 0.8, 26.2, 1.0, 5.5, 0.001], [2.0, 2.0, 3.0, 3.0, 2.0, 2.0, 1.0, 1.0]),
    ([154.0], [1.86]),
    ([145.2, 4.1], [2.0, 2.0]),
    ([0.1, 0.2], [1.0, 1.0]),
]

# Concentration pairs (outside, inside) in mol/m^3: physiological K, Na, Cl and Ca gradients, equal
# sides, and pairs a user types that differ in the 4th to 8th digit.
_ION_PAIRS = [
    (5.0, 140.0), (145.0, 12.0), (110.0, 10.0), (2.0, 0.0001), (7.0, 7.0),
    (5.0, 5.0001), (140.0, 139.99), (150.0, 149.9999), (0.001, 0.0010001), (4.5, 4.4), (12.0, 11.9999999),
]

CASES = {
    "cmb_fick_flux": grid(D=[1e-12, 5e-10, 2e-09], C1=[0.0, 0.15, 10.0, 140.0], C2=[0.0, 2.0, 139.9999],
                          dx=[1e-08, 1e-05, 0.001]) + [
        {"D": 1e-09, "C1": 140.0, "C2": 140.00001, "dx": 1e-05},
        {"D": 1e-09, "C1": 0.0010001, "C2": 0.001, "dx": 5e-06},
    ],
    "cmb_rms_displacement": grid(D=[1e-14, 1e-12, 1e-10, 2.3e-09], t=[0.1, 1.0, 60.0, 3600.0, 604800.0],
                                 dims=[1, 2, 3]),
    "cmb_diffusion_time": grid(x=[1e-09, 1e-06, 1e-05, 0.001, 0.01], D=[1e-14, 1e-12, 1e-10, 2.3e-09],
                               dims=[1, 2, 3]),
    "cmb_stokes_einstein": grid(T=[277.15, 298.15, 310.15], eta=[0.00089, 0.00069, 0.001, 0.05],
                                r=[1e-10, 2.5e-09, 5e-08, 1e-06]),
    "cmb_frap_diffusion": grid(w=[2e-07, 1e-06, 2.5e-06, 1e-05], t_half=[0.01, 0.5, 12.0, 300.0, 3600.0]),
    "cmb_diffusion_limited_rate": grid(DA=[1e-11, 1e-10, 2e-09], DB=[1e-10, 1e-09], rA=[2e-10, 2e-09, 5e-08],
                                       rB=[5e-10, 3e-09]),
    "cmb_membrane_permeability": grid(D=[1e-12, 1e-10], K=[0.0001, 0.01, 2.0], L=[5e-09],
                                      C_out=[0.0, 1.0, 10.0, 150.0], C_in=[0.0, 1.0, 149.9999]) + [
        {"D": 1e-10, "K": 0.01, "L": 5e-09, "C_out": 5.0, "C_in": 5.0001},
    ],
    # Short times (0.1 s against minutes of equilibration) and slow solutes are where the start
    # and the small change meet; long times where the decay is tiny. A washout (C_out = 0) only as
    # long as its C stays within the double range.
    "cmb_cell_equilibration": grid(r=[1e-06, 5e-05], P=[1e-10, 1e-08, 2e-06],
                                   C_out=[1.0, 150.0], C0=[0.0, 5.0, 149.9],
                                   t=[0.1, 1.0, 30.0, 3600.0, 86400.0])
    + grid(r=[1e-06, 5e-05], P=[1e-10, 1e-08], C_out=[0.0], C0=[5.0, 149.9], t=[0.1, 30.0, 3600.0])
    + [
        {"r": 1e-05, "P": 1e-07, "C_out": 10.0, "C0": 0.0, "t": 0.001},
        {"r": 5e-06, "P": 2e-08, "C_out": 1.0, "C0": 5.0, "t": 60.0},
        {"r": 1e-05, "P": 1e-09, "C_out": 300.0, "C0": 290.0, "t": 0.5},
        {"r": 1e-06, "P": 2e-06, "C_out": 0.0, "C0": 5.0, "t": 30.0},
    ],
    "cmb_osmolarity_tonicity": [
        {"c": c, "i": i, "osm_cell": osm}
        for c, i in _SOLUTIONS
        for osm in [270.0, 286.44, 290.6, 298.6, 300.0, 308.75, 313.0, 315.0]
    ] + [
        {"c": [0.1, 0.2], "i": [1.0, 1.0], "osm_cell": 0.3},
        {"c": [146.45], "i": [2.0], "osm_cell": 290.0},
        {"c": [151.5], "i": [2.0], "osm_cell": 300.0},
        {"c": [148.5], "i": [2.0], "osm_cell": 300.0},
    ],
    "cmb_osmotic_pressure": grid(i=[1.0, 1.86, 2.0, 3.0], c=[0.001, 1.0, 150.0, 300.0, 1000.0],
                                 T=[277.15, 298.15, 310.15]),
    # Near-isotonic steps (osm1 close to osm0) and an almost inert cell (b close to 1).
    "cmb_cell_volume_osmotic": grid(V0=[9e-17, 4e-12], b=[0.0, 0.2, 0.4, 0.999],
                                    osm0=[290.0, 300.0], osm1=[150.0, 290.0, 290.5, 300.0001, 600.0]),
    "cmb_nernst_potential": [
        {"z": z, "C_out": co, "C_in": ci, "T": T}
        for z in [-2, -1, 1, 2]
        for co, ci in _ION_PAIRS
        for T in [298.15, 310.15]
    ],
    # A from a trace (0.001 mM) to a dominant anion; c from dilute to physiological salt.
    "cmb_donnan_equilibrium": grid(A=[0.001, 0.1, 10.0, 100.0, 10000.0], zA=[1, 2, 3],
                                   c=[0.001, 1.0, 100.0, 150.0], T=[298.15, 310.15]) + [
        {"A": 100.0, "zA": 1, "c": 0.001, "T": 298.15},
        {"A": 10000000000.0, "zA": 1, "c": 1.0, "T": 298.15},
    ],
    # V from resting to depolarised, E of K, Na, Cl and Ca, and V within a microvolt of E.
    "cmb_channel_current": grid(N=[1, 100000], Po=[0.0, 0.3, 1.0], gamma=[1e-12, 2e-11],
                                V=[-0.07, -0.04, 0.02], E=[-0.09, -0.0700001, 0.06]) + [
        {"N": 10, "Po": 0.5, "gamma": 1e-11, "V": -0.065, "E": -0.0650000001},
    ],
}

# A fast solute washed out for an hour or a day: the true C (e^-kt down to 1e-225138) lies below
# the smallest double, so 0.0 is the nearest answer there is.
TAILS = {
    "cmb_cell_equilibration": grid(r=[1e-06, 5e-05], P=[2e-06], C_out=[0.0], C0=[5.0], t=[3600.0, 86400.0]),
}


def _frap_diffusion(w, t_half):
    # The half-recovery equation e^-x (I0(x) + I1(x)) = 1/2 solved outright (the transcription sums
    # the Bessel series only to 1e-18).
    x = mp.findroot(lambda z: mp.exp(-z) * (mp.besseli(0, z) + mp.besseli(1, z)) - mp.mpf(1) / 2, 2.2)
    tauD = x * t_half / 2
    D = w * w / (4 * tauD)
    return {"D": D, "D_um2_s": D * mp.mpf(1e12), "tauD": tauD, "gamma": tauD / t_half}


REFERENCES = {"cmb_frap_diffusion": _frap_diffusion}
