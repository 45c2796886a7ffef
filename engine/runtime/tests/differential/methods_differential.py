"""CPython's side of the method, math and format() comparison.

Reads one case per line, a Python literal tuple:
  (id, 'method', receiver_repr, name, [arg_repr, ...])
  (id, 'math', name, arg_repr)
  (id, 'round', arg_repr)
  (id, 'format', value_repr, spec)
and writes "id<TAB>outcome" per case: the repr of the result (for a method also " | " and the repr
of the receiver afterwards), or "!Kind" / "!Value: message" for an error. Sets print their element
reprs sorted, since CPython's set order follows hashes.

Normalisations (the runtime's own shape of the same result):
- dict.keys/values/items give lists in the runtime, views here: views are turned into lists.
- CPython 3.11 has no Fraction.__format__: a ".Nf" spec is rounded exactly (round() of a Fraction
  is half-even), any other non-empty spec formats float(q).
"""
import ast
import math
import re
import sys
from fractions import Fraction

ENV = {"Fraction": Fraction, "inf": math.inf, "nan": math.nan, "set": set}
KINDS = {
    ValueError: "Value", ZeroDivisionError: "ZeroDivision", OverflowError: "Overflow",
    TypeError: "Type", KeyError: "Key", IndexError: "Index", AttributeError: "Unsupported",
}


def value(text):
    return eval(text, dict(ENV))


def show(v):
    if isinstance(v, (set, frozenset)):
        return "{" + ", ".join(sorted(repr(x) for x in v)) + "}" if v else "set()"
    if isinstance(v, (type({}.keys()), type({}.values()), type({}.items()))):
        return repr(list(v))
    return repr(v)


def error(e):
    for cls, kind in KINDS.items():
        if isinstance(e, cls):
            if kind == "Value":
                return "!Value: " + str(e)
            return "!" + kind
    return "!Other"


FIXED = re.compile(r"^\.\+?(\d{1,16})f$")


def format_fraction(q, spec):
    if spec == "":
        return str(q)
    m = FIXED.match(spec)
    if not m:
        return format(float(q), spec)
    places = int(m.group(1))
    n = round(q * 10 ** places)
    digits = str(abs(n)).rjust(places + 1, "0")
    text = digits[:-places] + "." + digits[-places:] if places else digits
    return ("-" if n < 0 or (n == 0 and q < 0) else "") + text


def run(case):
    kind = case[1]
    if kind == "method":
        receiver = value(case[2])
        args = [value(a) for a in case[4]]
        try:
            result = show(getattr(receiver, case[3])(*args))
        except Exception as e:  # noqa: BLE001 - every Python error kind is an outcome
            result = error(e)
        return result + " | " + show(receiver)
    try:
        if kind == "math":
            return show(getattr(math, case[2])(value(case[3])))
        if kind == "round":
            return show(round(value(case[2])))
        if kind == "format":
            v = value(case[2])
            if isinstance(v, Fraction):
                return repr(format_fraction(v, case[3]))
            return repr(format(v, case[3]))
    except Exception as e:  # noqa: BLE001
        return error(e)
    return "!Other"


def main():
    with open(sys.argv[1], encoding="utf-8") as src, open(sys.argv[2], "w", encoding="utf-8") as dst:
        for line in src:
            case = ast.literal_eval(line)
            dst.write(f"{case[0]}\t{run(case)}".replace("\n", "\\n") + "\n")


if __name__ == "__main__":
    sys.set_int_max_str_digits(4300)
    main()
