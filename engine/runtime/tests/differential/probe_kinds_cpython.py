"""CPython's side of the probe-kinds differential test (probe_kinds_differential.cpp).

Answers the runtime probe's lines of kinds "method", "math", "builtin" format, "re" and
"pattern_method" in the probe's output format; the operand decoding and the value and error
printing are cpython_probe.py's. Normalisations (the runtime's shape of the same result):
- dict.keys/values/items give lists in the runtime, views here: views are turned into lists.
- AttributeError (no such method) is the runtime's Unsupported; re.error its Other "re.error: ...".
"""
import json
import math
import os
import re
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpython_probe as base  # noqa: E402

VIEWS = (type({}.keys()), type({}.values()), type({}.items()))


def normalise(v):
    return list(v) if isinstance(v, VIEWS) else v


def show_error(e):
    if isinstance(e, re.error):
        return {"error": "Other", "message": "re.error: " + str(e)}
    if isinstance(e, AttributeError):
        return {"error": "Unsupported", "message": str(e)}
    return base.show_error(e)


def apply_re(call, args):
    pattern = re.compile(args[0])
    func = call["func"]
    rest = args[1:]
    if func == "compile":
        return pattern
    return getattr(pattern, func)(*rest)


def then_step(then, ops, result):
    if "method" in then:
        return getattr(result, then["method"])(*[ops[n] for n in then.get("args", [])])
    if "getitem" in then:
        return result[ops[then["getitem"]]]
    return repr(result)


def run(case, ops):
    call = case["call"]
    args = [ops[n] for n in call.get("args", [])]
    kind = call["kind"]
    if kind == "method":
        return getattr(ops[call["receiver"]], call["name"])(*args)
    if kind == "math":
        return getattr(math, call["name"])(*args)
    if kind == "builtin" and call["name"] == "format":
        return format(*args)
    if kind == "re":
        result = apply_re(call, args)
        then = call.get("then")
        return then_step(then, ops, result) if then else result
    if kind == "pattern_method":
        return getattr(re.compile(ops[call["pattern"]]), call["name"])(*args)
    raise ValueError("unknown call kind " + kind)


def answer(line):
    case = json.loads(line)
    ops = {name: base.decode(enc) for name, enc in case.get("operands", {}).items()}
    try:
        out = base.show(normalise(run(case, ops)))
    except Exception as e:  # every Python error becomes its kind, as the probe reports them
        out = show_error(e)
    observe = case["call"].get("observe")
    if observe:
        out["after"] = {name: repr(ops[name]) for name in observe}
    return out


def main():
    warnings.simplefilter("ignore")
    for line in sys.stdin:
        line = line.strip()
        if line:
            sys.stdout.write(json.dumps(answer(line), ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
