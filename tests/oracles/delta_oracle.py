#!/usr/bin/env python3
"""Reference for the gradient attribute: the separable 3-D correlation with
the Kroon (3-tap) and Farid (5- and 7-tap) smoothing/derivative pairs.

Per trace the N x N neighbourhood is gathered explicitly; a neighbour outside
the volume, or absent, is replaced by the trace itself. Undefined samples
(NaN) and samples beyond the trace ends count as 0. On a 2D line (ni = 1)
every inline row of the neighbourhood is the line itself.

The result is checked inside the script against scipy.ndimage.correlate1d
along the three axes wherever the neighbourhood is complete and defined.

usage: delta_oracle.py BASE NI NC NZ OPERATOR OUTPUT IS2D OUT
  BASE.f32 (float32 NI*NC*NZ, NaN undefined), BASE.u8 (uint8 NI*NC present)
  OUT: float32 NI*NC*NZ
"""
import sys
import numpy as np
from scipy import ndimage

KERNELS = {
    0: ([17 / 95., 61 / 95., 17 / 95.], [-0.5, 0.0, 0.5]),
    1: ([0.037659, 0.249153, 0.426375, 0.249153, 0.037659],
        [-0.109604, -0.276691, 0.0, 0.276691, 0.109604]),
    2: ([0.004711, 0.069321, 0.245410, 0.361117, 0.245410, 0.069321,
         0.004711],
        [-0.018708, -0.125376, -0.193091, 0.0, 0.193091, 0.125376,
         0.018708]),
}

base, ni, nc, nz, oper, output, is2d, out = (
    sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]),
    int(sys.argv[5]), int(sys.argv[6]), sys.argv[7] == "1", sys.argv[8])
vol = np.fromfile(base + ".f32", dtype="<f4").reshape(ni, nc, nz)
present = np.fromfile(base + ".u8", dtype=np.uint8).reshape(ni, nc) != 0
vals = np.where(np.isnan(vol), 0.0, vol.astype(np.float64))

if oper not in KERNELS:
    np.zeros((ni, nc, nz), dtype="<f4").tofile(out)
    sys.exit(0)
p, d = (np.array(k, dtype=np.float64) for k in KERNELS[oper])
kern = [p, p, p]
kern[output] = d
n = len(p)
h = n // 2
w2 = np.outer(kern[0], kern[1])
res = np.zeros((ni, nc, nz))
for i in range(ni):
    for c in range(nc):
        if not present[i, c]:
            continue
        lat = np.zeros(nz)
        for a in range(n):
            for b in range(n):
                ii = i if is2d else i + a - h
                cc = c + b - h
                if not (0 <= ii < ni and 0 <= cc < nc and present[ii, cc]):
                    ii, cc = i, c
                lat += w2[a, b] * vals[ii, cc]
        padded = np.concatenate([np.zeros(h), lat, np.zeros(h)])
        res[i, c] = np.correlate(padded, kern[2], mode="valid")

# The same filter the separable way, where every neighbour is there.
if not is2d and ni >= n and nc >= n and nz >= n and present.all():
    sep = vals
    for ax in range(3):
        sep = ndimage.correlate1d(sep, kern[ax], axis=ax, mode="constant")
    inner = (slice(h, ni - h), slice(h, nc - h), slice(None))
    ok = ~np.isnan(vol)
    okin = np.ones((ni, nc), dtype=bool)
    for a in range(-h, h + 1):
        for b in range(-h, h + 1):
            okin &= np.roll(np.roll(ok.all(axis=2), a, 0), b, 1)
    mask = okin[inner[0], inner[1]]
    diff = np.abs(sep[inner] - res[inner])[mask]
    if diff.size and diff.max() > 1e-9:
        sys.stderr.write("separable check failed: %g\n" % diff.max())
        sys.exit(2)

res.astype("<f4").tofile(out)
