"""Unit texts as the engine reads them: a small parser used to hold the authored data to the
engine's unit grammar (kinds' SI units, the units written in documented questions and form
inputs). It mirrors the engine's rules: products and quotients, one power per factor,
parentheses, SI prefixes, a fixed symbol table and the Celsius forms. No molar symbol exists,
so "mM" is refused; questions write lab units that the generator spells "(mmol/L)"."""

from fractions import Fraction
import os
import re

# The engine's unit table is the one home of every symbol and factor: it is read here from the
# engine's source, so the generator's checks can never hold the data to another table.
_ENGINE_UNITS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "core", "units.cpp")


def _cpp_text(literal):
    """A C++ narrow or char32_t literal's text, with its \\uXXXX escapes."""
    return re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), literal)


def _read_engine_units(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    body = source[source.index("kUnitTable[] = {"):]
    body = body[:body.index("\n};")]
    rows = re.findall(r'\{"([^"]+)", \{\{([-0-9, ]+)\}, ([-+0-9.e]+), (true|false)\}\}', body)
    if len(rows) != body.count('{"'):
        raise RuntimeError("a row of the unit table in %s is not in the form read here" % path)
    table = {_cpp_text(sym): (tuple(int(d) for d in dims.split(",")), float(factor), flag == "true")
             for sym, dims, factor, flag in rows}
    prefixes = {_cpp_text(c): float(v) for c, v in re.findall(r"\{U'([^']+)', ([-+0-9.e]+)\}", source)}
    constants = dict((name, float(v)) for name, v in re.findall(r"constexpr double (k\w+) = ([-+0-9.e]+);", source))
    if not prefixes or not {"kDegree", "kTurn", "kCelsiusOffset"} <= constants.keys():
        raise RuntimeError("the unit table was not found in " + path)
    return table, prefixes, constants


# symbol: (exponents mass, length, time, current, temperature, amount, luminous, angle), factor, prefixable
UNIT_TABLE, PREFIXES, _CONSTANTS = _read_engine_units(_ENGINE_UNITS)

_ANGLE = (0, 0, 0, 0, 0, 0, 0, 1)
_TEMP = (0, 0, 0, 0, 1, 0, 0, 0)
SPECIAL = {
    "\u00b0": (_ANGLE, _CONSTANTS["kDegree"], 0.0),
    "deg": (_ANGLE, _CONSTANTS["kDegree"], 0.0),
    "rev": (_ANGLE, _CONSTANTS["kTurn"], 0.0),
    "\u00b0C": (_TEMP, 1.0, _CONSTANTS["kCelsiusOffset"]),
    "degC": (_TEMP, 1.0, _CONSTANTS["kCelsiusOffset"]),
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
