"""Helpers for writing capability records in the topic modules.

A capability record is a dict with these keys (all required unless marked optional):

  key, name, topic, method, primary      texts of the pack record
  inputs                                 list of inp(...), in the dispatcher's order
  outputs                                list of out(...), in the body's dictionary order
  assumptions                            texts; also the display conditions
  purpose                                display paragraph
  eq                                     equation runs: list of (text, style) with 0 plain,
                                         1 raised, 2 lowered
  math                                   formula tree of the equation (a "g" row)
  cond_math                              optional: one tree or None per assumption
  example                                the worked example: input symbol -> SI value (float,
                                         int, text, list of floats); optional inputs that the
                                         example leaves out are absent
  expect                                 optional: the worked example's outputs as documented
  title                                  the question's lead words ("GC content")
  q1, q2                                 stated values of the two template questions, written as
                                         in a question: "Km = 50 uM, f = 90%"; q1 states the
                                         worked example
  extra                                  optional: list of ask(...) variants

From these the generator derives the questions, templates, documented questions with their
checks, the structured example, the display example and the output units."""


def inp(symbol, kind, type_, meaning, *, required=True, default=None, choices=None,
        min=None, max=None, min_length=None, max_length=None):
    """One input. `default` is what the dispatcher passes for an optional input left out."""
    d = {"symbol": symbol, "kind": kind, "type": type_, "meaning": meaning, "required": required,
         "default": default}
    if choices is not None:
        d["choices"] = list(choices)
    for name, value in (("min", min), ("max", max), ("min_length", min_length),
                        ("max_length", max_length)):
        if value is not None:
            d[name] = value
    return d


def seq_input(meaning):
    """A nucleotide sequence typed as text."""
    return inp("seq", "number", "text", meaning, min_length=1, max_length=2000)


def out(symbol, kind, meaning):
    return {"symbol": symbol, "kind": kind, "meaning": meaning}


def ask(values, *, title=None, outcome="SOLVED"):
    """A further documented question: stated values as in q1, an optional other title and the
    outcome the reader must give."""
    return {"values": values, "title": title, "outcome": outcome}
