"""CPython's side of the runtime's differential test.

Reads the runtime probe's input lines on standard input and answers each in the probe's output
format, evaluating the same operation in CPython. Where CPython would build a result too large for
a test (huge integer powers, long repetitions), the line says {"too_large": true} instead.
"""
import json
import operator
import sys
from fractions import Fraction

BINOPS = {
    "+": operator.add, "-": operator.sub, "*": operator.mul,
    "/": operator.truediv, "**": operator.pow, "//": operator.floordiv,
}
COMPARES = {
    "==": operator.eq, "!=": operator.ne, "<": operator.lt, "<=": operator.le,
    ">": operator.gt, ">=": operator.ge, "is": operator.is_, "is not": operator.is_not,
    "in": lambda a, b: a in b, "not in": lambda a, b: a not in b,
}
BUILTINS = {
    "float": float, "int": int, "abs": abs, "len": len, "round": round, "bool": bool,
    "list": list, "tuple": tuple, "repr": repr, "str": str, "format": format,
    "min": min, "max": max,
}
ERRORS = [
    (ZeroDivisionError, "ZeroDivision"), (OverflowError, "Overflow"), (KeyError, "Key"),
    (IndexError, "Index"), (TypeError, "Type"), (ValueError, "Value"),
]
WITH_MESSAGE = {"Value", "Type", "Key", "Unsupported", "Other"}


class TooLarge(Exception):
    pass


def decode_float(text):
    return float(text) if text in ("inf", "-inf", "nan") else float.fromhex(text)


def decode(enc):
    ((key, v),) = enc.items()
    if key == "none":
        return None
    if key == "bool":
        return bool(v)
    if key == "int":
        return int(v)
    if key == "float_hex":
        return decode_float(v)
    if key == "complex":
        return complex(decode_float(v[0]), decode_float(v[1]))
    if key == "fraction":
        return Fraction(int(v[0]), int(v[1]))
    if key == "str":
        return v
    if key == "list":
        return [decode(x) for x in v]
    if key == "tuple":
        return tuple(decode(x) for x in v)
    if key == "set":
        return {decode(x) for x in v}
    if key == "dict":
        return {decode(k): decode(x) for k, x in v}
    raise ValueError("unknown encoding " + key)


def kind_of(v):
    if v is None:
        return "None"
    if isinstance(v, bool):
        return "Bool"
    if isinstance(v, int):
        return "Int" if -2**63 <= v < 2**63 else "BigInt"
    names = {float: "Float", complex: "Complex", Fraction: "Fraction", str: "Str", list: "List",
             tuple: "Tuple", dict: "Dict", set: "Set"}
    return names.get(type(v), type(v).__name__)


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def guard(op, a, b):
    """Raise TooLarge where CPython would build something too large for a test."""
    if op == "**":
        exact = isinstance(a, Fraction) or isinstance(b, Fraction)
        exponent = b.numerator if isinstance(b, Fraction) and b.denominator == 1 else b
        if isinstance(exponent, int):
            # Fraction powers are exact in both directions; integer powers only upwards.
            size = abs(exponent) if exact else exponent
            base = a
            if isinstance(base, Fraction):
                base = max(abs(base.numerator), base.denominator)
            if exact and size > 10**5:
                raise TooLarge()
            if isinstance(base, int) and abs(base) > 1 and size > 0:
                if size > 10**6 or (abs(base).bit_length() - 1) * size > 5_000_000:
                    raise TooLarge()
    if op == "*":
        for seq, n in ((a, b), (b, a)):
            if isinstance(seq, (str, list, tuple)) and isinstance(n, int) and len(seq) * n > 10**6:
                raise TooLarge()


def show(v):
    out = {"kind": kind_of(v)}
    try:
        out["repr"] = repr(v)
    except ValueError:  # the 4300-digit limit of integer printing
        out["repr"] = None
        if isinstance(v, int):
            out["int_bits"] = abs(v).bit_length()
        else:
            out["digit_limit"] = True
    if isinstance(v, float):
        out["float_hex"] = v.hex()
    return out


def show_error(e):
    kind = "Other"
    for cls, name in ERRORS:
        if isinstance(e, cls):
            kind = name
            break
    return {"error": kind, "message": str(e) if kind in WITH_MESSAGE else None}


def run(case, ops):
    call = case["call"]
    args = [ops[n] for n in call.get("args", [])]
    kind = call["kind"]
    if kind == "binop":
        guard(call["op"], args[0], args[1])
        return BINOPS[call["op"]](args[0], args[1])
    if kind == "unop":
        return -args[0]
    if kind == "iadd":
        a = args[0]
        a += args[1]
        ops[call["args"][0]] = a
        return a
    if kind == "compare":
        return COMPARES[call["op"]](args[0], args[1])
    if kind == "builtin":
        return BUILTINS[call["name"]](*args)
    if kind == "getitem":
        return args[0][args[1]]
    if kind == "slice":
        return args[0][call.get("start"):call.get("stop"):call.get("step")]
    if kind == "setitem":
        args[0][args[1]] = args[2]
        return None
    raise ValueError("unknown call kind " + kind)


def answer(line):
    case = json.loads(line)
    ops = {name: decode(enc) for name, enc in case.get("operands", {}).items()}
    try:
        out = show(run(case, ops))
    except TooLarge:
        return {"too_large": True}
    except Exception as e:  # every Python error becomes its kind, as the probe reports them
        out = show_error(e)
    observe = case["call"].get("observe")
    if observe:
        out["after"] = {name: repr(ops[name]) for name in observe}
    return out


def main():
    for line in sys.stdin:
        line = line.strip()
        if line:
            sys.stdout.write(json.dumps(answer(line), ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
