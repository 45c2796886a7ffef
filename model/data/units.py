"""Unit texts as the engine reads them: a small parser used to hold the authored data to the
engine's unit grammar (kinds' SI units, the units written in documented questions and form
inputs). It mirrors the engine's rules: products and quotients, one power per factor,
parentheses, SI prefixes, a fixed symbol table and the Celsius forms. No molar symbol exists,
so "mM" is refused; questions write lab units that the generator spells "(mmol/L)"."""

from fractions import Fraction
import re

# symbol: (exponents mass, length, time, current, temperature, amount, luminous, angle), factor, prefixable
UNIT_TABLE = {
    "%": ((0, 0, 0, 0, 0, 0, 0, 0), 0.01, False),
    "A": ((0, 0, 0, 1, 0, 0, 0, 0), 1.0, True),
    "C": ((0, 0, 1, 1, 0, 0, 0, 0), 1.0, True),
    "s": ((0, 0, 1, 0, 0, 0, 0, 0), 1.0, True),
    "F": ((-1, -2, 4, 2, 0, 0, 0, 0), 1.0, True),
    "H": ((1, 2, -2, -2, 0, 0, 0, 0), 1.0, True),
    "J": ((1, 2, -2, 0, 0, 0, 0, 0), 1.0, True),
    "K": ((0, 0, 0, 0, 1, 0, 0, 0), 1.0, True),
    "L": ((0, 3, 0, 0, 0, 0, 0, 0), 0.001, True),
    "N": ((1, 1, -2, 0, 0, 0, 0, 0), 1.0, True),
    "S": ((-1, -2, 3, 2, 0, 0, 0, 0), 1.0, True),
    "T": ((1, 0, -2, -1, 0, 0, 0, 0), 1.0, True),
    "V": ((1, 2, -3, -1, 0, 0, 0, 0), 1.0, True),
    "W": ((1, 2, -3, 0, 0, 0, 0, 0), 1.0, True),
    "g": ((1, 0, 0, 0, 0, 0, 0, 0), 0.001, True),
    "h": ((0, 0, 1, 0, 0, 0, 0, 0), 3600.0, False),
    "m": ((0, 1, 0, 0, 0, 0, 0, 0), 1.0, True),
    "t": ((1, 0, 0, 0, 0, 0, 0, 0), 1000.0, False),
    "kg": ((1, 0, 0, 0, 0, 0, 0, 0), 1.0, False),
    "cd": ((0, 0, 0, 0, 0, 0, 1, 0), 1.0, False),
    "hr": ((0, 0, 1, 0, 0, 0, 0, 0), 3600.0, False),
    "Pa": ((1, -1, -2, 0, 0, 0, 0, 0), 1.0, True),
    "Hz": ((0, 0, -1, 0, 0, 0, 0, 0), 1.0, True),
    "\u03a9": ((1, 2, -3, -2, 0, 0, 0, 0), 1.0, True),
    "Wb": ((1, 2, -2, -1, 0, 0, 0, 0), 1.0, True),
    "eV": ((1, 2, -2, 0, 0, 0, 0, 0), 1.602176634e-19, True),
    "Wh": ((1, 2, -2, 0, 0, 0, 0, 0), 3600.0, True),
    "Nm": ((1, 2, -2, 0, 0, 0, 0, 0), 1.0, False),
    "ft": ((0, 1, 0, 0, 0, 0, 0, 0), 0.3048, False),
    "mi": ((0, 1, 0, 0, 0, 0, 0, 0), 1609.344, False),
    "yd": ((0, 1, 0, 0, 0, 0, 0, 0), 0.9144, False),
    "hp": ((1, 2, -3, 0, 0, 0, 0, 0), 745.6998715822702, False),
    "yr": ((0, 0, 1, 0, 0, 0, 0, 0), 31557600.0, False),
    "VA": ((1, 2, -3, 0, 0, 0, 0, 0), 1.0, True),
    "mol": ((0, 0, 0, 0, 0, 1, 0, 0), 1.0, True),
    "rad": ((0, 0, 0, 0, 0, 0, 0, 1), 1.0, True),
    "min": ((0, 0, 1, 0, 0, 0, 0, 0), 60.0, False),
    "day": ((0, 0, 1, 0, 0, 0, 0, 0), 86400.0, False),
    "atm": ((1, -1, -2, 0, 0, 0, 0, 0), 101325.0, False),
    "bar": ((1, -1, -2, 0, 0, 0, 0, 0), 100000.0, True),
    "ohm": ((1, 2, -3, -2, 0, 0, 0, 0), 1.0, True),
    "mph": ((0, 1, -1, 0, 0, 0, 0, 0), 0.44704, False),
    "cal": ((1, 2, -2, 0, 0, 0, 0, 0), 4.184, True),
    "Cal": ((1, 2, -2, 0, 0, 0, 0, 0), 4184.0, False),
    "rpm": ((0, 0, -1, 0, 0, 0, 0, 1), 0.10471975511965977, False),
    "var": ((1, 2, -3, 0, 0, 0, 0, 0), 1.0, True),
    "VAr": ((1, 2, -3, 0, 0, 0, 0, 0), 1.0, True),
    "mho": ((-1, -2, 3, 2, 0, 0, 0, 0), 1.0, False),
    "mmHg": ((1, -1, -2, 0, 0, 0, 0, 0), 133.322387415, False),
}

PREFIXES = {"G": 1e9, "M": 1e6, "k": 1e3, "c": 1e-2, "m": 1e-3, "u": 1e-6, "\u00b5": 1e-6,
            "\u03bc": 1e-6, "n": 1e-9, "p": 1e-12, "f": 1e-15}

_ANGLE = (0, 0, 0, 0, 0, 0, 0, 1)
_TEMP = (0, 0, 0, 0, 1, 0, 0, 0)
SPECIAL = {
    "\u00b0": (_ANGLE, 0.017453292519943295, 0.0),
    "deg": (_ANGLE, 0.017453292519943295, 0.0),
    "rev": (_ANGLE, 6.283185307179586, 0.0),
    "\u00b0C": (_TEMP, 1.0, 273.15),
    "degC": (_TEMP, 1.0, 273.15),
}

_SYMBOL_CHARS = set("\u00b0\u00b5\u03a9\u03bc")


class UnitError(ValueError):
    pass


class Unit:
    __slots__ = ("dims", "factor", "offset")

    def __init__(self, dims, factor, offset=0.0):
        self.dims = tuple(Fraction(d) for d in dims)
        self.factor = factor
        self.offset = offset

    def __repr__(self):
        return "Unit(%s, %r, %r)" % ([str(d) for d in self.dims], self.factor, self.offset)


def _is_symbol_char(c):
    return ("a" <= c <= "z") or ("A" <= c <= "Z") or c in _SYMBOL_CHARS


_POWER_PLAIN = re.compile(r"\^-?[0-9]+(\.[0-9]+)?")
_POWER_PAREN = re.compile(r"\^\( *-?[0-9]+ *(/ *[0-9]+)? *\)")


def _tokens(text, original):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif c in "()*/%":
            out.append(c)
            i += 1
        elif c == "1":
            nxt = text[i + 1] if i + 1 < len(text) else ""
            if nxt and (nxt.isalnum() or nxt in "._"):
                raise UnitError("not a unit: " + original)
            out.append("1")
            i += 1
        elif c == "^":
            m = _POWER_PAREN.match(text, i) or _POWER_PLAIN.match(text, i)
            if not m:
                raise UnitError("not a unit: " + original)
            out.append(m.group(0))
            i = m.end()
        elif _is_symbol_char(c):
            j = i
            while j < len(text) and _is_symbol_char(text[j]):
                j += 1
            out.append(text[i:j])
            i = j
        else:
            raise UnitError("not a unit: " + original)
    return out


def _parse_exponent(text):
    text = text.strip()
    if "/" in text:
        a, b = text.split("/", 1)
        if not re.fullmatch(r"[+-]?[0-9]+", a.strip()) or not re.fullmatch(r"[+-]?[0-9]+", b.strip()):
            return None
        if int(b) == 0:
            return None
        return Fraction(int(a), int(b))
    if "." in text:
        ip, fp = text.split(".", 1)
        neg = text.startswith("-")
        ip = ip.lstrip("+-")
        joined = ip + fp
        if not re.fullmatch(r"[0-9]+", joined):
            return None
        v = Fraction(int(joined), 10 ** len(fp))
        return -v if neg else v
    if not re.fullmatch(r"[+-]?[0-9]+", text):
        return None
    return Fraction(int(text))


def _atom(tok, toks, pos, original):
    if tok == "1":
        return Unit((0,) * 8, 1.0)
    if tok == "(":
        u = _expression(toks, pos, original)
        if pos[0] >= len(toks) or toks[pos[0]] != ")":
            raise UnitError("unbalanced parenthesis")
        pos[0] += 1
        return u
    if tok[0] in ")*/^":
        raise UnitError("not a unit: " + original)
    if tok in UNIT_TABLE:
        dims, factor, _ = UNIT_TABLE[tok]
        return Unit(dims, factor)
    if tok in SPECIAL:
        dims, factor, offset = SPECIAL[tok]
        return Unit(dims, factor, offset)
    if len(tok) >= 2 and tok[0] in PREFIXES and tok[1:] in UNIT_TABLE and UNIT_TABLE[tok[1:]][2]:
        dims, factor, _ = UNIT_TABLE[tok[1:]]
        return Unit(dims, PREFIXES[tok[0]] * factor)
    raise UnitError("unknown unit: " + tok)


def _product(toks, pos, original):
    if pos[0] >= len(toks):
        raise UnitError("not a unit: " + original)
    tok = toks[pos[0]]
    pos[0] += 1
    u = _atom(tok, toks, pos, original)
    if pos[0] < len(toks) and toks[pos[0]].startswith("^"):
        raw = toks[pos[0]][1:].strip().strip("()").replace(" ", "")
        pos[0] += 1
        p = _parse_exponent(raw)
        if p is None:
            raise UnitError("not a unit: " + original)
        if u.offset != 0:
            raise UnitError("an offset unit cannot be raised to a power")
        u = Unit([d * p for d in u.dims], u.factor ** (p.numerator / p.denominator))
    return u


def _expression(toks, pos, original):
    u = _product(toks, pos, original)
    while pos[0] < len(toks) and toks[pos[0]] in ("*", "/"):
        op = toks[pos[0]]
        pos[0] += 1
        v = _product(toks, pos, original)
        if u.offset != 0 or v.offset != 0:
            raise UnitError("an offset unit cannot be combined with another unit")
        if op == "*":
            u = Unit([a + b for a, b in zip(u.dims, v.dims)], u.factor * v.factor)
        else:
            u = Unit([a - b for a, b in zip(u.dims, v.dims)], u.factor / v.factor)
    return u


def parse_unit(text):
    """The Unit a text writes, or UnitError with the engine's message."""
    original = text
    norm = (text.replace("\u00b2", "^2").replace("\u00b3", "^3").replace("\u00b7", "*")
            .replace("\u22c5", "*").replace("\u2212", "-").replace("**", "^")).strip()
    if not norm or len(norm) > 60:
        raise UnitError("empty or oversized unit")
    toks = _tokens(norm, original)
    pos = [0]
    u = _expression(toks, pos, original)
    if pos[0] != len(toks):
        raise UnitError("not a unit: " + original)
    return u


# Lab spellings of molar concentrations in questions, and how a form writes them for the reader.
_MOLAR = re.compile(r"(?<![A-Za-z\u00b5\u03bc])([munpf\u00b5\u03bc]?)M(?![A-Za-z])")


_OSMOLE = re.compile(r"(?<![A-Za-z\u00b5\u03bc])([munpf\u00b5\u03bc]?)Osm(?![A-Za-z])")


def reader_unit(question_unit):
    """The reader's spelling of a unit written in a question: "uM" -> "(umol/L)",
    "uM/min" -> "(umol/L)/min", osmoles as moles ("mOsm/L" -> "mmol/L"); other units stay."""
    text = _OSMOLE.sub(lambda m: m.group(1) + "mol", question_unit)
    return _MOLAR.sub(lambda m: "(" + m.group(1) + "mol/L)", text)
