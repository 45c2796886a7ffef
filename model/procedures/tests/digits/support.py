"""Small helpers for the case files of the high-precision check."""
import itertools


def grid(**values):
    """The cartesian product of the given value lists, one input dict per combination, in the order
    the keyword arguments are written."""
    names = list(values)
    return [dict(zip(names, combo)) for combo in itertools.product(*(values[n] for n in names))]
