#!/usr/bin/env python3
"""Times scipy.ndimage's separable correlation of a volume with the gradient
kernels (smoothing on two axes, derivative on the third), and compares the
result with the attribute's output away from the lateral edges.

usage: delta_scipy_bench.py VOLUME NI NC NZ OPERATOR OUTPUT ATTRIBOUT NRRUNS
  VOLUME, ATTRIBOUT: float32 NI*NC*NZ
prints "seconds <best of NRRUNS>" and "maxdiff <max |scipy - attribute|>"
"""
import sys
import time
import numpy as np
from scipy import ndimage

KERNELS = {
    0: ([0.178947, 0.642105, 0.178947], [-0.5, 0.0, 0.5]),
    1: ([0.037659, 0.249153, 0.426375, 0.249153, 0.037659],
        [-0.109604, -0.276691, 0.0, 0.276691, 0.109604]),
    2: ([0.004711, 0.069321, 0.245410, 0.361117, 0.245410, 0.069321,
         0.004711],
        [-0.018708, -0.125376, -0.193091, 0.0, 0.193091, 0.125376,
         0.018708]),
}

vol, ni, nc, nz, oper, output, attrout, nrruns = (
    sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]),
    int(sys.argv[5]), int(sys.argv[6]), sys.argv[7], int(sys.argv[8]))
x = np.fromfile(vol, dtype="<f4").reshape(ni, nc, nz)
p, d = (np.array(k, dtype=np.float32) for k in KERNELS[oper])
kern = [p, p, p]
kern[output] = d
best = 1e30
for _ in range(nrruns):
    t0 = time.perf_counter()
    y = x
    for ax in range(3):
        y = ndimage.correlate1d(y, kern[ax], axis=ax, mode="constant")
    best = min(best, time.perf_counter() - t0)
h = len(p) // 2
a = np.fromfile(attrout, dtype="<f4").reshape(ni, nc, nz)
inner = (slice(h, ni - h), slice(h, nc - h))
print("seconds %.6f" % best)
print("maxdiff %.3g" % np.abs(a[inner] - y[inner]).max())
