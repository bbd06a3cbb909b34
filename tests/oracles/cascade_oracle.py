#!/usr/bin/env python3
"""numpy/scipy references for the recursive spectral decomposition.

usage:
  cascade_oracle.py zerophase SEED N DT BW FREQ
      a random trace x; the gamma window filter b = [0, h p/6, 4 h p^2/6,
      h p^3/6] over (1 - p/z)^4 run with scipy.signal.lfilter forward, then
      time-reversed with the conjugated coefficients, reversed back; |y|.
      prints "x v..." and "y v..."
  cascade_oracle.py reassign SEED N DT STEP D
      a trace (two tones and a spike, plus noise); the window, its time
      derivative and its time-weighted form as explicit convolutions with
      their closed-form impulse responses (D/6) n^3 p^n,
      (H/6) p^n (3 n^2 + n^3 (F + i theta)) and n dt (D/6) n^3 p^n; the
      magnitude of each cell added at its reassigned row and column.
      prints "x v...", "out v..." (row-major N x D) and "nearhalf v..."
      (1 where a cell's row or column estimate lies within 1e-6 of a
      rounding edge, else 0; row-major)
"""
import sys
import numpy as np
from scipy.signal import lfilter

TWOPI = 6.283185307179586


def decay(bw, dt):
    return 6 * np.sqrt(bw) / (np.sqrt(TWOPI * dt) * 27 * np.exp(-3))


def pole(g, dt, f):
    return np.exp(-g * dt) * np.exp(1j * TWOPI * f * dt)


def out(name, v):
    print(name + " " + " ".join("%.17g" % a for a in np.ravel(v)))


def round_away(v):
    return np.trunc(v + np.where(v < 0, -0.5, 0.5))


mode = sys.argv[1]
rng = np.random.default_rng(int(sys.argv[2]))
n, dt = int(sys.argv[3]), float(sys.argv[4])
if mode == "zerophase":
    bw, f = float(sys.argv[5]), float(sys.argv[6])
    x = rng.standard_normal(n)
    g = decay(bw, dt)
    h = (g * dt) ** 4
    p = pole(g, dt, f)
    b = np.array([0, h * p / 6, 4 * h * p ** 2 / 6, h * p ** 3 / 6])
    a = np.array([1, -4 * p, 6 * p ** 2, -4 * p ** 3, p ** 4])
    y1 = lfilter(b, a, x.astype(complex))[::-1]
    y2 = lfilter(np.conj(b), np.conj(a), y1)[::-1]
    out("x", x)
    out("y", np.abs(y2))
elif mode == "reassign":
    step, d = float(sys.argv[5]), int(sys.argv[6])
    t = dt * np.arange(n)
    x = np.sin(TWOPI * 20 * t) + 0.5 * np.cos(TWOPI * 45 * t) \
        + 0.1 * rng.standard_normal(n)
    x[n // 2] += 3.0
    freqs = step * (1 + np.arange(d))
    g = decay(step, dt)
    D = (g * dt) ** 4
    H = (g * dt) ** 3 * g
    K = dt * D
    F = -g * dt
    k = np.arange(n)
    res = np.zeros((n, d))
    near = np.zeros((n, d))
    for c, f in enumerate(freqs):
        theta = TWOPI * f * dt
        pn = pole(g, dt, f) ** k
        win = D / 6 * k ** 3 * pn
        der = H / 6 * pn * (3 * k ** 2 + k ** 3 * (F + 1j * theta))
        tw = k * dt * win
        xh = np.convolve(x, win)[:n]
        xdh = np.convolve(x, der)[:n]
        xth = np.convolve(x, tw)[:n]
        s = np.abs(xh)
        xo = xh + (1e-10 + 1e-10j)
        rt = (xth * np.conj(xo) / np.abs(xo) ** 2).real / dt
        rf = ((xdh * np.conj(xo) / np.abs(xo) ** 2).imag / TWOPI
              - freqs[0]) / step
        near[:, c] = (np.abs(rt - np.floor(rt) - 0.5) < 1e-6) \
            | (np.abs(rf - np.floor(rf) - 0.5) < 1e-6)
        rows = k - round_away(rt)
        cols = round_away(rf)
        rows = np.minimum(np.where(rows < 1, 0, rows), n - 1).astype(int)
        cols = np.minimum(np.where(cols < 1, 0, cols), d - 1).astype(int)
        np.add.at(res, (rows, cols), s)
    out("x", x)
    out("out", res)
    out("nearhalf", near)
else:
    sys.exit("unknown mode " + mode)
