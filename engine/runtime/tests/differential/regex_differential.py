# CPython's answers for the regex cases of regex_differential.cpp, one line per case.
# Input lines: op, pattern, subject, argument; texts in hex of their UTF-8 bytes.
import re
import sys
import warnings


def text(h):
    return bytes.fromhex(h).decode('utf-8')


def show_match(m):
    if m is None:
        return 'None'
    spans = [m.span(i) for i in range(m.re.groups + 1)]
    return '%r %r %r' % (m, m.groups(), spans)


def run(op, pattern, subject, arg):
    p = re.compile(pattern)
    if op in ('match', 'search', 'fullmatch'):
        return show_match(getattr(p, op)(subject, int(arg)))
    if op == 'findall':
        return repr(p.findall(subject, int(arg)))
    if op == 'split':
        return repr(p.split(subject, int(arg)))
    if op == 'sub':
        return repr(p.sub(text(arg), subject))
    raise ValueError(op)


def main():
    warnings.simplefilter('ignore')
    sys.stdout.reconfigure(encoding='utf-8')
    out = []
    with open(sys.argv[1], encoding='ascii') as f:
        for line in f.read().split('\n'):
            if not line:
                continue
            op, pattern, subject, arg = line.split('\t')
            try:
                out.append(run(op, text(pattern), text(subject), arg))
            except re.error:
                out.append('!error')
    sys.stdout.write('\n'.join(out) + '\n')


main()
