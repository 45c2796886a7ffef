"""Everyday inputs for the enzyme_kinetics capabilities: Km from 0.1 uM to 100 mM, substrate from far
below to far above Km, rates of nmol/L per minute to mmol/L per second, trace to saturating inhibitors
with nanomolar to millimolar Ki, noisy measured rate data for the fits, temperatures 0.01 K to 40 K apart
and spectrophotometric assays of everyday absorbance changes."""
from support import grid

# Concentrations arrive in mol/m^3 (numerically mM), rates in mol/(m^3*s); the fits take plain numbers.
KM = [1e-4, 0.002, 0.05, 1.0, 100.0]
S_VALUES = [0.0, 1e-5, 0.001, 0.05, 0.3, 10.0]
VMAX = [1.7e-9, 1e-4, 0.0016666666666666668, 0.25]

# Inhibitor concentrations from traces (pM in a nM-Ki assay) to saturating; Ki from 1 nM to 5 mM.
INHIBITION = grid(Vmax=[1e-4], Km=[0.002, 0.05, 1.0], S=[0.0, 0.001, 0.05, 10.0],
                  I=[0.0, 1e-9, 1e-7, 1e-5, 0.001, 0.02, 0.5], Ki=[1e-6, 0.0003, 0.01, 5.0]) + [
    {"Vmax": 2e-06, "Km": 1.0, "S": 0.5, "I": 0.5, "Ki": 0.25},
    {"Vmax": 0.0016666666666666668, "Km": 0.05, "S": 0.1, "I": 1e-6, "Ki": 0.01},
    {"Vmax": 3.3e-7, "Km": 0.012, "S": 0.012, "I": 2.5e-6, "Ki": 4.1e-6},
    {"Vmax": 0.25, "Km": 20.0, "S": 0.2, "I": 1e-8, "Ki": 3e-5},
    {"Vmax": 0.0001, "Km": 0.002, "S": 100.0, "I": 0.05, "Ki": 0.01},
]

# Measured initial rates (a few per cent noise), in the units a user types them in: uM and uM/min,
# mM and mM/s (SI numbers), nM and nM/s, with S around, below and above Km.
RATE_DATA = [
    {"S": [0.5, 1.0, 2.5, 5.0, 10.0, 25.0, 50.0], "v": [4.8, 9.1, 19.6, 31.2, 44.9, 62.3, 70.8]},
    {"S": [0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2],
     "v": [1.1e-05, 2.4e-05, 4.1e-05, 6.3e-05, 8.9e-05, 0.000102, 0.000112]},
    {"S": [0.1, 0.2, 0.4, 0.8], "v": [0.98, 1.93, 3.71, 6.9]},
    {"S": [40.0, 80.0, 160.0, 320.0, 640.0], "v": [0.0213, 0.0311, 0.0392, 0.0451, 0.0479]},
    {"S": [1.0, 3.0, 10.0, 30.0, 100.0, 300.0, 1000.0, 3000.0],
     "v": [0.52, 1.49, 4.3, 9.8, 16.9, 21.1, 23.4, 23.9]},
    # A precise assay (rates to four digits, 0.03 per cent off the curve): small residuals.
    {"S": [0.5, 1.0, 2.0, 4.0, 8.0], "v": [2.001, 3.332, 5.003, 6.664, 8.002]},
]
LINEWEAVER_DATA = RATE_DATA + [
    {"S": [1.0, 2.0, 5.0, 10.0, 20.0, 50.0], "v": [16.7, 28.6, 50.0, 66.7, 80.0, 90.9]},
    {"S": [0.5, 1.0, 2.0, 4.0], "v": [2.1, 3.4, 5.1, 6.6]},
    # Every S far below Km: the line's intercept is small beside its rise over the data.
    {"S": [0.01, 0.02, 0.05, 0.1, 0.2], "v": [0.0101, 0.0198, 0.0507, 0.098, 0.1985]},
    {"S": [0.05, 0.1, 0.15, 0.2, 0.25], "v": [0.049, 0.0962, 0.1447, 0.188, 0.2361]},
    # Every S far above Km: the slope is small beside the intercept.
    {"S": [50.0, 100.0, 200.0, 500.0, 1000.0], "v": [95.1, 97.8, 98.7, 99.6, 99.8]},
    # Rates that are exactly Vmax = 100, Km = 5 (to the double).
    {"S": [1.0, 2.0, 5.0, 10.0, 20.0, 50.0],
     "v": [16.666666666666668, 28.571428571428573, 50.0, 66.66666666666667, 80.0, 90.9090909090909]},
    # A narrow range of S.
    {"S": [4.0, 4.5, 5.0, 5.5, 6.0], "v": [44.1, 47.2, 49.8, 52.6, 54.3]},
    {"S": [1e-06, 3e-06, 1e-05, 3e-05, 0.0001], "v": [2.1e-09, 5.8e-09, 1.62e-08, 3.1e-08, 4.4e-08]},
]

CASES = {
    "cmb_michaelis_menten_rate": grid(Vmax=VMAX, Km=KM, S=S_VALUES) + [
        {"Vmax": 0.0016666666666666668, "Km": 0.05, "S": 0.049999},
        {"Vmax": 0.0016666666666666668, "Km": 0.05, "S": 1e4},
    ],
    "cmb_substrate_for_fraction_of_vmax": grid(
        Km=KM, f=[0.001, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.95, 0.99, 0.999, 0.999999]),
    "cmb_kcat_catalytic_efficiency": grid(Vmax=[1e-7, 0.001, 0.25], Et=[1e-9, 1e-6, 1e-5, 0.001],
                                          Km=[1e-4, 0.025, 10.0]),
    # The nonlinear fit is slow at 60 digits: a handful of data sets.
    "cmb_michaelis_menten_nonlinear_fit": RATE_DATA,
    "cmb_lineweaver_burk_fit": LINEWEAVER_DATA,
    "cmb_competitive_inhibition": INHIBITION,
    "cmb_uncompetitive_inhibition": INHIBITION,
    "cmb_noncompetitive_inhibition": INHIBITION,
    "cmb_mixed_inhibition": grid(Vmax=[1e-4], Km=[0.002, 1.0], S=[0.0, 0.001, 0.05, 10.0],
                                 I=[0.0, 1e-9, 1e-5, 0.02], Ki=[1e-6, 0.01], Kii=[1e-6, 0.01, 0.04, 5.0]),
    "cmb_ic50_to_ki": grid(mode=["competitive", "uncompetitive", "noncompetitive"],
                           IC50=[1e-6, 0.00037, 0.01, 2.5], S=[1e-5, 0.05, 0.1, 10.0], Km=[1e-4, 0.05, 3.0]),
    # Temperatures from ice to fever, 0.01 K to 40 K apart in both directions, as a thermometer reads
    # them; near-equal pairs over the whole range of Q10.
    "cmb_q10_temperature": grid(k1=[10.0], T1=[277.15, 298.15, 310.15],
                                T2=[273.15, 298.16, 298.25, 303.15, 308.15, 310.16, 310.65, 311.15, 315.15],
                                Q10=[1.1, 2.0, 2.5, 3.7]) + grid(
        k1=[1e-5, 0.0035, 4.5, 5e4], T1=[310.15], T2=[309.15, 293.15], Q10=[2.0]) + grid(
        k1=[10.0], T1=[277.15, 293.15, 303.15, 310.15, 315.65],
        T2=[277.16, 277.17, 293.14, 293.16, 303.13, 303.17, 310.14, 310.17, 315.64, 315.66],
        Q10=[1.3, 2.0, 2.9]) + [
        {"k1": 10.0, "T1": 296.0, "T2": 300.0, "Q10": 1.01},
    ],
    "cmb_enzyme_assay_activity": grid(dA=[0.001, 0.12, -0.5], dt=[10.0, 60.0, 600.0], eps=[622.0, 1360.0],
                                      l=[0.01], V_assay=[1e-06, 2e-07], V_enzyme=[1e-08, 2e-08, 2e-07],
                                      protein=[0.05, 2.0]) + [
        {"dA": 0.12, "dt": 60.0, "eps": 622.0, "l": 0.01, "V_assay": 1e-06, "V_enzyme": 2e-08},
        {"dA": -0.3, "dt": 120.0, "eps": 622.0, "l": 0.005, "V_assay": 3e-06, "V_enzyme": 5e-08},
    ],
}

TAILS = {
    # Temperatures a hundred-millionth of a kelvin apart: no thermometer reads them, but they show
    # how far the activation energy keeps its digits.
    "cmb_q10_temperature": [
        {"k1": 10.0, "T1": 310.15, "T2": 310.15000001, "Q10": 2.0},
        {"k1": 10.0, "T1": 298.15, "T2": 298.150000001, "Q10": 2.3},
    ],
    # Rates that are exactly Vmax = 10, Km = 2 (to the double): the residual sum of squares is
    # rounding noise (about 1e-29 against a true value near 1e-32), so it has no digits to check.
    "cmb_michaelis_menten_nonlinear_fit": [
        {"S": [0.5, 1.0, 2.0, 4.0, 8.0], "v": [2.0, 3.3333333333333335, 5.0, 6.666666666666667, 8.0]},
    ],
    # Every S some 10,000 times below Km: the rates rise in proportion to S and the line's intercept
    # (1/Vmax) is about 1e-5 of the mean of 1/v. intercept = mean(y) - slope * mean(x) then cancels
    # five digits inside fit_line, and the rounding of the reciprocals 1/S and 1/v is amplified as
    # much; the intercept, Km and Vmax come out up to a dozen units off in the 12th digit.
    "cmb_lineweaver_burk_fit": [
        {"S": [0.01, 0.02, 0.05, 0.1, 0.2], "v": [0.0005992, 0.0012, 0.002995, 0.005993, 0.01194]},
    ],
}

REFERENCES = {}
