"""Everyday inputs for the binding capabilities: receptors and ligands from 10 pM to 1 mM, binders from
femtomolar to millimolar (tight, weak, depleted, in excess, at equivalence), free energies up to 5 M,
trace competitors, Hill and concerted curves up to 12 sites, rate constants of real complexes and
noisy saturation data."""
import random

import mpmath as mp
from support import grid

# Concentrations are mol/m^3 (1e-6 is 1 nM, 1000 is 1 M).
CONCENTRATIONS = [1e-8, 1e-6, 2.5e-5, 1e-3, 0.05, 1.0]
KDS = [1e-12, 1e-9, 3e-7, 1e-5, 2e-3, 1.0]


def saturation_data(Kd, Bmax, F, noise, seed, digits=3):
    """Bound and free values of one class of sites as measured: each B off by up to `noise` (relative)
    and both written to `digits` significant digits."""
    rng = random.Random(seed)
    B = [float("%.*g" % (digits, Bmax * f / (Kd + f) * (1.0 + noise * rng.uniform(-1.0, 1.0)))) for f in F]
    return {"B": B, "F": [float("%.*g" % (digits, f)) for f in F]}


CASES = {
    "cmb_fraction_bound": grid(L=CONCENTRATIONS, Kd=KDS) + grid(
        L=[3e-6, 0.0002], Kd=[1e-9, 5e-6, 0.001], Rt=[1e-8, 5e-5, 0.1]),

    # Receptor in excess, ligand in excess, equivalence (Rt = Lt) and near-equal totals, tight to weak.
    "cmb_ligand_depletion_binding": grid(Rt=CONCENTRATIONS, Lt=CONCENTRATIONS, Kd=KDS) + grid(
        Rt=[1e-5], Lt=[9.9e-6, 9.99e-6, 1.001e-5, 1.01e-5, 1.1e-5], Kd=[1e-12, 1e-9, 1e-7]) + [
        {"Rt": 0.01, "Lt": 1e-06, "Kd": 1e-12},
        {"Rt": 1e-06, "Lt": 0.01, "Kd": 1e-12},
        {"Rt": 0.0001, "Lt": 5e-05, "Kd": 2e-06},
        {"Rt": 0.001, "Lt": 1e-09, "Kd": 0.001},
    ],

    # Trace and saturating competitors, no ligand, no competitor.
    "cmb_competitive_occupancy": grid(
        L=[0.0, 1e-7, 1e-5, 0.01], Kd=[1e-9, 5e-6, 0.001],
        I=[0.0, 1e-12, 1e-8, 2e-5, 0.1], Ki=[1e-10, 1e-5, 0.5]),

    # Femtomolar to molar binders; near 1 M the free energy is near 0.
    "cmb_binding_free_energy": grid(
        Kd=[1e-12, 1e-9, 1e-6, 1e-05, 0.0025, 0.1, 1.0, 50.0, 500.0, 800.0, 950.0, 990.0, 999.0, 999.9,
            999.99, 1000.0, 1000.01, 1000.1, 1001.0, 1010.0, 1050.0, 1200.0, 2000.0, 5000.0],
        T=[277.15, 298.15, 310.15, 323.15]),

    # kon from 1e3 to 1e10 1/(M s), koff from a week's residence to milliseconds.
    "cmb_kd_from_rates": grid(kon=[1.0, 500.0, 1000.0, 3.7e4, 1e7], koff=[1e-6, 2.5e-5, 0.001, 0.2, 13.0, 800.0]),

    # Noisy saturation series in several units (nM and fmol/mg, pM, mol/m^3) and a few points only.
    "cmb_scatchard_fit": [
        saturation_data(5.0, 100.0, [1.0, 2.0, 5.0, 10.0, 20.0], 0.03, 1),
        saturation_data(0.8, 2400.0, [0.05, 0.1, 0.2, 0.4, 0.8, 1.6, 3.2, 6.4], 0.05, 2),
        saturation_data(0.8, 2400.0, [0.05, 0.1, 0.2, 0.4, 0.8, 1.6, 3.2, 6.4], 0.05, 2, digits=4),
        saturation_data(120.0, 35.0, [10.0, 30.0, 100.0, 300.0, 1000.0], 0.08, 3),
        saturation_data(2e-6, 3e-5, [2e-7, 5e-7, 1e-6, 2e-6, 5e-6, 1e-5, 2e-5], 0.04, 4),
        saturation_data(15.0, 0.85, [1.0, 3.0, 9.0, 27.0, 81.0, 243.0], 0.02, 5),
        saturation_data(0.05, 12.0, [0.01, 0.02, 0.05], 0.05, 6),
        saturation_data(3.0, 500.0, [0.3 * k for k in range(1, 13)], 0.1, 7),
        saturation_data(1.0, 250.0, [40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 100.0], 0.002, 8, digits=5),
        saturation_data(0.4, 60.0, [0.02 * 1.1 ** k for k in range(50)], 0.03, 9),
        {"B": [9.0, 16.5, 28.0, 41.0], "F": [0.5, 1.0, 2.0, 4.0]},
    ],

    # Shallow to steep curves (n up to 12), far below to far above half saturation.
    "cmb_hill_equation": grid(L=[1e-6, 0.001, 0.026, 0.03, 5.0], K=[1e-5, 0.026, 1.0], n=[0.37, 1.0, 2.8, 4.0, 12.0]),
    "cmb_hill_ligand_for_fraction": grid(
        K=[2e-5, 0.026, 1.0], n=[0.5, 1.0, 2.8, 4.0, 12.0], theta=[0.001, 0.1, 0.2, 0.5, 0.9, 0.99, 0.999999]),
    # EC90 / EC10 from 81-fold (n = 1) to steep curves, and near-equal pairs.
    "cmb_hill_coefficient_from_ec": [
        {"EC10": a, "EC90": a * r} for a in [1e-6, 0.001, 0.3] for r in [1.5, 3.0, 9.0, 81.0, 6561.0]
    ] + [
        {"EC10": 0.001, "EC90": 0.0012}, {"EC10": 0.001, "EC90": 0.00101}, {"EC10": 0.001, "EC90": 0.001001},
        {"EC10": 2.5e-5, "EC90": 2.5001e-5}, {"EC10": 0.0199, "EC90": 0.02}, {"EC10": 0.001, "EC90": 0.001000001},
        {"EC10": 0.04, "EC90": 0.04000001},
    ],
    "cmb_mwc_saturation": grid(S=[1e-6, 0.0005, 0.01, 2.0], KR=[0.002], c=[1e-4, 0.01, 0.3],
                               L0=[1.0, 9000.0, 1e8], n=[1, 2, 4, 12]) + [
        {"S": 0.5, "KR": 0.1, "c": 0.1, "L0": 100.0, "n": 2}, {"S": 0.03, "KR": 0.1, "c": 0.02, "L0": 1e5, "n": 6}],
}

TAILS = {}


def binding_free_energy(Kd, T):
    """RT ln(Kd / 1 mol/L) with the quotient exact: the transcription's Kd * 0.001 carries the binary
    0.001, which is not 1/1000 (at Kd = 1000 it would make the true 0 into 2e-20)."""
    dG = (mp.mpf(8.31446261815324) * T) * mp.log(Kd / 1000)
    return {"dG": dG, "dG_kJ_mol": dG / 1000, "dG_kcal_mol": dG / 4184}


REFERENCES = {"cmb_binding_free_energy": binding_free_energy}
