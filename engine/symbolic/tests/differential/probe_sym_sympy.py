# Judges the runtime probe's answers on symbolic cases with CPython and SymPy. Arguments: the case
# file (probe input lines) and the probe's output file, line for line. For each case SymPy runs
# the same call; the verdict line is "same" or "differ <detail>". Expressions and polynomials are
# compared by meaning (exact values at rational points, 60 digits), numbers by value, errors by
# their presence only (SymPy's exception types are not the runtime's kinds).
import json
import math
import random
import re
import sys

try:
    import sympy
except ImportError:
    print("no sympy")
    sys.exit(0)

x, y, z, t = sympy.symbols("x y z t")
LOCALS = {"x": x, "y": y, "z": z, "t": t, "E": sympy.E, "pi": sympy.pi}


def decode(enc):
    (key, v), = enc.items()
    if key == "none":
        return None
    if key == "bool":
        return v
    if key == "int":
        return int(v)
    if key == "float_hex":
        return float.fromhex(v)
    if key == "complex":
        return complex(float.fromhex(v[0]), float.fromhex(v[1]))
    if key == "fraction":
        return sympy.Rational(int(v[0]), int(v[1]))
    if key == "str":
        return v
    if key == "list":
        return [decode(i) for i in v]
    if key == "dict":
        return {decode(k): decode(w) for k, w in v}
    if key == "sym":
        return sympy.sympify(v, locals=LOCALS)
    if key == "poly":
        return sympy.Poly(sympy.sympify(v[0], locals=LOCALS), sympy.Symbol(v[1]))
    raise ValueError(key)


BINOPS = {"+": lambda a, b: a + b, "-": lambda a, b: a - b, "*": lambda a, b: a * b,
          "/": lambda a, b: a / b, "**": lambda a, b: a ** b}


def run(case):
    ops = {k: decode(v) for k, v in case["operands"].items()}
    call = case["call"]
    args = [ops[a] for a in call.get("args", [])]
    kind = call["kind"]
    if kind == "binop":
        return BINOPS[call["op"]](*args)
    if kind == "unop":
        return -args[0]
    if kind == "compare":
        return args[0] == args[1]
    if kind == "builtin":
        return {"float": float, "int": int, "bool": bool}[call["name"]](args[0])
    if kind == "sympy":
        if call["name"] == "Poly":  # SymPy wants the generator as a symbol, not its name
            args = args[:1] + [sympy.Symbol(a) if isinstance(a, str) else a for a in args[1:]]
        return getattr(sympy, call["name"])(*args)
    if kind == "method":
        return getattr(ops[call["receiver"]], call["name"])(*args)
    raise ValueError(kind)


def kind_of(v):
    if isinstance(v, sympy.Poly):
        return "Poly"
    if isinstance(v, (bool, sympy.logic.boolalg.BooleanAtom)):
        return "Bool"
    if isinstance(v, sympy.Basic):
        return "Sym"
    if isinstance(v, float):
        return "Float"
    if isinstance(v, int):
        return "Int"
    if isinstance(v, complex):
        return "Complex"
    return type(v).__name__


def ours_value(out):
    kind = out["kind"]
    text = out["repr"]
    if kind == "Poly":
        m = re.match(r"Poly\((.*), (\w+), domain='QQ'\)$", text)
        return sympy.sympify(m.group(1), locals=LOCALS)
    if kind == "Sym":
        return sympy.sympify(text, locals=LOCALS)
    if kind == "Float":
        return float.fromhex(out["float_hex"]) if "float_hex" in out else float(text)
    if kind == "Bool":
        return text == "True"
    if kind == "Int":
        return int(text)
    if kind == "Complex":
        return complex(text.replace("nan", "float('nan')")) if "nan" not in text else complex(math.nan, math.nan)
    return text


def undefined(n):
    return n.has(sympy.zoo, sympy.nan, sympy.oo, -sympy.oo) or n is sympy.nan


def same_meaning(a, b, index):
    if isinstance(a, sympy.Poly):
        a = a.as_expr()
    rng = random.Random(index)
    loose = a.has(sympy.Float) or b.has(sympy.Float)
    for _ in range(2):
        point = {s: sympy.Rational(rng.choice([-1, 1]) * rng.randint(1, 40), rng.randint(1, 9))
                 for s in (x, y, z, t)}
        na = sympy.N(a.subs(point), 60)
        nb = sympy.N(b.subs(point), 60)
        if undefined(na) or undefined(nb):
            if undefined(na) != undefined(nb):
                return False
            continue
        d = sympy.N(na - nb, 60)
        if d != 0 and abs(d) > (sympy.Float("1e-12") if loose else sympy.Float("1e-45")) * (1 + abs(na)):
            return False
    return True


def same_number(a, b):
    if isinstance(a, complex) or isinstance(b, complex):
        a, b = complex(a), complex(b)
        return all(math.isnan(p) and math.isnan(q) or p == q for p, q in ((a.real, b.real), (a.imag, b.imag)))
    a, b = float(a), float(b)
    return (math.isnan(a) and math.isnan(b)) or a == b


def verdict(case, out, index):
    try:
        theirs = run(case)
    except Exception as err:  # SymPy refuses: the runtime must refuse too
        return "same" if "error" in out else "differ sympy raises %s, ours %s" % (type(err).__name__, out.get("repr"))
    if "error" in out:
        return "differ ours %s %s, sympy %s" % (out["error"], out.get("message"), theirs)
    ours = ours_value(out)
    tk, ok = kind_of(theirs), out["kind"]
    if tk == "Sym" and ok == "Float" and theirs.is_Number:  # N gives SymPy's Float, the runtime a float
        a, b = float(theirs), ours
        return "same" if a == b or abs(a - b) <= 4e-16 * abs(b) else "differ sympy %s, ours %r" % (theirs, b)
    if tk in ("Sym", "Poly") or ok in ("Sym", "Poly"):
        if tk != ok:
            return "differ kind sympy %s %s, ours %s %s" % (tk, theirs, ok, out["repr"])
        return "same" if same_meaning(theirs, ours, index) else "differ value sympy %s, ours %s" % (theirs, out["repr"])
    if tk == "Bool" or ok == "Bool":
        return "same" if (tk == ok and bool(theirs) == ours) else "differ sympy %r, ours %s" % (theirs, out["repr"])
    return "same" if same_number(theirs, ours) else "differ sympy %r, ours %s" % (theirs, out["repr"])


def main():
    with open(sys.argv[1], encoding="utf-8") as cases, open(sys.argv[2], encoding="utf-8") as outs:
        for index, (line, answer) in enumerate(zip(cases, outs)):
            try:
                print(verdict(json.loads(line), json.loads(answer), index))
            except Exception as err:
                print("differ judge %s: %s" % (type(err).__name__, err))


main()
