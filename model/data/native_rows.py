"""The native dispatcher's rows, read from the topic files' tables (model/procedures/*.cpp), which
are the one list of capabilities with their inputs in the order the dispatcher fetches them. A
plain name is a required input; a pair is an optional input with the default the dispatcher
passes when the request leaves it out (None or a float). The generator holds every authored
record to these rows."""

import glob
import os
import re

PROCEDURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "procedures")

_ROW = re.compile(r'(?:proc<&\w+>|pending)\(\s*"(\w+)"((?:\s*,\s*(?:"[^"]+"|optional\("[^"]+"(?:,\s*[-+0-9.e]+)?\)))*)\s*\)')
_INPUT = re.compile(r'"([^"]+)"|optional\("([^"]+)"(?:,\s*([-+0-9.e]+))?\)')


def _rows_of(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    start = source.find("kRows[] = {")
    if start < 0:
        return {}
    table = source[start:source.index("\n};", start)]
    rows = {}
    for m in _ROW.finditer(table):
        inputs = []
        for plain, opt, dflt in _INPUT.findall(m.group(2)):
            inputs.append(plain if plain else (opt, float(dflt) if dflt else None))
        rows[m.group(1)] = inputs
    if len(rows) != table.count('("cmb_'):
        raise RuntimeError("a row of the table in %s is not in the form read here" % path)
    return rows


def read_rows(folder=PROCEDURES):
    rows = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.cpp"))):
        for key, inputs in _rows_of(path).items():
            if key in rows:
                raise RuntimeError("%s is listed twice" % key)
            rows[key] = inputs
    return rows


DISPATCH = read_rows()
