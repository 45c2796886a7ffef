"""A careful CPython program doing the whole compute request, for the C++ benchmark to time beside
its own: json.loads of the request text, each input read by its input type and converted from
its unit to SI, the input checks (required, lengths, bounds, choices), the body run twice and
the two answers compared (as the self-check does), the outputs rounded to 12 significant digits
(inside each body, see cpython_bodies.py) and json.dumps of the reply's fields. Whatever does
not depend on the request is prepared once: each capability's input table, each kind's
dimension, and each unit text's parse (kept per text, as the C++ side keeps them per thread).

Run as a coprocess: the arguments are model_pack.json and model_display.json; each line read
from stdin is one request text, or a JSON list of request texts to be answered in turn, and the
answer line is the CPU seconds of one whole request (the best of a few timeit repeats, over the
list its mean), or "error" and the reason when the program does not solve one of them.

With --check COMPUTE_REQUEST [model_examples.json] after the two files, every capability's first
solved documented question (and every worked example) goes through this program and through the
C++ compute driver given, and every field of this program's reply, every value with its unit,
must equal the driver's. Standard library only."""
import functools
import json
import math
import re
import subprocess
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


@functools.lru_cache(maxsize=512)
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

NUMBER_PREFIX = re.compile(r"[0-9+\-.eE]*")


def read_number_text(symbol, text, kind_dim):
    """A number with an optional unit after it, in SI."""
    text = text.strip()
    end = NUMBER_PREFIX.match(text).end()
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


def read_input(spec, value, kind_dim):
    symbol = spec["symbol"]
    kind = spec["type"]
    if kind == "number":
        if isinstance(value, str):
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
    # Equal value and kind: 3 and 3.0 differ, as they do in the reply's text.
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a) == list(b) and all(same_answer(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same_answer(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return type(a) is type(b) and a == b


def json_number(x):
    # The reply's value is a float, a count included.
    if isinstance(x, int) and not isinstance(x, bool):
        return float(x)
    return x if isinstance(x, float) and math.isfinite(x) else None


def finite_outputs(value):
    if isinstance(value, float):
        return math.isfinite(value)
    if isinstance(value, list):
        return all(finite_outputs(x) for x in value)
    return True


class Capability:
    """What a request needs of one capability, prepared once."""

    def __init__(self, procedure, kinds, units):
        self.key = procedure["key"]
        self.name = procedure["name"]
        self.primary = procedure["primary"]
        self.assumptions = procedure["assumptions"]
        self.equation = procedure["method"]
        self.phrase = procedure["outputs"][0]["meaning"] if procedure.get("outputs") else ""
        self.body = BODIES[self.key]
        self.units = units
        self.unit = units.get(self.primary, "")
        # Each input's spec and, for a number, its kind's dimension.
        self.inputs = {}
        for spec in procedure["inputs"]:
            kind = kinds.get(spec.get("kind"))
            kind_dim = tuple(int(e) for e in kind["dim"]) if kind is not None else dim()
            self.inputs[spec["symbol"]] = (spec, kind_dim)
        self.required = [spec["symbol"] for spec in procedure["inputs"] if spec["required"]]

    def refusal(self, message):
        return json.dumps({"outcome": "INVALID_INPUT", "message": self.name + ": " + message + ".",
                           "value": None, "unit": None}, separators=(",", ":"))

    def reply(self, given):
        args = {}
        si = []
        try:
            for symbol, value in given.items():
                entry = self.inputs.get(symbol)
                if entry is None:
                    raise ValueError(repr(symbol) + " is not an input of " + self.key)
                if value is None:
                    continue
                spec, kind_dim = entry
                args[symbol] = x = read_input(spec, value, kind_dim)
                if spec["type"] == "number":
                    si.append([symbol, x])
            for symbol in self.required:
                if symbol not in args:
                    raise ValueError(symbol + ": this input is required")
            first = self.body(**args)
            second = self.body(**args)
        except ValueError as e:
            return self.refusal(str(e))
        if not same_answer(first, second):
            raise RuntimeError("the body gave two different answers")
        if not all(finite_outputs(value) for value in first.values()):
            return self.refusal("the result is not a finite number for these inputs")
        units = self.units
        reply = {"outcome": "SOLVED", "message": "", "value": json_number(first.get(self.primary)),
                 "unit": self.unit, "solved_for": self.primary}
        if si:
            reply["si"] = si
        reply["values"] = [[name, value, units.get(name, "")] for name, value in first.items()]
        reply["target"] = self.primary
        reply["phrase"] = self.phrase
        reply["assumptions"] = self.assumptions
        reply["name"] = self.name
        reply["equation"] = self.equation
        return json.dumps(reply, separators=(",", ":"))


class Program:
    def __init__(self, pack_path, display_path):
        with open(pack_path) as f:
            pack = json.load(f)
        with open(display_path) as f:
            display = json.load(f)
        caps = display["caps"]
        self.capabilities = {}
        for procedure in pack["procedures"]:
            key = procedure["key"]
            units = {o["symbol"]: o["unit"] for o in caps.get(key, {}).get("outputs", [])}
            self.capabilities[key] = Capability(procedure, pack["kinds"], units)

    def reply(self, text):
        try:
            request = json.loads(text)
        except ValueError as e:
            return json.dumps({"outcome": "UNRECOGNIZED_FORMAT", "message": "not a JSON request: " + str(e)})
        key = request.get("key")
        capability = self.capabilities.get(key)
        if capability is None:
            return json.dumps({"outcome": "INVALID_INPUT", "message": "unknown capability " + repr(key),
                               "value": None, "unit": None})
        return capability.reply(request.get("inputs") or {})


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


def example_requests(examples_path):
    """The request of each worked example: its inputs in SI, no target."""
    with open(examples_path) as f:
        examples = json.load(f)
    return [(e["key"] + " (worked example)", json.dumps({"key": e["key"], "inputs": e["inputs"], "target": None}))
            for e in examples]


def check(program, driver, cases):
    """Every case solved here and by the C++ driver, with every field of this program's reply
    (each value with its unit among them) equal to the driver's."""
    ours = subprocess.run([driver], input="".join(text + "\n" for _, text in cases), capture_output=True,
                          text=True, check=True).stdout.splitlines()
    if len(ours) != len(cases):
        sys.exit("the compute driver gave " + str(len(ours)) + " replies to " + str(len(cases)) + " requests")
    failures = []
    for (label, text), line in zip(cases, ours):
        mine = json.loads(program.reply(text))
        theirs = json.loads(line)
        if mine["outcome"] != "SOLVED":
            failures.append(label + ": not solved here: " + mine["message"])
            continue
        differ = [field for field in mine if not same_answer(mine[field], theirs.get(field))]
        if differ:
            failures.append(label + ": " + ", ".join(field + " " + json.dumps(mine[field]) + " here, " +
                                                    json.dumps(theirs.get(field)) + " in C++" for field in differ))
    if failures:
        sys.exit("\n".join(failures))


def main():
    program = Program(sys.argv[1], sys.argv[2])
    if "--check" in sys.argv[3:]:
        # The timing compares like with like only if both programs give the same replies.
        rest = sys.argv[sys.argv.index("--check") + 1:]
        if not rest:
            sys.exit("--check needs the compute driver (and optionally model_examples.json)")
        questions = list(question_requests(sys.argv[1]).items())
        examples = example_requests(rest[1]) if len(rest) > 1 else []
        check(program, rest[0], questions + examples)
        print(len(questions), "documented questions and", len(examples),
              "worked examples: every value agrees with the C++ reply")
        return
    for line in sys.stdin:
        line = line.rstrip("\n")
        # A list of request texts is answered in turn, none twice in a row.
        texts = json.loads(line) if line.startswith("[") else [line]
        failure = None
        for text in texts:
            try:
                reply = json.loads(program.reply(text))
            except Exception as e:  # a transcription that breaks is reported, not timed
                failure = type(e).__name__ + " " + str(e)
                break
            if reply["outcome"] != "SOLVED":
                failure = reply["message"]
                break
        if failure is not None:
            print("error", failure, flush=True)
            continue

        def run():
            for text in texts:
                program.reply(text)
        print(repr(best_seconds(run) / len(texts)), flush=True)


if __name__ == "__main__":
    main()
