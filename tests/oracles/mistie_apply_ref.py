#!/usr/bin/env python3
"""Reference for the mistie applier attribute on a whole trace.

The input x: three Ricker events (25-35 Hz) on N samples of SR seconds,
quiet near the ends. The corrected trace, in the applier's order:
  1. static shift by SHIFT_MS (display units, ms): y[i] = x at i - shift
     samples by 4-point Lagrange interpolation through samples g-1..g+2
     (g = floor of the position, values clamped to the trace, abscissas
     not); nan for a position outside [0, N-1];
  2. constant phase rotation by PHASE degrees:
     Re(scipy.signal.hilbert(y) * exp(i*phase)), nan where y is nan
     (exact negation at 180 degrees);
  3. scaling by AMP.
Each step only when its flag is 1.

usage: mistie_apply_ref.py N SR SHIFT_MS PHASE AMP DOSHIFT DOPHASE DOAMP
prints "x ..." and "expected ..." (nan where undefined)
"""
import sys
import numpy as np
from scipy.signal import hilbert


def lagrange4(x, p):
    n = len(x)
    if p < 0 or p > n - 1:
        return np.nan
    g = int(np.floor(p))
    nodes = np.arange(g - 1, g + 3)
    vals = x[np.clip(nodes, 0, n - 1)]
    res = 0.0
    for k in range(4):
        others = np.delete(nodes, k)
        res += vals[k] * np.prod((p - others) / (nodes[k] - others))
    return res


def main():
    n, sr = int(sys.argv[1]), float(sys.argv[2])
    shift_ms, phase, amp = map(float, sys.argv[3:6])
    doshift, dophase, doamp = (a == "1" for a in sys.argv[6:9])

    t = np.arange(n) * sr
    x = np.zeros(n)
    for tc, f, a in ((0.45, 25.0, 1.0), (0.60, 30.0, -0.7),
                     (0.75, 35.0, 0.5)):
        arg = (np.pi * f * (t - tc)) ** 2
        x += a * (1 - 2 * arg) * np.exp(-arg)
    x = x.astype(np.float32).astype(np.float64)   # stored as floats

    y = x.copy()
    if doshift and abs(shift_ms) >= 1e-10:
        s = shift_ms / (1000.0 * sr)
        y = np.array([lagrange4(x, i - s) for i in range(n)])
    if dophase and abs(phase) >= 1e-10:
        if abs(phase - 180.0) < 1e-10:
            y = -y
        else:
            udf = np.isnan(y)
            rot = np.real(hilbert(np.where(udf, 0.0, y)) *
                          np.exp(1j * np.deg2rad(phase)))
            y = np.where(udf, np.nan, rot)
    if doamp:
        y = y * amp
    for nm, v in (("x", x), ("expected", y)):
        print(nm + " " + " ".join("%.9g" % a for a in v))


main()
