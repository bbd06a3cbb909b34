#!/usr/bin/env python3
"""References for the mistie applier's trace operations.

x: a band-limited trace (sum of Ricker wavelets, 25 Hz, dt 4 ms).
rot: np.real(scipy.signal.hilbert(x) * exp(i*phase)), the constant phase
rotation x cos - H[x] sin. shifted: x read at i - shift by 4-point
Lagrange interpolation (numpy polyfit through the 4 neighbours).

usage: mistie_applier_ref.py N PHASE_DEG SHIFT_SAMPLES
prints "x ...", "rot ...", "shifted ..." (nan outside the trace)
"""
import sys
import numpy as np
from scipy.signal import hilbert

n, phase, shift = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
t = np.arange(n) * 0.004


def ricker(tc, f):
    a = (np.pi * f * (t - tc)) ** 2
    return (1 - 2 * a) * np.exp(-a)


x = ricker(0.35 * n * 0.004, 25) - 0.8 * ricker(0.6 * n * 0.004, 25)
rot = np.real(hilbert(x) * np.exp(1j * np.deg2rad(phase)))
shifted = np.full(n, np.nan)
for i in range(n):
    p = i - shift
    g = int(np.floor(p))
    if p < 0 or p > n - 1:
        continue
    idx = np.clip(np.arange(g - 1, g + 3), 0, n - 1)
    coef = np.polyfit(np.arange(g - 1, g + 3), x[idx], 3)
    shifted[i] = np.polyval(coef, p)
for nm, v in (("x", x), ("rot", rot), ("shifted", shifted)):
    print(nm + " " + " ".join("%.9g" % a for a in v))
