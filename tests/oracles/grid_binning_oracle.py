"""Binning of scattered samples onto a grid, in numpy.

usage: grid_binning_oracle.py IN OUT
IN:  first line "I0 I1 IS C0 C1 CS", then one "x y v" per sample
     (x inline, y crossline, grid space).
OUT: one "inline crossline value" per node that received a contribution.
A sample on a node adds v with weight 1; any other adds w*v and w to each
of the four corners of its grid cell that lie in the grid, with
w = tanh(d2)/d2 and d2 its squared distance to the corner. A node's value
is the sum of w*v over the sum of w.
"""
import sys

import numpy as np


def nint(x):
    return int(np.floor(x + 0.5)) if x >= 0 else -int(np.floor(-x + 0.5))


def main():
    with open(sys.argv[1]) as f:
        i0, i1, si, c0, c1, sc = (int(v) for v in f.readline().split())
        smp = [tuple(float(v) for v in l.split()) for l in f if l.strip()]
    nl = (i1 - i0) // si + 1
    nt = (c1 - c0) // sc + 1
    num = np.zeros((nl, nt))
    den = np.zeros((nl, nt))

    def inside(i, c):
        return (i0 <= i <= i1 and c0 <= c <= c1 and (i - i0) % si == 0
                and (c - c0) % sc == 0)

    for x, y, v in smp:
        ni = i0 + nint((nint(x) - i0) / si) * si
        nc = c0 + nint((nint(y) - c0) / sc) * sc
        if abs(x - ni) < 1e-10 and abs(y - nc) < 1e-10:
            if inside(ni, nc):
                num[(ni - i0) // si, (nc - c0) // sc] += v
                den[(ni - i0) // si, (nc - c0) // sc] += 1.0
            continue
        li = ni - si if x < ni else ni
        lc = nc - sc if y < nc else nc
        for ci, cc in ((li, lc), (li + si, lc), (li, lc + sc),
                       (li + si, lc + sc)):
            if not inside(ci, cc):
                continue
            d2 = (x - ci) ** 2 + (y - cc) ** 2
            w = np.tanh(d2) / d2
            num[(ci - i0) // si, (cc - c0) // sc] += w * v
            den[(ci - i0) // si, (cc - c0) // sc] += w
    with open(sys.argv[2], "w") as f:
        for a in range(nl):
            for b in range(nt):
                if den[a, b] != 0:
                    f.write("%d %d %.17g\n" % (i0 + a * si, c0 + b * sc,
                                               num[a, b] / den[a, b]))


if __name__ == "__main__":
    main()
