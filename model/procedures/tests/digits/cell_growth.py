"""Everyday inputs for the cell-growth capabilities: counts from tens to billions, doubling times of
20 minutes to days, times from seconds to a week, cultures started near their capacity or their
target, substrate from trace to plenty, cell sizes of bacteria to oocytes, and cell cycles with a
short phase (M or G2 of 1 to 2 % of the cycle)."""
from support import grid

HOUR = 3600.0

CASES = {
    "cmb_hemocytometer_count": grid(counts=[[52.0, 48.0, 55.0, 45.0], [0.0, 1.0, 0.0, 2.0, 1.0], [103.0, 99.0, 101.0]],
                                    dilution=[1.0, 2.0, 10.0], V=[1e-6, 5e-5]),
    "cmb_plate_count": grid(colonies=[0, 1, 30, 150, 299], dilution=[1.0, 1e3, 1e6, 1e8], V=[1e-7, 1e-6]),
    "cmb_transformation_efficiency": grid(colonies=[1, 200, 1500], m_DNA=[1e-13, 1e-12, 1e-10],
                                          V_plated=[1e-7, 1e-4], V_total=[1e-6, 1e-3]),
    "cmb_logistic_growth": grid(N0=[10.0, 1e4, 4.9e7, 4.9999999e7, 5.0000001e7, 9.99e7], K=[1e8], r=[1e-5, 2e-4, 5.8e-4],
                                t=[0.0, 0.1, 60.0, 36000.0, 604800.0]),
    "cmb_logistic_time_to_reach": grid(N0=[10.0, 1e4, 4.9e7], K=[1e8, 1e9], r=[1e-5, 2e-4],
                                       N=[5e7, 4.9000001e7, 9.9e7, 9.9999e7]),
    "cmb_monod_growth_rate": grid(mu_max=[5e-5, 2e-4, 5.8e-4], S=[0.0, 1e-6, 0.05, 20.0], Ks=[1e-4, 0.01, 0.2]),
    "cmb_monod_batch_time": grid(X0=[0.01, 0.1], S0=[1.0, 10.0], Y=[0.5], mu_max=[2e-4], Ks=[0.01, 0.2],
                                 X=[0.10001, 0.1001, 0.2, 4.0, 5.09]) + [
        # The end of the batch, where the rounding of X0 + Y S0 is most of what is left; just after
        # the start; and a trace of substrate beside much biomass.
        {"X0": X0, "S0": S0, "Y": Y, "mu_max": 2e-4, "Ks": 0.2, "X": X}
        for X0, S0, Y, X in [(1e-7, 10.0, 0.5, 5.0), (1e-5, 10.0, 0.5, 5.0), (0.01, 20.0, 0.45, 9.0099999),
                             (0.05, 10.0, 0.5, 0.0500000001), (1.0, 1e-6, 0.5, 1.0000001)]
    ],
    "cmb_growth_rate_fit": [
        {"t": [0.0, 1.0, 2.0, 3.0, 4.0], "N": [1000.0, 1980.0, 4100.0, 7900.0, 16200.0]},
        {"t": [0.0, 1800.0, 3600.0, 5400.0, 7200.0], "N": [2.1e5, 4.3e5, 8.2e5, 1.71e6, 3.3e6]},
        {"t": [86400.0, 86460.0, 86520.0, 86580.0], "N": [5.0e6, 5.04e6, 5.07e6, 5.12e6]},
        {"t": [0.0, 0.5, 1.0, 1.5, 2.0, 2.5], "N": [31.0, 44.0, 60.0, 90.0, 121.0, 180.0]},
    ],
    "cmb_molecules_per_cell": grid(c=[1e-9, 1e-6, 1e-3, 150.0], V=[1e-18, 1e-15, 4e-12]),
    "cmb_exponential_growth": grid(N0=[1.0, 1000.0, 5e8], td=[1200.0, 1800.0, 86400.0], t=[0.0, 0.1, 60.0, 7200.0, 604800.0]),
    "cmb_doubling_time_from_counts": grid(N0=[10.0, 10000.0, 1e6], N=[10001.0, 10500.0, 160000.0, 1000001.0, 1e9],
                                          t=[60.0, 28800.0]),
    "cmb_cell_geometry": [{"d": d} for d in (5e-7, 1e-6, 2.2e-6, 1e-5, 2.5e-5, 1.2e-4)],
    "cmb_cell_cycle_phase_durations": grid(Tc=[1200.0, 72000.0, 86400.0],
                                           fractions=[[0.45, 0.35, 0.15, 0.05], [0.3, 0.5, 0.18, 0.02]]),
    "cmb_cell_cycle_age_corrected": grid(Tc=[1200.0, 72000.0, 86400.0],
                                         fractions=[[0.45, 0.35, 0.15, 0.05], [0.3, 0.5, 0.18, 0.02],
                                                    [0.6, 0.3, 0.09, 0.01], [0.5, 0.3, 0.19, 0.01],
                                                    [0.4, 0.4, 0.19, 0.01]]),
}

# Logs of counts per mL cross 0 at 1 cfu/mL and 1 transformant per ug, where the count's conversion
# to mL carries one rounding.
ABSOLUTE = {"cmb_plate_count": {"log10_cfu_per_mL": 1e-15},
            "cmb_transformation_efficiency": {"log10_efficiency": 1e-15}}
