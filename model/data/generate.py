#!/usr/bin/env python3
"""Writes the model pack and the model display data from the authored topic sources.

    generate.py OUTDIR        validate, then write OUTDIR/model_pack.json, OUTDIR/model_display.json
                              and OUTDIR/model_examples.json (the worked examples, for tests)
    generate.py --check       validate only, and run the generator's own self-tests

Each capability is written once (topics/*.py); everything that follows from it mechanically is
derived here: the questions and templates, the documented questions with their checks, the
structured example, the display example and the output units. Any inconsistency stops the run
with a message naming the capability, and a non-zero exit status."""

import importlib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import formula           # noqa: E402
import model_wide        # noqa: E402
import native_rows       # noqa: E402
import units             # noqa: E402

INPUT_TYPES = ("number", "integer", "vector", "text", "choice")
OUTCOMES = ("SOLVED", "NEEDS_INPUT", "UNRECOGNIZED_FORMAT", "INVALID_INPUT")
RECORD_KEYS = {"key", "name", "topic", "method", "primary", "inputs", "outputs", "assumptions",
               "purpose", "eq", "math", "example", "title", "q1", "q2"}
OPTIONAL_KEYS = {"cond_math", "expect", "extra"}
MAX_CONDITION = 65
MAX_QUESTION = 144
NUM = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"


class DataError(Exception):
    pass


def fail(where, message):
    raise DataError("%s: %s" % (where, message))


# ---------------------------------------------------------------- kinds

def kind_units():
    """kind name -> (Unit of its SI text, SI text, difference); every SI text must parse to the
    kind's own dimension with factor 1."""
    out = {}
    for name, entry in model_wide.KINDS.items():
        dims, text = entry[0], entry[1]
        diff = len(entry) > 2 and entry[2]
        if len(dims) != 8:
            fail("kind " + name, "needs eight exponents")
        try:
            u = units.parse_unit(text)
        except units.UnitError as e:
            fail("kind " + name, "unit %r does not parse: %s" % (text, e))
        if tuple(u.dims) != tuple(dims) or u.factor != 1.0 or u.offset != 0.0:
            fail("kind " + name, "unit %r is not the SI unit of its dimension" % text)
        out[name] = (u, text, bool(diff))
    return out


# ---------------------------------------------------------------- stated values

class Stated:
    """One "sym = value" of a question."""

    def __init__(self, symbol, text):
        self.symbol = symbol
        self.text = text
        self.form = "word"
        self.numbers = []
        self.unit = ""
        m = re.fullmatch(r"\[(.*)\](?: (.+))?", text)
        if m:
            self.form = "list"
            self.numbers = [x.strip() for x in m.group(1).split(",")]
            self.unit = m.group(2) or ""
            if not all(re.fullmatch(NUM, x) for x in self.numbers):
                self.form = "word"
            return
        m = re.fullmatch("(%s)%%" % NUM, text)
        if m:
            self.form = "pct"
            self.numbers = [m.group(1)]
            return
        m = re.fullmatch("(%s)(?: (.+))?" % NUM, text)
        if m:
            self.form = "num"
            self.numbers = [m.group(1)]
            self.unit = m.group(2) or ""

    def with_number(self, index, new):
        nums = list(self.numbers)
        nums[index] = new
        if self.form == "list":
            body = "[" + ", ".join(nums) + "]"
            return Stated(self.symbol, body + (" " + self.unit if self.unit else ""))
        if self.form == "pct":
            return Stated(self.symbol, nums[0] + "%")
        return Stated(self.symbol, nums[0] + (" " + self.unit if self.unit else ""))


def parse_values(where, text):
    """"a = 1 uM, b = [1, 2]" -> list of Stated, splitting at commas outside brackets."""
    parts, depth, cur = [], 0, ""
    for c in text:
        if c == "[":
            depth += 1
        elif c == "]":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += c
    parts.append(cur)
    out = []
    for part in parts:
        m = re.fullmatch(r"\s*(\S+) = (.+?)\s*", part)
        if not m:
            fail(where, "cannot read the stated value %r" % part.strip())
        out.append(Stated(m.group(1), m.group(2)))
    return out


def question_text(title, stated):
    return title + ": " + ", ".join(s.symbol + " = " + s.text for s in stated)


def bump(number):
    """The changed number of a check: an integer + 1 (a whole percentage moves one point), an
    e-notation mantissa + 1, a decimal with d decimals -> round(1.37 x + 0.1, d + 1) written with
    d + 1 decimals (0.9% -> 1.33%). A sign stays as written and the magnitude changes (-40 -> -41)."""
    sign = ""
    if number[:1] in "+-":
        sign, number = number[0], number[1:]
    if re.fullmatch(r"\d+", number):
        return sign + str(int(number) + 1)
    m = re.fullmatch(r"(\d+\.?\d*|\.\d+)([eE][-+]?\d+)", number)
    if m:
        mant = m.group(1)
        new = str(int(mant) + 1) if re.fullmatch(r"\d+", mant) else _short(float(mant) + 1)
        return sign + new + m.group(2)
    decimals = len(number.split(".", 1)[1]) if "." in number else 0
    return sign + "%.*f" % (decimals + 1, round(1.37 * float(number) + 0.1, decimals + 1))


def _short(x):
    text = repr(float(x))
    return text[:-2] if text.endswith(".0") else text


def reader_quantity(where, stated, spec, kinds):
    """The reader's text of a quantity stated with a unit; its unit must fit the input's kind."""
    kind_unit = kinds[spec["kind"]][0]
    if not stated.unit:
        fail(where, "%s needs a unit (kind %s)" % (stated.symbol, spec["kind"]))
    text = units.reader_unit(stated.unit)
    try:
        u = units.parse_unit(text)
    except units.UnitError as e:
        fail(where, "%s: unit %r does not parse: %s" % (stated.symbol, text, e))
    if tuple(u.dims) != tuple(kind_unit.dims):
        fail(where, "%s: unit %r does not fit the kind %s" % (stated.symbol, stated.unit, spec["kind"]))
    return u, text


def form_value(where, stated, spec, kinds):
    """The value a documented question's form records for one stated input."""
    t = spec["type"]
    if t == "choice":
        # the reader matches choices without regard to case and passes the pack's spelling
        for choice in spec["choices"]:
            if choice.lower() == stated.text.strip().lower():
                return choice
        fail(where, "%s: %r is not one of its choices" % (stated.symbol, stated.text))
    if t == "text":
        return stated.text
    if t == "integer":
        # a count may carry a word after it ("n = 4 steps"); the reader takes the number
        if stated.form != "num" or not re.fullmatch(r"[-+]?\d+", stated.numbers[0]) or (
                stated.unit and not re.fullmatch(r"[a-z]+", stated.unit)):
            fail(where, "%s: an integer input needs a whole number" % stated.symbol)
        return stated.numbers[0]
    if t == "vector":
        if stated.form != "list" or stated.unit:
            fail(where, "%s: a vector input needs a list without a unit" % stated.symbol)
        return "[" + ", ".join(stated.numbers) + "]"
    if stated.form == "pct":
        if spec["kind"] != "number":
            fail(where, "%s: a percentage needs a plain input" % stated.symbol)
        return float(stated.numbers[0]) / 100
    if stated.form != "num":
        fail(where, "%s: expected a number, got %r" % (stated.symbol, stated.text))
    if spec["kind"] == "number":
        # a plain input may carry a word naming what it counts ("RCF = 1000 g", "s = 70 S");
        # the reader takes the number as it stands
        if stated.unit and not re.fullmatch(r"[A-Za-z]+", stated.unit):
            fail(where, "%s: a plain input takes no unit" % stated.symbol)
        return float(stated.numbers[0])
    _, text = reader_quantity(where, stated, spec, kinds)
    return stated.numbers[0] + " " + text


def si_value(where, stated, spec, kinds):
    """The SI value that a stated input reaches the procedure with."""
    t = spec["type"]
    if t in ("text", "choice"):
        return form_value(where, stated, spec, kinds)
    if t == "integer":
        return int(stated.numbers[0])
    if t == "vector":
        return [float(x) for x in stated.numbers]
    if stated.form == "pct":
        return float(stated.numbers[0]) / 100
    x = float(stated.numbers[0])
    if spec["kind"] == "number":
        return x
    u, _ = reader_quantity(where, stated, spec, kinds)
    y = x * u.factor
    if not kinds[spec["kind"]][2]:
        y = y + u.offset
    return y


def close(a, b):
    if isinstance(a, list) or isinstance(b, list):
        return isinstance(a, list) and isinstance(b, list) and len(a) == len(b) and all(
            close(x, y) for x, y in zip(a, b))
    if isinstance(a, str) or isinstance(b, str):
        return a == b
    return abs(a - b) <= 1e-9 * max(abs(a), abs(b), 1e-300)


# ---------------------------------------------------------------- one capability

class Capability:
    def __init__(self, rec, topic_name, kinds):
        self.rec = rec
        self.topic_name = topic_name
        self.kinds = kinds
        self.key = rec.get("key", "?")
        self.where = self.key
        self.specs = {}

    def check_record(self):
        rec, where = self.rec, self.where
        missing = RECORD_KEYS - set(rec)
        if missing:
            fail(where, "missing " + ", ".join(sorted(missing)))
        unknown = set(rec) - RECORD_KEYS - OPTIONAL_KEYS
        if unknown:
            fail(where, "unknown fields " + ", ".join(sorted(unknown)))
        for k in ("key", "name", "topic", "method", "primary", "purpose", "title", "q1", "q2"):
            if not isinstance(rec[k], str) or not rec[k].strip():
                fail(where, "%s must be a non-empty text" % k)
        if not re.fullmatch(r"cmb_[a-z0-9_]+", rec["key"]) or not 12 <= len(rec["key"]) <= 34:
            fail(where, "malformed capability id")
        if " / " not in rec["topic"]:
            fail(where, "topic must be 'topic / subtopic'")
        self.check_inputs()
        self.check_outputs()
        if not rec["assumptions"] or not all(isinstance(a, str) and a for a in rec["assumptions"]):
            fail(where, "assumptions must be non-empty texts")
        for a in rec["assumptions"]:
            if len(a) > MAX_CONDITION:
                fail(where, "condition longer than %d characters: %r" % (MAX_CONDITION, a))
        self.check_display_formulas()
        self.check_example()
        for sym in rec.get("expect") or {}:
            if sym not in {o["symbol"] for o in rec["outputs"]}:
                fail(where, "expected output %s is no output" % sym)

    def check_inputs(self):
        rec, where = self.rec, self.where
        row = native_rows.DISPATCH.get(rec["key"])
        if row is None:
            fail(where, "not a capability of the dispatcher")
        expected = [(x, True, None) if isinstance(x, str) else (x[0], False, x[1]) for x in row]
        got = [(i["symbol"], i["required"], i["default"]) for i in rec["inputs"]]
        if [e[0] for e in expected] != [g[0] for g in got]:
            fail(where, "inputs %s differ from the dispatcher's %s" % ([g[0] for g in got], [e[0] for e in expected]))
        for (sym, req, dflt), (_, greq, gdflt) in zip(expected, got):
            if req != greq:
                fail(where, "%s: required flag differs from the dispatcher's" % sym)
            if not req and (dflt != gdflt or type(dflt) is not type(gdflt)):
                fail(where, "%s: default %r differs from the dispatcher's %r" % (sym, gdflt, dflt))
        for spec in rec["inputs"]:
            sym = spec["symbol"]
            if spec["type"] not in INPUT_TYPES:
                fail(where, "%s: unknown type %r" % (sym, spec["type"]))
            if spec["kind"] != "number" and spec["kind"] not in self.kinds:
                fail(where, "%s: unknown kind %r" % (sym, spec["kind"]))
            if spec["type"] != "number" and spec["kind"] != "number":
                fail(where, "%s: only a number input can carry a kind with a unit" % sym)
            if not spec["meaning"]:
                fail(where, "%s: no meaning" % sym)
            # the form adds " (optional)" itself to an input that is not required
            if "(optional" in spec["meaning"]:
                fail(where, "%s: a meaning does not say (optional); the form adds it" % sym)
            if (spec["type"] == "choice") != bool(spec.get("choices")):
                fail(where, "%s: choices belong to choice inputs" % sym)
            for b in ("min", "max"):
                if b in spec and (spec["type"] != "integer" or not isinstance(spec[b], int)):
                    fail(where, "%s: %s is an integer bound of an integer input" % (sym, b))
            for b in ("min_length", "max_length"):
                if b in spec and (spec["type"] not in ("text", "vector") or not isinstance(spec[b], int) or spec[b] < 0):
                    fail(where, "%s: %s is a count bound of a text or vector" % (sym, b))
                if spec["type"] in ("text", "vector") and b not in spec:
                    fail(where, "%s: a text or vector input states its %s" % (sym, b))
            if sym in self.specs:
                fail(where, "input %s twice" % sym)
            self.specs[sym] = spec

    def check_outputs(self):
        rec, where = self.rec, self.where
        seen = set()
        for o in rec["outputs"]:
            if o["kind"] != "number" and o["kind"] not in self.kinds:
                fail(where, "output %s: unknown kind %r" % (o["symbol"], o["kind"]))
            if not o["meaning"] or o["symbol"] in seen:
                fail(where, "output %s: no meaning, or given twice" % o["symbol"])
            seen.add(o["symbol"])
        if rec["primary"] not in seen:
            fail(where, "primary %r is not an output" % rec["primary"])

    def check_display_formulas(self):
        rec, where = self.rec, self.where
        for run in rec["eq"]:
            if (not isinstance(run, tuple) or len(run) != 2 or not isinstance(run[0], str) or not run[0]
                    or run[1] not in (0, 1, 2)):
                fail(where, "bad equation run %r" % (run,))
        if not isinstance(rec["math"], list) or rec["math"][:1] != ["g"]:
            fail(where, "the equation tree must be a row")
        err = formula.validate_formula(rec["math"]) or formula.misplaced_prime(rec["math"])
        if err:
            fail(where, "equation tree: " + err)
        if "cond_math" in rec:
            if len(rec["cond_math"]) != len(rec["assumptions"]):
                fail(where, "one condition tree (or None) per condition")
            for tree in rec["cond_math"]:
                if tree is not None:
                    err = formula.validate_formula(tree) or formula.misplaced_prime(tree)
                    if err:
                        fail(where, "condition tree: " + err)

    def check_example(self):
        rec, where = self.rec, self.where
        ex = rec["example"]
        for sym in ex:
            if sym not in self.specs:
                fail(where, "example names %s, which is no input" % sym)
        for sym, spec in self.specs.items():
            if spec["required"] and sym not in ex:
                fail(where, "example lacks the required input %s" % sym)
            if sym not in ex:
                continue
            v, t = ex[sym], spec["type"]
            ok = {"text": isinstance(v, str), "choice": isinstance(v, str) and v in spec.get("choices", ()),
                  "integer": isinstance(v, int) and not isinstance(v, bool),
                  "vector": isinstance(v, list) and all(isinstance(x, float) for x in v),
                  "number": isinstance(v, (int, float)) and not isinstance(v, bool)}[t]
            if not ok:
                fail(where, "example value of %s does not fit its type %s" % (sym, t))
            if t == "integer" and (v < spec.get("min", v) or v > spec.get("max", v)):
                fail(where, "example value of %s is out of its bounds" % sym)
            if t in ("text", "vector") and not spec.get("min_length", 0) <= len(v) <= spec.get("max_length", len(v)):
                fail(where, "example value of %s has a length out of its bounds" % sym)

    # ------------------------------------------------------------ derived parts

    def output_unit(self, kind):
        return "" if kind == "number" else self.kinds[kind][1]

    def structured_example(self):
        parts = []
        for spec in self.rec["inputs"]:
            sym = spec["symbol"]
            if sym not in self.rec["example"]:
                continue
            v, t = self.rec["example"][sym], spec["type"]
            if t in ("text", "choice"):
                parts.append("%s='%s'" % (sym, v))
            elif t == "integer":
                parts.append("%s=%d" % (sym, v))
            elif t == "vector":
                parts.append("%s=[%s]" % (sym, ", ".join(repr(float(x)) for x in v)))
            elif spec["kind"] == "number":
                parts.append("%s=%s" % (sym, format(v, "g")))
            else:
                parts.append("%s='%s %s'" % (sym, format(v, "g"), self.kinds[spec["kind"]][1]))
        return "solve('%s'%s)" % (self.key, "".join(", " + x for x in parts))

    def display_example(self):
        def show(v):
            if isinstance(v, str):
                return v
            if isinstance(v, list):
                return ", ".join(show(x) for x in v)
            if isinstance(v, int):
                return str(v)
            return _short(v)
        return {sym: [show(v), ""] for sym, v in self.rec["example"].items()}

    def solved_form(self, where, title, stated):
        for s in stated:
            if s.symbol not in self.specs:
                fail(where, "%s is no input" % s.symbol)
        if len({s.symbol for s in stated}) != len(stated):
            fail(where, "an input stated twice")
        for sym, spec in self.specs.items():
            if spec["required"] and sym not in {s.symbol for s in stated}:
                fail(where, "a SOLVED question must state the required input %s" % sym)
        inputs = {s.symbol: form_value(where, s, self.specs[s.symbol], self.kinds) for s in stated}
        q = question_text(title, stated)
        # one check per stated number; where a number is written twice the reader keeps no
        # slot for it and skips its checks, which is harmless
        checks = []
        for k, s in enumerate(stated):
            if self.specs[s.symbol]["type"] in ("text", "choice"):
                continue
            for j, x in enumerate(s.numbers):
                changed = s.with_number(j, bump(x))
                cstated = stated[:k] + [changed] + stated[k + 1:]
                cinputs = dict(inputs)
                cinputs[s.symbol] = form_value(where, changed, self.specs[s.symbol], self.kinds)
                checks.append({"inputs": cinputs, "q": question_text(title, cstated)})
            # a number inside the written unit ("1/h") is a number of the question too; a
            # power ("um^2") is not. Its check changes the unit text as the reader reads it.
            if s.unit and self.specs[s.symbol]["kind"] != "number":
                for m in re.finditer(r"(?<![\^\w.])\d+(?:\.\d+)?(?![\w.])", s.unit):
                    unit = s.unit[:m.start()] + bump(m.group(0)) + s.unit[m.end():]
                    changed = Stated(s.symbol, s.text[:len(s.text) - len(s.unit)] + unit)
                    cstated = stated[:k] + [changed] + stated[k + 1:]
                    cinputs = dict(inputs)
                    cinputs[s.symbol] = ", ".join(changed.numbers) + " " + units.reader_unit(unit)
                    checks.append({"inputs": cinputs, "q": question_text(title, cstated)})
        return {"checks": checks, "inputs": inputs, "key": self.key, "outcome": "SOLVED", "q": q}

    def questions(self):
        """(question texts, templates, forms)."""
        rec, title = self.rec, self.rec["title"]
        s1 = parse_values(self.where + " q1", rec["q1"])
        s2 = parse_values(self.where + " q2", rec["q2"])
        # q1 states the worked example
        stated1 = {s.symbol: s for s in s1}
        if set(stated1) != set(rec["example"]):
            fail(self.where, "q1 states %s, the example gives %s" % (sorted(stated1), sorted(rec["example"])))
        for sym, s in stated1.items():
            got = si_value(self.where + " q1", s, self.specs[sym], self.kinds)
            if not close(got, rec["example"][sym]):
                fail(self.where, "q1's %s is %r in SI, the example has %r" % (sym, got, rec["example"][sym]))
        if not self.specs[s1[0].symbol]["required"]:
            fail(self.where, "q1's first value must be a required input (q3 drops it)")
        forms = [self.solved_form(self.where + " q1", title, s1),
                 self.solved_form(self.where + " q2", title, s2),
                 {"outcome": "NEEDS_INPUT", "q": question_text(title, s1[1:])},
                 {"outcome": "UNRECOGNIZED_FORMAT", "q": question_text(title, s1) + ", zz = 1"}]
        for n, extra in enumerate(rec.get("extra", []), 5):
            where = "%s q%d" % (self.where, n)
            if extra["outcome"] not in OUTCOMES:
                fail(where, "unknown outcome")
            stated = parse_values(where, extra["values"])
            t = extra["title"] or title
            if extra["outcome"] == "SOLVED":
                forms.append(self.solved_form(where, t, stated))
            else:
                forms.append({"outcome": extra["outcome"], "q": question_text(t, stated)})
        qs = [f["q"] for f in forms]
        if len(qs[0]) > MAX_QUESTION:
            fail(self.where, "display question longer than %d characters" % MAX_QUESTION)
        return qs, qs[:2], forms

    def pack_record(self, questions, templates):
        rec = self.rec
        inputs = []
        for spec in rec["inputs"]:
            d = {k: v for k, v in spec.items() if k != "default"}
            inputs.append(d)
        return {
            "assumptions": list(rec["assumptions"]),
            "conditions": [],
            "equations": [],
            "inputs": inputs,
            "key": self.key,
            "keywords": [],
            "method": rec["method"],
            "name": rec["name"],
            "native": True,
            "outputs": [{"expr": None, "kind": o["kind"], "meaning": o["meaning"], "symbol": o["symbol"]}
                        for o in rec["outputs"]],
            "primary": rec["primary"],
            "questions": questions,
            "structured_example": self.structured_example(),
            "templates": templates,
            "topic": rec["topic"],
        }

    def display_record(self, question):
        """The display entry, its keys in the order the desktop's document lists them."""
        rec = self.rec
        shown = self.display_example()
        d = {
            "name": rec["name"],
            "kind": "procedure",
            "purpose": rec["purpose"],
            "eq": [[t, s] for t, s in rec["eq"]],
            "conditions": list(rec["assumptions"]),
            "outputs": [{"symbol": o["symbol"], "meaning": o["meaning"], "unit": self.output_unit(o["kind"])}
                        for o in rec["outputs"]],
            "question": question,
            "math": rec["math"],
        }
        if "cond_math" in rec:
            d["cond_math"] = rec["cond_math"]
        # the worked example's inputs in the pack's input order
        d["example"] = {spec["symbol"]: shown[spec["symbol"]] for spec in rec["inputs"] if spec["symbol"] in shown}
        return d


# ---------------------------------------------------------------- documents

def load_topics():
    topics = []
    for name, module in model_wide.TOPICS:
        if module is None:
            continue
        try:
            mod = importlib.import_module("topics." + module)
            records = mod.CAPABILITIES
        except Exception as e:   # a broken source file is a data error like any other
            fail("topics/%s.py" % module, "%s: %s" % (type(e).__name__, e))
        topics.append((name, records))
    return topics


def build():
    kinds = kind_units()
    for phrase, pair in model_wide.LABELS.items():
        if not (isinstance(pair, list) and len(pair) == 2 and pair[0] in kinds):
            fail("label " + phrase, "must map to [known kind, role]")
    procedures, forms, caps, topics, examples = [], [], {}, [], []
    for topic_name, records in load_topics():
        keys = []
        for rec in records:
            cap = Capability(rec, topic_name, kinds)
            cap.check_record()
            if cap.key in caps:
                fail(cap.key, "written twice")
            questions, templates, cap_forms = cap.questions()
            procedures.append(cap.pack_record(questions, templates))
            forms.extend(cap_forms)
            caps[cap.key] = cap.display_record(questions[0])
            keys.append(cap.key)
            examples.append({"expect": rec.get("expect"), "inputs": rec["example"], "key": cap.key})
        topics.append({"caps": keys, "name": topic_name})
    pack = {
        "distribution": model_wide.DISTRIBUTION,
        "forms": forms,
        "kinds": {name: {"difference": entry[2] if len(entry) > 2 else False,
                         "dim": [str(x) for x in entry[0]], "unit": entry[1]}
                  for name, entry in model_wide.KINDS.items()},
        "labels": model_wide.LABELS,
        "model": model_wide.MODEL_ID,
        "procedures": procedures,
        "relations": [],
        "skipped": [],
        "terms": model_wide.TERMS,
        "version": model_wide.VERSION,
    }
    # in the order the desktop's document lists its keys: caps follow the topics
    display = {
        "id": model_wide.MODEL_ID,
        "dist": model_wide.DISTRIBUTION,
        "display": model_wide.DISPLAY,
        "field": model_wide.FIELD,
        "summary": model_wide.SUMMARY,
        "version": model_wide.VERSION,
        "topics": [{"name": t["name"], "caps": t["caps"]} for t in sorted(topics, key=lambda t: t["name"])],
        "caps": caps,
        "explain": {},
    }
    order = [k for t in display["topics"] for k in t["caps"]]
    display["caps"] = {k: caps[k] for k in order}
    missing = [k for k in native_rows.DISPATCH if k not in caps]
    if missing:
        fail("model", "no record for %d capabilities of the dispatcher: %s" % (len(missing), ", ".join(missing)))
    return pack, display, examples, missing


def dump(doc, sort_keys=True):
    return json.dumps(doc, sort_keys=sort_keys, separators=(",", ":"), ensure_ascii=False, allow_nan=False)


def self_test():
    """Checks of the mechanical rules themselves."""
    cases = [("7.21", "9.978"), ("0.5", "0.79"), ("0.12", "0.264"), ("0.3333333333", "0.55666666662"),
             ("100", "101"), ("1e6", "2e6"), ("2.5e-3", "3.5e-3"), ("0.1", "0.24"), ("0.3", "0.51"),
             ("2.92", "4.100"), ("0.15", "0.305"), ("298.15", "408.566"),
             ("-40", "-41"), ("0.0001", "0.10014")]
    for x, want in cases:
        if bump(x) != want:
            fail("self-test", "bump(%s) gave %s, not %s" % (x, bump(x), want))
    if units.reader_unit("uM/min") != "(umol/L)/min" or units.reader_unit("mM") != "(mmol/L)":
        fail("self-test", "lab molar units")
    for bad in ("mM", "10/s", "m s", "m^2^3", "(m", "", "degC/s"):
        try:
            units.parse_unit(bad)
            fail("self-test", "unit %r should not parse" % bad)
        except units.UnitError:
            pass
    u = units.parse_unit("m^(1/2)")
    if str(u.dims[1]) != "1/2":
        fail("self-test", "fractional powers")
    # The desktop's typesetting validates trees too: both are held to one table of cases.
    with open(os.path.join(HERE, "..", "..", "desktop", "typeset", "tests", "validate_cases.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            tree, expected = line.rstrip("\n").split("\t")
            got = formula.validate_formula(json.loads(tree)) or "valid"
            if got != expected:
                fail("self-test", "formula %s: %r, the typesetting says %r" % (tree, got, expected))
    prime = formula.r("′")
    for bad in (["^_", ["i", "K"], ["g", [["i", "i"]]], ["g", [["o", "′"]]]], ["g", [["i", "K"], prime]],
                ["^", ["i", "f"], ["g", [["n", "2"], prime]]]):
        if not formula.misplaced_prime(bad):
            fail("self-test", "a prime that is not laid out as one: %s" % bad)
    for good in (["^", ["i", "f"], prime], ["^_", ["i", "K"], ["g", [["i", "i"]]], ["g", [prime]]],
                 ["^", ["i", "f"], ["g", [prime, ["n", "2"]]]]):
        if formula.misplaced_prime(good):
            fail("self-test", "a prime refused: %s" % good)
    if _short(1e-05) != "1e-05" or _short(9000.0) != "9000":
        fail("self-test", "display numbers")


def main(argv):
    try:
        if len(argv) == 2 and argv[1] == "--check":
            self_test()
            pack, display, _, missing = build()
            dump(pack)
            dump(display, sort_keys=False)
            print("model data: %d capabilities, %d documented questions, %d checks"
                  % (len(pack["procedures"]), len(pack["forms"]),
                     sum(len(f.get("checks", [])) for f in pack["forms"])))
            return 0
        if len(argv) != 2 or argv[1].startswith("-"):
            sys.stderr.write("usage: generate.py OUTDIR | --check\n")
            return 2
        pack, display, examples, _ = build()
        os.makedirs(argv[1], exist_ok=True)
        for name, doc, sort_keys in (("model_pack.json", pack, True), ("model_display.json", display, False),
                                     ("model_examples.json", examples, True)):
            path = os.path.join(argv[1], name)
            text = dump(doc, sort_keys)
            tmp = path + ".tmp"
            with open(tmp, "w", encoding="utf-8", newline="") as fh:
                fh.write(text)
            os.replace(tmp, path)
        return 0
    except DataError as e:
        sys.stderr.write("model data: %s\n" % e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
