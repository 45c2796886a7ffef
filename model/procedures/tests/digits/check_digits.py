#!/usr/bin/env python3
"""High-precision check of every capability's numeric outputs.

Every case goes through the engine (the compute tool, one request per line) and through the same
closed form at 60 digits: the CPython transcriptions of the bodies (model/core/bench/cpython_bodies.py)
run on mpmath numbers, with `math` swapped for an mpmath stand-in, the inputs converted exactly and
no final rounding. A SOLVED output must lie within one unit in the 12th significant digit of the
60-digit value; whole numbers, strings and truth values must be equal. The cases are each topic's
everyday inputs (CASES in the topic's case file beside this script) and the worked examples; those
must pass. A capability whose documented values hold it farther from the true value is judged by a
relative error instead (RELATIVE in the case file, with the reason), and an output on a log scale
may be given an absolute tolerance (ABSOLUTE) for where it crosses 0. Each numeric input of a
worked example scaled by 10^k, and each topic's TAILS, are only reported: the worst relative error
per capability is printed so the remaining tails stay visible.

    check_digits.py BUILD_DIR [--topic T] [--key K] [--verbose]
"""
import argparse
import importlib
import json
import math
import os
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

try:
    import mpmath as mp
except ImportError:
    # scripts/test.sh installs mpmath and sets OV_REQUIRE_ORACLES: there a missing oracle fails.
    if os.environ.get("OV_REQUIRE_ORACLES"):
        sys.exit("mpmath is not installed (python3-mpmath), and OV_REQUIRE_ORACLES asks for it")
    print("skipped: mpmath is not installed")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "model", "core", "bench"))
sys.path.insert(0, HERE)
import cpython_bodies as bodies  # noqa: E402

TOPICS = ("dna_rna", "pcr_expression", "enzyme_kinetics", "binding", "cell_growth", "membranes", "solutions")
DIGITS = 60
SCALINGS = (-6, -3, -2, -1, 1, 2, 3, 6)
# Units in the 12th significant digit: the shown value's own rounding takes up to half of one.
TOLERANCE_UNITS = 1.0


# ---------------------------------------------------------------- the transcriptions on mpmath numbers

class MpMath:
    """What the transcriptions use of `math`, at mpmath's working precision."""
    pi = mp.pi
    e = mp.e
    inf = float("inf")
    nan = float("nan")
    exp = staticmethod(mp.exp)
    expm1 = staticmethod(mp.expm1)
    log1p = staticmethod(mp.log1p)
    log10 = staticmethod(mp.log10)
    sqrt = staticmethod(mp.sqrt)
    fabs = staticmethod(mp.fabs)
    isfinite = staticmethod(mp.isfinite)
    isinf = staticmethod(mp.isinf)
    isnan = staticmethod(mp.isnan)
    sin = staticmethod(mp.sin)
    cos = staticmethod(mp.cos)
    tan = staticmethod(mp.tan)
    atan = staticmethod(mp.atan)
    tanh = staticmethod(mp.tanh)
    erf = staticmethod(mp.erf)
    hypot = staticmethod(mp.hypot)

    @staticmethod
    def log(x, base=None):
        return mp.log(x) if base is None else mp.log(x) / mp.log(base)

    @staticmethod
    def log2(x):
        return mp.log(x, 2)

    @staticmethod
    def pow(x, y):
        return mp.power(x, y)

    @staticmethod
    def floor(x):
        return int(mp.floor(x))

    @staticmethod
    def ceil(x):
        return int(mp.ceil(x))


class ExactInt(int):
    """A whole-number input whose true division is exact: n0 / n is the ratio the user gave, not its
    nearest double."""

    def __truediv__(self, other):
        return mp.mpf(int(self)) / other

    def __rtruediv__(self, other):
        return other / mp.mpf(int(self))


def _finite_number(x):
    if isinstance(x, mp.mpf):
        return bool(mp.isfinite(x))
    return _plain_finite_number(x)


_plain_finite_number = bodies.is_finite_number
bodies.math = MpMath
bodies.is_finite_number = _finite_number
bodies.round_value = lambda v: v
bodies.round_outputs = dict
# Constants the transcriptions find once (a root, a table) are found again at 60 digits.
for _name in dir(bodies):
    if hasattr(getattr(bodies, _name), "cache_clear"):
        getattr(bodies, _name).cache_clear()


def exact_input(v):
    if isinstance(v, bool) or v is None or isinstance(v, str):
        return v
    if isinstance(v, int):
        return ExactInt(v)
    if isinstance(v, float):
        return mp.mpf(v)
    if isinstance(v, list):
        return [exact_input(x) for x in v]
    return v


# ---------------------------------------------------------------- cases

def load_topics(names):
    """Case files by topic: realistic cases, tails, exact references, and the capabilities' and
    outputs' own tolerances."""
    topics = {}
    for name in names:
        module = importlib.import_module(name)
        topics[name] = (getattr(module, "CASES", {}), getattr(module, "TAILS", {}),
                        getattr(module, "REFERENCES", {}), getattr(module, "ABSOLUTE", {}),
                        getattr(module, "RELATIVE", {}))
    return topics


def scaled_inputs(inputs):
    """The worked example with one numeric input at a time scaled by 10^k (lists as a whole)."""
    out = []
    for name, v in inputs.items():
        is_float = isinstance(v, float)
        is_float_list = isinstance(v, list) and v and all(isinstance(x, float) for x in v)
        if not (is_float or is_float_list) or v == 0:
            continue
        for k in SCALINGS:
            f = 10.0 ** k
            changed = dict(inputs)
            changed[name] = v * f if is_float else [x * f for x in v]
            out.append(("10^%d %s" % (k, name), changed))
    return out


# ---------------------------------------------------------------- the two answers

def engine_replies(tool, cases):
    text = "".join(json.dumps({"key": c["key"], "inputs": c["inputs"]}) + "\n" for c in cases)
    run = subprocess.run([tool], input=text, capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    if len(lines) != len(cases):
        sys.exit("%d replies for %d requests" % (len(lines), len(cases)))
    return [json.loads(line) for line in lines]


_REFERENCES = {}


def reference(case):
    """The 60-digit outputs of one case, or the refusal's text."""
    key = case["key"]
    body = _REFERENCES.get(key) or bodies.BODIES[key]
    with mp.workdps(DIGITS):
        try:
            inputs = {n: exact_input(v) for n, v in case["inputs"].items()}
            return True, body(**inputs)
        except (ValueError, ZeroDivisionError, OverflowError) as e:
            return False, str(e)


def _init_worker(topic_names):
    for _, _, refs, _, _ in load_topics(topic_names).values():
        _REFERENCES.update(refs)


def units_off(ours, true):
    """How far a shown value lies from the true one, in units of the true value's 12th significant
    digit, and the relative error."""
    if true == 0:
        return (0.0, 0.0) if ours == 0 else (math.inf, math.inf)
    diff = abs(mp.mpf(ours) - true)
    unit = mp.mpf(10) ** (int(mp.floor(mp.log10(abs(true)))) - 11)
    return float(diff / unit), float(diff / abs(true))


def compare(ours, true):
    """(units off, relative error) of one output; inf for a mismatch of kind or a wrong whole number."""
    if isinstance(ours, list) or isinstance(true, list):
        if not (isinstance(ours, list) and isinstance(true, list)) or len(ours) != len(true):
            return math.inf, math.inf
        worst = (0.0, 0.0)
        for a, b in zip(ours, true):
            worst = max(worst, compare(a, b))
        return worst
    if isinstance(ours, (str, bool)) or ours is None or isinstance(true, (str, bool)) or true is None:
        return (0.0, 0.0) if ours == true and type(ours) is type(true) else (math.inf, math.inf)
    if isinstance(ours, int) or isinstance(true, int):
        return (0.0, 0.0) if ours == true else (math.inf, math.inf)
    with mp.workdps(DIGITS):
        return units_off(ours, true)


def compare_case(reply, ref):
    """Per output (name, units off, relative error, ours, true); a refusal on one side only is one row
    named by the side that refused."""
    ok, true = ref
    solved = reply["outcome"] == "SOLVED"
    if not solved and not ok:
        return []
    if not ok:
        return [("(reference refuses: %s)" % true, math.inf, math.inf, None, None)]
    if not solved:
        return [("(engine: %s %s)" % (reply["outcome"], reply.get("message", "")), math.inf, math.inf, None, None)]
    ours = {row[0]: row[1] for row in reply["values"]}
    rows = []
    for name in sorted(set(ours) | set(true)):
        if name not in ours or name not in true:
            rows.append(("%s (only one side has it)" % name, math.inf, math.inf, ours.get(name), true.get(name)))
            continue
        units, rel = compare(ours[name], true[name])
        rows.append((name, units, rel, ours[name], true[name]))
    return rows


def within_absolute(tolerance, ours, true):
    """An output on a log scale is judged by its absolute error where it crosses 0: its argument
    carries at least one rounding, which no digit past the point can undo."""
    if tolerance is None or not isinstance(ours, float):
        return False
    with mp.workdps(DIGITS):
        return abs(mp.mpf(ours) - true) <= tolerance


def shown(v):
    if isinstance(v, mp.mpf):
        return mp.nstr(v, 20)
    return repr(v)


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build directory (with tools/compute_request)")
    parser.add_argument("--topic", action="append", choices=TOPICS, help="only this topic (repeatable)")
    parser.add_argument("--key", action="append", help="only this capability (repeatable)")
    parser.add_argument("--verbose", action="store_true", help="print every failing case, not the first three")
    args = parser.parse_args()

    tool = os.path.join(args.build, "tools", "compute_request")
    with open(os.path.join(args.build, "model", "data", "model_examples.json")) as f:
        examples = {e["key"]: e for e in json.load(f)}
    topic_of = {}
    for name in TOPICS:
        with open(os.path.join(ROOT, "model", "procedures", name + ".cpp")) as f:
            text = f.read()
        for key in examples:
            if '"%s"' % key in text:
                topic_of[key] = name
    wanted = [k for k in examples
              if (not args.topic or topic_of.get(k) in args.topic) and (not args.key or k in args.key)]
    if not wanted:
        sys.exit("no capability matches")
    names = sorted({topic_of[k] for k in wanted if k in topic_of})
    present = [n for n in names if os.path.exists(os.path.join(HERE, n + ".py"))]
    topics = load_topics(present)

    cases = []  # dicts: key, inputs, kind ("case", "example", "tail", "scaled"), label
    uncovered = []
    for key in wanted:
        realistic, tails, _, _, _ = topics.get(topic_of.get(key), ({}, {}, {}, {}, {}))
        example = examples[key]["inputs"]
        cases.append({"key": key, "inputs": example, "kind": "example", "label": "worked example"})
        if not realistic.get(key):
            uncovered.append(key)
        for i, inputs in enumerate(realistic.get(key, [])):
            cases.append({"key": key, "inputs": inputs, "kind": "case", "label": "case %d" % i})
        for i, inputs in enumerate(tails.get(key, [])):
            cases.append({"key": key, "inputs": inputs, "kind": "tail", "label": "tail %d" % i})
        for label, inputs in scaled_inputs(example):
            cases.append({"key": key, "inputs": inputs, "kind": "scaled", "label": label})

    absolute = {}
    relative = {}
    for _, _, _, absolute_tolerances, relative_tolerances in topics.values():
        absolute.update(absolute_tolerances)
        relative.update(relative_tolerances)

    replies = engine_replies(tool, cases)
    with ProcessPoolExecutor(initializer=_init_worker, initargs=(present,)) as pool:
        refs = list(pool.map(reference, cases, chunksize=8))

    failures = 0
    compared = 0
    report = {}  # key -> [solved realistic, worst realistic (units, rel), worst extreme rel]
    printed = {}
    for case, reply, ref in zip(cases, replies, refs):
        key = case["key"]
        entry = report.setdefault(key, [0, (0.0, 0.0), 0.0])
        must_pass = case["kind"] in ("case", "example")
        rows = compare_case(reply, ref)
        if must_pass and rows and reply["outcome"] == "SOLVED":
            entry[0] += 1
        for name, units, rel, ours, true in rows:
            compared += 1
            if not must_pass:
                if ours is not None and true is not None:  # a refusal on one side says nothing of digits
                    entry[2] = max(entry[2], rel)
                continue
            within = rel <= relative[key] if key in relative else units <= TOLERANCE_UNITS
            if not within and within_absolute(absolute.get(key, {}).get(name), ours, true):
                continue
            entry[1] = (max(entry[1][0], units), max(entry[1][1], rel))
            if within:
                continue
            failures += 1
            printed[key] = printed.get(key, 0) + 1
            if args.verbose or printed[key] <= 3:
                print("FAIL %s %s: %s = %s, true %s (%.3g units in the 12th digit, relative %.3g)\n"
                      "     inputs %s" % (key, case["label"], name, shown(ours), shown(true), units, rel,
                                        json.dumps(case["inputs"])))

    print("%-40s %7s %14s %14s %14s" % ("capability", "solved", "worst units", "worst rel", "extreme rel"))
    for key in wanted:
        solved, (units, rel), extreme = report[key]
        print("%-40s %7d %14.3g %14.3g %14.3g" % (key, solved, units, rel, extreme))
    for key in uncovered:
        print("NO CASES %s: its topic's case file gives it no everyday inputs" % key)
    filtered = bool(args.topic or args.key)
    bad = failures + (0 if filtered else len(uncovered))
    print("digits: %d capabilities, %d cases, %d outputs compared; %d failed, %d without cases"
          % (len(wanted), len(cases), compared, failures, len(uncovered)))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
