# CPython's answers for numbers_differential.cpp: fractions of floats (fractions.Fraction of the
# float's repr) and big-float arithmetic (mpmath at the runtime's precisions), one line per case.
import sys
from fractions import Fraction

try:
    from mpmath import mp, mpf, mpc
except ImportError:
    mp = None


def dbl(text):
    # Hex floats as C's %a writes them, or decimal and nan/inf texts.
    return float.fromhex(text) if 'x' in text else float(text)


def fraction_line(text):
    x = dbl(text)
    try:
        return str(Fraction(repr(x)))
    except (ValueError, OverflowError):
        return 'none'


def operand(kind, text):
    mp.prec = 64
    if kind in 'ib':
        return mpf(int(text))
    if kind in 'fm':
        return mpf(dbl(text))
    if kind == 'q':
        n, d = text.split('/')
        return mpf(int(n)) / mpf(int(d))
    if kind == 'd':
        return mpf(text)
    return None


def arith_line(ka, ta, op, kb, tb):
    x, y = operand(ka, ta), operand(kb, tb)
    if x is None or y is None:
        return '!Type'
    mp.prec = 117
    try:
        if op == '+':
            r = x + y
        elif op == '-':
            r = x - y
        elif op == '*':
            r = x * y
        elif op == '/':
            r = x / y
        else:
            r = x ** y
    except ZeroDivisionError:
        return '!ZeroDivision'
    if isinstance(r, mpc):
        return '!Unsupported'
    return repr(float(r))


def order_line(ka, ta, kb, tb):
    x, y = operand(ka, ta), operand(kb, tb)
    if x is None or y is None or x != x or y != y:
        return 'Unordered'
    return 'Less' if x < y else 'Greater' if x > y else 'Equal'


def main():
    out = []
    with open(sys.argv[1], encoding='ascii') as f:
        for line in f.read().split('\n'):
            if not line:
                continue
            parts = line.split('\t')
            if parts[0] == 'F':
                out.append(fraction_line(parts[1]))
            elif mp is None:
                out.append('no mpmath')
            elif parts[0] == 'A':
                out.append(arith_line(*parts[1:]))
            else:
                out.append(order_line(*parts[1:]))
    sys.stdout.write('\n'.join(out) + '\n')


main()
