"""Enzyme kinetics: Michaelis-Menten rates and fits, inhibition, temperature dependence and assay activity."""

from formula import SEP, THIN, eq, f, fence, g, i, n, o, p, r, s, sub, subsup, sup, sym, t
from records import ask, inp, out

M = "−"   # the minus of formula trees


def conc(x):
    """[x], a concentration."""
    return (r("["), i(x), r("]"))


def big(symbol, lower):
    """A big operator (∑, min) with a lower limit row."""
    return ["L", symbol, g(*lower), None]


def factor(k):
    """(1 + [I]/k), the factor by which an inhibitor constant k scales a constant."""
    return fence("(", ")", n(1), o("+"), f(conc("I"), k))


VMAX = sub(i("V"), r("max"))
KM = sym("K", "m")
KI = sym("K", "i")
KII = subsup(i("K"), i("i"), r("′"))
KCAT = sub(i("k"), r("cat"))
RATE = (VMAX,) + conc("S")                     # Vmax [S], the numerator of every rate
AT_LEAST_3 = g(i("n"), o("≥"), n(3))          # the number of points
# The competitive, uncompetitive and noncompetitive rates share their inputs, outputs and assumptions.
INHIBITION_INPUTS = [
    inp('Vmax', 'reaction_rate', 'number', 'maximum rate without inhibitor'),
    inp('Km', 'molar_concentration', 'number', 'Michaelis constant'),
    inp('S', 'molar_concentration', 'number', 'substrate concentration'),
    inp('I', 'molar_concentration', 'number', 'inhibitor concentration'),
    inp('Ki', 'molar_concentration', 'number', 'inhibition (dissociation) constant'),
]
INHIBITION_OUTPUTS = [
    out('v', 'reaction_rate', 'rate with the inhibitor'),
    out('Km_app', 'molar_concentration', 'apparent Km'),
    out('Vmax_app', 'reaction_rate', 'apparent Vmax'),
    out('percent_inhibition', 'number', 'per cent inhibition at this S'),
]
INHIBITION_ASSUMPTIONS = ['Vmax, Km, Ki > 0', 'S, I >= 0', 'rapid-equilibrium inhibitor binding']
INHIBITION_CONDITIONS = [g(VMAX, p(), KM, p(), KI, o(">"), n(0)), g(i("S"), p(), i("I"), o("≥"), n(0)), None]

CAPABILITIES = [
    dict(
        key='cmb_michaelis_menten_rate',
        name='Michaelis-Menten reaction rate',
        topic='enzyme kinetics / Michaelis-Menten',
        method='v = Vmax S / (Km + S)',
        primary='v',
        inputs=[
            inp('Vmax', 'reaction_rate', 'number', 'maximum rate'),
            inp('Km', 'molar_concentration', 'number', 'Michaelis constant'),
            inp('S', 'molar_concentration', 'number', 'substrate concentration'),
        ],
        outputs=[
            out('v', 'reaction_rate', 'initial rate'),
            out('v_uM_min', 'number', 'rate in uM/min'),
            out('fraction', 'number', 'v / Vmax'),
        ],
        assumptions=['Vmax, Km > 0', 'S >= 0', 'initial-rate conditions, S >> E'],
        purpose='The initial rate of an enzyme-catalysed reaction at substrate concentration S from Vmax and Km, and the fraction of Vmax.',
        eq=[('v = (V', 0), ('max', 2), ('[S])/(K', 0), ('m', 2), (' + [S])', 0)],
        math=eq(i("v"), o("="), f(RATE, (KM, o("+")) + conc("S"))),
        cond_math=[g(VMAX, p(), KM, o(">"), n(0)), g(i("S"), o("≥"), n(0)),
                   g(t("initial rate"), p(), s(0.5), i("S"), o("≫"), i("E"))],
        example=dict(Vmax=0.0016666666666666668, Km=0.05, S=0.1),
        expect=dict(v=0.00111111111111, v_uM_min=66.6666666667, fraction=0.666666666667),
        title='Michaelis-Menten rate',
        q1='Vmax = 100 uM/min, Km = 50 uM, S = 100 uM',
        q2='Vmax = 0.12 uM/min, Km = 2000 uM, S = 500 uM',
        extra=[ask('Vmax = 100 uM/min, Km = 50 uM, S = 0.1 mM')],
    ),

    dict(
        key='cmb_substrate_for_fraction_of_vmax',
        name='Substrate concentration for a fraction of Vmax',
        topic='enzyme kinetics / Michaelis-Menten',
        method='S = Km f / (1 - f)',
        primary='S',
        inputs=[
            inp('Km', 'molar_concentration', 'number', 'Michaelis constant'),
            inp('f', 'number', 'number', 'fraction of Vmax (0 to 1)'),
        ],
        outputs=[
            out('S', 'molar_concentration', 'required substrate concentration'),
            out('S_uM', 'number', 'S in uM'),
            out('S_over_Km', 'number', 'S as a multiple of Km'),
        ],
        assumptions=['Km > 0', '0 < f < 1'],
        purpose='The substrate concentration at which a Michaelis-Menten enzyme runs at a fraction f of Vmax (e.g. 90 % needs 9 Km).',
        eq=[('[S] = K', 0), ('m', 2), ('f/(1 - f)', 0)],
        math=eq(conc("S"), o("="), f((KM, i("f")), (n(1), o(M), i("f")))),
        cond_math=[g(KM, o(">"), n(0)), g(n(0), o("<"), i("f"), o("<"), n(1))],
        example=dict(Km=0.05, f=0.9),
        expect=dict(S=0.45, S_uM=450.0, S_over_Km=9.0),
        title='Substrate for a fraction of Vmax',
        q1='Km = 50 uM, f = 90%',
        q2='Km = 2000 uM, f = 25%',
        extra=[ask('Km = 50 uM, f = 90%')],
    ),

    dict(
        key='cmb_kcat_catalytic_efficiency',
        name='Turnover number kcat and catalytic efficiency kcat/Km',
        topic='enzyme kinetics / Michaelis-Menten',
        method='kcat = Vmax / [E]t; efficiency = kcat / Km',
        primary='kcat',
        inputs=[
            inp('Vmax', 'reaction_rate', 'number', 'maximum rate'),
            inp('Et', 'molar_concentration', 'number', 'total enzyme concentration'),
            inp('Km', 'molar_concentration', 'number', 'Michaelis constant'),
        ],
        outputs=[
            out('kcat', 'first_order_rate_constant', 'turnover number'),
            out('kcat_per_s', 'number', 'kcat in 1/s'),
            out('efficiency', 'second_order_rate_constant', 'catalytic efficiency kcat/Km'),
            out('efficiency_per_M_s', 'number', 'kcat/Km in 1/(M s)'),
            out('turnover_time', 'time', 'time per catalytic event 1/kcat'),
        ],
        assumptions=['Vmax, Et, Km > 0'],
        purpose='The turnover number kcat = Vmax/[E]t, the catalytic efficiency kcat/Km (compare with the diffusion limit of about 1e8-1e9 per M per s) and the time per turnover.',
        eq=[('k', 0), ('cat', 2), (' = V', 0), ('max', 2), ('/([E]', 0), ('t', 2), ('),    η = k', 0), ('cat', 2), ('/K', 0), ('m', 2)],
        math=eq(KCAT, o("="), f(VMAX, (r("["), i("E"), sub(r("]"), i("t")))), SEP,
                i("η"), o("="), f(KCAT, KM)),
        cond_math=[g(VMAX, p(), sym("E", "t"), p(), KM, o(">"), n(0))],
        example=dict(Vmax=0.001, Et=1e-05, Km=0.025),
        expect=dict(kcat=100.0, kcat_per_s=100.0, efficiency=4000.0,
                    efficiency_per_M_s=4000000.0, turnover_time=0.01),
        title='kcat and catalytic efficiency',
        q1='Vmax = 60 uM/min, Et = 10 nM, Km = 25 uM',
        q2='Vmax = 0.3 uM/min, Et = 2 nM, Km = 1500 uM',
        extra=[ask('Vmax = 60 uM/min, Et = 10 nM, Km = 25 uM', title='Catalytic efficiency')],
    ),

    dict(
        key='cmb_michaelis_menten_nonlinear_fit',
        name='Km and Vmax by nonlinear least squares',
        topic='enzyme kinetics / Michaelis-Menten',
        method='Vmax profiled out (Vmax = sum v g / sum g^2, g = S/(Km + S)); the stationary point in Km found by bisection',
        primary='Km',
        inputs=[
            inp('S', 'number', 'vector', 'substrate concentrations (any one unit)', min_length=3, max_length=50),
            inp('v', 'number', 'vector', 'initial rates (any one unit)', min_length=3, max_length=50),
        ],
        outputs=[
            out('Km', 'number', 'Michaelis constant (unit of S)'),
            out('Vmax', 'number', 'maximum rate (unit of v)'),
            out('rss', 'number', 'residual sum of squares'),
            out('r2', 'number', 'coefficient of determination'),
        ],
        assumptions=['at least 3 points', 'S, v > 0', 'an interior least-squares minimum'],
        purpose='Km and Vmax fitted directly to initial-rate data by nonlinear least squares on v = Vmax S/(Km + S) (no linearizing transform), with the residual sum of squares and r^2.',
        eq=[('min', 0), ('V,K', 2), ('∑', 0), ('i', 2), ('(v', 0), ('i', 2), (' - (V S', 0), ('i', 2), (')/(K + S', 0), ('i', 2), ('))', 0), ('2', 1)],
        math=eq(big("min", (i("V"), p(), i("K"))), big("∑", (i("i"),)),
                sup(fence("(", ")", sym("v", "i"), o(M), f((i("V"), sym("S", "i")), (i("K"), o("+"), sym("S", "i")))), n(2))),
        cond_math=[AT_LEAST_3, g(i("S"), p(), i("v"), o(">"), n(0)), g(t("an interior least-squares minimum"))],
        example=dict(S=[1.0, 2.0, 5.0, 10.0, 20.0, 50.0], v=[16.0, 29.5, 49.0, 68.0, 79.0, 92.0]),
        expect=dict(Km=5.07927661205, Vmax=100.713684406, rss=5.86752641346, r2=0.998641527345),
        title='Nonlinear Michaelis-Menten fit',
        q1='S = [1, 2, 5, 10, 20, 50], v = [16, 29.5, 49, 68, 79, 92]',
        q2='S = [0.5, 1, 2, 4, 8], v = [2, 3.5, 5, 6.7, 7.9]',
    ),

    dict(
        key='cmb_lineweaver_burk_fit',
        name='Km and Vmax from a Lineweaver-Burk plot',
        topic='enzyme kinetics / Michaelis-Menten',
        method='least squares 1/v = a + b/S; Vmax = 1/a; Km = b/a',
        primary='Km',
        inputs=[
            inp('S', 'number', 'vector', 'substrate concentrations (any one unit, e.g. uM)', min_length=3, max_length=50),
            inp('v', 'number', 'vector', 'initial rates (any one unit)', min_length=3, max_length=50),
        ],
        outputs=[
            out('Km', 'number', 'Michaelis constant (unit of S)'),
            out('Vmax', 'number', 'maximum rate (unit of v)'),
            out('slope', 'number', 'slope Km/Vmax'),
            out('intercept', 'number', 'intercept 1/Vmax'),
            out('r2', 'number', 'r^2 of the double-reciprocal line'),
        ],
        assumptions=['at least 3 points', 'S, v > 0', 'positive slope and intercept'],
        purpose='Km and Vmax from initial-rate data by the double-reciprocal (Lineweaver-Burk) least-squares line 1/v = (Km/Vmax)(1/S) + 1/Vmax.',
        eq=[('1/v = K', 0), ('m', 2), ('/V', 0), ('max', 2), ('1/([S]) + 1/V', 0), ('max', 2)],
        math=eq(f(n(1), i("v")), o("="), f(KM, VMAX), f(n(1), conc("S")), o("+"), f(n(1), VMAX)),
        cond_math=[AT_LEAST_3, g(i("S"), p(), i("v"), o(">"), n(0)), g(f(KM, VMAX), p(), f(n(1), VMAX), o(">"), n(0))],
        example=dict(S=[1.0, 2.0, 5.0, 10.0, 20.0, 50.0], v=[16.7, 28.6, 50.0, 66.7, 80.0, 90.9]),
        expect=dict(Km=4.9822689045, Vmax=99.8888410873, slope=0.0498781330354,
                    intercept=0.0100111282613, r2=0.999999664252),
        title='Lineweaver-Burk fit',
        q1='S = [1, 2, 5, 10, 20, 50], v = [16.7, 28.6, 50, 66.7, 80, 90.9]',
        q2='S = [0.5, 1, 2, 4], v = [2.1, 3.4, 5.1, 6.6]',
    ),

    dict(
        key='cmb_competitive_inhibition',
        name='Competitive inhibition rate',
        topic='enzyme kinetics / inhibition',
        method='v = Vmax S / (Km (1 + I/Ki) + S)',
        primary='v',
        inputs=INHIBITION_INPUTS,
        outputs=INHIBITION_OUTPUTS,
        assumptions=INHIBITION_ASSUMPTIONS,
        purpose='The rate of an enzyme with a competitive inhibitor (binding free enzyme only): Km rises by (1 + I/Ki), Vmax unchanged.',
        eq=[('v = (V', 0), ('max', 2), ('[S])/(K', 0), ('m', 2), ('(1 + [I]/K', 0), ('i', 2), (') + [S])', 0)],
        math=eq(i("v"), o("="), f(RATE, (KM, factor(KI), o("+")) + conc("S"))),
        cond_math=INHIBITION_CONDITIONS,
        example=dict(Vmax=0.0001, Km=0.05, S=0.1, I=0.02, Ki=0.01),
        expect=dict(v=4e-05, Km_app=0.15, Vmax_app=0.0001, percent_inhibition=40.0),
        title='Competitive inhibition rate',
        q1='Vmax = 6 uM/min, Km = 50 uM, S = 100 uM, I = 20 uM, Ki = 10 uM',
        q2='Vmax = 0.12 uM/min, Km = 1000 uM, S = 500 uM, I = 500 uM, Ki = 250 uM',
    ),

    dict(
        key='cmb_uncompetitive_inhibition',
        name='Uncompetitive inhibition rate',
        topic='enzyme kinetics / inhibition',
        method='v = Vmax S / (Km + S (1 + I/Ki))',
        primary='v',
        inputs=INHIBITION_INPUTS,
        outputs=INHIBITION_OUTPUTS,
        assumptions=INHIBITION_ASSUMPTIONS,
        purpose='The rate of an enzyme with an uncompetitive inhibitor (binding the enzyme-substrate complex only): Km and Vmax both fall by (1 + I/Ki).',
        eq=[('v = (V', 0), ('max', 2), ('[S])/(K', 0), ('m', 2), (' + [S](1 + [I]/K', 0), ('i', 2), ('))', 0)],
        math=eq(i("v"), o("="), f(RATE, (KM, o("+")) + conc("S") + (factor(KI),))),
        cond_math=INHIBITION_CONDITIONS,
        example=dict(Vmax=0.0001, Km=0.05, S=0.1, I=0.02, Ki=0.01),
        expect=dict(v=2.85714285714e-05, Km_app=0.0166666666667, Vmax_app=3.33333333333e-05,
                    percent_inhibition=57.1428571429),
        title='Uncompetitive inhibition rate',
        q1='Vmax = 6 uM/min, Km = 50 uM, S = 100 uM, I = 20 uM, Ki = 10 uM',
        q2='Vmax = 0.12 uM/min, Km = 1000 uM, S = 500 uM, I = 500 uM, Ki = 250 uM',
    ),

    dict(
        key='cmb_noncompetitive_inhibition',
        name='Noncompetitive inhibition rate',
        topic='enzyme kinetics / inhibition',
        method='v = Vmax S / ((Km + S)(1 + I/Ki))',
        primary='v',
        inputs=INHIBITION_INPUTS,
        outputs=INHIBITION_OUTPUTS,
        assumptions=INHIBITION_ASSUMPTIONS,
        purpose='The rate of an enzyme with a pure noncompetitive inhibitor (equal affinity for E and ES): Vmax falls by (1 + I/Ki), Km unchanged.',
        eq=[('v = (V', 0), ('max', 2), ('[S])/((K', 0), ('m', 2), (' + [S])(1 + [I]/K', 0), ('i', 2), ('))', 0)],
        math=eq(i("v"), o("="), f(RATE, (fence("(", ")", KM, o("+"), *conc("S")), factor(KI)))),
        cond_math=INHIBITION_CONDITIONS,
        example=dict(Vmax=0.0001, Km=0.05, S=0.1, I=0.02, Ki=0.01),
        expect=dict(v=2.22222222222e-05, Km_app=0.05, Vmax_app=3.33333333333e-05,
                    percent_inhibition=66.6666666667),
        title='Noncompetitive inhibition rate',
        q1='Vmax = 6 uM/min, Km = 50 uM, S = 100 uM, I = 20 uM, Ki = 10 uM',
        q2='Vmax = 0.12 uM/min, Km = 1000 uM, S = 500 uM, I = 500 uM, Ki = 250 uM',
    ),

    dict(
        key='cmb_mixed_inhibition',
        name='Mixed inhibition rate',
        topic='enzyme kinetics / inhibition',
        method='v = Vmax S / (Km (1 + I/Ki) + S (1 + I/Kii)); Km_app = Km (1 + I/Ki)/(1 + I/Kii); Vmax_app = Vmax/(1 + I/Kii)',
        primary='v',
        inputs=[
            inp('Vmax', 'reaction_rate', 'number', 'maximum rate without inhibitor'),
            inp('Km', 'molar_concentration', 'number', 'Michaelis constant'),
            inp('S', 'molar_concentration', 'number', 'substrate concentration'),
            inp('I', 'molar_concentration', 'number', 'inhibitor concentration'),
            inp('Ki', 'molar_concentration', 'number', 'dissociation constant of EI'),
            inp('Kii', 'molar_concentration', 'number', 'dissociation constant of ESI'),
        ],
        outputs=[
            out('v', 'reaction_rate', 'rate with the inhibitor'),
            out('Km_app', 'molar_concentration', 'apparent Km'),
            out('Vmax_app', 'reaction_rate', 'apparent Vmax'),
            out('alpha', 'number', 'Kii / Ki'),
        ],
        assumptions=['Vmax, Km, Ki, Kii > 0', 'S, I >= 0', 'rapid equilibrium'],
        purpose='The rate, apparent Km and apparent Vmax of an enzyme with a mixed inhibitor that binds free enzyme (Ki) and the enzyme-substrate complex (Kii) with different affinities.',
        eq=[('v = (V', 0), ('max', 2), ('[S])/(K', 0), ('m', 2), ('(1 + ([I])/K', 0), ('i', 2), (') + [S](1 + ([I])/(K', 0), ('i', 2), ("')))", 0)],
        math=eq(i("v"), o("="), f(RATE, (KM, factor(KI), o("+")) + conc("S") + (factor(KII),))),
        cond_math=[g(VMAX, p(), KM, p(), KI, p(), KII, o(">"), n(0)), g(i("S"), p(), i("I"), o("≥"), n(0)), None],
        example=dict(Vmax=0.0001, Km=0.05, S=0.1, I=0.02, Ki=0.01, Kii=0.04),
        expect=dict(v=3.33333333333e-05, Km_app=0.1, Vmax_app=6.66666666667e-05, alpha=4.0),
        title='Mixed inhibition rate',
        q1='Vmax = 6 uM/min, Km = 50 uM, S = 100 uM, I = 20 uM, Ki = 10 uM, Kii = 40 uM',
        q2='Vmax = 0.12 uM/min, Km = 1000 uM, S = 500 uM, I = 500 uM, Ki = 1000 uM, Kii = 200 uM',
    ),

    dict(
        key='cmb_ic50_to_ki',
        name='Inhibition constant from IC50 (Cheng-Prusoff)',
        topic='enzyme kinetics / inhibition',
        method='competitive Ki = IC50/(1 + S/Km); uncompetitive Ki = IC50/(1 + Km/S); noncompetitive Ki = IC50',
        primary='Ki',
        inputs=[
            inp('mode', 'number', 'choice', 'mechanism of inhibition', choices=['competitive', 'uncompetitive', 'noncompetitive']),
            inp('IC50', 'molar_concentration', 'number', 'inhibitor concentration giving 50 % inhibition'),
            inp('S', 'molar_concentration', 'number', 'substrate concentration of the assay'),
            inp('Km', 'molar_concentration', 'number', 'Michaelis constant'),
        ],
        outputs=[
            out('Ki', 'molar_concentration', 'inhibition constant'),
            out('Ki_uM', 'number', 'Ki in uM'),
        ],
        assumptions=['IC50, S, Km > 0', 'inhibitor not depleted (I >> E)'],
        purpose='The inhibition constant Ki from a measured IC50 at substrate concentration S for a competitive, uncompetitive or noncompetitive inhibitor (Cheng-Prusoff relations).',
        eq=[('K', 0), ('i', 2), (' = (IC', 0), ('50', 2), (')/(1 + [S]/K', 0), ('m', 2), (') (competitive)', 0)],
        math=eq(KI, o("="), f(sub(r("IC"), n(50)), (n(1), o("+"), f(conc("S"), KM))), s(0.5), t("(competitive)")),
        cond_math=[g(sub(r("IC"), n(50)), p(), i("S"), p(), KM, o(">"), n(0)), g(i("I"), o("≫"), i("E"))],
        example=dict(mode='competitive', IC50=0.01, S=0.1, Km=0.05),
        expect=dict(Ki=0.00333333333333, Ki_uM=3.33333333333),
        title='Ki from IC50',
        q1='mode = competitive, IC50 = 10 uM, S = 100 uM, Km = 50 uM',
        q2='mode = uncompetitive, IC50 = 500 uM, S = 1000 uM, Km = 3000 uM',
        extra=[ask('mode = Competitive, IC50 = 10 uM, S = 0.1 mM, Km = 50 uM')],
    ),

    dict(
        key='cmb_q10_temperature',
        name='Rate at another temperature from Q10',
        topic='enzyme kinetics / temperature',
        method='k2 = k1 Q10^((T2 - T1)/10); Ea = R ln(k2/k1) / (1/T1 - 1/T2)',
        primary='k2',
        inputs=[
            inp('k1', 'number', 'number', 'rate at T1 (any unit)'),
            inp('T1', 'temperature', 'number', 'first temperature (degC is converted)'),
            inp('T2', 'temperature', 'number', 'second temperature (degC is converted)'),
            inp('Q10', 'number', 'number', 'temperature coefficient Q10'),
        ],
        outputs=[
            out('k2', 'number', 'rate at T2 (unit of k1)'),
            out('ratio', 'number', 'k2 / k1'),
            out('Ea', 'molar_energy', 'equivalent activation energy'),
            out('Ea_kJ_mol', 'number', 'activation energy in kJ/mol'),
        ],
        assumptions=['k1, Q10 > 0', 'T1 != T2, both > 0 K'],
        purpose='A biological rate at temperature T2 from its value at T1 and the temperature coefficient Q10, and the equivalent Arrhenius activation energy over that interval.',
        eq=[('k', 0), ('2', 2), (' = k', 0), ('1', 2), (' Q', 0), ('10', 2), ('(T2 - T1)/10', 1), (',    E', 0), ('a', 2), (' = (Rln(k', 0), ('2', 2), ('/k', 0), ('1', 2), ('))/(1/T', 0), ('1', 2), (' - 1/T', 0), ('2', 2), (')', 0)],
        math=eq(sym("k", 2), o("="), sym("k", 1), THIN, sup(sym("Q", 10), f((sym("T", 2), o(M), sym("T", 1)), n(10))), SEP,
                sym("E", "a"), o("="),
                f((i("R"), THIN, r("ln"), fence("(", ")", f(sym("k", 2), sym("k", 1)))),
                  (f(n(1), sym("T", 1)), o(M), f(n(1), sym("T", 2))))),
        cond_math=[g(sym("k", 1), p(), sym("Q", 10), o(">"), n(0)),
                   g(sym("T", 1), o("≠"), sym("T", 2), p(), s(0.5), sym("T", 1), p(), sym("T", 2), o(">"), n(0), THIN, r("K"))],
        example=dict(k1=10.0, T1=298.15, T2=308.15, Q10=2.0),
        expect=dict(k2=20.0, ratio=2.0, Ea=52948.8621657, Ea_kJ_mol=52.9488621657),
        title='Q10 temperature coefficient',
        q1='k1 = 10, T1 = 298.15 K, T2 = 308.15 K, Q10 = 2',
        q2='k1 = 4.5, T1 = 310.15 K, T2 = 293.15 K, Q10 = 2.5',
        extra=[ask('k1 = 10, T1 = 25 degC, T2 = 35 degC, Q10 = 2', title='Rate from Q10')],
    ),

    dict(
        key='cmb_enzyme_assay_activity',
        name='Enzyme activity and specific activity from a spectrophotometric assay',
        topic='enzyme kinetics / assays',
        method='rate = |dA|/dt / (eps l); U = rate x V_assay (umol/min); U/mL = U / V_enzyme; U/mg = (U/mL) / (mg/mL)',
        primary='units_per_mL',
        inputs=[
            inp('dA', 'number', 'number', 'absorbance change over dt'),
            inp('dt', 'time', 'number', 'time of the absorbance change'),
            inp('eps', 'molar_absorptivity', 'number', 'molar absorptivity of the measured product or substrate (NADH 6220 L/(mol cm))'),
            inp('l', 'length', 'number', 'path length'),
            inp('V_assay', 'volume', 'number', 'total assay volume'),
            inp('V_enzyme', 'volume', 'number', 'volume of enzyme sample added'),
            inp('protein', 'mass_concentration', 'number', 'protein concentration of the enzyme sample', required=False),
        ],
        outputs=[
            out('rate', 'reaction_rate', 'rate of concentration change in the cuvette'),
            out('units', 'number', 'activity in the cuvette in umol/min (U)'),
            out('units_per_mL', 'number', 'activity of the enzyme sample in U/mL'),
            out('specific_activity', 'number', 'specific activity in U/mg (when protein is given)'),
        ],
        assumptions=['dA != 0', 'dt, eps, l, volumes > 0', 'V_enzyme <= V_assay', 'linear initial rate'],
        purpose='The enzyme activity (units = umol/min) in a cuvette from the absorbance change over a time (Beer-Lambert), the activity per mL of the enzyme sample and, with its protein concentration, the specific activity (U/mg).',
        eq=[('U/mL = ((Δ A/Δ t) V', 0), ('assay', 2), (')/(ε ℓ V', 0), ('enz', 2), (')', 0)],
        math=eq(r("U/mL"), o("="),
                f((f((r("Δ"), i("A")), (r("Δ"), i("t"))), sub(i("V"), r("assay"))), (i("ε"), i("ℓ"), sub(i("V"), r("enz"))))),
        cond_math=[g(r("Δ"), i("A"), o("≠"), n(0)), g(r("Δ"), i("t"), p(), i("ε"), p(), i("ℓ"), p(), sub(i("V"), r("assay")), p(), sub(i("V"), r("enz")), o(">"), n(0)),
                   g(sub(i("V"), r("enz")), o("≤"), sub(i("V"), r("assay"))), g(t("linear initial rate"))],
        example=dict(dA=0.12, dt=60.0, eps=622.0, l=0.01, V_assay=1e-06, V_enzyme=2e-08, protein=0.5),
        expect=dict(rate=0.00032154340836, units=0.0192926045016, units_per_mL=0.96463022508,
                    specific_activity=1.92926045016),
        title='Enzyme assay activity',
        q1='dA = 0.12, dt = 1 min, eps = 6220 L/(mol*cm), l = 1 cm, V_assay = 1 mL, V_enzyme = 20 uL, protein = 0.5 mg/mL',
        q2='dA = -0.3, dt = 2 min, eps = 6220 L/(mol*cm), l = 1 cm, V_assay = 3 mL, V_enzyme = 50 uL',
        extra=[ask('dA = 0.12, dt = 60 s, eps = 6220 L/(mol*cm), l = 1 cm, V_assay = 1 mL, V_enzyme = 20 uL, protein = 0.5 mg/mL')],
    ),

]
