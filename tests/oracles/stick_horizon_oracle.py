#!/usr/bin/env python3
"""Reference hits of stick segments on a triangulated horizon grid.

Reads FILE with lines
  grid ROWSTEP COLSTEP                  absolute steps of the grid
  node ROW COL X Y Z                    Z "nan" for a hole
  seg NAME X0 Y0 Z0 X1 Y1 Z1 CLOSED     CLOSED 1: the end point counts
and prints per segment "NAME N t x y z ..." with every hit over all
triangles of the grid: cell (r, c) gives (c00, c01, c11) and (c00, c11, c10)
with c01 = (r, c+cs), c11 = (r+rs, c+cs), c10 = (r+rs, c). A triangle with a
missing or undefined corner is not there. Each hit solves
A + u*(B-A) + v*(C-A) = P0 + t*(P1-P0) as a 3x3 linear system (numpy), and
counts when u, v >= 0, u + v <= 1 and -1e-10 <= t < 1-1e-10 (<= 1+1e-10 when
closed); a system with |det| < 1e-10 is parallel.
"""
import sys
import numpy as np


def main(path):
    rs = cs = 1
    nodes = {}
    segs = []
    for line in open(path):
        p = line.split()
        if not p:
            continue
        if p[0] == "grid":
            rs, cs = abs(int(p[1])), abs(int(p[2]))
        elif p[0] == "node":
            z = float(p[5])
            if np.isfinite(z):
                nodes[(int(p[1]), int(p[2]))] = (float(p[3]), float(p[4]), z)
        elif p[0] == "seg":
            segs.append((p[1], np.array([float(v) for v in p[2:5]]),
                         np.array([float(v) for v in p[5:8]]), p[8] == "1"))

    tris = []
    for (r, c) in nodes:
        c00 = nodes.get((r, c))
        c01 = nodes.get((r, c + cs))
        c11 = nodes.get((r + rs, c + cs))
        c10 = nodes.get((r + rs, c))
        if c00 and c01 and c11:
            tris.append((c00, c01, c11))
        if c00 and c11 and c10:
            tris.append((c00, c11, c10))
    tris = np.array(tris, dtype=np.float64)      # (n, 3 corners, xyz)
    a, b, c = tris[:, 0], tris[:, 1], tris[:, 2]

    for name, p0, p1, closed in segs:
        d = p1 - p0
        mats = np.stack([b - a, c - a, np.broadcast_to(-d, a.shape)], axis=2)
        det = np.linalg.det(mats)
        ok = np.abs(det) >= 1e-10
        hits = []
        if ok.any():
            sol = np.linalg.solve(mats[ok], (p0 - a[ok])[:, :, None])[:, :, 0]
            u, v, t = sol[:, 0], sol[:, 1], sol[:, 2]
            tmax_ok = t <= 1 + 1e-10 if closed else t < 1 - 1e-10
            good = (u >= 0) & (v >= 0) & (u + v <= 1) & (t >= -1e-10) & tmax_ok
            for tt in t[good]:
                q = p0 + tt * d
                hits.append((tt, q[0], q[1], q[2]))
        out = [name, str(len(hits))]
        for h in hits:
            out += [repr(float(x)) for x in h]
        print(" ".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
