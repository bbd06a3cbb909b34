#!/usr/bin/env python3
"""Reference for the mean-of-least-variance filter, by brute force.

Per sample, the thirteen planar windows of the size^3 cube through it (the
points (i, c, z) with i*n_i + c*n_c + z*n_z = 0 for the window's normal) are
gathered; a neighbour trace outside the volume or absent is replaced by the
centre trace, samples beyond the trace ends and NaN samples are skipped.
Variance np.var(ddof=1), 0 with fewer than two values; the first window
whose variance is below 1e-10 wins, else the first of the smallest.
Statistics: np.mean, np.median, the mean of the values within
mean +- sdevs*std(ddof=1) (the mean when none), and the window number.

usage: calm_oracle.py BASE NI NC NZ SIZE SDEVS IS2D OUT
  BASE.f32 (float32 NI*NC*NZ, NaN undefined), BASE.u8 (uint8 NI*NC present)
  OUT.f32: float32 4*NI*NC*NZ (average, median, trimmed mean, window)
  OUT.u8: uint8 NI*NC*NZ, 1 where the winner or the band is too close to
          call in single precision
"""
import sys
import numpy as np

NORMALS = [(0, 0, 1), (0, 1, -1), (0, 1, 1), (1, 0, -1), (1, 0, 1),
           (1, 1, 1), (1, 1, -1), (1, -1, 1), (-1, 1, 1), (0, 1, 0),
           (1, 0, 0), (1, -1, 0), (-1, -1, 0)]

base, ni, nc, nz, size, sdevs, is2d, out = (
    sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]),
    int(sys.argv[5]), float(sys.argv[6]), sys.argv[7] == "1", sys.argv[8])
vol = np.fromfile(base + ".f32", dtype="<f4").reshape(ni, nc, nz)
present = np.fromfile(base + ".u8", dtype=np.uint8).reshape(ni, nc) != 0
vol = vol.astype(np.float64)
h = size // 2
hi = 0 if is2d else h

windows = []
for n in NORMALS:
    pts = [(a, b, z) for a in range(-hi, hi + 1) for b in range(-h, h + 1)
           for z in range(-h, h + 1) if a * n[0] + b * n[1] + z * n[2] == 0]
    windows.append(np.array(pts))

res = np.full((4, ni, nc, nz), np.nan)
close = np.zeros((ni, nc, nz), dtype=np.uint8)
for i in range(ni):
    for c in range(nc):
        if not present[i, c]:
            continue
        for z in range(nz):
            best, bestv, vs, stats = None, None, [], []
            for w, pts in enumerate(windows):
                ii, cc, zz = i + pts[:, 0], c + pts[:, 1], z + pts[:, 2]
                inside = (ii >= 0) & (ii < ni) & (cc >= 0) & (cc < nc)
                ok = inside.copy()
                ok[inside] = present[ii[inside], cc[inside]]
                ii, cc = np.where(ok, ii, i), np.where(ok, cc, c)
                inz = (zz >= 0) & (zz < nz)
                x = vol[ii[inz], cc[inz], zz[inz]]
                x = x[~np.isnan(x)]
                v = np.var(x, ddof=1) if x.size >= 2 else 0.0
                vs.append(v)
                stats.append(x)
                if abs(v) < 1e-10:
                    best = w
                    break
            vs = np.array(vs)
            if best is None:
                best = int(np.argmin(vs))
            bestv = vs[best]
            # Windows that hold the same values in the same order (they
            # coincide on 2D lines and at edges) tie in any precision; other
            # near ties are too close to call in single precision.
            for w, v in enumerate(vs):
                if w != best and abs(v - bestv) <= 1e-4 * bestv and \
                        not np.array_equal(stats[w], stats[best]):
                    close[i, c, z] = 1
            x = stats[best]
            res[3, i, c, z] = best
            if x.size == 0:
                continue
            m = x.mean()
            res[0, i, c, z] = m
            res[1, i, c, z] = np.median(x)
            if x.size < 2:
                res[2, i, c, z] = x[0]
                continue
            sd = x.std(ddof=1)
            lo, up = m - sdevs * sd, m + sdevs * sd
            band = x[(x >= lo) & (x <= up)]
            if np.min(np.abs(np.concatenate([x - lo, x - up]))) \
                    < 1e-5 * (abs(m) + sd + 1e-30):
                close[i, c, z] = 1
            res[2, i, c, z] = band.mean() if band.size else m

res.astype("<f4").tofile(out + ".f32")
close.tofile(out + ".u8")
