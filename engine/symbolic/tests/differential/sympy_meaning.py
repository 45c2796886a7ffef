# Compares the meaning of canonical expressions with SymPy's: each input line holds the Python
# construction of a random expression and the system's printed canonical form of the same
# construction. Both are read into SymPy and evaluated exactly at random rational points; the
# difference must vanish (checked to 60 digits when SymPy does not reduce it to 0 by itself), and
# a point where one side is undefined must be undefined on the other side too.
# Prints one line per case: "ok", or a category and the detail.
import random
import sys

try:
    import sympy
    from sympy import (E, Abs, Rational, acos, asin, atan, cos, cosh, cot, csc, exp, log, nan,
                       oo, pi, sec, sin, sinh, sqrt, sympify, tan, tanh, zoo)
except ImportError:
    print("no sympy")
    sys.exit(0)

x, y = sympy.symbols("x y")
NAMES = {
    "x": x, "y": y, "E": E, "pi": pi, "Rational": Rational, "Abs": Abs, "sqrt": sqrt,
    "sin": sin, "cos": cos, "tan": tan, "sec": sec, "csc": csc, "cot": cot, "asin": asin,
    "acos": acos, "atan": atan, "sinh": sinh, "cosh": cosh, "tanh": tanh, "exp": exp, "log": log,
    "zoo": zoo, "nan": nan,
}


def value(e, point):
    v = e.subs(point)
    n = sympy.N(v, 60)
    undefined = n.has(zoo, nan, oo, -oo) or n is nan
    return v, n, undefined


def compare(src, ours, index):
    a = eval(src, dict(NAMES))
    b = sympify(ours, locals=dict(NAMES))
    rng = random.Random(index)
    for _ in range(2):
        point = {x: Rational(rng.choice([-1, 1]) * rng.randint(1, 40), rng.randint(1, 9)),
                 y: Rational(rng.choice([-1, 1]) * rng.randint(1, 40), rng.randint(1, 9))}
        va, na, ua = value(a, point)
        vb, nb, ub = value(b, point)
        if ua or ub:
            if ua != ub:
                return "undefined %s sympy=%s ours=%s" % (point, na, nb)
            continue
        d = sympy.N(va - vb, 60)
        if d == 0:
            continue
        scale = 1 + abs(na)
        if abs(d) > sympy.Float("1e-45") * scale:
            return "value %s sympy=%s ours=%s" % (point, na, nb)
    return "ok"


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for index, line in enumerate(f):
            src, ours = line.rstrip("\n").split("\t")
            try:
                print(compare(src, ours, index), flush=False)
            except Exception as err:  # a case SymPy cannot evaluate is reported, not fatal
                print("error %s" % type(err).__name__)


main()
