"""A careful CPython program doing the whole compute request, for the C++ benchmark to time beside
its own: json.loads of the request text, each input read by its input type and converted from
its unit to SI, the input checks (required, lengths, bounds, choices), the body run twice and
the two answers compared (as the self-check does), the outputs rounded to 12 significant digits
(inside each body, see cpython_bodies.py) and json.dumps of the reply's fields.

Run as a coprocess: the arguments are model_pack.json and model_display.json; each line read
from stdin is one request text, and the answer line is the CPU seconds of one whole request
(the best of a few timeit repeats), or "error" and the reason when the program does not solve
it. With --check after the two files it only checks that every capability's first solved
documented question is solved. Standard library only."""
import json
import math
import sys
import time
import timeit

from cpython_bodies import BODIES

# ---------------------------------------------------------------- units

# Dimension exponents in the pack's order: mass, length, time, current, temperature, amount,
# luminous intensity, angle.
def dim(M=0, L=0, T=0, I=0, K=0, N=0, J=0, A=0):
    return (M, L, T, I, K, N, J, A)


BASE_UNITS = {
    "m": (1.0, dim(L=1)),
    "g": (1e-3, dim(M=1)),
    "s": (1.0, dim(T=1)),
    "min": (60.0, dim(T=1)),
    "h": (3600.0, dim(T=1)),
    "K": (1.0, dim(K=1)),
    "mol": (1.0, dim(N=1)),
    "L": (1e-3, dim(L=3)),
    "Pa": (1.0, dim(M=1, L=-1, T=-2)),
    "V": (1.0, dim(M=1, L=2, T=-3, I=-1)),
    "S": (1.0, dim(M=-1, L=-2, T=3, I=2)),
    "Hz": (1.0, dim(T=-1)),
    "rad": (1.0, dim(A=1)),
    "rpm": (2.0 * math.pi / 60.0, dim(T=-1, A=1)),
}
PREFIXES = {"f": 1e-15, "p": 1e-12, "n": 1e-9, "u": 1e-6, "m": 1e-3, "c": 1e-2, "k": 1e3}


def unit_factor(name):
    if name in BASE_UNITS:
        return BASE_UNITS[name]
    if len(name) > 1 and name[0] in PREFIXES and name[1:] in BASE_UNITS:
        factor, d = BASE_UNITS[name[1:]]
        return PREFIXES[name[0]] * factor, d
    raise ValueError("unknown unit " + repr(name))


def read_unit(text):
    """Factor and dimension of a unit text: names with optional ^power, joined by * and /, with
    parentheses; "1/h" and "" as usual."""
    pos = 0

    def term():
        nonlocal pos
        if text[pos] == "(":
            pos += 1
            factor, d = product()
            if pos >= len(text) or text[pos] != ")":
                raise ValueError("unbalanced parentheses in " + repr(text))
            pos += 1
        else:
            start = pos
            while pos < len(text) and (text[pos].isalpha()):
                pos += 1
            name = text[start:pos]
            if name:
                factor, d = unit_factor(name)
            elif text.startswith("1", pos):
                pos += 1
                factor, d = 1.0, dim()
            else:
                raise ValueError("no unit at " + repr(text[pos:]))
        if text.startswith("^", pos):
            start = pos = pos + 1
            if pos < len(text) and text[pos] == "-":
                pos += 1
            while pos < len(text) and text[pos].isdigit():
                pos += 1
            power = int(text[start:pos])
            factor, d = factor ** power, tuple(power * e for e in d)
        return factor, d

    def product():
        nonlocal pos
        factor, d = term()
        while pos < len(text) and text[pos] in "*/":
            divide = text[pos] == "/"
            pos += 1
            f, e = term()
            if divide:
                factor, d = factor / f, tuple(a - b for a, b in zip(d, e))
            else:
                factor, d = factor * f, tuple(a + b for a, b in zip(d, e))
        return factor, d

    if text == "":
        return 1.0, dim()
    result = product()
    if pos != len(text):
        raise ValueError("cannot read the unit " + repr(text))
    return result


# ---------------------------------------------------------------- inputs

def read_number_text(symbol, text, kind_dim):
    """A number with an optional unit after it, in SI."""
    text = text.strip()
    end = 0
    while end < len(text) and (text[end].isdigit() or text[end] in "+-.eE"):
        end += 1
    try:
        x = float(text[:end])
    except ValueError:
        raise ValueError(symbol + ": " + repr(text) + " is not a number")
    factor, d = read_unit(text[end:].strip())
    if d != kind_dim:
        raise ValueError(symbol + ": the unit of " + repr(text) + " does not fit this input")
    return x * factor


def read_list_text(symbol, text):
    text = text.strip()
    if text.startswith("[") and text.endswith("]"):
        text = text[1:-1]
    items = [p for p in text.replace(";", ",").replace(",", " ").split() if p]
    out = []
    for p in items:
        try:
            out.append(float(p))
        except ValueError:
            raise ValueError(symbol + ": " + repr(p) + " is not a number")
    return out


def read_input(spec, value, kinds):
    symbol = spec["symbol"]
    kind = spec["type"]
    if kind == "number":
        if isinstance(value, str):
            kind_dim = tuple(int(e) for e in kinds[spec["kind"]]["dim"]) if spec["kind"] in kinds else dim()
            x = read_number_text(symbol, value, kind_dim)
        elif isinstance(value, (int, float)) and not isinstance(value, bool):
            x = float(value)
        else:
            raise ValueError(symbol + ": expected a number, got " + repr(value))
        if not math.isfinite(x):
            raise ValueError(symbol + ": must be a finite number")
        if "min" in spec and x < spec["min"]:
            raise ValueError(symbol + ": must be at least " + repr(spec["min"]))
        if "max" in spec and x > spec["max"]:
            raise ValueError(symbol + ": must be at most " + repr(spec["max"]))
        return x
    if kind == "integer":
        n = int(value.strip().replace(",", "")) if isinstance(value, str) else value
        if isinstance(n, float):
            if n != math.trunc(n):
                raise ValueError(symbol + ": expected a whole number written exactly")
            n = int(n)
        if "min" in spec and n < spec["min"]:
            raise ValueError(symbol + ": must be at least " + repr(spec["min"]))
        if "max" in spec and n > spec["max"]:
            raise ValueError(symbol + ": must be at most " + repr(spec["max"]))
        return n
    if kind == "vector":
        xs = read_list_text(symbol, value) if isinstance(value, str) else [float(x) for x in value]
        count = len(xs)
    elif kind == "text":
        xs = value if isinstance(value, str) else str(value)
        count = len(xs)
    elif kind == "choice":
        word = str(value).strip().lower()
        for choice in spec["choices"]:
            if choice.lower() == word:
                return choice
        raise ValueError(symbol + ": one of " + ", ".join(spec["choices"]) + "; got " + repr(value))
    else:
        raise ValueError(symbol + ": unknown input type " + repr(kind))
    if "min_length" in spec and count < spec["min_length"]:
        raise ValueError(symbol + ": needs at least " + str(spec["min_length"]) + " entries, got " + str(count))
    if "max_length" in spec and count > spec["max_length"]:
        raise ValueError(symbol + ": allows at most " + str(spec["max_length"]) + " entries, got " + str(count))
    return xs


# ---------------------------------------------------------------- the request

def same_answer(a, b):
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a) == list(b) and all(same_answer(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same_answer(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return type(a) is type(b) and a == b


def json_number(x):
    return x if isinstance(x, float) and math.isfinite(x) or isinstance(x, int) else None


class Program:
    def __init__(self, pack_path, display_path):
        with open(pack_path) as f:
            pack = json.load(f)
        with open(display_path) as f:
            display = json.load(f)
        self.kinds = pack["kinds"]
        self.procedures = {p["key"]: p for p in pack["procedures"]}
        self.output_units = {key: {o["symbol"]: o["unit"] for o in cap.get("outputs", [])}
                             for key, cap in display["caps"].items()}

    def reply(self, text):
        try:
            request = json.loads(text)
        except ValueError as e:
            return json.dumps({"outcome": "UNRECOGNIZED_FORMAT", "message": "not a JSON request: " + str(e)})
        key = request.get("key")
        target = request.get("target")
        procedure = self.procedures.get(key)
        if procedure is None:
            return json.dumps({"outcome": "INVALID_INPUT", "message": "unknown capability " + repr(key),
                               "value": None, "unit": None})
        given = request.get("inputs") or {}
        try:
            args = {}
            for spec in procedure["inputs"]:
                symbol = spec["symbol"]
                if symbol in given and given[symbol] is not None:
                    args[symbol] = read_input(spec, given[symbol], self.kinds)
                elif spec["required"]:
                    raise ValueError(symbol + ": this input is required")
            for name in given:
                if not any(spec["symbol"] == name for spec in procedure["inputs"]):
                    raise ValueError("unknown input " + repr(name))
            body = BODIES[key]
            first = body(**args)
            second = body(**args)
            if not same_answer(first, second):
                raise RuntimeError("the body gave two different answers")
        except ValueError as e:
            return json.dumps({"outcome": "INVALID_INPUT", "message": key + ": " + str(e),
                               "value": None, "unit": None})
        units = self.output_units.get(key, {})
        primary = procedure["primary"]
        reply = {"outcome": "SOLVED", "message": "", "value": json_number(first.get(primary)),
                 "unit": units.get(primary, "")}
        if isinstance(target, str):
            reply["target"] = target
        reply["values"] = [[name, value, units.get(name, "")] for name, value in first.items()]
        reply["assumptions"] = procedure["assumptions"]
        reply["name"] = procedure["name"]
        return json.dumps(reply, separators=(",", ":"))


def best_seconds(run):
    run()
    timer = timeit.Timer(run, timer=time.process_time)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=3, number=number)) / number


def question_requests(pack_path):
    """The request of each capability's first solved documented question, as the reader writes
    it: its inputs as stated (texts with units), no target."""
    with open(pack_path) as f:
        pack = json.load(f)
    requests = {}
    for form in pack["forms"]:
        if form["outcome"] == "SOLVED" and form["key"] not in requests:
            requests[form["key"]] = json.dumps({"key": form["key"], "inputs": form["inputs"], "target": None})
    return requests


def main():
    program = Program(sys.argv[1], sys.argv[2])
    if "--check" in sys.argv[3:]:
        # Every documented question's request must be solved here, or the timing would compare
        # a refusal with an answer.
        requests = question_requests(sys.argv[1])
        for key, text in requests.items():
            reply = json.loads(program.reply(text))
            if reply["outcome"] != "SOLVED":
                sys.exit(key + ": " + reply["message"])
        print(len(requests), "documented questions solved by the careful program")
        return
    for line in sys.stdin:
        text = line.rstrip("\n")
        try:
            reply = json.loads(program.reply(text))
        except Exception as e:  # a transcription that breaks is reported, not timed
            print("error", type(e).__name__, e, flush=True)
            continue
        if reply["outcome"] != "SOLVED":
            print("error", reply["message"], flush=True)
            continue
        print(repr(best_seconds(lambda: program.reply(text))), flush=True)


if __name__ == "__main__":
    main()
