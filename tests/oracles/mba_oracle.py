#!/usr/bin/env python3
"""Reference multilevel B-spline approximation (Lee, Wolberg and Shin 1997)
in numpy, for cross-checking the C++ kit.

Input file (whitespace separated):
    box lo0 lo1 hi0 hi1
    grid g0 g1
    levels L
    tol t
    points n      followed by n lines "x y z"
    eval m        followed by m lines "x y"
Output file:
    levels k
    maxres r1 ... rk
    m lines with the value at each evaluation position
Points outside the box are ignored; the box must have non-zero extent.
"""
import sys
import numpy as np


def basis(t):
    return np.stack([(1 - t) ** 3 / 6,
                     (3 * t ** 3 - 6 * t ** 2 + 4) / 6,
                     (-3 * t ** 3 + 3 * t ** 2 + 3 * t + 1) / 6,
                     t ** 3 / 6], axis=-1)


def cells(x, lo, h, g):
    u = (x - lo) / h
    i = np.clip(np.floor(u), 0, g - 2).astype(np.int64)
    return i, u - i


class Level:
    def __init__(self, lo, hi, g):
        self.lo = np.asarray(lo, float)
        self.g = np.asarray(g, int)
        self.h = (np.asarray(hi, float) - self.lo) / (self.g - 1)
        self.phi = np.zeros(tuple(self.g + 2))

    def weights(self, xy):
        ix, sx = cells(xy[:, 0], self.lo[0], self.h[0], self.g[0])
        iy, sy = cells(xy[:, 1], self.lo[1], self.h[1], self.g[1])
        w = basis(sx)[:, :, None] * basis(sy)[:, None, :]      # n x 4 x 4
        a = np.arange(4)
        jx = ix[:, None, None] + a[None, :, None] + 0 * a[None, None, :]
        jy = iy[:, None, None] + 0 * a[None, :, None] + a[None, None, :]
        return w, jx, jy

    def fit(self, xy, z):
        w, jx, jy = self.weights(xy)
        wsum = (w ** 2).sum(axis=(1, 2))
        phi_c = w * (z / wsum)[:, None, None]
        delta = np.zeros_like(self.phi)
        omega = np.zeros_like(self.phi)
        np.add.at(delta, (jx, jy), w ** 2 * phi_c)
        np.add.at(omega, (jx, jy), w ** 2)
        nz = omega != 0
        self.phi[nz] = delta[nz] / omega[nz]

    def __call__(self, xy):
        w, jx, jy = self.weights(xy)
        return (w * self.phi[jx, jy]).sum(axis=(1, 2))


def mba(lo, hi, grid, xy, z, maxlevels, tol):
    lo = np.asarray(lo, float)
    hi = np.asarray(hi, float)
    inside = np.all((xy >= lo) & (xy <= hi), axis=1)
    xy, z = xy[inside], z[inside]
    levels, maxres = [], []
    if len(z) == 0:
        return levels, maxres
    eps = tol * np.abs(z).max()
    r = z.copy()
    g = np.asarray(grid, int)
    for _ in range(maxlevels):
        lev = Level(lo, hi, g)
        lev.fit(xy, r)
        r = r - lev(xy)
        levels.append(lev)
        maxres.append(np.abs(r).max())
        if maxres[-1] <= eps:
            break
        g = 2 * g - 1
    return levels, maxres


def main(inp, out):
    tok = open(inp).read().split()
    pos = 0

    def take(key, n):
        nonlocal pos
        assert tok[pos] == key, (tok[pos], key)
        vals = tok[pos + 1:pos + 1 + n]
        pos += 1 + n
        return vals

    box = [float(v) for v in take("box", 4)]
    grid = [int(v) for v in take("grid", 2)]
    maxlevels = int(take("levels", 1)[0])
    tol = float(take("tol", 1)[0])
    n = int(take("points", 1)[0])
    pts = np.array(tok[pos:pos + 3 * n], float).reshape(n, 3)
    pos += 3 * n
    m = int(take("eval", 1)[0])
    ev = np.array(tok[pos:pos + 2 * m], float).reshape(m, 2)

    lo, hi = box[:2], box[2:]
    levels, maxres = mba(lo, hi, grid, pts[:, :2], pts[:, 2], maxlevels, tol)
    ev = np.clip(ev, lo, hi)
    val = np.zeros(m)
    for lev in levels:
        val += lev(ev)
    with open(out, "w") as f:
        f.write("levels %d\n" % len(levels))
        f.write("maxres " + " ".join(repr(float(v)) for v in maxres) + "\n")
        for v in val:
            f.write(repr(float(v)) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
