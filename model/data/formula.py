"""Formula trees for the display data: small constructors that keep the authored trees short,
and the validator that the desktop's typesetting applies (the same messages), so that a tree
that would fall back to plain text is caught at build time."""

import json


def i(text):
    """Italic math text (a variable)."""
    return ["i", text]


def n(text):
    """A number, upright."""
    return ["n", str(text)]


def o(text):
    """An operator or relation."""
    return ["o", text]


def r(text):
    """Upright text: function names, brackets, units."""
    return ["r", text]


def p(text=","):
    """Punctuation."""
    return ["p", text]


def t(text):
    """Prose inside a formula."""
    return ["t", text]


def s(em):
    """Horizontal space in ems."""
    return ["s", float(em)]


def g(*nodes):
    """A row of nodes."""
    return ["g", list(nodes)]


def _row(x):
    if isinstance(x, (list, tuple)) and x and x[0] == "g":
        return list(x)
    if isinstance(x, tuple):
        return g(*x)
    return g(x)


def f(num, den):
    """A fraction; each side a node or a tuple of nodes (made a row)."""
    return ["f", _row(num), _row(den)]


def sub(base, *script):
    """base with a subscript row."""
    return ["_", base, g(*script)]


def sup(base, *script):
    """base with a superscript row."""
    return ["^", base, g(*script)]


def subsup(base, lower, upper):
    """base with both scripts; each a node or a tuple of nodes."""
    return ["^_", base, _row(lower), _row(upper)]


def sqrt(*radicand):
    return ["q", g(*radicand)]


def fence(opening, closing, *body):
    return ["d", opening, closing, g(*body)]


def accent(name, body):
    return ["a", name, body]


def sym(name, *index):
    """An italic symbol with an optional italic or numeric subscript: sym("K", "m")."""
    if not index:
        return i(name)
    parts = [n(x) if str(x)[:1].isdigit() else i(x) for x in index]
    return sub(i(name), *parts)


SEP = (p(","), s(1.0))   # between two equations on one line
THIN = s(0.17)


def eq(*nodes):
    """A whole equation: one row; tuples among the nodes are spliced in."""
    out = []
    for x in nodes:
        if isinstance(x, tuple):
            out.extend(x)
        else:
            out.append(x)
    return g(*out)


def _dump(v):
    return json.dumps(v, ensure_ascii=False, separators=(",", ":"))


def validate_formula(node):
    """None when the tree is well formed, else the first error text."""
    if not isinstance(node, list) or not node or not isinstance(node[0], str):
        return "not a node: " + _dump(node)
    tag, count = node[0], len(node)
    arity = "unknown node %s with %d arguments" % (tag, count - 1)
    if len(tag) == 1:
        if tag in "iknoprt":
            return None if count >= 2 and isinstance(node[1], str) else tag + ": text"
        if tag == "s":
            ok = count >= 2 and isinstance(node[1], (int, float)) and not isinstance(node[1], bool)
            return None if ok and node[1] == node[1] and abs(node[1]) != float("inf") else "s: em"
        if tag == "g":
            if count == 1 or not isinstance(node[1], list):
                return "g: row"
            for x in node[1]:
                e = validate_formula(x)
                if e:
                    return e
            return None
        if tag == "f":
            return arity if count < 3 else (validate_formula(node[1]) or validate_formula(node[2]))
        if tag in "^_":
            return arity if count != 3 else (validate_formula(node[1]) or validate_formula(node[2]))
        if tag == "q":
            if count == 1:
                return arity
            return validate_formula(node[1]) or (validate_formula(node[2]) if count > 2 else None)
        if tag == "L":
            if count != 4:
                return arity
            if not isinstance(node[1], str):
                return "L: text"
            for x in node[2:4]:
                if x is not None:
                    e = validate_formula(x)
                    if e:
                        return e
            return None
        if tag == "a":
            if count != 3:
                return arity
            return "a: text" if not isinstance(node[1], str) else validate_formula(node[2])
        if tag == "d":
            if count != 4:
                return arity
            if not isinstance(node[1], str) or not isinstance(node[2], str):
                return "d: text"
            return validate_formula(node[3])
        if tag == "m":
            if count < 4:
                return arity
            if not isinstance(node[1], list):
                return "m: rows"
            for row in node[1]:
                if not isinstance(row, list):
                    return "m: row"
                for cell in row:
                    e = validate_formula(cell)
                    if e:
                        return e
            return None if isinstance(node[2], str) and isinstance(node[3], str) else "m: text"
        return arity
    if tag == "^_" and count == 4:
        return validate_formula(node[1]) or validate_formula(node[2]) or validate_formula(node[3])
    return arity


PRIMES = ("′", "″", "‴")


def misplaced_prime(node, as_prime=False):
    """None when every prime in the tree is laid out as one, else the offending node's JSON.
    The typesetter draws a prime only as an r node that is, or begins, a superscript; anywhere
    else it is set as a plain glyph at script size, which looks like no prime at all."""
    if not isinstance(node, list) or not node:
        return None
    tag = node[0]
    if tag in ("i", "n", "o", "p", "t", "k", "r") and len(node) > 1 and isinstance(node[1], str):
        if any(c in node[1] for c in PRIMES) and not (as_prime and tag == "r" and node[1] in PRIMES):
            return _dump(node)
        return None
    kids = []
    if tag == "g" and len(node) > 1 and isinstance(node[1], list):
        kids = [(x, as_prime and k == 0) for k, x in enumerate(node[1])]
    elif tag == "^" and len(node) == 3:
        kids = [(node[1], False), (node[2], True)]
    elif tag == "^_" and len(node) == 4:
        kids = [(node[1], False), (node[2], False), (node[3], True)]
    elif tag == "m" and len(node) > 1 and isinstance(node[1], list):
        kids = [(c, False) for row in node[1] if isinstance(row, list) for c in row]
    else:
        kids = [(x, False) for x in node[1:] if isinstance(x, list)]
    for x, prime_here in kids:
        e = misplaced_prime(x, prime_here)
        if e:
            return e
    return None


def tree(text):
    """A formula tree written as compact JSON text."""
    return json.loads(text)
