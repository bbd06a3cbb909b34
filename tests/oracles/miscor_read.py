#!/usr/bin/env python3
"""Reads a mistie correction file (the platform's parameter file: one
"key: v1<TAB>v2<TAB>v3" line per entry, ':' '\\' and line breaks escaped in
the key, ended by "#end") without the C++ code, and prints
  count N
  name<i> <the UTF-8 bytes of entry i's name>
  value<i> <z shift> <phase rotation> <amplitude scalar>
in file order. Exits 1 on anything that is not of that form."""
import sys

ESC = {'\\': '\\', 'n': '\n', 'r': '\r', 't': '\t', ':': ':'}


def split_key(line):
    key, i = [], 0
    while i < len(line):
        c = line[i]
        if c == '\\':
            key.append(ESC[line[i + 1]])
            i += 2
        elif line.startswith(': ', i):
            return ''.join(key), line[i + 2:]
        else:
            key.append(c)
            i += 1
    raise ValueError('no key separator: %r' % line)


def main(path):
    with open(path, 'rb') as f:
        text = f.read().decode('utf-8')
    lines = text.split('\n')
    if lines[-1] != '' or '#end' not in lines:
        raise ValueError('not ended by #end')
    entries = []
    for line in lines[:lines.index('#end')]:
        key, val = split_key(line)
        vals = [float(v) for v in val.split('\t')]
        if len(vals) != 3:
            raise ValueError('not three numbers: %r' % line)
        entries.append((key, vals))
    print('count', len(entries))
    for i, (key, vals) in enumerate(entries):
        print('name%d' % i, *key.encode('utf-8'))
        print('value%d' % i, *('%.9g' % v for v in vals))


if __name__ == '__main__':
    try:
        main(sys.argv[1])
    except (ValueError, KeyError, IndexError) as err:
        print(err, file=sys.stderr)
        sys.exit(1)
